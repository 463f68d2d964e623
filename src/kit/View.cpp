// View tree bookkeeping, touches, the first responder, layout and the constraint resolver.
#include "kit/View.h"

#include <algorithm>
#include <cmath>

#include "kit/Describe.h"
#include "kit/NoDestructor.h"
#include "kit/ViewController.h"

namespace korvanta::kit {

namespace {

// Below this opacity a view counts as invisible and takes no touches, as on the phone.
constexpr double kInvisibleAlpha = 0.01;

std::weak_ptr<View>& firstResponderSlot() {
    static NoDestructor<std::weak_ptr<View>> slot;
    return *slot;
}

}  // namespace

void View::addSubview(const std::shared_ptr<View>& view) { insertSubview(view, subviews_.size()); }

void View::insertSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view || view.get() == this) return;
    // Re-adding a subview moves it (to the front when appended), as a view has one superview.
    // Held by value: `view` may be the old superview's own entry, which the removal below destroys.
    auto keep = view;  // NOLINT(performance-unnecessary-copy-initialization)
    keep->removeFromSuperview();
    index = std::min(index, subviews_.size());
    subviews_.insert(subviews_.begin() + static_cast<std::ptrdiff_t>(index), keep);
    keep->superview_ = weak_from_this();
    keep->didMoveToSuperview();
}

void View::removeFromSuperview() {
    auto parent = superview_.lock();
    if (!parent) return;
    auto keep = shared_from_this();
    // A view leaving the tree takes the keyboard with it.
    if (auto responder = currentFirstResponder();
        responder && (responder.get() == this || responder->isDescendant(*this)))
        responder->resignResponder(true);
    std::erase_if(parent->subviews_, [this](const auto& v) { return v.get() == this; });
    superview_.reset();
    didMoveToSuperview();
}

void View::bringSubviewToFront(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) std::rotate(it, it + 1, subviews_.end());
}

void View::sendSubviewToBack(const std::shared_ptr<View>& view) {
    auto it = std::find(subviews_.begin(), subviews_.end(), view);
    if (it != subviews_.end()) std::rotate(subviews_.begin(), it, it + 1);
}

bool View::isDescendant(const View& ancestor) const {
    for (auto v = superview(); v; v = v->superview())
        if (v.get() == &ancestor) return true;
    return false;
}

std::shared_ptr<View> View::viewWithTag(int tag) {
    if (tag_ == tag) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithTag(tag)) return found;
    return nullptr;
}

std::shared_ptr<View> View::viewWithIdentifier(const std::string& id) {
    if (identifier_ == id) return shared_from_this();
    for (auto& s : subviews_)
        if (auto found = s->viewWithIdentifier(id)) return found;
    return nullptr;
}

// --- Appearance and layer ---

Color View::tintColor() const {
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->tintColor_) return *v->tintColor_;
    return Color::systemBlue();
}

void View::insertSublayer(Layer layer, size_t index) {
    index = std::min(index, sublayers_.size());
    sublayers_.insert(sublayers_.begin() + static_cast<std::ptrdiff_t>(index), std::move(layer));
}

size_t View::removeSublayers(const std::string& name) {
    return std::erase_if(sublayers_, [&](const Layer& l) { return l.name == name; });
}

// --- Touches ---

bool View::isVisibleInTree() const {
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (v->hidden_ || v->alpha_ < kInvisibleAlpha) return false;
    return true;
}

bool View::receivesTouches() const {
    if (!isVisibleInTree()) return false;
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (!v->userInteractionEnabled_) return false;
    return !coveringView();
}

namespace {

// A point's move between a view's coordinates and its superview's: the frame places the bounds,
// whose origin may be moved (a scroll view's content offset).
Point toSuperview(const View& v, Point p) {
    Point o = v.boundsOrigin();
    return Point{p.x - o.x + v.frame().minX(), p.y - o.y + v.frame().minY()};
}

Point fromSuperview(const View& v, Point p) {
    Point o = v.boundsOrigin();
    return Point{p.x - v.frame().minX() + o.x, p.y - v.frame().minY() + o.y};
}

// The view and its superviews, the view first.
std::vector<const View*> chainToRoot(const View* v) {
    std::vector<const View*> chain;
    for (; v; v = v->superview().get()) chain.push_back(v);
    return chain;
}

// Whether `a` is drawn over `b`, neither holding the other: below their nearest common ancestor,
// a's branch is a later subview than b's. Views of different trees are not over each other.
bool drawnOver(const View& a, const View& b) {
    auto ca = chainToRoot(&a);
    auto cb = chainToRoot(&b);
    if (ca.back() != cb.back()) return false;
    size_t i = ca.size() - 1, j = cb.size() - 1;
    while (i > 0 && j > 0 && ca[i - 1] == cb[j - 1]) --i, --j;
    if (i == 0 || j == 0) return false;  // one holds the other
    const auto& siblings = ca[i]->subviews();
    auto index = [&](const View* v) {
        return std::find_if(siblings.begin(), siblings.end(), [v](const auto& s) { return s.get() == v; });
    };
    return index(ca[i - 1]) > index(cb[j - 1]);
}

}  // namespace

