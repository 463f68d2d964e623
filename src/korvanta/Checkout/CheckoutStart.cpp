// CheckoutStart: the order checks, the merchant settings (amount limits, standing instruction,
// offers, flags), then the payment options turned into the option rows and each mode's instruments.
#include "korvanta/Checkout/CheckoutStart.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <numeric>
#include <string_view>
#include <unordered_map>

#include "kit/DateFormatter.h"
#include "kit/Dispatch.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/OptionOrdering.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/PaymentModes/KRCheckUPIApps.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

using Instruments = std::vector<CardNameObjectPOJO>;
using Ordering = bool (*)(const CardNameObjectPOJO&, const CardNameObjectPOJO&);

// One text serves three cases: an amount outside the limits, an amount that does not parse, and a
// limit that is absent or does not parse.
constexpr const char* amountValidationFailed = "Transaction amount validation failed.";

// A whole number above zero, from the trimmed text ("+3" counts, "1.5" does not).
bool isPositiveWholeNumber(std::string_view text) {
    auto value = kit::parseInt64(kit::trimmed(text));
    return value && *value > 0;
}

// The separator goes in once there is text already, so nothing trails at the end: "SI Amount" and
// "SI Frequency" with ", " give "SI Amount, SI Frequency". An empty list gives an empty text.
std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string out;
    for (const auto& part : parts) {
        if (!out.empty()) out.append(separator);
        out.append(part);
    }
    return out;
}

// The whole text as a decimal number: no white space around it, no "inf", "nan" or hex forms.
std::optional<double> strictNumber(const std::optional<std::string>& text) {
    // An absent text gives no number, the same as an unreadable one, so a merchant limit that was
    // not sent counts as a refusal in handleMerchantSettings().
    if (!text) return std::nullopt;
    return kit::parseDecimal(*text);
}

// An absent value matches nothing, not even an empty text.
bool equalsIgnoringCase(const std::optional<std::string>& value, std::string_view text) {
    return value && KRVUtilities::equalsIgnoringCase(*value, text);
}

// The match is exact, case included: a lower-case flag letter would not be found.
bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Case is ignored, and an absent discount type counts as not shipping, so such a coupon or offer
// stays in its list.
bool isShipping(const std::optional<std::string>& discountType) {
    return discountType && kit::uppercased(*discountType) == "SHIP";
}

// The first instrument whose gateway id passes `listed`; an empty id never does.
template <typename Test>
const CardNameObjectPOJO* firstListed(const std::vector<CardNameObjectPOJO>& instruments, Test listed) {
    // The order of the instruments decides, not the order of the ids being looked for: with
    // instruments 3 then 7 and a setting of "7,3", the answer is 3. The pointer leads into the
    // caller's list and holds only while that list is unchanged.
    for (const auto& instrument : instruments) {
        std::string id = instrument.gtw_id.value_or("");
        if (!id.empty() && listed(id)) return &instrument;
    }
    return nullptr;
}

// std::stable_sort by `ordering`, through an index: sorting the records themselves would move each
// one many times, and a list the gateway sent in order is not touched at all.
void sortInstruments(Instruments& list, Ordering ordering) {
    // Starts as 0, 1, 2 and so on; after the sort, place k holds the old position of the record
    // that belongs there.
    std::vector<size_t> order(list.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return ordering(list[a], list[b]); });
    // The positions are all different, so they are ascending only if nothing moved. Display orders
    // 2, 1, 3 give positions 1, 0, 2 and go on to the rebuild.
    if (std::is_sorted(order.begin(), order.end())) return;
    Instruments sorted;
    sorted.reserve(list.size());
    // The comparisons read the list through its positions, so records may be moved out only after
    // the sort. Each position occurs once, so no record is moved from twice.
    for (size_t i : order) sorted.push_back(std::move(list[i]));
    list = std::move(sorted);
}

}  // namespace

CheckoutStart::CheckoutStart(std::unique_ptr<Context> context) : context_(std::move(context)) {}

// Decimals count here, unlike in isPositiveWholeNumber(): " 0.50 " passes, while "0", "-1" and a
// text that is no number fail.
bool CheckoutStart::isPositiveAmount(std::string_view text) {
    auto value = kit::parseDecimal(kit::trimmed(text));
    return value && *value > 0;
}

// Must be called on an object held by a shared_ptr, since the queued block finds it again through
// weak_from_this().
void CheckoutStart::showOverlaySoon() {
    kit::MainQueue::shared().async(
        [screen = std::weak_ptr<kit::ViewController>(context_->checkoutScreen()), start = weak_from_this()] {
            // The checkout owns this, so a checkout that is still there keeps it too.
            auto checkout = screen.lock();
            auto self = start.lock();
            // The checkout can end between queuing and running this block. Without the test the
            // overlay would then appear after the ending, with nothing left in this checkout to
            // hide it.
            if (checkout && self && !self->context_->hasEnded())
                LoadingOverlay::shared().showOverlay(checkout->view());
        });
}

