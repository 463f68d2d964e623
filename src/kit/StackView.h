// StackView: lays its arranged subviews out in a row or a column. Hidden arranged views take no room
// (nor the spacing beside them), so hiding one closes the gap.
#pragma once

#include <memory>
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
    // axis, the largest of them across it.
    Size fittingSize() const;
    Size intrinsicContentSize() const override { return fittingSize(); }
    void layoutSubviews() override;

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    std::vector<std::shared_ptr<View>> shownArranged() const;
    std::vector<std::shared_ptr<View>> arranged_;
    LayoutAxis axis_ = LayoutAxis::horizontal;
    double spacing_ = 0;
    Distribution distribution_ = Distribution::fill;
    Alignment alignment_ = Alignment::fill;
};

}  // namespace korvanta::kit