std::shared_ptr<View> View::coveringView() const {
    // A view without area has not been laid out: there is no place to tell a finger's from.
    if (frame_.width() <= 0 || frame_.height() <= 0) return nullptr;
    auto root = std::const_pointer_cast<View>(chainToRoot(this).back()->weak_from_this().lock());
    if (!root) return nullptr;  // a tree not held by shared pointers is not on any screen
    // The view that takes a finger on this one: itself, or past views that take no touches, the view
    // around them. Whatever lies inside that view passes the touch on to it.
    const View* taker = this;
    for (const View* v = this; v; v = v->superview_.lock().get())
        if (!v->userInteractionEnabled_) taker = v->superview_.lock().get();
    if (!taker) return nullptr;

    // A finger goes first to the centre, then anywhere on a grid across the part of the view on screen
    // (across all of it when none is: whatever lies in front of it there).
    Rect reach = reachableBounds();
    if (reach.width() <= 0 || reach.height() <= 0)
        reach = Rect(boundsOrigin().x, boundsOrigin().y, frame_.width(), frame_.height());
    constexpr int grid = 5;
    std::vector<Point> places{{reach.minX() + reach.width() / 2, reach.minY() + reach.height() / 2}};
    for (int row = 0; row < grid; ++row)
        for (int column = 0; column < grid; ++column)
            places.push_back({reach.minX() + reach.width() * (column + 0.5) / grid,
                              reach.minY() + reach.height() * (row + 0.5) / grid});
    std::shared_ptr<View> firstCover;
    for (Point place : places) {
        auto hit = root->hitTest(convert(place, nullptr));
        if (!hit || hit.get() == taker || hit->isDescendant(*taker) || taker->isDescendant(*hit) ||
            !drawnOver(*hit, *taker))
            return nullptr;
        if (!firstCover) firstCover = hit;
    }
    return firstCover;
}

Rect View::reachableBounds() const {
    const Point origin = boundsOrigin();
    double left = origin.x, top = origin.y, right = origin.x + frame_.width(),
           bottom = origin.y + frame_.height();
    // Each superview's bounds in this view's coordinates, cut from the rectangle in turn.
    Point shift{0, 0};  // this view's coordinates minus the current superview's
    for (const View* v = this;; v = v->superview_.lock().get()) {
        const auto parent = v->superview_.lock();
        if (!parent) break;
        const Point o = v->boundsOrigin();
        shift = Point{shift.x + o.x - v->frame_.minX(), shift.y + o.y - v->frame_.minY()};
        const Point po = parent->boundsOrigin();
        left = std::max(left, po.x + shift.x);
        top = std::max(top, po.y + shift.y);
        right = std::min(right, po.x + parent->frame_.width() + shift.x);
        bottom = std::min(bottom, po.y + parent->frame_.height() + shift.y);
    }
    return Rect(left, top, std::max(0.0, right - left), std::max(0.0, bottom - top));
}

std::shared_ptr<View> View::hitTest(Point point) {
    if (hidden_ || alpha_ < kInvisibleAlpha || !userInteractionEnabled_) return nullptr;
    Point origin = boundsOrigin();
    if (!Rect(origin.x, origin.y, frame_.width(), frame_.height()).contains(point)) return nullptr;
    for (auto it = subviews_.rbegin(); it != subviews_.rend(); ++it)
        if (auto hit = (*it)->hitTest(fromSuperview(**it, point))) return hit;
    return shared_from_this();
}