// The first value is true when nothing is missing; otherwise the second names every missing value
// in one message. With currency and amount blank, the list grows to " Currency, Amount," and then
// loses its last comma before the full stop is added.
std::pair<bool, std::string> CheckoutStart::missingParameters() const {
    const OrderValues& orderValues = context_->session().order();
    const auto& order = orderValues.korvantaOrder();
    // The table below stores pointers, so these two texts need names that live until its loop is
    // done. A missing order leaves both empty, and both are then reported.
    const std::string trackingId = order ? order->trackingId.value_or("") : "";
    const std::string requestHash = order ? order->requestHash.value_or("") : "";
    const std::pair<const std::string*, const char*> checks[] = {
        {&orderValues.accessCode, " Access code,"},
        {&orderValues.currency, " Currency,"},
        {&orderValues.amount, " Amount,"},
        {&trackingId, " Tracking Id,"},
        {&requestHash, " RequestHash,"},
    };
    std::string list;
    // A value of white space alone counts as missing.
    for (const auto& [value, piece] : checks)
        if (kit::trimmed(*value).empty()) list += piece;
    if (list.empty()) return {true, ""};
    list.pop_back();  // the last piece's comma
    return {false, "Missing parameter - " + list + "."};
}

// There are three outcomes for a FIXED or ONDEMAND instruction: no faults sets saveSiDetails to
// "on"; faults with allowNonSiTxns "N" refuse the order; faults otherwise set it to "off" and the
// order goes on. With an empty type or another one, saveSiDetails keeps the value the caller gave
// it.
std::pair<bool, std::string> CheckoutStart::validateSIParameters(const StandingInstructionValues& siValues,
                                                                 const std::string& allowNonSiTxns,
                                                                 std::string& saveSiDetails) {
    if (siValues.siType.empty()) return {true, ""};

    // Faults are gathered rather than returned at the first, so the host sees them all in one
    // message, such as "SI Amount, SI Bill Cycle".
    std::vector<std::string> faults;
    if (siValues.siType == "FIXED") {
        if (!isPositiveAmount(siValues.siAmount)) faults.emplace_back("SI Amount");
        // The check methods answer with the text of the fault, and an empty text means the value
        // is good.
        if (auto fault = checkSIStartDate(siValues); !fault.empty()) faults.push_back(fault);
        if (kit::trimmed(siValues.siFrequencyType).empty()) faults.emplace_back("SI Frequency Type");
        if (auto fault = checkSIFrequency(siValues); !fault.empty()) faults.push_back(fault);
        if (auto fault = checkSIBillCycle(siValues); !fault.empty()) faults.push_back(fault);
    } else if (siValues.siType == "ONDEMAND") {
        // An on-demand instruction is not tested for a start date, frequency or bill cycle; its
        // setup amount has to be present.
        if (kit::trimmed(siValues.siSetupAmount).empty()) faults.emplace_back("SI Setup Amount");
    } else {
        return {true, ""};
    }

    if (faults.empty()) {
        // This value has later effects in handleMerchantSettings(): saved cards are switched off,
        // and the chosen payment mode must be one that can carry the instruction.
        saveSiDetails = "on";
        return {true, ""};
    }
    // Only the exact text "N" refuses. An absent merchant setting arrives here as an empty text
    // and so lets the order go on without the instruction.
    if (allowNonSiTxns == "N")
        return {false, "Invalid SI parameter \n Invalid Parameter: " + joined(faults, ", ") + "."};
    // The merchant takes orders without a standing instruction: go on without one.
    saveSiDetails = "off";
    return {true, ""};
}

// A blank date is reported by its plain name, while an unreadable or past one gets "Invalid" in
// front.
std::string CheckoutStart::checkSIStartDate(const StandingInstructionValues& siValues) {
    if (kit::trimmed(siValues.siStartDate).empty()) return "SI Start Date";
    // One formatter reads the start date and builds today's date, so both are midnights in the
    // same time zone and can be compared directly.
    auto formatter = kit::DateFormatter::make("dd-MM-yyyy", "IST");
    if (!formatter.ok()) return "Invalid SI Start Date";
    auto start = formatter->parse(siValues.siStartDate);
    if (!start) return "Invalid SI Start Date";
    // Today at midnight in India: the current moment written as a day and read back.
    auto today = formatter->parse(formatter->format(std::chrono::system_clock::now()));
    // The comparison is strict, so a start date of today passes and yesterday's fails.
    if (today && *start < *today) return "Invalid SI Start Date";
    return "";
}

