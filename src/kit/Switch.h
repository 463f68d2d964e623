// Switch: an on/off control; toggle() is a finger's tap on it.
#pragma once

#include <optional>

#include "kit/Control.h"

namespace korvanta::kit {

class Switch : public Control {
  public:
    Switch() : Control(Rect(0, 0, 51, 31)) {}
    std::string kindName() const override { return "Switch"; }

    bool isOn() const { return on_; }
    // From code: sends nothing.
    void setOn(bool on) { on_ = on; }
    // Flips the switch and sends value-changed, when it is enabled, shown and reachable. True when
    // it flipped.
    bool toggle();

    const std::optional<Color>& onTintColor() const { return onTintColor_; }
    void setOnTintColor(std::optional<Color> color) { onTintColor_ = color; }

    Size intrinsicContentSize() const override { return Size{51, 31}; }
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    bool on_ = false;
    std::optional<Color> onTintColor_;
};

}  // namespace korvanta::kit
