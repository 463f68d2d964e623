// View: the base of every on-screen element. Headless: a view is state that tests and the demo
// read back; nothing is drawn.
//
// Ownership: a view owns its subviews (shared_ptr); the superview link is weak. Active constraints
// are owned by their first item's view. All calls are made on the main queue.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Color.h"
#include "kit/Geometry.h"
#include "kit/Layout.h"

namespace korvanta::kit {

class ViewController;

enum class ContentMode {
    scaleToFill,
    scaleAspectFit,
    scaleAspectFill,
    center,
    top,
    bottom,
    left,
    right,
};

// Which corners a corner radius rounds.
enum CornerMask : unsigned {
    cornerTopLeft = 1,
    cornerTopRight = 2,
    cornerBottomLeft = 4,
    cornerBottomRight = 8,
    allCorners = 15,
};

// How a view's frame follows its superview's size when constraints do not place it (recorded only).
enum AutoresizingMask : unsigned {
    autoresizingNone = 0,
    flexibleLeftMargin = 1,
    flexibleWidth = 2,
    flexibleRightMargin = 4,
    flexibleTopMargin = 8,
    flexibleHeight = 16,
    flexibleBottomMargin = 32,
};

struct Shadow {
    std::optional<Color> color;
    double opacity = 0;
    double radius = 3;
    Size offset{0, -3};
    std::optional<Rect> path;  // the shadow's outline; absent means the layer's own shape
    bool operator==(const Shadow&) const = default;
};

// A plain sublayer (a band of shadow, a tint strip), found again by name.
struct Layer {
    std::string name;
    Rect frame;
    std::optional<Color> backgroundColor;
    Shadow shadow;
    bool shouldRasterize = false;
    double rasterizationScale = 1;
    bool operator==(const Layer&) const = default;
};

class View : public std::enable_shared_from_this<View> {
  public:
    View() = default;
    explicit View(Rect frame) : frame_(frame) {}
    virtual ~View() = default;
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The kind shown in snapshots ("View", "Label", "Button", ...).
    virtual std::string kindName() const { return "View"; }