// "3" passes; "0", "-1", "2.5" and a blank text are faults.
std::string CheckoutStart::checkSIFrequency(const StandingInstructionValues& siValues) {
    return isPositiveWholeNumber(siValues.siFrequencyNo) ? "" : "SI Frequency";
}

std::string CheckoutStart::checkSIBillCycle(const StandingInstructionValues& siValues) {
    return isPositiveWholeNumber(siValues.siBillCycle) ? "" : "SI Bill Cycle";
}

// This is the first of two requests in a row: its reply goes to handleMerchantSettings(), which
// sends the second through fetchPaymentOptions() once the order has passed its checks.
void CheckoutStart::fetchMerchantSettings() {
    showOverlaySoon();

    // The instruction is sent as the host's order holds it. The session's own copy is not used
    // here, as its amount has been rewritten with two decimals.
    const auto& order = context_->session().order().korvantaOrder();
    const SIInfo* si = order && order->siInfo ? &*order->siInfo : nullptr;
    // A missing order, a missing instruction and a missing field all become an empty text, so the
    // form has the same set of fields for every order.
    auto fromSI = [&](auto member) { return si ? kit::valueOrEmpty(si->*member) : std::string(); };

    FormBody fields;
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
    // The checkout owns this, so while the hop holds the checkout this is there too.
    context_->gateway().post(
        std::weak_ptr<kit::ViewController>(context_->checkoutScreen()), APIEndpoint::getMerchantSetting,
        fields, &ServiceInterface::handleMerchantSettingResponse, {},
        [start = weak_from_this()](kit::ViewController&, const std::optional<MerchantSettings>& settings,
                                   bool ok, const std::string& message) {
            // The pending request does not keep this object alive; if it has gone by the time of
            // the reply, the reply is dropped.
            if (auto self = start.lock()) self->handleMerchantSettings(ok, settings, message);
        });
}

