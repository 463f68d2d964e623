// MainSBViewController: asking the gateway for the merchant's settings, reading the reply, and
// applying the settings to the checkout (amount limits, standing instruction, offers, flags).
#include <nlohmann/json.hpp>

#include "kit/Dispatch.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Asks the gateway for the merchant's settings and turns the reply into checkout state, deciding
// on the way whether the checkout may go on. fetchMerchantSettings sends the order's standing
// instruction fields, and the reply comes back to handleMerchantSettings. That method stores the
// merchant's details, checks the amount limits and the standing instruction, sets the vault, fee
// and offer flags, and finally asks for the payment options. A failed check ends the checkout
// through finishWithError and returns at once, so nothing after it runs.
constexpr const char* amountValidationFailed = "Transaction amount validation failed.";

// The whole text as a decimal number: no white space around it, no "inf", "nan" or hex forms.
std::optional<double> strictNumber(const std::optional<std::string>& text) {
    // Missing text and text that does not parse both give nullopt, so the caller needs only one
    // test for the two cases.
    if (!text) return std::nullopt;
    return kit::parseDecimal(*text);
}

bool equalsIgnoringCase(const std::optional<std::string>& value, std::string_view text) {
    // A missing value equals nothing, not even an empty text.
    return value && KRVUtilities::equalsIgnoringCase(*value, text);
}

}  // namespace

void MainSBViewController::fetchMerchantSettings() {
    kit::MainQueue::shared().async([weakSelf = weakSelf()] {
        // hasEnded is asked when the block runs, not when it is queued, because the checkout may
        // end in between and the overlay must not go up after that.
        if (auto self = weakSelf.lock(); self && !self->hasEnded())
            LoadingOverlay::shared().showOverlay(self->view());
    });

    const auto& order = currentOrder();
    // Null when there is no order or the order has no standing instruction. It points into the
    // order and is used only within this call.
    const SIInfo* si = order && order->siInfo ? &*order->siInfo : nullptr;
    // Takes a pointer to a member of SIInfo, so one helper reads all these fields. An unset field,
    // or no SIInfo at all, gives an empty text: without one, si_amount is added as "".
    auto fromSI = [&](auto member) { return si ? kit::valueOrEmpty(si->*member) : std::string(); };

    FormBody fields = gateway_.commonFields();
    // The same names are added for every order, and si_data is "Y" even without a standing
    // instruction; only the values taken from SIInfo differ.
    fields.add("customer_id", "")
        .add("si_data", "Y")
        .add("si_type", fromSI(&SIInfo::siType))
        .add("si_mer_ref_no", fromSI(&SIInfo::siMerchantRefNo))
        .add("si_reverse_setup_amt", fromSI(&SIInfo::siSetupAmount))
        .add("si_amount", fromSI(&SIInfo::siAmount))
        .add("si_start_date", fromSI(&SIInfo::siStartDate))
        .add("si_frequency", fromSI(&SIInfo::siFrequencyNo))
        .add("si_frequency_type", fromSI(&SIInfo::siFrequencyType))
        .add("si_bill_cycle", fromSI(&SIInfo::siBillCycle))
        .add("policy_stamp", "")
        .add("si_end_date", fromSI(&SIInfo::siEndDate))
        .add("si_upi_request_type", "")
        .add("si_upi_mandate_execute", fromSI(&SIInfo::siUPIMandate))
        .add("si_upi_debit_rule", fromSI(&SIInfo::siUPIDebitRule))
        .add("Si_Upi_Mandate_debit_Day", "")
        .add("si_upi_block_fund", "")
        .add("si_upi_revokable", "");

    // Weak: a checkout the host has closed lets its screen go, and nobody waits for its settings.
    // The overlay stays up for the payment options that follow; an ending hides it.
    gateway_.send(weakSelf(), ServiceRequest().formRequest(APIEndpoint::getMerchantSetting, fields),
                  &ServiceInterface::handleMerchantSettingResponse, {},
                  [](MainSBViewController& screen, std::optional<MerchantSettings> settings, bool ok,
                     std::string message) { screen.handleMerchantSettings(ok, settings, message); });
}