Point View::convert(Point point, const View* other) const {
    // Up to the root in root coordinates, then down into `other`.
    Point p = point;
    auto up = chainToRoot(this);
    up.pop_back();
    for (const View* v : up) p = toSuperview(*v, p);
    if (!other) return p;
    auto down = chainToRoot(other);
    down.pop_back();
    for (auto it = down.rbegin(); it != down.rend(); ++it) p = fromSuperview(**it, p);
    return p;
}

// --- First responder ---

std::shared_ptr<View> View::currentFirstResponder() { return firstResponderSlot().lock(); }

bool View::isFirstResponder() const { return firstResponderSlot().lock().get() == this; }

void View::setCurrentFirstResponder(const std::shared_ptr<View>& view) { firstResponderSlot() = view; }

bool View::resignResponder(bool /*forced*/) {
    if (isFirstResponder()) setCurrentFirstResponder(nullptr);
    return true;
}

bool View::endEditing(bool force) {
    auto responder = currentFirstResponder();
    if (!responder || (responder.get() != this && !responder->isDescendant(*this))) return true;
    return responder->resignResponder(force);
}

// --- Layout ---

Size View::sizeThatFits(Size size) const {
    Size intrinsic = intrinsicContentSize();
    return Size{intrinsic.width >= 0 ? intrinsic.width : size.width,
                intrinsic.height >= 0 ? intrinsic.height : size.height};
}

void View::sizeToFit() {
    Size fitted = sizeThatFits(frame_.size);
    frame_.size = fitted;
}

EdgeInsets View::safeAreaInsets() const {
    if (safeAreaInsets_) return *safeAreaInsets_;
    auto parent = superview_.lock();
    if (!parent) return {};
    EdgeInsets p = parent->safeAreaInsets();
    Rect pb = parent->bounds();
    return EdgeInsets{std::max(0.0, p.top - frame_.minY()), std::max(0.0, p.left - frame_.minX()),
                      std::max(0.0, p.bottom - (pb.height() - frame_.maxY())),
                      std::max(0.0, p.right - (pb.width() - frame_.maxX()))};
}

void View::layoutSubviews() { applyConstraintsToSubviews(); }

void View::layoutIfNeeded() {
    if (auto controller = controller_.lock()) controller->viewWillLayoutSubviews();
    layoutSubviews();
    // Layout may add or remove subviews (a table's cells); walk a copy.
    auto children = subviews_;
    for (auto& s : children) s->layoutIfNeeded();
}

LayoutConstraintPtr View::constantConstraint(LayoutAttribute attribute) const {
    for (const auto& c : constraints_)
        if (c->first().attribute == attribute && !c->secondItem() &&
            c->second().attribute == LayoutAttribute::none && c->relation() == LayoutRelation::equal)
            return c;
    return nullptr;
}

double View::heightFromContent(double width) const {
    // The gap `edge` of this view keeps from the same edge of `sub` (positive inward), if a constraint
    // ties them.
    const auto gap = [this](const View& sub, LayoutAttribute edge) -> std::optional<double> {
        const auto tied = [&](const LayoutConstraintPtr& c, const View* first, const View* second) {
            return c->relation() == LayoutRelation::equal && c->multiplier() == 1 &&
                   c->first().attribute == edge && c->second().attribute == edge && !c->first().safeArea &&
                   !c->second().safeArea && c->firstItem().get() == first && c->secondItem().get() == second;
        };
        const double inward = edge == LayoutAttribute::top || edge == LayoutAttribute::leading ? 1 : -1;
        for (const auto& c : sub.constraints_)
            if (tied(c, &sub, this)) return inward * c->constant();
        for (const auto& c : constraints_)
            if (tied(c, this, &sub)) return -inward * c->constant();
        return std::nullopt;
    };
    for (const auto& sub : subviews_) {
        if (sub->translatesAutoresizing_ || sub->hidden_) continue;
        double own = noIntrinsicMetric;
        if (auto c = sub->constantConstraint(LayoutAttribute::height)) {
            own = c->constant();
        } else {
            const Size intrinsic = sub->intrinsicContentSize();
            own = intrinsic.height;
            // Text narrower than it asks for wraps onto more lines.
            if (own >= 0 && sub->wrapsContent()) {
                double subWidth = sub->frame_.width();
                if (auto c = sub->constantConstraint(LayoutAttribute::width)) {
                    subWidth = c->constant();
                } else {
                    const auto leading = gap(*sub, LayoutAttribute::leading);
                    const auto trailing = gap(*sub, LayoutAttribute::trailing);
                    if (leading && trailing)
                        subWidth = (width >= 0 ? width : frame_.width()) - *leading - *trailing;
                }
                if (subWidth > 0 && subWidth < intrinsic.width)
                    own = sub->sizeThatFits(Size{subWidth, 0}).height;
            }
        }
        if (own < 0) continue;
        const auto top = gap(*sub, LayoutAttribute::top);
        const auto bottom = gap(*sub, LayoutAttribute::bottom);
        if (top && bottom) return std::max(0.0, *top + own + *bottom);
    }
    return noIntrinsicMetric;
}