// The order of the steps matters: limits first, then the standing instruction, then the values
// that depend on its outcome, and only then the recording and the options request. Each refusal
// ends the checkout and returns, so no options are requested for it.
void CheckoutStart::handleMerchantSettings(bool success, const std::optional<MerchantSettings>& settings,
                                           const std::string& message) {
    CheckoutSession& session = context_->session();
    // This refers to the session's record and is not a copy, so after setMerchantValues() below
    // the same name also gives the merchant's values.
    const OrderValues& orderValues = session.order();
    const StandingInstructionValues& siValues = session.standingInstruction();
    OfferValues& offerValues = session.offers();
    // A reply that arrives after the checkout ended belongs to nobody.
    if (context_->hasEnded()) return;
    if (!success) {
        context_->finishWithError(CheckoutFailure::failedRequest, message);
        return;
    }

    // Refused when a newer order has replaced this checkout's: the newer checkout's settings stay.
    session.setMerchantSettings(settings);
    // Stands in when a successful reply has no settings, so the reads below need no null tests.
    // Its limits are absent, so such a reply ends in the amount refusal. It has to outlive the
    // reference on the next line.
    const MerchantSettings empty;
    const MerchantSettings& s = settings ? *settings : empty;

    // The merchant's values, recorded in the session once they are all known.
    MerchantValues merchant;
    session.customer().takeMerchantValues(s);
    // These two are taken before the limit check because a refused order still shows its order id
    // in the header.
    merchant.merchantId = kit::valueOrEmpty(s.regId);
    merchant.orderId = kit::valueOrEmpty(s.orderId);
    // The header's merchant fields are filled once the options request is on its way, which waits
    // for none of them; an order refused below has them filled first, as far as it got.
    auto showMerchant = [&](bool withParameter) {
        // The lambda refers to the merchant values, so it shows what they hold when it is called
        // and not what they held here.
        context_->setOrderIdLabel(merchant.orderId);
        context_->setMerchantLogoAndName();
        if (withParameter) context_->showMerchantParameter(kit::valueOrEmpty(s.merchantParam1));
    };

    // Both limits inclusive; a limit or the amount that is not a plain number refuses the order.
    auto maximum = strictNumber(s.maxTransactionAmt);
    auto minimum = strictNumber(s.minTransactionAmt);
    auto value = kit::parseDecimal(orderValues.amount);
    // With limits 10 and 500, the amounts 10 and 500 pass while 9.99 and 500.01 are refused. The
    // tests for a missing number come first, as the comparisons read the values directly.
    if (!maximum || !minimum || !value || *value < *minimum || *value > *maximum) {
        showMerchant(false);
        context_->finishWithError(CheckoutFailure::invalidParameter, amountValidationFailed);
        return;
    }

    merchant.redirectUrl = kit::valueOrEmpty(s.orderReturnUrl);
    merchant.allowNonSiTxns = kit::valueOrEmpty(s.nonSiTransaction);

    // The instruction is looked at only when the merchant allows them, and the on-demand kind
    // needs a second permission. If either is lacking, saveSiDetails stays at its default and the
    // order is not refused here.
    if (equalsIgnoringCase(s.allowSI, "Y") &&
        (KRVUtilities::equalsIgnoringCase(siValues.siType, "FIXED") ||
         (equalsIgnoringCase(s.allowSIOnDemand, "Y") &&
          KRVUtilities::equalsIgnoringCase(siValues.siType, "ONDEMAND")))) {
        // saveSiDetails is passed by reference and written by the call, so this has to run before
        // the saved-card setting is worked out from it.
        auto [valid, siMessage] =
            validateSIParameters(siValues, merchant.allowNonSiTxns, merchant.saveSiDetails);
        if (!valid) {
            showMerchant(true);
            context_->finishWithError(CheckoutFailure::invalidParameter, siMessage);
            return;
        }
    }

    // A checkout that will save a standing instruction never offers saved cards.
    merchant.isVaultEnabled = merchant.saveSiDetails == "on" ? "N" : s.settingVault.value_or("N");
    // An absent setting means the customer is not charged; a value that is present and differs
    // from "merchant", in whatever case, means the customer is.
    merchant.isChargeToCustomer =
        s.settingFeeCharged && !kit::caseInsensitiveEquals(*s.settingFeeCharged, "merchant");
    // The session keeps these the first time only, so every field must be final by now. The check
    // on saveSiDetails below and the merchant id in the options request both read them from the
    // record.
    session.setMerchantValues(merchant);

    const auto& order = orderValues.korvantaOrder();
    // Offers need both sides: the merchant's setting and the order's own displayPromo of "YES", in
    // any case. An order that leaves it out shows no offers.
    const bool orderShowsOffers =
        order && order->displayPromo && kit::uppercased(*order->displayPromo) == "YES";
    offerValues.isDiscountSettingEnabled =
        s.settingDiscount && kit::caseInsensitiveEquals(*s.settingDiscount, "Y") && orderShowsOffers;
    // Turning a setting off also drops the code the order brought, so it cannot be applied later.
    // The promotion and SKU codes below are sent with the options request, which is why they are
    // cleared before it.
    if (!offerValues.isDiscountSettingEnabled) offerValues.discountCode.clear();
    offerValues.isPromotionSettingEnabled =
        s.settingPromotion && kit::caseInsensitiveEquals(*s.settingPromotion, "Y") && orderShowsOffers;
    if (!offerValues.isPromotionSettingEnabled) {
        offerValues.promoCode.clear();
        offerValues.skuCode.clear();
    }

    if (orderValues.saveSiDetails == "on") {
        // The code is put through pairedCardCode() so that a single card type can be compared with
        // the card pair.
        const std::string code = optionCode::pairedCardCode(
            MainModel::shared().optionCode(paymentTypeName(orderValues.korvantaOrder())));
        // The two "all" choices count because they leave several modes open to the customer.
        const bool carriesSI = KRVUtilities::equalsIgnoringCase(code, optionCode::cardPair) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::all) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::allExcept) ||
                               KRVUtilities::equalsIgnoringCase(code, optionCode::upi);
        // Read from the record, which has held the merchant's values since setMerchantValues(). A
        // merchant who also takes orders without an instruction lets the checkout go on.
        if (!carriesSI && KRVUtilities::equalsIgnoringCase(orderValues.allowNonSiTxns, "N")) {
            showMerchant(true);
            context_->finishWithError(CheckoutFailure::invalidParameter,
                                      "Invalid parameter: SI can only create with credit/debit card");
            return;
        }
    }
    fetchPaymentOptions();
    showMerchant(true);
}

