// ScrollView: offsets and scrolling a rectangle into view.
#include "kit/ScrollView.h"

#include <algorithm>

#include "kit/Describe.h"

namespace korvanta::kit {

namespace {

// The offset along one axis that shows [lo, hi) in a window of `extent`, clamped to the content.
double scrolledOffset(double offset, double lo, double hi, double extent, double insetLo, double insetHi,
                      double content) {
    // With offset 0, extent 100 and no insets, showing 150 to 180 moves the offset by 80, just
    // enough to reveal the far edge.
    double visibleHi = offset + extent - insetHi;
    if (hi > visibleHi) offset += hi - visibleHi;
    // Runs second so that the near edge wins when the range is larger than the window: 150 to 300
    // first gives 200, then 150.
    if (lo < offset + insetLo) offset = lo - insetLo;
    double minOffset = -insetLo;
    // Content shorter than the window would put the maximum below the minimum, which std::clamp
    // does not allow. Such content stays at its start.
    double maxOffset = std::max(minOffset, content + insetHi - extent);
    return std::clamp(offset, minOffset, maxOffset);
}

}  // namespace

// Stores the offset unclamped; only scrollRectToVisible limits it to the content.
void ScrollView::setContentOffset(Point offset, bool /*animated*/) { contentOffset_ = offset; }

void ScrollView::scrollRectToVisible(Rect rect, bool animated) {
    lastScrolledToRect_ = rect;
    Rect b = bounds();
    Point target{scrolledOffset(contentOffset_.x, rect.minX(), rect.maxX(), b.width(), contentInset_.left,
                                contentInset_.right, contentSize_.width),
                 scrolledOffset(contentOffset_.y, rect.minY(), rect.maxY(), b.height(), contentInset_.top,
                                contentInset_.bottom, contentSize_.height)};
    setContentOffset(target, animated);
}

void ScrollView::layoutSubviews() {
    View::layoutSubviews();
    // Measured from the content origin after the base layout, replacing any size set earlier.
    // Hidden subviews add nothing.
    Size spanned;
    for (const auto& sub : subviews()) {
        if (sub->isHidden()) continue;
        spanned.width = std::max(spanned.width, sub->frame().maxX());
        spanned.height = std::max(spanned.height, sub->frame().maxY());
    }
    contentSize_ = spanned;
}

void scrollIntoReach(const View& view) {
    for (auto inner = view.superview(); inner; inner = inner->superview()) {
        auto scroll = std::dynamic_pointer_cast<ScrollView>(inner);
        if (!scroll) continue;
        // Converted afresh at each level, because scrolling an inner view has already moved the
        // target within the outer ones.
        const Point origin = view.convert(view.boundsOrigin(), scroll.get());
        scroll->scrollRectToVisible(Rect(origin.x, origin.y, view.frame().width(), view.frame().height()),
                                    false);
        scroll->layoutIfNeeded();
    }
}

void ScrollView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (contentOffset_.x != 0 || contentOffset_.y != 0)
        out.push_back("offset=" + snapshotNumber(contentOffset_.x) + "," + snapshotNumber(contentOffset_.y));
}

}  // namespace korvanta::kit
