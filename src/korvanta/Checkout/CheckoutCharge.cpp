// CheckoutCharge: the charge to the customer, its answer and the figures it shows, pricing again
// after an offer change, and a card's EMI plans.
#include "korvanta/Checkout/CheckoutCharge.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

#include "kit/Numbers.h"
#include "kit/SensitiveString.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Models/ChargeToCustomerModel.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Base64 of the encryption, escaped for the form; the empty text when it fails (the gateway then
// decides). The empty number needs no encryption: it is sent empty either way.
std::string encryptedCardNumber(const kit::SensitiveString& cardNumber) {
    if (cardNumber.empty()) return "";
    return encryptedFieldText(cardNumber);
}

// Absent, empty and blank-only text all count as nothing, so showFees() puts a default figure in
// their place. "  " gives false; " 5.00" gives true and is then used untrimmed.
bool hasMoreThanWhiteSpace(const std::optional<std::string>& text) {
    return text && !kit::trimmed(*text).empty();
}

// "present and not empty: taken; present and empty: unchanged; absent: empty".
void takeCode(const std::optional<std::string>& from, std::string& into) {
    if (!from) {
        into.clear();
    } else if (!from->empty()) {
        into = *from;
    }
}

}  // namespace

// ---- The request ----

FormBody CheckoutCharge::chargeRequestBody(const kit::SensitiveString& cardNumber,
                                           const std::string& cardName, const std::string& cardType,
                                           const std::string& customerToken, const std::string& cvvLessMid,
                                           const std::string& paymentOption, bool removePromotion) const {
    // The order may be absent, so every read of it below is guarded; without one, display_promo
    // and isPromoLocked both go out as "N".
    const auto& order = context_.session().order().korvantaOrder();
    const bool isEMI = paymentOption == optionCode::emi;
    const bool displayPromo = order && kit::uppercased(kit::valueOrEmpty(order->displayPromo)) == "YES";
    // Looks at the code the order came with, not at the session's offer code, which charge answers
    // change; the lock therefore stays the same however often the mode is priced.
    const bool promoLocked = order && !kit::valueOrEmpty(order->promoCode).empty();
    const OrderValues& orderValues = context_.session().order();
    const OfferValues& offers = context_.session().offers();
    const TransactionValues& transaction = context_.session().transaction();

    FormBody body;
    // Only the field sent is blanked for the card pair. getChargeToCustomer() keeps the real
    // option for the answer, where chargeDidComplete() needs it to check the card kind. The plan
    // and tenure ids further down go out empty unless the option is EMI, so a plan chosen earlier
    // does not leak into the price of another mode.
    body.add("paymentOption", paymentOption == optionCode::cardPair ? "" : paymentOption)
        .add("cardName", cardName)
        .add("cardType", cardType)
        .add("cardNumber", encryptedCardNumber(cardNumber))
        .add("grossAmt", orderValues.amount)
        .add("settingSeamlessIntegration", "N")
        .add("settingFeeCharged", orderValues.isChargeToCustomer ? "customer" : "merchant")
        .add("customerToken", customerToken)
        .add("promoCode", offers_.promoParameters(paymentOption, cardName))
        .add("display_promo", displayPromo ? "Y" : "N")
        .add("cvvLessMid", cvvLessMid)
        .add("promoSkuCode", offers.skuCode)
        .add("discountCoupon", offers.discountCode)
        .add("emiPlanId", isEMI ? transaction.emiPlanId.value_or("") : "")
        .add("emiTenureId", isEMI ? transaction.emiTenureId.value_or("") : "")
        .add("isPromoLocked", promoLocked ? "Y" : "N")
        .add("removePromo", removePromotion ? "Y" : "N")
        .add("orderBillEmail", context_.session().customer().billing.email.value_or(""));
    return body;
}

void CheckoutCharge::getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                         const std::string& cardType, const std::string& customerToken,
                                         const std::string& cvvLessMid, const std::string& paymentOption,
                                         bool removePromotion) {
    // Must outlive the post() call, which holds it by reference while it builds the form; nothing
    // refers to it once post() returns. When the checkout has ended, post() sends nothing and
    // chargeDidComplete() is not called.
    const FormBody fields = chargeRequestBody(cardNumber, cardName, cardType, customerToken, cvvLessMid,
                                              paymentOption, removePromotion);
    // Strong: the latest answer must come back to hide the overlay its request showed. An overtaken
    // answer hides nothing: the overlay stays for the request that overtook it.
    context_.gateway().post(context_.checkoutScreen(), APIEndpoint::getChargeToCustomer, fields,
                            &ServiceInterface::handleChargeToCustomerResponse,
                            {.sequence = CheckoutGateway::Sequence::charge, .overlay = true},
                            [this, paymentOption](kit::ViewController&, const ChargeToCustomer& charge,
                                                  bool ok, const std::string& message) {
                                // The option passed is the one this request priced. The flow that
                                // gets the result is looked up separately, from the option
                                // selected in the session when the answer is applied.
                                chargeDidComplete(ok, paymentOption, charge, message);
                            });
}