// Relies on the merchant's values being recorded already, as the merchant id in the form comes
// from the record.
void CheckoutStart::fetchPaymentOptions() {
    const OrderValues& orderValues = context_->session().order();
    const OfferValues& offerValues = context_->session().offers();
    // The overlay of the settings request is normally still up, so a second one is queued only
    // when it is not.
    if (!LoadingOverlay::shared().isShowing) {
        showOverlaySoon();
    }

    const std::string name = paymentTypeName(orderValues.korvantaOrder());
    // This code travels with the request into its callback, so the reply is handled by the choice
    // the request was made for.
    const std::string selectedCode = MainModel::shared().optionCode(name);
    // Stays empty when all modes are wanted, and is the option code itself for a single mode.
    std::string payOptType;
    if (selectedCode == optionCode::allExcept) {
        std::string rest = name;
        // Each removal searches again from the start, so a repeated prefix goes too: "all-all-xyz"
        // becomes "xyz" and is sent as "XYZ".
        for (auto at = rest.find("all-"); at != std::string::npos; at = rest.find("all-")) rest.erase(at, 4);
        payOptType = kit::uppercased(rest);
    } else if (selectedCode != optionCode::all) {
        payOptType = selectedCode;
    }

    const auto& order = orderValues.korvantaOrder();
    FormBody fields;
    fields.add("merchantId", orderValues.merchantId)
        .add("customerId", order ? kit::valueOrEmpty(order->customerId) : "")
        .add("promoCode", offerValues.promoCode)
        .add("promoSkuCode", offerValues.skuCode)
        .add("payOptType", payOptType)
        .add("ignorePayOpns", excludedOptionCodes(order))
        .add("version", sdkVersionText())
        .add("orderBillEmail", kit::valueOrEmpty(context_->session().customer().billing.email));

    // Weak: as for the merchant settings, a closed checkout's options are wanted by nobody.
    // handlePaymentOptions() hides the overlay.
    context_->gateway().post(
        std::weak_ptr<kit::ViewController>(context_->checkoutScreen()), APIEndpoint::getPaymentOptions,
        fields, &ServiceInterface::handlePaymentOptionsResponse, {},
        [start = weak_from_this(), selectedCode](
            kit::ViewController&, std::vector<UpdatedPaymentOptions> rows,
            const std::optional<PaymentOptions>& payload, bool ok, const std::string& message,
            const std::optional<std::vector<std::string>>& letters) {
            if (auto self = start.lock())
                self->handlePaymentOptions(ok, std::move(rows), payload, selectedCode, message, letters);
        });
    // Runs without waiting for the reply; the step is shown later by showFirstStep(), at the end
    // of handlePaymentOptions().
    context_->prepareFirstStep();
}

