// CheckoutCharge: what the chosen payment mode costs the customer. It asks the gateway for the
// charge to the customer and applies the answer (the fees, the card restriction of the order, the
// offer or coupon the gateway applied, the pay button and the step screen in front), prices the
// chosen mode again after an offer changes, and asks for a card's EMI plans.
//
// Threading: main queue only; answers are applied there.
//
// Ownership: the checkout screen owns it together with its flows and its flow context, and it holds
// them by reference. A request holds the checkout screen (context().checkoutScreen()), which owns
// this object and the gateway, so an answer that finds the screen finds this object too.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Network/FormBody.h"

namespace korvanta {

namespace kit {
class SensitiveString;
}
struct ChargeToCustomer;
struct CheckoutFlows;
class FlowContext;
class OffersFlow;
class PaymentFlow;

class CheckoutCharge {
  public:
    // A charge answer or a new price reaches the offers and the flow of the chosen option.
    CheckoutCharge(FlowContext& context, OffersFlow& offers, const CheckoutFlows& flows)
        : context_(context), offers_(offers), flows_(flows) {}

    // Asks the gateway what the mode costs; the overlay covers the screen until the answer. The card
    // number (clear, or a saved card's stored number; empty without a card) is encrypted for the
    // gateway here and sent as the empty text when that fails. Only the answer to the latest charge
    // request applies; it goes to chargeDidComplete() with this request's payment option.
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion);
    // The charge's seventeen fields; the gateway puts the common ones before them.
    FormBody chargeRequestBody(const kit::SensitiveString& cardNumber, const std::string& cardName,
                               const std::string& cardType, const std::string& customerToken,
                               const std::string& cvvLessMid, const std::string& paymentOption,
                               bool removePromotion) const;
    // Applies a charge answer as the header says.
    void chargeDidComplete(bool ok, const std::string& paymentOption, const ChargeToCustomer& charge,
                           const std::string& message);
    // A priced bank or wallet may be paid.
    void applyChargeResultBankOrWallet();
    // Locks the pay button and shows `message` where the customer is looking.
    void applyChargeResultCard(const std::string& message);
    // The figures of a charge answer, handed to the context's setNetAmount().
    void showFees(const ChargeToCustomer& charge);

    // Prices the chosen mode again from what its step screen holds; nothing is sent when the screen
    // holds no full choice.
    void priceSelectedModeAgain(bool removePromotion);
    // Selects again the bank or wallet an offer names (the customer's own choice first), which prices
    // it; false when none of `names` is in the chosen mode's list.
    bool selectOfferedInstrument(const std::vector<std::string>& names);

    // The EMI offer of the card's bank; the number is encrypted for the gateway here (sent as the
    // empty text when that fails). The overlay covers the screen until the answer. The completion
    // runs at most once, on the main queue; only the answer to the latest request applies, and
    // nothing applies once the checkout has ended.
    using EmiPlansCompletion =
        std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)>;
    void getEmiPlans(const kit::SensitiveString& cardNumber, EmiPlansCompletion completion);

  private:
    // The flow of the option chosen; null when no flow shows it.
    PaymentFlow* chosenFlow() const;

    FlowContext& context_;
    OffersFlow& offers_;
    const CheckoutFlows& flows_;
};

}  // namespace korvanta
