// ScrollView: content larger than the view, seen through a moving offset.
#pragma once

#include <optional>

#include "kit/View.h"

namespace korvanta::kit {

enum class ScrollIndicatorStyle { automatic, black, white };

class ScrollView : public View {
  public:
    using View::View;
    std::string kindName() const override { return "ScrollView"; }

    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size) { contentSize_ = size; }
    Point contentOffset() const { return contentOffset_; }
    virtual void setContentOffset(Point offset, bool animated = false);
    // Subviews sit in content coordinates, seen through the offset.
    Point boundsOrigin() const override { return contentOffset_; }
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(EdgeInsets insets) { contentInset_ = insets; }
    EdgeInsets scrollIndicatorInsets() const { return scrollIndicatorInsets_; }
    void setScrollIndicatorInsets(EdgeInsets insets) { scrollIndicatorInsets_ = insets; }

    // Scrolls the least distance that brings `rect` (in content coordinates) into the part of the
    // view the insets leave visible, staying within the content.
    void scrollRectToVisible(Rect rect, bool animated);
    // The last rectangle asked for, for tests.
    const std::optional<Rect>& lastScrolledToRect() const { return lastScrolledToRect_; }

    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool shows) { showsVertical_ = shows; }
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool shows) { showsHorizontal_ = shows; }
    ScrollIndicatorStyle indicatorStyle() const { return indicatorStyle_; }
    void setIndicatorStyle(ScrollIndicatorStyle style) { indicatorStyle_ = style; }
    bool bounces() const { return bounces_; }
    void setBounces(bool bounces) { bounces_ = bounces; }
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool enabled) { scrollEnabled_ = enabled; }

    // Lays out the content, then takes as content size what it spans (tables and collections set
    // theirs after).
    void layoutSubviews() override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    Size contentSize_;
    Point contentOffset_;
    EdgeInsets contentInset_;
    EdgeInsets scrollIndicatorInsets_;
    std::optional<Rect> lastScrolledToRect_;
    bool showsVertical_ = true;
    bool showsHorizontal_ = true;
    ScrollIndicatorStyle indicatorStyle_ = ScrollIndicatorStyle::automatic;
    bool bounces_ = true;
    bool scrollEnabled_ = true;
};

// Scrolls each scroll view around `view`, innermost first, as far as its content lets towards showing
// all of `view`: a person scrolls a field below the fold up before touching it.
void scrollIntoReach(const View& view);

}  // namespace korvanta::kit
