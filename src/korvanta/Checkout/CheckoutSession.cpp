// CheckoutSession: the ending and the module-wide state of one checkout.
#include "korvanta/Checkout/CheckoutSession.h"

#include <utility>

#include "korvanta/State/ModuleState.h"

namespace korvanta {

bool CheckoutSession::end() { return !std::exchange(ended_, true); }

bool CheckoutSession::clearModuleState() const { return endCheckoutState(generation_); }

}  // namespace korvanta
