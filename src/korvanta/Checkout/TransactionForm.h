// TransactionForm: the form a payment posts to the gateway's transaction address, written from the
// checkout session's values alone. Nothing here reads module-wide state, encrypts or shows anything:
// the caller hands in the host's order, the merchant's settings, the signed-in profile and the card
// fields already encrypted, and posts the text.
#pragma once

#include <optional>
#include <string>

#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Models/KorvantaOrder.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/VerifyOneClickModel.h"

namespace korvanta {

// What a transaction form is written from.
struct TransactionFormValues {
    const OrderValues& order;
    // The host's order as it stands when the form is built (a second order replaces the running one):
    // the customer id, the request hash, the tracking id and the promotion flag. None without one.
    const std::optional<KorvantaOrder>& liveOrder;
    const TransactionValues& transaction;
    const StandingInstructionValues& standingInstruction;
    const OfferValues& offers;
    const CustomerChoices& choices;
    // None before the gateway's settings came.
    const MerchantSettings* settings = nullptr;
    // The one-click customer's profile while one is signed in.
    const CustomerDTO* signedInProfile = nullptr;
};

// The card fields as the gateway takes them: encrypted with its key, Base64 and escaped; each empty
// when its value is.
struct EncryptedCardFields {
    std::string number;
    std::string cvv;
    std::string expiryMonth;
    std::string expiryYear;
};

// Only a card or EMI payment posts card fields; any other mode sends them empty, whatever an earlier
// choice left behind.
bool postsCardFields(const std::string& selectedPaymentOptn);

// The billing lines the form carries: the address the customer picked where the merchant asks for
// one, else what the billing form holds; the telephone is `choices.billingTel`.
CustomerDTO billingParameters(const CustomerChoices& choices, const MerchantSettings* settings,
                              const CustomerDTO* signedInProfile);
// The delivery lines, by the same rule with the shipping setting and the delivery form.
CustomerAddressList shippingParameters(const CustomerChoices& choices, const MerchantSettings* settings);

// The form text: fixed parts as they stand, values escaped so that none can add or change a field.
// `card` is posted only for a mode that posts card fields. None when a value is not UTF-8.
std::optional<std::string> buildTransactionRequest(const TransactionFormValues& values,
                                                   const EncryptedCardFields& card);

// The browser facts' fields that follow the form, from the script's "depth:offset:agent" answer and
// the screen's size; empty when the answer is missing or not of three parts.
std::string browserInfoFields(const std::optional<std::string>& scriptAnswer, double screenWidth,
                              double screenHeight);

}  // namespace korvanta
