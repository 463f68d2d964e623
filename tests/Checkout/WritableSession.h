// WritableSession: the checkout screen's session, writable, for the tests that still set the
// checkout's state directly instead of driving it as a customer or the gateway would. New tests
// should not use it: they read the session through MainSBViewController::session().
#pragma once

#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta::testing {

// The screen owns its session as a plain member; only the accessor is read-only.
inline CheckoutSession& writableSession(MainSBViewController& screen) {
    return const_cast<CheckoutSession&>(screen.session());
}
// The record and the order summary, which the session keeps read-only, likewise.
inline OrderValues& writableOrder(MainSBViewController& screen) {
    return const_cast<OrderValues&>(screen.session().order());
}
inline StandingInstructionValues& writableStandingInstruction(MainSBViewController& screen) {
    return const_cast<StandingInstructionValues&>(screen.session().standingInstruction());
}
inline std::optional<CheckoutSession::Figures>& writableViewDetailsDict(MainSBViewController& screen) {
    return const_cast<std::optional<CheckoutSession::Figures>&>(screen.session().viewDetailsDict());
}

}  // namespace korvanta::testing
