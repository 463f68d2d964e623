// Switch: the tap rule.
#include "kit/Switch.h"

namespace korvanta::kit {

// Flips the state before sending valueChanged, so a handler that calls isOn() already reads the
// new value.
bool Switch::toggle() {
    if (!isEnabled() || !receivesTouches()) return false;
    on_ = !on_;
    sendActions(ControlEvent::valueChanged);
    return true;
}

void Switch::describeAttributes(std::vector<std::string>& out) const {
    out.push_back(on_ ? "on" : "off");
    Control::describeAttributes(out);
}

}  // namespace korvanta::kit
