// StackView: lays its arranged subviews out in a row or a column. Hidden arranged views take no room
// (nor the spacing beside them), so hiding one closes the gap.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "kit/View.h"

namespace korvanta::kit {

enum class LayoutAxis { horizontal, vertical };

class StackView : public View {
  public:
    // fill: each view keeps its own length; fillEqually: the stack's length shared out equally.
    enum class Distribution { fill, fillEqually };
    // Across the axis: fill stretches each view to the stack; the others keep the view's own size.
    enum class Alignment { fill, leading, center, trailing };

    StackView() = default;
    explicit StackView(const std::vector<std::shared_ptr<View>>& arranged);
    std::string kindName() const override { return "StackView"; }

    LayoutAxis axis() const { return axis_; }
    void setAxis(LayoutAxis axis) { axis_ = axis; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing) { spacing_ = spacing; }
    Distribution distribution() const { return distribution_; }
    void setDistribution(Distribution d) { distribution_ = d; }
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment a) { alignment_ = a; }

    // In order; a view removed from the stack's subviews leaves this list too.
    std::vector<std::shared_ptr<View>> arrangedSubviews() const;
    // Also makes it a subview.
    void addArrangedSubview(const std::shared_ptr<View>& view);
    void insertArrangedSubview(const std::shared_ptr<View>& view, size_t index);
    // Stops arranging it; it stays a subview.
    void removeArrangedSubview(const std::shared_ptr<View>& view);

    // The room the shown arranged views take: their lengths and the spacing between them along the
    // axis, the largest of them across it; wrapping text counts unwrapped (sizeThatFits gives the
    // room at a width).
    Size fittingSize() const;
    Size intrinsicContentSize() const override { return fittingSize(); }
    // The room they take in a stack `size.width` wide (when above 0): a column's wrapping texts take the
    // lines they need at its width, a row's at the width the others leave them.
    Size sizeThatFits(Size size) const override;
    // Whether a shown arranged view wraps, so that the stack's height follows its width.
    bool wrapsContent() const override;
    void layoutSubviews() override;

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    // A shown view's length along the axis and its breadth across it.
    struct Extent {
        double along, across;
    };
    std::vector<std::shared_ptr<View>> shownArranged() const;
    // The extents of `shown` in a stack of `length` along its axis and `breadth` across it, each absent
    // where the stack is as long or as broad as its views ask.
    std::vector<Extent> arrangedExtents(const std::vector<std::shared_ptr<View>>& shown,
                                        std::optional<double> length, std::optional<double> breadth) const;
    Size measured(std::optional<double> length, std::optional<double> breadth) const;
    std::vector<std::shared_ptr<View>> arranged_;
    LayoutAxis axis_ = LayoutAxis::horizontal;
    double spacing_ = 0;
    Distribution distribution_ = Distribution::fill;
    Alignment alignment_ = Alignment::fill;
};

}  // namespace korvanta::kit
