// MainSBViewController: the charge to the customer (what the chosen mode costs), the figures it puts
// in the header and the order summary, and the plain alert and toast the step screens share.
#include <nlohmann/json.hpp>

#include "kit/AlertController.h"
#include "kit/Dispatch.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

namespace {

// The trailing space is part of the prefix: a net amount of "250.00" is shown as "₹ 250.00".
constexpr std::string_view rupeePrefix = "\u20B9 ";
constexpr double lockedAlpha = 0.3;

// Base64 of the encryption, escaped for the form; the empty text when it fails (the gateway then
// decides). The empty number needs no encryption: it is sent empty either way.
std::string encryptedCardNumber(const kit::SensitiveString& cardNumber) {
    if (cardNumber.empty()) return "";
    return encryptedFieldText(cardNumber);
}

// Absent, empty and blanks-only text all give false, so a caller may dereference the optional
// after a true answer.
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

// A null button is accepted, because callers pass what a weak outlet yields and the outlet may be
// gone.
void setPayButton(kit::Button* button, bool enabled) {
    if (!button) return;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1.0 : lockedAlpha);
}

}  // namespace

// ---- The request ----

FormBody MainSBViewController::chargeRequestBody(const kit::SensitiveString& cardNumber,
                                                 const std::string& cardName, const std::string& cardType,
                                                 const std::string& customerToken,
                                                 const std::string& cvvLessMid,
                                                 const std::string& paymentOption,
                                                 bool removePromotion) const {
    const auto& order = currentOrder();
    const bool isEMI = paymentOption == optionCode::emi;
    // Compared without regard to case, so "yes" and "Yes" both send "Y". A missing order or field
    // sends "N".
    const bool displayPromo = order && kit::uppercased(kit::valueOrEmpty(order->displayPromo)) == "YES";
    // Looks at the code the order came with, not at the promoCode member, which chargeDidComplete
    // rewrites from the answers.
    const bool promoLocked = order && !kit::valueOrEmpty(order->promoCode).empty();
    const auto& settings = currentMerchantSettings;

    FormBody body = gateway_.commonFields();
    // The card pair stands for either kind of card, so its option goes out empty and the answer's
    // paymentOption tells which kind the number is. The EMI plan and tenure are sent for EMI
    // alone, so ids left from an earlier EMI choice do not travel with another mode.
    body.add("paymentOption", paymentOption == optionCode::cardPair ? "" : paymentOption)
        .add("cardName", cardName)
        .add("cardType", cardType)
        .add("cardNumber", encryptedCardNumber(cardNumber))
        .add("grossAmt", amount)
        .add("settingSeamlessIntegration", "N")
        .add("settingFeeCharged", isChargeToCustomer ? "customer" : "merchant")
        .add("customerToken", customerToken)
        .add("promoCode", offersFlow_->promoParameters(paymentOption, cardName))
        .add("display_promo", displayPromo ? "Y" : "N")
        .add("cvvLessMid", cvvLessMid)
        .add("promoSkuCode", skuCode)
        .add("discountCoupon", discountCode)
        .add("emiPlanId", isEMI ? emiPlanId.value_or("") : "")
        .add("emiTenureId", isEMI ? emiTenureId.value_or("") : "")
        .add("isPromoLocked", promoLocked ? "Y" : "N")
        .add("removePromo", removePromotion ? "Y" : "N")
        .add("orderBillEmail", settings ? settings->billing_email.value_or("") : "");
    return body;
}

