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

// A view's height when it is `width` wide: text that wraps takes the lines it needs at that width.
double heightAt(const View& v, double width) {
    if (auto c = v.constantConstraint(LayoutAttribute::height)) return c->constant();
    if (width > 0 && v.wrapsContent()) {
        const Size intrinsic = v.intrinsicContentSize();
        if (intrinsic.height >= 0 && width < intrinsic.width) return v.sizeThatFits(Size{width, 0}).height;
    }
    return ownLength(v, LayoutAttribute::height);
}

// Whether a view gives up width where a row runs short of room: wrapping text without a fixed width.
bool narrows(const View& v) { return v.wrapsContent() && !v.constantConstraint(LayoutAttribute::width); }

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

std::vector<StackView::Extent> StackView::arrangedExtents(const std::vector<std::shared_ptr<View>>& shown,
                                                          std::optional<double> length,
                                                          std::optional<double> breadth) const {
    std::vector<Extent> out;
    out.reserve(shown.size());
    const double gaps = shown.size() > 1 ? spacing_ * static_cast<double>(shown.size() - 1) : 0;
    const bool equal = distribution_ == Distribution::fillEqually && length && !shown.empty();
    const double share = equal ? std::max(0.0, (*length - gaps) / static_cast<double>(shown.size())) : 0;
    if (axis_ == LayoutAxis::vertical) {
        for (const auto& v : shown) {
            double width = ownLength(*v, LayoutAttribute::width);
            if (breadth && alignment_ == Alignment::fill)
                width = *breadth;
            else if (breadth && narrows(*v))
                width = std::min(width, *breadth);
            out.push_back({equal ? share : heightAt(*v, width), width});
        }
        return out;
    }
    // A row: each view keeps its own width, or an equal share. Where the room runs short, the wrapping
    // texts give up width (as evenly as their own widths let them) and take more lines.
    std::vector<double> widths;
    widths.reserve(shown.size());
    for (const auto& v : shown) widths.push_back(equal ? share : ownLength(*v, LayoutAttribute::width));
    if (!equal && length && *length > 0) {
        double room = *length - gaps, asked = 0;
        std::vector<size_t> narrowing;
        for (size_t i = 0; i < shown.size(); ++i) {
            if (narrows(*shown[i])) {
                narrowing.push_back(i);
                asked += widths[i];
            } else {
                room -= widths[i];
            }
        }
        room = std::max(0.0, room);
        if (asked > room) {
            // The narrowest keep their widths while they are within an even share of what is left.
            std::sort(narrowing.begin(), narrowing.end(),
                      [&](size_t a, size_t b) { return widths[a] < widths[b]; });
            for (size_t k = 0; k < narrowing.size(); ++k) {
                const double even = room / static_cast<double>(narrowing.size() - k);
                const size_t i = narrowing[k];
                widths[i] = std::min(widths[i], even);
                room -= widths[i];
            }
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) out.push_back({widths[i], heightAt(*shown[i], widths[i])});
    return out;
}

Size StackView::measured(std::optional<double> length, std::optional<double> breadth) const {
    auto shown = shownArranged();
    double along = 0, across = 0;
    for (const auto& e : arrangedExtents(shown, length, breadth)) {
        along += e.along;
        across = std::max(across, e.across);
    }
    if (shown.size() > 1) along += spacing_ * static_cast<double>(shown.size() - 1);
    return axis_ == LayoutAxis::vertical ? Size{across, along} : Size{along, across};
}

Size StackView::fittingSize() const { return measured(std::nullopt, std::nullopt); }

Size StackView::sizeThatFits(Size size) const {
    if (size.width <= 0) return fittingSize();
    if (axis_ == LayoutAxis::vertical) return measured(std::nullopt, size.width);
    return measured(size.width, std::nullopt);
}

bool StackView::wrapsContent() const {
    auto shown = shownArranged();
    return std::any_of(shown.begin(), shown.end(), [](const auto& v) { return v->wrapsContent(); });
}

void StackView::layoutSubviews() {
    View::layoutSubviews();
    bool vertical = axis_ == LayoutAxis::vertical;
    Rect b = bounds();
    double stackLength = vertical ? b.height() : b.width();
    double stackBreadth = vertical ? b.width() : b.height();
    auto shown = shownArranged();
    // A row's texts wrap at the width the row leaves them; a column's at the column's width.
    const auto extents =
        arrangedExtents(shown, stackLength, stackBreadth > 0 ? std::optional(stackBreadth) : std::nullopt);
    double pos = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const double length = extents[i].along;
        const double breadth = alignment_ == Alignment::fill ? stackBreadth : extents[i].across;
        double offset = 0;
        if (alignment_ == Alignment::center) offset = (stackBreadth - breadth) / 2;
        if (alignment_ == Alignment::trailing) offset = stackBreadth - breadth;
        shown[i]->setFrame(vertical ? Rect(offset, pos, breadth, length)
                                    : Rect(pos, offset, length, breadth));
        pos += length + spacing_;
    }
}

void StackView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (axis_ == LayoutAxis::vertical) out.push_back("vertical");
}

}  // namespace korvanta::kit
