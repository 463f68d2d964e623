// ActivityIndicator: the spinner. Stopped, it hides itself unless told not to.
#pragma once

#include <optional>

#include "kit/View.h"

namespace korvanta::kit {

// A view that holds an animating flag, a hide-when-stopped option, a style and an optional colour.
// The first two together drive visibility, while the style feeds intrinsicContentSize().
class ActivityIndicator : public View {
  public:
    enum class Style { medium, large };

    explicit ActivityIndicator(Style style = Style::medium);
    std::string kindName() const override { return "ActivityIndicator"; }

    bool isAnimating() const { return animating_; }
    void startAnimating();
    void stopAnimating();
    bool hidesWhenStopped() const { return hidesWhenStopped_; }
    void setHidesWhenStopped(bool hides);

    Style style() const { return style_; }
    // Changes what intrinsicContentSize() answers, 20 points a side for medium and 37 for large,
    // and leaves the current frame alone.
    void setStyle(Style style) { style_ = style; }
    // None: the system's grey.
    const std::optional<Color>& color() const { return color_; }
    void setColor(std::optional<Color> color) { color_ = color; }

    Size intrinsicContentSize() const override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    Style style_;
    bool animating_ = false;
    bool hidesWhenStopped_ = true;
    std::optional<Color> color_;
};

}  // namespace korvanta::kit
