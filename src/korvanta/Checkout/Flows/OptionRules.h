// The option codes a customer can choose and what each does: the flow that shows it and the values
// the choice sets before its screen shows.
#pragma once

#include <string_view>

#include "korvanta/Checkout/StepKeys.h"

namespace korvanta {

struct OptionRule {
    std::string_view code;
    StepFlow flow = StepFlow::checkout;  // checkout: no flow shows it
    const char* cardType = nullptr;      // null: left as it is
    const char* payOption = nullptr;     // null: left as it is
    const char* cardName = nullptr;      // null: left as it is
};

// The row of `code` (compared exactly); null for a code without one.
const OptionRule* optionRule(std::string_view code);

}  // namespace korvanta
