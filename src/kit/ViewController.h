// ViewController: owns a screen's view, runs its life cycle, holds child controllers and presents
// other controllers modally.
//
// Threading: every call is made on the main queue, and every callback below runs there.
//
// Ownership: a controller owns its view, its children and the controller it presents (shared_ptr);
// the links to its parent and to its presenter are weak. A Window owns its root controller.
//
// Presentation context: a child controller presents and dismisses through the top of its containment
// chain (its presentation context), so whatever a child presents is found by following
// presentedViewController() from the window's root. A controller whose view is placed inside another
// screen's view (no child of it) presents from the front-most controller of the window that shows
// that view: the root's view is in the window, and a window shows each controller presented from its
// root in turn. When no window shows the view, or the window has no root, nothing is presented.
//
// Timing of presentation and dismissal: without animation a transition completes inside the call
// (every callback and the completion have run when present() or dismiss() returns). With animation
// the will-callbacks run inside the call and the transition completes once the clock has moved
// transitionDuration, through MainQueue::asyncAfter. A new transition on the same presenter first
// completes a pending one at once. Until a dismissal completes, the dismissed controller is still
// the presenter's presentedViewController().
//
// Order of callbacks, leaving controller first in each phase:
//   present:  presenter.viewWillDisappear (full screen only), presented.viewWillAppear,
//             presented.viewWillLayoutSubviews, ... presenter.viewDidDisappear (full screen only),
//             presented.viewDidAppear, completion
//   dismiss:  viewWillDisappear of each dismissed (top first), presenter.viewWillAppear and
//             viewWillLayoutSubviews (when the dismissed one had hidden it), ... viewDidDisappear of
//             each dismissed (top first), presenter.viewDidAppear, completion
// Children whose views are loaded and inside their parent's view get the same callbacks right after
// their parent. viewWillLayoutSubviews comes from the view itself: every layout of a controller's view
// (View::layoutIfNeeded, on it or on a view above it) runs it first.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/View.h"

namespace korvanta::kit {

class Window;

enum class ModalPresentationStyle {
    fullScreen,      // covers the presenter, which disappears
    overFullScreen,  // covers the presenter, which stays in the hierarchy
    custom,          // laid out by the presented controller itself; the presenter stays
    popover,         // anchored at a source view; the presenter stays
};

// Arrow directions a popover may use, combinable with |.
enum PopoverArrowDirection : unsigned {
    popoverArrowUp = 1u << 0,
    popoverArrowDown = 1u << 1,
    popoverArrowLeft = 1u << 2,
    popoverArrowRight = 1u << 3,
    popoverArrowAny = 0xFu,
};

// Where a popover points. Recorded for tests; nothing is drawn.
struct PopoverAnchor {
    std::weak_ptr<View> sourceView;
    Rect sourceRect;
    unsigned permittedArrowDirections = popoverArrowAny;
};

class ViewController : public std::enable_shared_from_this<ViewController> {
  public:
    // The time an animated presentation or dismissal takes on the clock.
    static constexpr double transitionDuration = 0.3;

    ViewController() = default;
    virtual ~ViewController() = default;
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // ---- The view ----
    // Loads the view on first access: loadView(), then viewDidLoad() once.
    std::shared_ptr<View> view();
    std::shared_ptr<View> viewIfLoaded() const { return view_; }
    bool isViewLoaded() const { return view_ != nullptr; }
    void loadViewIfNeeded() { view(); }

    const std::string& title() const { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }

    // ---- Life cycle, for subclasses ----
    // Builds the view and hands it to setView(). The default is a plain view the size of the screen.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool /*animated*/) {}
    virtual void viewDidAppear(bool /*animated*/) {}
    virtual void viewWillDisappear(bool /*animated*/) {}
    virtual void viewDidDisappear(bool /*animated*/) {}
    // Runs before the view is laid out: as it appears, and whenever a screen asks for it.
    virtual void viewWillLayoutSubviews() {}