// Asks the gateway what the given mode costs; chargeDidComplete applies the answer. The fields are
// gathered from the screen's state at the time of the call, so codes, amount and plan ids must be
// up to date before it.
void MainSBViewController::getChargeToCustomer(const kit::SensitiveString& cardNumber,
                                               const std::string& cardName, const std::string& cardType,
                                               const std::string& customerToken,
                                               const std::string& cvvLessMid,
                                               const std::string& paymentOption, bool removePromotion) {
    if (gateway_.hasEnded()) return;
    // Taking a number overtakes the charge requests before it: with 4 and 5 both under way, only
    // the answer to 5 is applied. It is taken after the ended check, so an ended checkout uses
    // none up.
    const uint64_t request = gateway_.next(CheckoutGateway::Sequence::charge);
    FormBody body = chargeRequestBody(cardNumber, cardName, cardType, customerToken, cvvLessMid,
                                      paymentOption, removePromotion);
    // Strong: the latest answer must come back to hide the overlay its request showed. An overtaken
    // answer hides nothing: the overlay stays for the request that overtook it.
    gateway_.send(
        self(), ServiceRequest().formRequest(APIEndpoint::getChargeToCustomer, body),
        &ServiceInterface::handleChargeToCustomerResponse,
        {.sequence = CheckoutGateway::Sequence::charge, .number = request, .overlay = showOverlaySoon()},
        [paymentOption](MainSBViewController& screen, ChargeToCustomer charge, bool ok, std::string message) {
            screen.chargeDidComplete(ok, paymentOption, charge, message);
        });
}

// ---- The answer ----

void MainSBViewController::chargeDidComplete(bool ok, const std::string& paymentOption,
                                             const ChargeToCustomer& charge, const std::string& message) {
    // The early return keeps the figures and codes of a failed answer off the screen. The fees are
    // reset before the message is shown, and the pay button is locked along with it.
    if (!ok) {
        offersFlow_->refreshPromotionBanner();
        resetFees();
        applyChargeResultCard(message);
        gstInvoiceEnabled.clear();
        return;
    }

    // paymentOption is the mode the request was made for, while selectedPaymentOptn, used further
    // down, is the mode chosen now. The two can differ, since the answer comes later.
    if (paymentOption == optionCode::cardPair) {
        const auto& order = currentOrder();
        // A missing order or payment type counts as "all", the value used when the order names no
        // restriction.
        const std::string paymentType =
            order && order->paymentType ? MainModel::normalisedPaymentType(*order->paymentType) : "all";
        const std::string allowed = MainModel::shared().optionCode(paymentType);
        // The check matters only when the order takes a single kind of card; with any other option
        // code both kinds pass.
        const bool restricted = allowed == optionCode::creditCard || allowed == optionCode::debitCard;
        // An answer that names no option is refused too, since the card cannot be shown to match.
        // Only the answer's side is uppercased, so the match relies on the option codes being in
        // upper case.
        if (restricted && (!charge.paymentOption || kit::uppercased(*charge.paymentOption) != allowed)) {
            offersFlow_->refreshPromotionBanner();
            resetFees();
            // Only "DBCRD", in any case, reads as debit; any other type, or none, reads as credit.
            // A debit card named "Visa" gives "Visa debit card is not accepted by this merchant.
            // Pay using another card."
            const bool debit = kit::uppercased(kit::valueOrEmpty(charge.cardType)) == "DBCRD";
            applyChargeResultCard(kit::valueOrEmpty(charge.cardName) + " " +
                                  (debit ? "debit card" : "credit card") +
                                  " is not accepted by this merchant. Pay using another card.");
            gstInvoiceEnabled.clear();
            return;
        }
    }

    if (charge.displayMessage && !charge.displayMessage->empty()) showToast(charge.displayMessage);
    applyChargeResultBankOrWallet();
    showFees(charge);
    gstInvoiceEnabled = kit::valueOrEmpty(charge.gstInvoice);

    // A missing discount is read as "0.00" and text that is no number yields no value; neither
    // counts as an offer.
    const auto offerDiscount = kit::parseDecimal(charge.promoDiscountValue.value_or("0.00"));
    // A missing promoType lets the offer through, but a present and empty one does not: "50.00"
    // with type "" falls to the coupon branch.
    const bool offerApplies =
        offerDiscount && *offerDiscount > 0 && (!charge.promoType || !charge.promoType->empty());
    if (offerApplies) {
        // An offer and a coupon exclude each other here, and the offer wins. Clearing the coupon
        // keeps it out of the next charge request, which sends discountCode as it stands.
        discountCode.clear();
        // The codes are settled before the banner and the popup, because the popup is handed the
        // updated promoCode.
        takeCode(charge.promoCode, promoCode);
        takeCode(charge.promoSkuCode, skuCode);
        offersFlow_->updatePromotionBanner();
        offersFlow_->promoAppliedPopup(promoCode, "", paymentOption);
    } else if (charge.discountCouponValue && *charge.discountCouponValue > 0) {
        promoCode.clear();
        takeCode(charge.discountCoupon, discountCode);
        offersFlow_->updatePromotionBanner();
        offersFlow_->promoAppliedPopup("", discountCode, paymentOption);
    } else {
        offersFlow_->refreshPromotionBanner();
    }

    // With both card screens held, the entry screen takes the answer and the saved cards are left
    // alone. A saved card goes on to its CVV sheet only from here, after a successful charge.
    if (selectedPaymentOptn == optionCode::cardPair) {
        if (cardVC) {
            cardVC->markCardNumberValid(kit::valueOrEmpty(charge.cardName));
        } else if (savedCardVC) {
            savedCardVC->showCvvSheetForSelectedCard();
        }
    } else if (selectedPaymentOptn == optionCode::emi) {
        // Success passes the card's name with an empty text; applyChargeResultCard passes no name
        // and the error text.
        if (emiCardVC) emiCardVC->showCardNumberError(kit::valueOrEmpty(charge.cardName), "");
    }
}

