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

// The row of `code` (compared exactly): a built-in one, or one added with addOptionRule; null for a
// code without one.
const OptionRule* optionRule(std::string_view code);

// Adds the row of an option code beyond the built-in ones, for a payment mode made outside the
// framework; its flow is a key added to CheckoutFlows. The instruments the payment-options reply
// lists under the code become a row of the option list (see keepOptionFamily). Rows are added before
// the first checkout starts and stay for the process. False, with nothing added, for a code that
// already has a row. Its code and texts must outlive every checkout (literals).
bool addOptionRule(const OptionRule& rule);

}  // namespace korvanta