// The lists are filled in a fixed order: rows are merged and sorted, instruments are read from the
// rows, the UPI row may be dropped, and offers are then matched against the rows that remain. The
// first step is shown only after all of this.
void CheckoutStart::handlePaymentOptions(bool success, std::vector<UpdatedPaymentOptions> rows,
                                         const std::optional<PaymentOptions>& payload,
                                         const std::string& selectedCode, const std::string& message,
                                         const std::optional<std::vector<std::string>>& upiLetters) {
    OptionLists& lists = context_->session().optionLists();
    // A reply that arrives after the checkout ended belongs to nobody.
    if (context_->hasEnded()) return;
    // The flags have to be in place before the instruments are filled, because keepUPIApp() and
    // the UPI row test read them. A reply without letters leaves the current flags as they are.
    if (upiLetters) context_->session().setUPIOptimFlags(*upiLetters);
    // Comes after the test for an ended checkout, so a late reply does not touch the shared
    // overlay, and before the failure test, so success and failure both take it down.
    LoadingOverlay::shared().hideOverlay();
    if (!success) {
        context_->finishWithError(CheckoutFailure::failedRequest, message);
        return;
    }
    // A successful reply without rows still ends the checkout, but as an invalid parameter and not
    // as a failed request.
    if (rows.empty()) {
        context_->finishWithError(CheckoutFailure::invalidParameter,
                                  "No payment options are available for this transaction.");
        return;
    }

    // Has to come before the lookups below, which search for the card row under the pair's code.
    lists.paymentOptnsArray = mergeCardOptionRows(std::move(rows));

    // Emptied first, so a reply without saved cards leaves none behind. Of those sent, only debit
    // and credit cards are kept.
    lists.saveCardArray.clear();
    if (payload && payload->vaultSettingList)
        for (const auto& card : *payload->vaultSettingList)
            if (card.customer_card_type == "DBCRD" || card.customer_card_type == "CRDC")
                lists.saveCardArray.push_back(card);

    lists.emiPlanListArray =
        payload && payload->emiOptionList ? *payload->emiOptionList : std::vector<EmiOptionList>();
    if (payload && payload->emiOptionGroupingList) {
        const auto& groups = *payload->emiOptionGroupingList;
        // A grouping with none of its groups present is ignored, and the session's grouping then
        // stays as it was.
        if (groups.NoCost || groups.DBCRD || groups.CRDC || groups.PL || groups.CRDLES)
            lists.emiOptionGroupingList = groups;
    }

    std::stable_sort(lists.paymentOptnsArray.begin(), lists.paymentOptnsArray.end(), byOptionRowOrder);

    // The instrument lists of the chosen mode, or of every mode.
    struct Mode {
        std::string_view code;
        // This refers to a list in the session, so filling or sorting through a Mode changes the
        // checkout's own lists.
        std::vector<CardNameObjectPOJO>& list;
        Ordering ordering;
        const char* emptyMessage;
    };
    const Mode modes[] = {
        {optionCode::cardPair, lists.cardOptnArray, byEntryDisplayOrder,
         "Payment using debit card or credit card is not available for this transaction"},
        {optionCode::netBanking, lists.retailCorpMergedBanksArray, byOptionDisplayOrder,
         "Payment using netbanking is not available for this transaction"},
        {optionCode::wallet, lists.walletOptnArray, byOptionDisplayOrder,
         "Payment using wallet is not available for this transaction"},
        {optionCode::payLater, lists.payLaterOptnArray, byOptionDisplayOrder,
         "Payment using PayLater is not available for this transaction"},
        {optionCode::upi, lists.upiOptionArray, byEntryDisplayOrder,
         "Payment using UPI is not available for this transaction"},
        {optionCode::cashCard, lists.cashCardOptnArray, byOptionDisplayOrder,
         "Payment using cashcards is not available for this transaction"},
        {optionCode::mobilePayments, lists.mobilePaymentsOptnArray, byOptionDisplayOrder,
         "This Payment option is not available for current transaction"},
        {optionCode::neft, lists.neftOptnArray, byEntryDisplayOrder,
         "Payment using NEFT is not available for this transaction"},
    };
    // The netbanking and UPI methods write straight to their session lists without using
    // mode.list, so the table must name the same lists they fill.
    auto fill = [this](const Mode& mode) {
        if (mode.code == optionCode::netBanking)
            mergeRetailAndCorporateBanks();
        else if (mode.code == optionCode::upi)
            buildUPIOptions();
        else
            loadOptionList(std::string(mode.code), mode.list);
    };

    // With several modes open, an empty instrument list is no error; the refusals for an empty or
    // unknown mode belong to the single-mode branch.
    if (selectedCode == optionCode::all || selectedCode == optionCode::allExcept) {
        for (const auto& mode : modes) {
            fill(mode);
            sortInstruments(mode.list, mode.ordering);
        }
    } else {
        // A single card type is looked up as the pair, since the table has one entry for both.
        std::string code = optionCode::pairedCardCode(selectedCode);
        if (code == "wallet") code = optionCode::wallet;
        const Mode* mode = nullptr;
        for (const auto& candidate : modes)
            if (code == candidate.code) mode = &candidate;
        if (!mode) {
            context_->finishWithError(CheckoutFailure::invalidParameter,
                                      "Payment using selected option is not allow for this merchant.");
            return;
        }
        fill(*mode);
        // With no UPI app to list, a typed UPI ID can still pay when the merchant takes one.
        const bool upiByAddress = mode->code == optionCode::upi && upiCollectAllowed == true;
        // Filling the UPI mode may have set upiCollectAllowed through keepUPIApp(), so it is read
        // after the fill. If it is unset it does not equal true, and an empty list then refuses
        // the order.
        if (mode->list.empty() && !upiByAddress) {
            context_->finishWithError(CheckoutFailure::invalidParameter, mode->emptyMessage);
            return;
        }
        sortInstruments(mode->list, mode->ordering);
    }

    // Neither an app nor a typed address can pay by UPI: the UPI row goes.
    if (upiCollectAllowed == false && !contains(upiOptimFlags, "I") && !contains(upiOptimFlags, "B")) {
        // An unset upiCollectAllowed does not equal false, so the row stays when the question was
        // never settled. The row can go only after the fill, because buildUPIOptions() reads its
        // instruments from it.
        std::erase_if(lists.paymentOptnsArray,
                      [](const UpdatedPaymentOptions& row) { return row.payOpt == optionCode::upi; });
        lists.upiOptionArray.clear();
    }

    // Emptied first, so a reply without coupons leaves none from before.
    lists.discountListArray.clear();
    if (payload && payload->discountCouponList)
        for (const auto& coupon : *payload->discountCouponList)
            if (!isShipping(coupon.couponDiscountType)) lists.discountListArray.push_back(coupon);

    if (payload && payload->promotionList) {
        std::vector<PromotionList> offers;
        for (const auto& promotion : *payload->promotionList)
            if (!isShipping(promotion.promoDiscountType)) offers.push_back(promotion);
        const auto& order = context_->session().order().korvantaOrder();
        if (!order || !order->promoCode || order->promoCode->empty()) {
            // Without an order's own code only the offers of a listed mode are shown.
            std::erase_if(offers, [&lists](const PromotionList& promotion) {
                std::optional<std::string> mode = promotion.promoPayOptType;
                // Works on a copy, so the promotion keeps its own mode. Card rows were merged
                // earlier, so an offer for one card type has to be compared under the pair's code
                // or it would find no row.
                if (mode) mode = optionCode::pairedCardCode(*mode);
                // The UPI row may have been removed above, and an offer for UPI then goes with it.
                return std::none_of(lists.paymentOptnsArray.begin(), lists.paymentOptnsArray.end(),
                                    [&](const UpdatedPaymentOptions& row) { return row.payOpt == mode; });
            });
        }
        lists.promotionListArray = std::move(offers);
    }

    context_->showFirstStep();
}