double View::widthFromContent() const {
    // Constraints that can tie a subview to this view or to a sibling, at a fixed gap.
    std::vector<const LayoutConstraint*> ties;
    const auto collect = [&ties](const std::vector<LayoutConstraintPtr>& list) {
        for (const auto& c : list)
            if (c->relation() == LayoutRelation::equal && c->multiplier() == 1 && !c->first().safeArea &&
                !c->second().safeArea && c->secondItem())
                ties.push_back(c.get());
    };
    collect(constraints_);
    for (const auto& sub : subviews_) collect(sub->constraints_);
    const auto ownWidth = [](const View& v) {
        if (auto c = v.constantConstraint(LayoutAttribute::width)) return c->constant();
        return v.intrinsicContentSize().width;
    };
    // Where `v`'s `edge` lies given `other`'s `otherEdge` at 0, when a tie fixes the one from the other.
    const auto offset = [&ties](const View* v, LayoutAttribute edge, const View* other,
                                LayoutAttribute otherEdge) -> std::optional<double> {
        for (const auto* c : ties) {
            const View* first = c->firstItem().get();
            const View* second = c->secondItem().get();
            if (first == v && c->first().attribute == edge && second == other &&
                c->second().attribute == otherEdge)
                return c->constant();
            if (first == other && c->first().attribute == otherEdge && second == v &&
                c->second().attribute == edge)
                return -c->constant();
        }
        return std::nullopt;
    };
    // The leading edge of `sub` from this view's own, through at most `depth` siblings before it.
    const auto leading = [&](const auto& self, const View* sub, size_t depth) -> std::optional<double> {
        if (auto gap = offset(sub, LayoutAttribute::leading, this, LayoutAttribute::leading)) return gap;
        if (depth == 0) return std::nullopt;
        for (const auto& sibling : subviews_) {
            if (sibling.get() == sub || sibling->translatesAutoresizing_) continue;
            auto gap = offset(sub, LayoutAttribute::leading, sibling.get(), LayoutAttribute::trailing);
            if (!gap) continue;
            const double width = ownWidth(*sibling);
            auto start = self(self, sibling.get(), depth - 1);
            if (width >= 0 && start) return *start + width + *gap;
        }
        return std::nullopt;
    };
    double width = noIntrinsicMetric;
    for (const auto& sub : subviews_) {
        if (sub->translatesAutoresizing_ || sub->hidden_) continue;
        const double own = ownWidth(*sub);
        if (own < 0) continue;
        const auto end = offset(this, LayoutAttribute::trailing, sub.get(), LayoutAttribute::trailing);
        if (!end) continue;
        if (auto start = leading(leading, sub.get(), subviews_.size()))
            width = std::max(width, std::max(0.0, *start + own + *end));
    }
    return width;
}

