// The test payment mode's keys, and its entries in the checkout's tables.
#pragma once

#include "korvanta/Checkout/StepKeys.h"

namespace korvanta::testing {

// The option code its instruments come under in the payment-options reply.
inline constexpr const char* testModeCode = "OPTTEST";
// Its one step, and the key of its flow, each past the built-in ones.
inline constexpr CheckoutStep testModeStep = static_cast<CheckoutStep>(40);
inline constexpr StepFlow testModeFlowKey = static_cast<StepFlow>(stepFlowCount);

// Adds the mode to the tables, once per process, before a checkout that offers it starts; false when
// a table refused its entry.
bool addTestPaymentMode();

}  // namespace korvanta::testing