// Only the first row with the code counts. Without such a row, or when it has no list, the target
// keeps what it held.
void CheckoutStart::loadOptionList(const std::string& code, std::vector<CardNameObjectPOJO>& into) const {
    const OptionLists& lists = context_->session().optionLists();
    for (const auto& row : lists.paymentOptnsArray) {
        if (row.payOpt != code) continue;
        if (row.cardsList) into = *row.cardsList;
        return;
    }
}

// Turns a retail and a corporate entry of the same bank into one row. For example, A retail, B, A
// corporate becomes A with its corporate entry attached, followed by B.
void CheckoutStart::mergeRetailAndCorporateBanks() {
    OptionLists& lists = context_->session().optionLists();
    auto row =
        std::find_if(lists.paymentOptnsArray.begin(), lists.paymentOptnsArray.end(),
                     [](const UpdatedPaymentOptions& r) { return r.payOpt == optionCode::netBanking; });
    // Without a netbanking row or its list, the merged list is left as it was.
    if (row == lists.paymentOptnsArray.end() || !row->cardsList) return;
    const Instruments& banks = *row->cardsList;

    // The banks grouped by display name (absent counting as empty), in the order each name first
    // appears, found in one pass; each bank is copied once, into the merged list.
    std::vector<std::vector<size_t>> groups;
    // The keys are views of the names inside the bank list, which must therefore stay unchanged
    // while the map is in use.
    std::unordered_map<std::string_view, size_t> groupOfName;
    for (size_t i = 0; i < banks.size(); ++i) {
        const auto& name = banks[i].card_display_name;
        // The next free group number is offered with each name and used only when the name is new;
        // a group is then added to match it. Names X, Y, X give the groups {0, 2} and {1}.
        auto [found, added] = groupOfName.try_emplace(name ? std::string_view(*name) : "", groups.size());
        if (added) groups.emplace_back();
        groups[found->second].push_back(i);
    }

    Instruments merged;
    merged.reserve(banks.size());
    for (const auto& group : groups) {
        if (group.size() > 1) {
            const CardNameObjectPOJO* retail = nullptr;
            const CardNameObjectPOJO* corporate = nullptr;
            size_t retailCount = 0, corporateCount = 0;
            for (size_t i : group) {
                const auto& member = banks[i];
                // A bank without this mark counts as retail.
                if (member.account_corp && kit::uppercased(*member.account_corp) == "Y") {
                    corporate = &member;
                    ++corporateCount;
                } else {
                    retail = &member;
                    ++retailCount;
                }
            }
            // Pairing needs exactly one of each. Two retail entries and one corporate entry under
            // the same name leave no clear partner, so all three stay as separate rows.
            if (retailCount == 1 && corporateCount == 1) {
                // The retail entry is the base of the row, so the row keeps its values, and it
                // stands where the name first appeared.
                CardNameObjectPOJO bankWithCorporate = *retail;
                bankWithCorporate.corpBankObj = corporateEntry(*corporate);
                merged.push_back(std::move(bankWithCorporate));
                continue;
            }
        }
        // Unpaired entries are copied as they are, though entries that share a name end up next to
        // each other.
        for (size_t i : group) merged.push_back(banks[i]);
    }
    lists.retailCorpMergedBanksArray = std::move(merged);
}

// The merged row otherwise holds retail values, so anything needed from the corporate bank has to
// be copied here.
CorpNBKObjectPOJO CheckoutStart::corporateEntry(const CardNameObjectPOJO& from) {
    CorpNBKObjectPOJO entry;
    entry.card_name = from.card_name;
    entry.account_data_at = from.account_data_at;
    entry.account_corp = from.account_corp;
    entry.card_disp_order = from.card_disp_order;
    entry.account_status = from.account_status;
    entry.card_status_message = from.card_status_message;
    return entry;
}