void MainSBViewController::handleMerchantSettings(bool success,
                                                  const std::optional<MerchantSettings>& settings,
                                                  const std::string& message) {
    // A reply that arrives after the checkout ended belongs to nobody.
    if (hasEnded()) return;
    if (!success) {
        // The reply's own message is passed on unchanged, and the settings are not looked at.
        finishWithError(FailureKind::failedRequest, message);
        return;
    }

    currentMerchantSettings = settings;
    // Stands in when a successful reply brings no settings, so the reads below need no null test.
    const MerchantSettings empty;
    const MerchantSettings& s = settings ? *settings : empty;

    billingTel = kit::valueOrEmpty(s.billing_tel);
    merchantId = kit::valueOrEmpty(s.regId);
    setOrderIdLabel(kit::valueOrEmpty(s.orderId));
    setMerchantLogoAndName();

    // Both limits inclusive; a limit or amount that is not a plain number refuses the order.
    auto maximum = strictNumber(s.maxTransactionAmt);
    auto minimum = strictNumber(s.minTransactionAmt);
    auto value = kit::parseDecimal(amount);
    // The presence tests come first, so the dereferences are reached only when all three numbers
    // exist. With limits of "1" and "5000", amounts of 1 and 5000 pass, while 0.99 and 5000.01 are
    // refused.
    if (!maximum || !minimum || !value || *value < *minimum || *value > *maximum) {
        finishWithError(FailureKind::invalidParameter, amountValidationFailed);
        return;
    }

    redirectUrl = kit::valueOrEmpty(s.orderReturnUrl);
    allowNonSiTxns = kit::valueOrEmpty(s.nonSiTransaction);
    if (auto label = merchantParamDisplayedLbl.lock()) label->setText(kit::valueOrEmpty(s.merchantParam1));

    // FIXED needs only allowSI, while ONDEMAND needs allowSIOnDemand as well. With allowSI "Y" and
    // allowSIOnDemand "N", a FIXED instruction is validated here and an ONDEMAND one skips this
    // block.
    if (equalsIgnoringCase(s.allowSI, "Y") && (KRVUtilities::equalsIgnoringCase(siType, "FIXED") ||
                                               (equalsIgnoringCase(s.allowSIOnDemand, "Y") &&
                                                KRVUtilities::equalsIgnoringCase(siType, "ONDEMAND")))) {
        auto [valid, siMessage] = validateSIParameters();
        if (!valid) {
            finishWithError(FailureKind::invalidParameter, siMessage);
            return;
        }
    }

    // A checkout that will save a standing instruction never offers saved cards.
    isVaultEnabled = saveSiDetails == "on" ? "N" : s.settingVault.value_or("N");
    // An unset fee setting counts as not charged to the customer. Otherwise only "merchant", in
    // any letter case, gives false: "Merchant" is false, "customer" is true.
    isChargeToCustomer = s.settingFeeCharged && !kit::caseInsensitiveEquals(*s.settingFeeCharged, "merchant");

    const auto& order = currentOrder();
    // Both offer flags need the order's own "yes" on top of the merchant's "Y", so no order, or
    // one without displayPromo, turns both off.
    const bool orderShowsOffers =
        order && order->displayPromo && kit::uppercased(*order->displayPromo) == "YES";
    isDiscountSettingEnabled =
        s.settingDiscount && kit::caseInsensitiveEquals(*s.settingDiscount, "Y") && orderShowsOffers;
    if (!isDiscountSettingEnabled) discountCode.clear();
    isPromotionSettingEnabled =
        s.settingPromotion && kit::caseInsensitiveEquals(*s.settingPromotion, "Y") && orderShowsOffers;
    // The codes are cleared along with the flag, so none outlives the setting that admits it. The
    // SKU code belongs with the promotion, not with the discount.
    if (!isPromotionSettingEnabled) {
        promoCode.clear();
        skuCode.clear();
    }

    if (saveSiDetails == "on") {
        const std::string code =
            optionCode::pairedCardCode(MainModel::shared().optionCode(currentPaymentTypeName()));
        const bool carriesSI = KRVUtilities::equalsIgnoringCase(code, optionCode::cardPair) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::all) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::allExcept) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::upi);
        // Other payment types are refused only when the merchant's setting is "N". With "Y", or
        // with the empty text stored for a missing setting, the checkout goes on.
        if (!carriesSI && KRVUtilities::equalsIgnoringCase(allowNonSiTxns, "N")) {
            finishWithError(FailureKind::invalidParameter,
                            "Invalid parameter: SI can only create with credit/debit card");
            return;
        }
    }
    fetchPaymentOptions();
}

}  // namespace korvanta