    // ---- Child containment ----
    // Appends `child` (taking it from any former parent first) and calls child->willMove(this).
    // The caller adds the child's view and then calls child->didMove(this).
    void addChild(const std::shared_ptr<ViewController>& child);
    // Leaves the parent and calls didMove(nullptr). The caller calls willMove(nullptr) first and
    // removes the view.
    void removeFromParent();
    virtual void willMove(const std::shared_ptr<ViewController>& /*parent*/) {}
    virtual void didMove(const std::shared_ptr<ViewController>& /*parent*/) {}
    const std::vector<std::shared_ptr<ViewController>>& children() const { return children_; }
    std::shared_ptr<ViewController> parent() const { return parent_.lock(); }

    // ---- Modal presentation ----
    ModalPresentationStyle modalPresentationStyle() const { return modalPresentationStyle_; }
    void setModalPresentationStyle(ModalPresentationStyle style) { modalPresentationStyle_ = style; }
    Size preferredContentSize() const { return preferredContentSize_; }
    void setPreferredContentSize(Size size) { preferredContentSize_ = size; }
    // The anchor used when presented as a popover.
    PopoverAnchor& popoverAnchor() { return popoverAnchor_; }
    const PopoverAnchor& popoverAnchor() const { return popoverAnchor_; }

    // Presents `controller` from this controller's presentation context. Refused (false, completion
    // not called) when there is no context to present from, when `controller` is null, is this
    // context, already has a presenter or a parent, or when the context already presents a controller.
    bool present(const std::shared_ptr<ViewController>& controller, bool animated,
                 std::function<void()> completion = {});
    // On a controller that presents something: dismisses that controller and everything it presents
    // in turn. On a presented controller that presents nothing: dismisses itself. Otherwise nothing
    // happens (false, completion not called).
    bool dismiss(bool animated, std::function<void()> completion = {});

    std::shared_ptr<ViewController> presentedViewController() const;
    std::shared_ptr<ViewController> presentingViewController() const;
    // True from the start of a presentation or dismissal of this controller until it completes
    // (during its appearance callbacks, and until an animated one has run its course).
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }

  protected:
    // For loadView() overrides.
    void setView(std::shared_ptr<View> view);

  private:
    friend class Window;

    enum class Appearance { disappeared, appearing, appeared, disappearing };
    struct Transition;

    // The top of this controller's containment chain.
    std::shared_ptr<ViewController> containmentTop();
    // Where a presentation from this controller goes (see the top of this file); null when none can
    // be shown.
    std::shared_ptr<ViewController> presentationContext();
    // The window that shows `view`: the window at the root of its tree, or the one showing the
    // presenter of the screen whose view is that root. Null when no window shows it.
    static std::shared_ptr<Window> windowShowing(std::shared_ptr<View> view);
    void finishPendingTransition();
    void finishPendingTransitionsFromHereUp();
    void startTransition(bool animated, std::function<void()> finish);

    // Appearance callbacks, forwarded to children whose views sit in this view. The state keeps a
    // controller from hearing the same callback twice.
    bool isVisibleOrAppearing() const {
        return appearance_ == Appearance::appearing || appearance_ == Appearance::appeared;
    }
    void beginAppearance(bool animated);
    void endAppearance(bool animated);
    void beginDisappearance(bool animated);
    void endDisappearance(bool animated);
    // The view's layout, in which each controller whose view lies in the tree (this one, its children
    // and screens placed by their view) gets viewWillLayoutSubviews before its view is laid out.
    void layoutPass();
    std::vector<std::shared_ptr<ViewController>> visibleChildren() const;

    std::shared_ptr<View> view_;
    bool loadingView_ = false;
    std::string title_;
    std::vector<std::shared_ptr<ViewController>> children_;
    std::weak_ptr<ViewController> parent_;

    ModalPresentationStyle modalPresentationStyle_ = ModalPresentationStyle::fullScreen;
    Size preferredContentSize_;
    PopoverAnchor popoverAnchor_;
    std::shared_ptr<ViewController> presented_;
    std::weak_ptr<ViewController> presenting_;
    bool hidesPresenter_ = false;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    std::shared_ptr<Transition> pending_;
    Appearance appearance_ = Appearance::disappeared;
};

}  // namespace korvanta::kit