// Chooses the UPI gateway from the merchant's settings, then has keepUPIApp() turn the available
// apps into rows.
void CheckoutStart::buildUPIOptions() {
    OptionLists& lists = context_->session().optionLists();
    auto row = std::find_if(lists.paymentOptnsArray.begin(), lists.paymentOptnsArray.end(),
                            [](const UpdatedPaymentOptions& r) { return r.payOpt == optionCode::upi; });
    // Returning here leaves the UPI list, the gateway and upiCollectAllowed as they were.
    if (row == lists.paymentOptnsArray.end() || !row->cardsList || row->cardsList->empty()) return;
    const std::vector<CardNameObjectPOJO>& instruments = *row->cardsList;

    // Both settings are lists of gateway ids separated by ","; an id must be one of them, not part of one.
    auto firstIn = [&](const std::optional<std::string>& list) -> const CardNameObjectPOJO* {
        if (!list) return nullptr;
        std::vector<std::string> ids;
        // Trimming lets a setting written as "12, 7" match the id 7, while an id of 1 does not
        // match 12.
        for (const auto& entry : kit::split(*list, ",")) ids.push_back(kit::trimmed(entry));
        return firstListed(instruments, [&](const std::string& id) { return contains(ids, id); });
    };
    // The mobile setting has priority: when it names one of the instruments, the match from the
    // other setting is not used.
    const CardNameObjectPOJO* primary =
        currentMerchantSettings ? firstIn(currentMerchantSettings->allowMobileVpa) : nullptr;
    const CardNameObjectPOJO* secondary =
        currentMerchantSettings ? firstIn(currentMerchantSettings->allowVerifyVPAs) : nullptr;
    // The gateway is written in all three cases. When neither setting matches, an empty id
    // replaces an earlier one, so a previous choice does not linger.
    const CheckoutSession& session = context_->session();
    if (primary)
        session.setUPIGateway(primary->gtw_id.value_or(""), true);
    else if (secondary)
        session.setUPIGateway(secondary->gtw_id.value_or(""), false);
    else
        session.setUPIGateway("", false);

    const auto& settings = currentMerchantSettings;
    keepUPIApp(
        KRCheckUPIApps::shared().availableUPIApps(settings ? settings->upiIntentList : std::nullopt,
                                                  settings ? settings->iosUpiIntentList : std::nullopt),
        instruments, lists.upiOptionArray);
}

// Builds one row for each app, settles whether a typed UPI ID may pay, and then keeps or drops the
// rows by the flags.
void CheckoutStart::keepUPIApp(const std::vector<UpiIntentList>& apps,
                               const std::vector<CardNameObjectPOJO>& instruments,
                               std::vector<CardNameObjectPOJO>& into) {
    std::vector<CardNameObjectPOJO> rows;
    if (!instruments.empty()) {
        for (const auto& app : apps) {
            // Each row starts as a copy of the first instrument, so the rows differ only in the
            // app's name, short name and scheme; the test above makes sure there is a first one.
            CardNameObjectPOJO row = instruments.front();
            row.card_name = app.name;
            row.card_display_short_name = app.name2.value_or("");
            row.schemeUrl = app.schemeUrl.value_or("");
            rows.push_back(std::move(row));
        }
    }

    const CheckoutSession& session = context_->session();
    // All the conditions must hold, and otherwise false is stored rather than nothing. It has to
    // run before the flags are rewritten below, since it looks for "N" in them and its result
    // decides what they become.
    session.setUPICollectAllowed(contains(upiOptimFlags, "N") && currentMerchantSettings &&
                                 currentMerchantSettings->settingAllowVpa &&
                                 kit::uppercased(*currentMerchantSettings->settingAllowVpa) == "Y");

    const bool intentOpen = contains(upiOptimFlags, "I") || contains(upiOptimFlags, "B");
    // A single flag is left as it is, and the app rows stay only if it is "I" or "B". With several
    // flags, one of those two is enough to keep the rows.
    if (upiOptimFlags.size() == 1) {
        if (!intentOpen) rows.clear();
    } else if (!intentOpen) {
        // Only a typed address can pay, if anything.
        if (!contains(upiOptimFlags, "N")) return;
        // Read before the next line replaces the flags it looks at.
        const bool hadQ = contains(upiOptimFlags, "Q");
        // Leaves one flag. From "N" and "Q", an allowed typed address gives "N" and a disallowed
        // one gives "Q"; without "Q" it is "N" either way. An unset answer counts as allowed.
        session.setUPIOptimFlags({upiCollectAllowed.value_or(true) ? "N" : (hadQ ? "Q" : "N")});
        rows.clear();
    }
    into = std::move(rows);
}

}  // namespace korvanta