namespace {

// The value of an edge, centre or size of `view` in its superview's coordinates; `container` (the
// superview itself) is measured in its own bounds.
std::optional<double> anchorValue(const View& view, LayoutAttribute attribute, bool safeArea,
                                  const View& container) {
    Rect r = &view == &container ? container.bounds() : view.frame();
    if (safeArea) {
        EdgeInsets in = view.safeAreaInsets();
        r = Rect(r.minX() + in.left, r.minY() + in.top, std::max(0.0, r.width() - in.left - in.right),
                 std::max(0.0, r.height() - in.top - in.bottom));
    }
    switch (attribute) {
        case LayoutAttribute::leading:
            return r.minX();
        case LayoutAttribute::trailing:
            return r.maxX();
        case LayoutAttribute::centerX:
            return r.minX() + r.width() / 2;
        case LayoutAttribute::width:
            return r.width();
        case LayoutAttribute::top:
            return r.minY();
        case LayoutAttribute::bottom:
            return r.maxY();
        case LayoutAttribute::centerY:
            return r.minY() + r.height() / 2;
        case LayoutAttribute::height:
            return r.height();
        case LayoutAttribute::none:
            return std::nullopt;
    }
    return std::nullopt;
}

struct AxisValues {
    std::optional<double> start, end, center, length;
};

// Frame along one axis from what the constraints fixed: the length first (given, or from two of
// the edges and centre), then the position.
void solveAxis(const AxisValues& a, double& origin, double& length) {
    if (a.length)
        length = *a.length;
    else if (a.start && a.end)
        length = *a.end - *a.start;
    else if (a.start && a.center)
        length = 2 * (*a.center - *a.start);
    else if (a.end && a.center)
        length = 2 * (*a.end - *a.center);
    length = std::max(0.0, length);
    if (a.start)
        origin = *a.start;
    else if (a.end)
        origin = *a.end - length;
    else if (a.center)
        origin = *a.center - length / 2;
}

// Whether the values fix both the length and the position along the axis.
bool determined(const AxisValues& a) {
    const int places = (a.start ? 1 : 0) + (a.end ? 1 : 0) + (a.center ? 1 : 0);
    return places >= 2 || (a.length && places >= 1);
}

// Whether the values fix the length along the axis.
bool sized(const AxisValues& a) {
    return a.length || (a.start && (a.end || a.center)) || (a.end && a.center);
}

bool horizontal(LayoutAttribute attribute) {
    return attribute == LayoutAttribute::leading || attribute == LayoutAttribute::trailing ||
           attribute == LayoutAttribute::centerX || attribute == LayoutAttribute::width;
}

// Marks `attribute` as fixed in the values of its axis.
void mark(AxisValues& h, AxisValues& v, LayoutAttribute attribute) {
    switch (attribute) {
        case LayoutAttribute::leading:
            h.start = 0;
            break;
        case LayoutAttribute::trailing:
            h.end = 0;
            break;
        case LayoutAttribute::centerX:
            h.center = 0;
            break;
        case LayoutAttribute::width:
            h.length = 0;
            break;
        case LayoutAttribute::top:
            v.start = 0;
            break;
        case LayoutAttribute::bottom:
            v.end = 0;
            break;
        case LayoutAttribute::centerY:
            v.center = 0;
            break;
        case LayoutAttribute::height:
            v.length = 0;
            break;
        case LayoutAttribute::none:
            break;
    }
}

// `own` with what `tied` adds while `own` leaves the axis open.
AxisValues completed(AxisValues own, const AxisValues& tied) {
    for (auto field : {&AxisValues::length, &AxisValues::start, &AxisValues::end, &AxisValues::center}) {
        if (determined(own)) break;
        if (!(own.*field)) own.*field = tied.*field;
    }
    return own;
}

}  // namespace

