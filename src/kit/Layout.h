// Layout constraints: anchors on views' edges, centres and sizes, constraints between them, and the
// small resolver that turns the common kinds into frames.
//
// Ownership: an active constraint is kept by its first item's view; a constraint refers to its views
// weakly. Screens may keep their own shared_ptr to a constraint to change its constant later.
// Main queue only.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace korvanta::kit {

class View;

enum class LayoutAttribute { leading, trailing, top, bottom, centerX, centerY, width, height, none };
enum class LayoutRelation { equal, lessThanOrEqual, greaterThanOrEqual };

class LayoutConstraint;
using LayoutConstraintPtr = std::shared_ptr<LayoutConstraint>;

class LayoutAnchor {
  public:
    LayoutAnchor(std::weak_ptr<View> view, LayoutAttribute attribute, bool safeArea = false)
        : view_(std::move(view)), attribute_(attribute), safeArea_(safeArea) {}
    std::shared_ptr<View> view() const { return view_.lock(); }
    LayoutAttribute attribute() const { return attribute_; }
    // Measured from the view's safe area instead of its bounds.
    bool isSafeArea() const { return safeArea_; }

  protected:
    LayoutConstraintPtr relate(LayoutRelation relation, const LayoutAnchor& other, double multiplier,
                               double constant) const;

  private:
    std::weak_ptr<View> view_;
    LayoutAttribute attribute_;
    bool safeArea_;
};

// Leading, trailing and centre-X.
class LayoutXAxisAnchor : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintPtr constraintEqualTo(const LayoutXAxisAnchor& other, double constant = 0) const;
    LayoutConstraintPtr constraintGreaterThanOrEqualTo(const LayoutXAxisAnchor& other,
                                                       double constant = 0) const;
    LayoutConstraintPtr constraintLessThanOrEqualTo(const LayoutXAxisAnchor& other,
                                                    double constant = 0) const;
};

// Top, bottom and centre-Y.
class LayoutYAxisAnchor : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintPtr constraintEqualTo(const LayoutYAxisAnchor& other, double constant = 0) const;
    LayoutConstraintPtr constraintGreaterThanOrEqualTo(const LayoutYAxisAnchor& other,
                                                       double constant = 0) const;
    LayoutConstraintPtr constraintLessThanOrEqualTo(const LayoutYAxisAnchor& other,
                                                    double constant = 0) const;
};

// Width and height.
class LayoutDimension : public LayoutAnchor {
  public:
    using LayoutAnchor::LayoutAnchor;
    LayoutConstraintPtr constraintEqualToConstant(double constant) const;
    LayoutConstraintPtr constraintGreaterThanOrEqualToConstant(double constant) const;
    LayoutConstraintPtr constraintLessThanOrEqualToConstant(double constant) const;
    LayoutConstraintPtr constraintEqualTo(const LayoutDimension& other, double constant = 0) const;
    // this = multiplier × other + constant.
    LayoutConstraintPtr constraintEqualToMultiple(const LayoutDimension& other, double multiplier,
                                                  double constant = 0) const;
};

// first.attribute (relation) multiplier × second.attribute + constant. Without a second item the
// constraint fixes a size: first.attribute (relation) constant.
class LayoutConstraint : public std::enable_shared_from_this<LayoutConstraint> {
  public:
    struct Item {
        std::weak_ptr<View> view;
        LayoutAttribute attribute = LayoutAttribute::none;
        bool safeArea = false;
    };
    LayoutConstraint(Item first, LayoutRelation relation, Item second, double multiplier, double constant)
        : first_(std::move(first)),
          second_(std::move(second)),
          relation_(relation),
          multiplier_(multiplier),
          constant_(constant) {}

    const Item& first() const { return first_; }
    const Item& second() const { return second_; }
    std::shared_ptr<View> firstItem() const { return first_.view.lock(); }
    std::shared_ptr<View> secondItem() const { return second_.view.lock(); }
    LayoutRelation relation() const { return relation_; }
    double multiplier() const { return multiplier_; }

    double constant() const { return constant_; }
    void setConstant(double constant) { constant_ = constant; }
    float priority() const { return priority_; }
    void setPriority(float priority) { priority_ = priority; }
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(std::string id) { identifier_ = std::move(id); }

    // Points each end that names `from` at `to` instead (with `attribute`, that anchor of it), keeping
    // the constraint itself, so that whoever holds it may still change its constant: a view's subviews
    // moved into a new container stay tied to it through the container.
    void replaceItem(const View& from, const std::shared_ptr<View>& to,
                     LayoutAttribute attribute = LayoutAttribute::none);

    bool isActive() const { return active_; }
    // Activating hands the constraint to its first item's view; a constraint whose view is gone
    // stays inactive.
    void setActive(bool active);
    static void activate(const std::vector<LayoutConstraintPtr>& constraints);
    static void deactivate(const std::vector<LayoutConstraintPtr>& constraints);

  private:
    Item first_;
    Item second_;
    LayoutRelation relation_;
    double multiplier_;
    double constant_;
    float priority_ = 1000;
    std::string identifier_;
    bool active_ = false;
};

// The anchors of a view's safe area (the part of the screen bars and notches leave free).
class LayoutGuide {
  public:
    explicit LayoutGuide(std::weak_ptr<View> view) : view_(std::move(view)) {}
    LayoutXAxisAnchor leadingAnchor() const { return {view_, LayoutAttribute::leading, true}; }
    LayoutXAxisAnchor trailingAnchor() const { return {view_, LayoutAttribute::trailing, true}; }
    LayoutXAxisAnchor centerXAnchor() const { return {view_, LayoutAttribute::centerX, true}; }
    LayoutYAxisAnchor topAnchor() const { return {view_, LayoutAttribute::top, true}; }
    LayoutYAxisAnchor bottomAnchor() const { return {view_, LayoutAttribute::bottom, true}; }
    LayoutYAxisAnchor centerYAnchor() const { return {view_, LayoutAttribute::centerY, true}; }
    LayoutDimension widthAnchor() const { return {view_, LayoutAttribute::width, true}; }
    LayoutDimension heightAnchor() const { return {view_, LayoutAttribute::height, true}; }

  private:
    std::weak_ptr<View> view_;
};

}  // namespace korvanta::kit