    // The outlet name a screen gives this view, so that tests and scripts can find it.
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }
    Rect bounds() const { return Rect(0, 0, frame_.width(), frame_.height()); }

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }
    bool isHidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }

    // --- Appearance ---
    double alpha() const { return alpha_; }
    void setAlpha(double alpha) { alpha_ = alpha; }
    // None means transparent.
    const std::optional<Color>& backgroundColor() const { return backgroundColor_; }
    void setBackgroundColor(std::optional<Color> color) { backgroundColor_ = color; }
    // The tint in effect: this view's own, else the nearest superview's, else system blue.
    Color tintColor() const;
    const std::optional<Color>& ownTintColor() const { return tintColor_; }
    void setTintColor(std::optional<Color> color) { tintColor_ = color; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode mode) { contentMode_ = mode; }

    // --- Layer ---
    double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius) { cornerRadius_ = radius; }
    unsigned maskedCorners() const { return maskedCorners_; }
    void setMaskedCorners(unsigned corners) { maskedCorners_ = corners; }
    // Clipping to the bounds (and the rounded corners); clipsToBounds is the same flag.
    bool masksToBounds() const { return masksToBounds_; }
    void setMasksToBounds(bool masks) { masksToBounds_ = masks; }
    bool clipsToBounds() const { return masksToBounds_; }
    void setClipsToBounds(bool clips) { masksToBounds_ = clips; }
    double borderWidth() const { return borderWidth_; }
    void setBorderWidth(double width) { borderWidth_ = width; }
    // None when no border colour was set.
    const std::optional<Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<Color> color) { borderColor_ = color; }
    const Shadow& shadow() const { return shadow_; }
    void setShadow(Shadow shadow) { shadow_ = shadow; }
    const std::vector<Layer>& sublayers() const { return sublayers_; }
    void insertSublayer(Layer layer, size_t index);
    void addSublayer(Layer layer) { insertSublayer(std::move(layer), sublayers_.size()); }
    // Removes every sublayer with this name; returns how many there were.
    size_t removeSublayers(const std::string& name);

    // --- Touches ---
    // Labels and image views start with interaction off, as on the phone.
    bool isUserInteractionEnabled() const { return userInteractionEnabled_; }
    void setUserInteractionEnabled(bool enabled) { userInteractionEnabled_ = enabled; }
    bool isExclusiveTouch() const { return exclusiveTouch_; }
    void setExclusiveTouch(bool exclusive) { exclusiveTouch_ = exclusive; }
    // Shown: neither this view nor any superview is hidden or (nearly) transparent.
    bool isVisibleInTree() const;
    // A finger can reach it: shown, this view and every superview take touches, and no view in front
    // covers it (coveringView()).
    bool receivesTouches() const;
    // The view in front of this one that takes the finger wherever it could go on this one (the
    // centre, then a grid across the reachable bounds, each hit-tested from the root of the tree). Null as
    // soon as one point reaches this view, a view inside it, the view around it that takes touches for it, a
    // view behind it or nothing at all; null too for a view without area, which was never laid out.
    std::shared_ptr<View> coveringView() const;
    // The part of the bounds that lies inside every superview's bounds, in this view's coordinates: a
    // finger reaches no place outside a view's bounds through it. Without area when the view lies wholly
    // outside its screen; the whole bounds when it lies inside.
    Rect reachableBounds() const;
    // The deepest shown, interactive view under `point` (in this view's coordinates), front to back;
    // null when the point is outside this view's bounds or this view takes no touches.
    std::shared_ptr<View> hitTest(Point point);
    // Converts a point from this view's coordinates into `other`'s (both in one tree). Null `other`
    // means the root of the tree.
    Point convert(Point point, const View* other) const;
    // Where the bounds start in this view's coordinates, in which its subviews are placed: the content
    // offset of a scroll view, the origin for other views.
    virtual Point boundsOrigin() const { return Point{0, 0}; }

    // --- Subviews ---
    // Subviews in order; the last one is in front.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    std::shared_ptr<View> superview() const { return superview_.lock(); }
    void addSubview(const std::shared_ptr<View>& view);
    void insertSubview(const std::shared_ptr<View>& view, size_t index);
    void removeFromSuperview();
    void bringSubviewToFront(const std::shared_ptr<View>& view);
    void sendSubviewToBack(const std::shared_ptr<View>& view);
    bool isDescendant(const View& ancestor) const;

    // Depth-first search of this view and its descendants.
    std::shared_ptr<View> viewWithTag(int tag);
    std::shared_ptr<View> viewWithIdentifier(const std::string& id);

    // --- First responder (the one view, process-wide, that has the keyboard) ---
    static std::shared_ptr<View> currentFirstResponder();
    bool isFirstResponder() const;
    virtual bool canBecomeFirstResponder() const { return false; }
    // Views that take the keyboard override this; the base view never becomes first responder.
    virtual bool becomeFirstResponder() { return false; }
    // Gives up the keyboard, if the view is willing. True when it no longer is first responder.
    bool resignFirstResponder() { return resignResponder(false); }
    // Makes the first responder inside this view's tree resign. `force` skips its consent.
    bool endEditing(bool force);

    // --- Layout ---
    // Sets the frames of the subviews: the default places subviews that opted out of autoresizing by
    // their constraints. Kinds that arrange their subviews (stacks, tables) override it and call this.
    virtual void layoutSubviews();
    // Lays out this view and then its subtree, now. A view that is a controller's view first gives
    // that controller its viewWillLayoutSubviews, wherever the view is placed (as a child's view or
    // put in another screen by hand).
    void layoutIfNeeded();
    // The size the content asks for; a negative side means no preference.
    static constexpr double noIntrinsicMetric = -1;
    virtual Size intrinsicContentSize() const { return Size{noIntrinsicMetric, noIntrinsicMetric}; }
    virtual Size sizeThatFits(Size size) const;
    // Whether the content's height depends on the width it is given (text on more than one line):
    // the layout then measures it with sizeThatFits at the width it solved.
    virtual bool wrapsContent() const { return false; }
    // Views sized by their own text (labels, titled buttons): a sibling placed from such a view does
    // not size it along an axis unless that sibling is placed there without it.
    virtual bool isSizedByText() const { return false; }
    void sizeToFit();
    bool translatesAutoresizingMaskIntoConstraints() const { return translatesAutoresizing_; }
    void setTranslatesAutoresizingMaskIntoConstraints(bool translates) {
        translatesAutoresizing_ = translates;
    }
    unsigned autoresizingMask() const { return autoresizingMask_; }
    void setAutoresizingMask(unsigned mask) { autoresizingMask_ = mask; }
    // Set on a screen's root view by its window; a view without its own takes its superview's, cut
    // down by its place in it.
    EdgeInsets safeAreaInsets() const;
    void setSafeAreaInsets(std::optional<EdgeInsets> insets) { safeAreaInsets_ = insets; }

    // --- Constraints ---
    LayoutXAxisAnchor leadingAnchor() { return {weak_from_this(), LayoutAttribute::leading}; }
    LayoutXAxisAnchor trailingAnchor() { return {weak_from_this(), LayoutAttribute::trailing}; }
    LayoutXAxisAnchor centerXAnchor() { return {weak_from_this(), LayoutAttribute::centerX}; }
    LayoutYAxisAnchor topAnchor() { return {weak_from_this(), LayoutAttribute::top}; }
    LayoutYAxisAnchor bottomAnchor() { return {weak_from_this(), LayoutAttribute::bottom}; }
    LayoutYAxisAnchor centerYAnchor() { return {weak_from_this(), LayoutAttribute::centerY}; }
    LayoutDimension widthAnchor() { return {weak_from_this(), LayoutAttribute::width}; }
    LayoutDimension heightAnchor() { return {weak_from_this(), LayoutAttribute::height}; }
    LayoutGuide safeAreaLayoutGuide() { return LayoutGuide(weak_from_this()); }
    // The active constraints this view keeps (those whose first item it is).
    const std::vector<LayoutConstraintPtr>& constraints() const { return constraints_; }
    // This view's active constraint fixing `attribute` to a constant (a height of 35, ...), if any.
    LayoutConstraintPtr constantConstraint(LayoutAttribute attribute) const;
    // The height a view without one of its own takes from a subview whose top and bottom its
    // constraints tie to its own, at fixed gaps, when that subview has a height of its own (a form's
    // content around its column of fields); noIntrinsicMetric when no subview gives one. A subview
    // whose height follows its width (wrapping text) is measured at the width its leading and trailing
    // gaps leave of `width` (this view's own width when not given).
    double heightFromContent(double width = noIntrinsicMetric) const;
    // The width a view without one of its own takes from a subview whose trailing edge its constraints
    // tie to its own at a fixed gap, and whose leading edge sits at a fixed gap from its own leading
    // edge, directly or after a row of siblings of fixed or intrinsic width (an icon and a text in a
    // badge); noIntrinsicMetric when no subview gives one.
    double widthFromContent() const;

    // --- Snapshots (kit::describe) ---
    // The words after the kind, identifier and tag on this view's snapshot line: quoted texts and
    // state that differs from the default. Kinds add theirs after the base's.
    virtual void describeAttributes(std::vector<std::string>& out) const;
    // False for pure containers (a cell's content view): their subviews are listed in their place.
    virtual bool appearsInSnapshot() const { return true; }

  protected:
    virtual void didMoveToSuperview() {}
    // Gives up first-responder status; `forced` resignations may not be refused.
    virtual bool resignResponder(bool forced);
    // For kinds that take the keyboard: records (or, with null, clears) the process's first responder.
    static void setCurrentFirstResponder(const std::shared_ptr<View>& view);

  private:
    friend class LayoutConstraint;
    friend class ViewController;
    void applyConstraintsToSubviews();

    std::string identifier_;
    Rect frame_;
    int tag_ = 0;
    bool hidden_ = false;
    double alpha_ = 1;
    std::optional<Color> backgroundColor_;
    std::optional<Color> tintColor_;
    ContentMode contentMode_ = ContentMode::scaleToFill;
    double cornerRadius_ = 0;
    unsigned maskedCorners_ = allCorners;
    bool masksToBounds_ = false;
    double borderWidth_ = 0;
    std::optional<Color> borderColor_;
    Shadow shadow_;
    std::vector<Layer> sublayers_;
    bool exclusiveTouch_ = false;
    bool translatesAutoresizing_ = true;
    unsigned autoresizingMask_ = autoresizingNone;
    std::optional<EdgeInsets> safeAreaInsets_;
    std::vector<LayoutConstraintPtr> constraints_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::weak_ptr<View> superview_;
    // The controller whose view this is (set by the controller); weak, as the controller owns the view.
    std::weak_ptr<ViewController> controller_;
    bool userInteractionEnabled_ = true;
};

}  // namespace korvanta::kit