void View::applyConstraintsToSubviews() {
    // Constraints that involve a subview live on this view or on the subviews themselves. Their
    // items are resolved once here, not for every subview and pass: a constraint's items never
    // change, and laying out moves no view to another superview.
    struct Resolved {
        LayoutConstraintPtr constraint;
        std::shared_ptr<View> first, second;
        bool firstRelated, secondRelated;
    };
    auto related = [this](const View* v) { return v == this || (v && v->superview_.lock().get() == this); };
    std::vector<Resolved> all;
    size_t count = constraints_.size();
    for (const auto& s : subviews_) count += s->constraints_.size();
    all.reserve(count);
    auto resolve = [&](const std::vector<LayoutConstraintPtr>& list) {
        for (const auto& c : list) {
            if (c->relation() != LayoutRelation::equal) continue;
            auto first = c->firstItem(), second = c->secondItem();
            const bool firstRelated = related(first.get()), secondRelated = related(second.get());
            all.push_back({c, std::move(first), std::move(second), firstRelated, secondRelated});
        }
    };
    resolve(constraints_);
    for (const auto& s : subviews_) resolve(s->constraints_);

    // Whether `sibling`'s own constraints fix its `attribute` without `without`: only then may a tie
    // from it size a view that sizes itself by its text.
    const auto placedWithout = [&](const View& sibling, LayoutAttribute attribute, const View& without) {
        AxisValues h, v;
        for (const auto& r : all) {
            if (r.first.get() != &sibling) continue;
            const bool constant = r.constraint->second().attribute == LayoutAttribute::none;
            if (!constant &&
                (!r.second || !r.secondRelated || r.second.get() == &without || r.second.get() == &sibling))
                continue;
            mark(h, v, r.constraint->first().attribute);
        }
        const AxisValues& axis = horizontal(attribute) ? h : v;
        AxisValues wanted, unused;
        mark(horizontal(attribute) ? wanted : unused, horizontal(attribute) ? unused : wanted, attribute);
        if (determined(axis)) return true;
        if (wanted.length) return sized(axis);
        return (wanted.start && axis.start) || (wanted.end && axis.end) || (wanted.center && axis.center);
    };

    // Two passes, so that a subview placed against a later sibling sees that sibling's new frame.
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto& sub : subviews_) {
            if (sub->translatesAutoresizing_) continue;
            // What the subview's own constraints say, then what others tie to it: a sibling placed
            // against this one must not hold it where it stood before.
            AxisValues ownH, ownV, tiedH, tiedV;
            for (const auto& [c, first, second, firstRelated, secondRelated] : all) {
                LayoutAttribute attr;
                std::optional<double> value;
                const bool own = first.get() == sub.get();
                AxisValues& h = own ? ownH : tiedH;
                AxisValues& v = own ? ownV : tiedV;
                if (own) {
                    attr = c->first().attribute;
                    if (c->second().attribute == LayoutAttribute::none) {
                        value = c->constant();
                    } else if (second && secondRelated && second != sub) {
                        // Placed on its own, the view leaves a tie to a label to size the label.
                        if (second.get() != this && second->isSizedByText() &&
                            placedWithout(*sub, attr, *second))
                            continue;
                        auto other = anchorValue(*second, c->second().attribute, c->second().safeArea, *this);
                        if (other) value = c->multiplier() * *other + c->constant();
                    }
                } else if (second.get() == sub.get() && first && firstRelated && c->multiplier() != 0) {
                    // A label beside or above a sibling placed only from it keeps its text's size;
                    // the sibling follows it.
                    if (first.get() != this && sub->isSizedByText() &&
                        !placedWithout(*first, c->first().attribute, *sub))
                        continue;
                    attr = c->second().attribute;
                    auto other = anchorValue(*first, c->first().attribute, c->first().safeArea, *this);
                    if (other) value = (*other - c->constant()) / c->multiplier();
                } else {
                    continue;
                }
                if (!value) continue;
                switch (attr) {
                    case LayoutAttribute::leading:
                        h.start = value;
                        break;
                    case LayoutAttribute::trailing:
                        h.end = value;
                        break;
                    case LayoutAttribute::centerX:
                        h.center = value;
                        break;
                    case LayoutAttribute::width:
                        h.length = value;
                        break;
                    case LayoutAttribute::top:
                        v.start = value;
                        break;
                    case LayoutAttribute::bottom:
                        v.end = value;
                        break;
                    case LayoutAttribute::centerY:
                        v.center = value;
                        break;
                    case LayoutAttribute::height:
                        v.length = value;
                        break;
                    case LayoutAttribute::none:
                        break;
                }
            }
            const AxisValues h = completed(ownH, tiedH), v = completed(ownV, tiedV);
            Rect f = sub->frame_;
            Size intrinsic = sub->intrinsicContentSize();
            double x = f.minX(), y = f.minY(), w = f.width(), hgt = f.height();
            if (!sized(h)) {
                const double own = intrinsic.width >= 0 ? intrinsic.width : sub->widthFromContent();
                if (own >= 0) w = own;
            }
            solveAxis(h, x, w);
            if (!sized(v)) {
                double own = intrinsic.height;
                // Text narrower than it asks for wraps onto more lines.
                if (own >= 0 && w < intrinsic.width && sub->wrapsContent())
                    own = sub->sizeThatFits(Size{w, 0}).height;
                if (own < 0) own = sub->heightFromContent(w);
                if (own >= 0) hgt = own;
            }
            solveAxis(v, y, hgt);
            sub->frame_ = Rect(x, y, w, hgt);
        }
    }
}

// --- Snapshots ---

void View::describeAttributes(std::vector<std::string>& out) const {
    if (alpha_ < 1) out.push_back("alpha=" + snapshotNumber(alpha_));
}

// --- Constraints ---

LayoutConstraintPtr LayoutAnchor::relate(LayoutRelation relation, const LayoutAnchor& other,
                                         double multiplier, double constant) const {
    return std::make_shared<LayoutConstraint>(
        LayoutConstraint::Item{view_, attribute_, safeArea_}, relation,
        LayoutConstraint::Item{other.view_, other.attribute_, other.safeArea_}, multiplier, constant);
}