// ---- The answer ----

void CheckoutCharge::chargeDidComplete(bool ok, const std::string& paymentOption,
                                       const ChargeToCustomer& charge, const std::string& message) {
    // A reference into the session, so each way out of this method has to write it: the two
    // refusals empty it and a price that stands takes the answer's value. Leaving it alone would
    // keep the value of an earlier charge.
    std::string& gstInvoiceEnabled = context_.session().transaction().gstInvoiceEnabled;
    // A failed charge uses only `message`: nothing is read from `charge`, and this method leaves
    // the session's offer and coupon codes as they were.
    if (!ok) {
        offers_.refreshPromotionBanner();
        context_.pricing().resetFees();
        applyChargeResultCard(message);
        gstInvoiceEnabled.clear();
        return;
    }

    // The card pair is sent without an option, so whether the order accepts the card can be told
    // only from the option the gateway answers with. Other modes skip this check.
    if (paymentOption == optionCode::cardPair) {
        const auto& order = context_.session().order().korvantaOrder();
        // An order without a payment type, or no order at all, counts as "all".
        const std::string paymentType =
            order && order->paymentType ? MainModel::normalisedPaymentType(*order->paymentType) : "all";
        const std::string allowed = MainModel::shared().optionCode(paymentType);
        // The check matters only when the order's type comes down to exactly one card kind; with
        // any other code the card is not refused here.
        const bool restricted = allowed == optionCode::creditCard || allowed == optionCode::debitCard;
        // An answer that names no option is refused too: under a restriction the card must be
        // shown to be of the allowed kind. If credit cards alone are allowed, both a debit answer
        // and an absent option end here.
        if (restricted && (!charge.paymentOption || kit::uppercased(*charge.paymentOption) != allowed)) {
            offers_.refreshPromotionBanner();
            context_.pricing().resetFees();
            // Affects only the wording: "dbcrd" in any letter case reads "debit card", and
            // everything else, an absent type included, reads "credit card".
            const bool debit = kit::uppercased(kit::valueOrEmpty(charge.cardType)) == "DBCRD";
            applyChargeResultCard(kit::valueOrEmpty(charge.cardName) + " " +
                                  (debit ? "debit card" : "credit card") +
                                  " is not accepted by this merchant. Pay using another card.");
            gstInvoiceEnabled.clear();
            return;
        }
    }

    if (charge.displayMessage && !charge.displayMessage->empty())
        context_.showToast(charge.displayMessage, ToastPosition::Center);
    // Past both refusals the price stands, so the chosen flow may now settle its pay button. Doing
    // this any earlier would let a card the order does not accept reach that step.
    applyChargeResultBankOrWallet();
    showFees(charge);
    gstInvoiceEnabled = kit::valueOrEmpty(charge.gstInvoice);

    OfferValues& offers = context_.session().offers();
    // An absent discount becomes "0.00" and so no offer; text that does not parse as a number is
    // treated the same way.
    const auto offerDiscount = kit::parseDecimal(charge.promoDiscountValue.value_or("0.00"));
    // An absent promoType is accepted but a present, empty one is not. A discount of "25.00" with
    // no type applies; with the type "" it does not, and the coupon is looked at next.
    const bool offerApplies =
        offerDiscount && *offerDiscount > 0 && (!charge.promoType || !charge.promoType->empty());
    // Offer and coupon exclude each other in the session, and the offer wins: when both values are
    // above zero, the coupon code is cleared and the coupon branch is never reached.
    if (offerApplies) {
        offers.discountCode.clear();
        // The codes are taken before the banner and the popup, because the popup is given the
        // stored code. If the answer holds an empty promoCode, the code already stored is kept and
        // shown.
        takeCode(charge.promoCode, offers.promoCode);
        takeCode(charge.promoSkuCode, offers.skuCode);
        offers_.updatePromotionBanner();
        offers_.promoAppliedPopup(offers.promoCode, "", paymentOption);
    } else if (charge.discountCouponValue && *charge.discountCouponValue > 0) {
        offers.promoCode.clear();
        takeCode(charge.discountCoupon, offers.discountCode);
        offers_.updatePromotionBanner();
        offers_.promoAppliedPopup("", offers.discountCode, paymentOption);
    } else {
        // Neither applies: the stored codes stay as they are and only the banner is refreshed.
        offers_.refreshPromotionBanner();
    }

    // Comes last, so the flow finds the figures, the offer codes and the invoice value of this
    // answer already in place.
    if (PaymentFlow* flow = chosenFlow())
        flow->priced(context_.session().transaction().selectedPaymentOptn,
                     kit::valueOrEmpty(charge.cardName));
}

// Looked up afresh on each call, as the selected option can change between a request and its
// answer.
PaymentFlow* CheckoutCharge::chosenFlow() const {
    return flows_.flowForOption(context_.session().transaction().selectedPaymentOptn);
}

void CheckoutCharge::applyChargeResultBankOrWallet() {
    if (PaymentFlow* flow = chosenFlow())
        flow->payButtonAfterPrice(context_.session().transaction().selectedPaymentOptn);
}

