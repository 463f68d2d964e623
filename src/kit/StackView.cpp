// StackView: arranging along an axis, with hidden views collapsed.
#include "kit/StackView.h"

#include <algorithm>

namespace korvanta::kit {

namespace {

// A view's own length for `attribute`: a fixed constraint, else what its content asks, else its frame.
double ownLength(const View& v, LayoutAttribute attribute) {
    bool height = attribute == LayoutAttribute::height;
    if (auto c = v.constantConstraint(attribute)) return c->constant();
    Size intrinsic = v.intrinsicContentSize();
    double i = height ? intrinsic.height : intrinsic.width;
    if (i >= 0) return i;
    return height ? v.frame().height() : v.frame().width();
}

}  // namespace

StackView::StackView(const std::vector<std::shared_ptr<View>>& arranged) {
    for (const auto& v : arranged) addArrangedSubview(v);
}

std::vector<std::shared_ptr<View>> StackView::arrangedSubviews() const {
    std::vector<std::shared_ptr<View>> out;
    for (const auto& v : arranged_)
        if (v->superview().get() == this) out.push_back(v);
    return out;
}

void StackView::addArrangedSubview(const std::shared_ptr<View>& view) {
    insertArrangedSubview(view, arranged_.size());
}

void StackView::insertArrangedSubview(const std::shared_ptr<View>& view, size_t index) {
    if (!view) return;
    std::erase_if(arranged_,
                  [this, &view](const auto& v) { return v == view || v->superview().get() != this; });
    index = std::min(index, arranged_.size());
    arranged_.insert(arranged_.begin() + static_cast<std::ptrdiff_t>(index), view);
    if (view->superview().get() != this) addSubview(view);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
}

void StackView::removeArrangedSubview(const std::shared_ptr<View>& view) { std::erase(arranged_, view); }

std::vector<std::shared_ptr<View>> StackView::shownArranged() const {
    auto all = arrangedSubviews();
    std::erase_if(all, [](const auto& v) { return v->isHidden(); });
    return all;
}

Size StackView::fittingSize() const {
    bool vertical = axis_ == LayoutAxis::vertical;
    auto along = vertical ? LayoutAttribute::height : LayoutAttribute::width;
    auto across = vertical ? LayoutAttribute::width : LayoutAttribute::height;
    auto shown = shownArranged();
    double length = 0, breadth = 0;
    for (const auto& v : shown) {
        length += ownLength(*v, along);
        breadth = std::max(breadth, ownLength(*v, across));
    }
    if (shown.size() > 1) length += spacing_ * static_cast<double>(shown.size() - 1);
    return vertical ? Size{breadth, length} : Size{length, breadth};
}

void StackView::layoutSubviews() {
    View::layoutSubviews();
    bool vertical = axis_ == LayoutAxis::vertical;
    auto along = vertical ? LayoutAttribute::height : LayoutAttribute::width;
    auto across = vertical ? LayoutAttribute::width : LayoutAttribute::height;
    Rect b = bounds();
    double stackLength = vertical ? b.height() : b.width();
    double stackBreadth = vertical ? b.width() : b.height();
    auto shown = shownArranged();
    double equalLength = 0;
    if (distribution_ == Distribution::fillEqually && !shown.empty())
        equalLength = std::max(0.0, (stackLength - spacing_ * static_cast<double>(shown.size() - 1)) /
                                        static_cast<double>(shown.size()));
    double pos = 0;
    for (const auto& v : shown) {
        double length = distribution_ == Distribution::fillEqually ? equalLength : ownLength(*v, along);
        double breadth = alignment_ == Alignment::fill ? stackBreadth : ownLength(*v, across);
        double offset = 0;
        if (alignment_ == Alignment::center) offset = (stackBreadth - breadth) / 2;
        if (alignment_ == Alignment::trailing) offset = stackBreadth - breadth;
        v->setFrame(vertical ? Rect(offset, pos, breadth, length) : Rect(pos, offset, length, breadth));
        pos += length + spacing_;
    }
}

void StackView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (axis_ == LayoutAxis::vertical) out.push_back("vertical");
}

}  // namespace korvanta::kit