LayoutConstraintPtr LayoutXAxisAnchor::constraintEqualTo(const LayoutXAxisAnchor& o, double c) const {
    return relate(LayoutRelation::equal, o, 1, c);
}
LayoutConstraintPtr LayoutXAxisAnchor::constraintGreaterThanOrEqualTo(const LayoutXAxisAnchor& o,
                                                                      double c) const {
    return relate(LayoutRelation::greaterThanOrEqual, o, 1, c);
}
LayoutConstraintPtr LayoutXAxisAnchor::constraintLessThanOrEqualTo(const LayoutXAxisAnchor& o,
                                                                   double c) const {
    return relate(LayoutRelation::lessThanOrEqual, o, 1, c);
}
LayoutConstraintPtr LayoutYAxisAnchor::constraintEqualTo(const LayoutYAxisAnchor& o, double c) const {
    return relate(LayoutRelation::equal, o, 1, c);
}
LayoutConstraintPtr LayoutYAxisAnchor::constraintGreaterThanOrEqualTo(const LayoutYAxisAnchor& o,
                                                                      double c) const {
    return relate(LayoutRelation::greaterThanOrEqual, o, 1, c);
}
LayoutConstraintPtr LayoutYAxisAnchor::constraintLessThanOrEqualTo(const LayoutYAxisAnchor& o,
                                                                   double c) const {
    return relate(LayoutRelation::lessThanOrEqual, o, 1, c);
}

namespace {
LayoutConstraintPtr sizeConstraint(const LayoutDimension& d, LayoutRelation relation, double constant) {
    return std::make_shared<LayoutConstraint>(LayoutConstraint::Item{d.view(), d.attribute(), d.isSafeArea()},
                                              relation, LayoutConstraint::Item{}, 0, constant);
}
}  // namespace

LayoutConstraintPtr LayoutDimension::constraintEqualToConstant(double c) const {
    return sizeConstraint(*this, LayoutRelation::equal, c);
}
LayoutConstraintPtr LayoutDimension::constraintGreaterThanOrEqualToConstant(double c) const {
    return sizeConstraint(*this, LayoutRelation::greaterThanOrEqual, c);
}
LayoutConstraintPtr LayoutDimension::constraintLessThanOrEqualToConstant(double c) const {
    return sizeConstraint(*this, LayoutRelation::lessThanOrEqual, c);
}
LayoutConstraintPtr LayoutDimension::constraintEqualTo(const LayoutDimension& o, double c) const {
    return relate(LayoutRelation::equal, o, 1, c);
}
LayoutConstraintPtr LayoutDimension::constraintEqualToMultiple(const LayoutDimension& o, double m,
                                                               double c) const {
    return relate(LayoutRelation::equal, o, m, c);
}

void LayoutConstraint::setActive(bool active) {
    if (active == active_) return;
    auto owner = first_.view.lock();
    auto self = weak_from_this().lock();  // only shared constraints can be kept by a view
    if (!owner || !self) {
        active_ = false;
        return;
    }
    if (active)
        owner->constraints_.push_back(self);
    else
        std::erase(owner->constraints_, self);
    active_ = active;
}

void LayoutConstraint::replaceItem(const View& from, const std::shared_ptr<View>& to,
                                   LayoutAttribute attribute) {
    const bool firstMoves = first_.view.lock().get() == &from;
    const bool secondMoves = second_.view.lock().get() == &from;
    if (!firstMoves && !secondMoves) return;
    // The first item's view keeps an active constraint: it changes hands with that item.
    const bool wasActive = active_;
    if (firstMoves) setActive(false);
    for (auto* item : {firstMoves ? &first_ : nullptr, secondMoves ? &second_ : nullptr}) {
        if (!item) continue;
        item->view = to;
        if (attribute != LayoutAttribute::none) item->attribute = attribute;
    }
    if (firstMoves && wasActive) setActive(true);
}

void LayoutConstraint::activate(const std::vector<LayoutConstraintPtr>& constraints) {
    for (const auto& c : constraints)
        if (c) c->setActive(true);
}

void LayoutConstraint::deactivate(const std::vector<LayoutConstraintPtr>& constraints) {
    for (const auto& c : constraints)
        if (c) c->setActive(false);
}

}  // namespace korvanta::kit