void CheckoutCharge::applyChargeResultCard(const std::string& message) {
    // Locked before the flow is asked, so the button is off whether or not a flow takes the
    // message.
    context_.setPayButtonEnabled(false);
    PaymentFlow* flow = chosenFlow();
    // A flow that returns true has dealt with the message itself; the toast is for no flow or one
    // that declines, so the customer is not told twice.
    if (!flow || !flow->priceRefused(context_.session().transaction().selectedPaymentOptn, message))
        context_.showToast(message, ToastPosition::Center);
}

// ---- The figures ----

void CheckoutCharge::showFees(const ChargeToCustomer& charge) {
    const OfferValues& offers = context_.session().offers();
    // Starts empty for each answer, so an offer line or surcharge message of an earlier price
    // cannot linger in the new figures.
    std::map<std::string, std::string> figures;
    figures["grossAmt"] = hasMoreThanWhiteSpace(charge.grossAmt) ? *charge.grossAmt : "0.0";
    figures["netAmt"] = charge.netAmtString.value_or("0.00");
    figures["serviceTax"] = hasMoreThanWhiteSpace(charge.serviceTax) ? *charge.serviceTax : "0.00";
    figures["transactionFee"] =
        hasMoreThanWhiteSpace(charge.transactionFee) ? *charge.transactionFee : "0.00";
    if (charge.description) figures["description"] = *charge.description;

    // The coupon goes in before the offer below, which may overwrite it. It needs both a value
    // above zero and the discount setting switched on.
    if (charge.discountCouponValue && *charge.discountCouponValue > 0 && offers.isDiscountSettingEnabled) {
        if (charge.discountCouponValueString) {
            figures["promoDiscountValue"] = *charge.discountCouponValueString;
        } else {
            figures.erase("promoDiscountValue");
        }
        figures["promoType"] = localized("DISCOUNT");
    }

    // The number is used only for the comparison; the gateway's own text is what gets shown, so
    // "50.00" keeps its zeros.
    const std::string offerText = charge.promoDiscountValue.value_or("0.00");
    const auto offer = kit::parseDecimal(offerText);
    // With a coupon of 10 and a plain offer of "25.00", promoDiscountValue ends as "25.00".
    if (offer && *offer > 0 && offers.isPromotionSettingEnabled) {
        // Cashback is told as a message and leaves the discount figures alone, so a coupon's line
        // written above survives beside it.
        if (kit::uppercased(kit::valueOrEmpty(charge.promoType)) == "CASHBACK") {
            // No blank between sign and figure here, unlike the line written when an offer is chosen.
            figures["cashbackMessage"] = "Cashback of " +
                                         orderCurrencySign(context_.session().order().currency) + offerText +
                                         " applies.";
        } else {
            figures["promoDiscountValue"] = offerText;
            figures["promoType"] = localized("DISCOUNT");
        }
    }

    // Compared in exact letter case, unlike promoType above. For any other value the answer's
    // message is left out of the figures.
    const std::string feesChargeTo = kit::valueOrEmpty(charge.feesChargeTo);
    if ((feesChargeTo == "surchrg" || feesChargeTo == "merchant") && charge.message &&
        !charge.message->empty())
        figures["surChargeMessage"] = *charge.message;

    context_.pricing().setNetAmount(figures);
}

// ---- Pricing again after an offer change ----

void CheckoutCharge::priceSelectedModeAgain(bool removePromotion) {
    // A copy: pricing again may choose again.
    const std::string option = context_.session().transaction().selectedPaymentOptn;
    // When no flow shows the option, nothing is priced and the figures stay.
    if (PaymentFlow* flow = chosenFlow()) flow->priceChosenAgain(option, removePromotion);
}

bool CheckoutCharge::selectOfferedInstrument(const std::vector<std::string>& names) {
    PaymentFlow* flow = chosenFlow();
    return flow && flow->selectOffered(context_.session().transaction().selectedPaymentOptn, names);
}

// ---- A card's EMI plans ----

void CheckoutCharge::getEmiPlans(const kit::SensitiveString& cardNumber, EmiPlansCompletion completion) {
    FormBody fields;
    // Encrypted with the gateway's key; the empty text when that fails, which does not stop the request.
    fields.add("regId", context_.session().order().merchantId)
        .add("cardNumber", encryptedFieldText(cardNumber));
    // Weak: only the caller's completion is held; the latest request's answer hides the overlay.
    context_.gateway().post(
        std::weak_ptr<kit::ViewController>(context_.checkoutScreen()), APIEndpoint::getEmiPlans, fields,
        &ServiceInterface::handleEmiPlansResponse,
        {.sequence = CheckoutGateway::Sequence::emiPlans, .overlay = true},
        [completion = std::move(completion)](kit::ViewController&, bool ok,
                                             const std::optional<EMIOptionCardNamePOJO>& offer) {
            // The caller may pass no completion; calling an empty std::function would throw.
            if (completion) completion(ok, offer);
        });
}

}  // namespace korvanta