// Runs for successful answers only. Card and EMI are handled at the end of chargeDidComplete,
// after the offer codes are settled.
void MainSBViewController::applyChargeResultBankOrWallet() {
    if (selectedPaymentOptn == optionCode::netBanking) {
        netBankingFlow_->chargeDidComplete();
    } else if (selectedPaymentOptn == optionCode::wallet) {
        walletFlow_->applyChargeResult();
    }
}

// Despite its name it serves every mode: it reports a failed charge as well as a card the order
// does not take.
void MainSBViewController::applyChargeResultCard(const std::string& message) {
    // The locked pointer is a temporary that lives until the call returns, so the raw pointer
    // stays valid throughout it.
    setPayButton(payBtn.lock().get(), false);
    if (selectedPaymentOptn == optionCode::cardPair) {
        const std::string text = message.empty() ? "Please enter valid debit/credit card number" : message;
        if (cardVC) {
            cardVC->rejectCardNumber(text);
        } else if (savedCardVC) {
            savedCardVC->showMessage(text);
        }
    } else if (selectedPaymentOptn == optionCode::emi) {
        const std::string text = message.empty() ? "Please enter valid data" : message;
        // Both EMI screens are served when both are held, unlike the card screens above, where
        // only one is.
        if (emiCardVC) emiCardVC->showCardNumberError(std::nullopt, text);
        if (emiPlanVC) emiPlanVC->applySelectedPlanAmount();
    } else {
        showToast(message);
    }
}

// ---- The figures ----

