// The four titles of the checkout's single pay button, passed around as one byte.
#pragma once

#include <cstdint>

namespace korvanta {

// Each kind shows the localized text of its key: "PROCEED", "VERIFY", "PAY_NOW", "PROCEED_TO_PAY". A
// value above 3 reads as proceedToPay.
enum class PayButtonTitleKind : uint8_t {
    proceed = 0,
    verify = 1,
    payNow = 2,
    proceedToPay = 3,
};

}  // namespace korvanta