void MainSBViewController::showFees(const ChargeToCustomer& charge) {
    // Built afresh for each answer and stored whole by setNetAmount, so a discount or message line
    // from an earlier charge cannot linger. Optional keys are present only when they apply.
    std::map<std::string, std::string> figures;
    figures["grossAmt"] = hasMoreThanWhiteSpace(charge.grossAmt) ? *charge.grossAmt : "0.0";
    // Set in every case, because setNetAmount does nothing without this key.
    figures["netAmt"] = charge.netAmtString.value_or("0.00");
    figures["serviceTax"] = hasMoreThanWhiteSpace(charge.serviceTax) ? *charge.serviceTax : "0.00";
    figures["transactionFee"] =
        hasMoreThanWhiteSpace(charge.transactionFee) ? *charge.transactionFee : "0.00";
    if (charge.description) figures["description"] = *charge.description;

    // The coupon's figures need both a value above zero and the merchant's discount setting; the
    // offer below has a setting of its own.
    if (charge.discountCouponValue && *charge.discountCouponValue > 0 && isDiscountSettingEnabled) {
        if (charge.discountCouponValueString) {
            figures["promoDiscountValue"] = *charge.discountCouponValueString;
        } else {
            figures.erase("promoDiscountValue");
        }
        figures["promoType"] = localized("DISCOUNT");
    }

    const std::string offerText = charge.promoDiscountValue.value_or("0.00");
    const auto offer = kit::parseDecimal(offerText);
    // Runs after the coupon so that the offer's figure replaces it: with a coupon of "20.00" and
    // an offer of "50.00", the summary shows "50.00".
    if (offer && *offer > 0 && isPromotionSettingEnabled) {
        // Cashback is told as a message and leaves promoDiscountValue alone: "50.00" gives
        // "Cashback of ₹50.00 applies."
        if (kit::uppercased(kit::valueOrEmpty(charge.promoType)) == "CASHBACK") {
            figures["cashbackMessage"] = "Cashback of \u20B9" + offerText + " applies.";
        } else {
            figures["promoDiscountValue"] = offerText;
            figures["promoType"] = localized("DISCOUNT");
        }
    }

    // Matched exactly, case included. For any other payer the gateway's message is left out of the
    // summary.
    const std::string feesChargeTo = kit::valueOrEmpty(charge.feesChargeTo);
    if ((feesChargeTo == "surchrg" || feesChargeTo == "merchant") && charge.message &&
        !charge.message->empty())
        figures["surChargeMessage"] = *charge.message;

    setNetAmount(figures);
}

void MainSBViewController::setNetAmount(const std::map<std::string, std::string>& figures) {
    auto net = figures.find("netAmt");
    // Without a net amount neither the header nor the stored summary changes.
    if (net == figures.end()) return;
    // Queued, so that it lands after the main queue's current work (a reset made meanwhile included).
    kit::MainQueue::shared().async(
        [weak = weakSelf(), figures, text = std::string(rupeePrefix) + net->second] {
            // The screen may be gone by the time this runs. The figures and the text are captured
            // by value, as the caller's map is a local that no longer exists then.
            auto self = weak.lock();
            if (!self) return;
            if (auto label = self->orderAmtLbl.lock()) label->setText(text);
            // Stored in the same turn as the label, so the header and the summary agree, and
            // stored even when the label is gone.
            self->viewDetailsDict = figures;
        });
}

// ---- The alert and the toast the step screens share ----

void MainSBViewController::showAlert(const std::string& title, const std::optional<std::string>& message,
                                     const std::string& buttonTitle) {
    auto alert =
        std::make_shared<kit::AlertController>(title, message.value_or(""), kit::AlertControllerStyle::alert);
    alert->addAction({buttonTitle, kit::AlertActionStyle::defaultStyle, {}});
    // Index 0 is the action added just above.
    alert->setActionTitleTextColor(0, kit::Color::systemBlue());
    // Another controller may cover this screen, so the topmost one presents, and this screen only
    // when there is none. The fallback needs the screen to be owned by a shared_ptr.
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

void MainSBViewController::showToast(const std::optional<std::string>& message, ToastPosition position) {
    // Does not load the view for the sake of a toast: before the view is loaded, the message is
    // dropped.
    auto root = viewIfLoaded();
    if (!root) return;
    ToastStyle style;
    style.backgroundColor = kit::Color::black().withAlphaComponent(0.8);
    style.messageColor = kit::Color::white();
    auto toast = toastViewForMessage(*root, message, std::nullopt, std::nullopt, style);
    if (!toast) return;  // nothing to show is not worth a report
    auto view = toast.value();
    // Qualified because the member function of the same name hides the free one. The centre
    // depends on the toast's own view, so that has to be built first.
    korvanta::showToast(root, view, 1.0, centerPoint(*root, position, *view));
}

}  // namespace korvanta
