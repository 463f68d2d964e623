// MainSBViewController: asking the gateway which payment options the order may use, turning the
// reply into the option rows and the instrument list of each mode, then showing the first step.
#include <algorithm>
#include <nlohmann/json.hpp>
#include <set>

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/OptionOrdering.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

using Instruments = std::vector<CardNameObjectPOJO>;
using Ordering = bool (*)(const CardNameObjectPOJO&, const CardNameObjectPOJO&);

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Compares without regard to case; an entry with no discount type is not a shipping one and stays
// in the lists.
bool isShipping(const std::optional<std::string>& discountType) {
    return discountType && kit::uppercased(*discountType) == "SHIP";
}

}  // namespace

// Builds the request from the payment type the host asked for and hands the reply to
// handlePaymentOptions(). The code of that type travels with the request, because the handler
// needs it to decide which instrument lists to fill.
void MainSBViewController::fetchPaymentOptions() {
    if (!LoadingOverlay::shared().isShowing) {
        // The overlay is put up later on the main queue, so the checkout may be gone or ended by
        // then; both are checked before its view is used.
        kit::MainQueue::shared().async([weakSelf = weakSelf()] {
            if (auto self = weakSelf.lock(); self && !self->hasEnded())
                LoadingOverlay::shared().showOverlay(self->view());
        });
    }

    const std::string name = currentPaymentTypeName();
    const std::string selectedCode = MainModel::shared().optionCode(name);
    // Stays empty when every mode is wanted. Otherwise it holds the single mode's code, or the
    // text left of an "all except" name.
    std::string payOptType;
    if (selectedCode == optionCode::allExcept) {
        std::string rest = name;
        // Removes each "all-" wherever it stands, searching from the start again after every cut.
        // The name "all-upi" is thus sent as "UPI".
        for (auto at = rest.find("all-"); at != std::string::npos; at = rest.find("all-")) rest.erase(at, 4);
        payOptType = kit::uppercased(rest);
    } else if (selectedCode != optionCode::all) {
        payOptType = selectedCode;
    }

    const auto& order = currentOrder();
    FormBody fields = gateway_.commonFields();
    fields.add("merchantId", merchantId)
        .add("customerId", order ? kit::valueOrEmpty(order->customerId) : "")
        .add("promoCode", promoCode)
        .add("promoSkuCode", skuCode)
        .add("payOptType", payOptType)
        .add("ignorePayOpns", excludedOptionCodes())
        .add("version", sdkVersionText())
        .add("orderBillEmail",
             currentMerchantSettings ? kit::valueOrEmpty(currentMerchantSettings->billing_email) : "");

    // Weak: as for the merchant settings, a closed checkout's options are wanted by nobody.
    // handlePaymentOptions() hides the overlay.
    gateway_.send(weakSelf(), ServiceRequest().formRequest(APIEndpoint::getPaymentOptions, fields),
                  &ServiceInterface::handlePaymentOptionsResponse, {},
                  [selectedCode](MainSBViewController& screen, std::vector<UpdatedPaymentOptions> rows,
                                 std::optional<PaymentOptions> payload, bool ok, std::string message,
                                 std::optional<std::vector<std::string>> letters) {
                      // selectedCode was captured by value, since the local it came from is gone
                      // when the reply arrives.
                      screen.handlePaymentOptions(ok, rows, payload, selectedCode, message, letters);
                  });
}

// Turns one reply into the state the step screens read. The order matters: card rows are merged
// before lists are looked up by mode, the UPI row may be dropped next, offers are then filtered
// against the rows that remain, and the first step is shown last. Each error exit ends the
// checkout before that step.
void MainSBViewController::handlePaymentOptions(bool success, const std::vector<UpdatedPaymentOptions>& rows,
                                                const std::optional<PaymentOptions>& payload,
                                                const std::string& selectedCode, const std::string& message,
                                                const std::optional<std::vector<std::string>>& upiLetters) {
    // A reply that arrives after the checkout ended belongs to nobody.
    if (hasEnded()) return;
    // Taken before the success check, so a failed reply can update the letters too. A reply
    // without letters leaves the earlier ones. They are shared state that repricing also reads.
    if (upiLetters) upiOptimFlags = *upiLetters;
    // Hidden before any of the exits below, so an error does not leave the overlay standing.
    LoadingOverlay::shared().hideOverlay();
    if (!success) {
        finishWithError(FailureKind::failedRequest, message);
        return;
    }
    if (rows.empty()) {
        finishWithError(FailureKind::invalidParameter,
                        "No payment options are available for this transaction.");
        return;
    }

    // Must come before the lists are filled: loadOptionList() looks for the card pair as one row
    // and would not find it among separate card rows.
    paymentOptnsArray = mergeCardOptionRows(rows);

    // Cleared first so that a second reply does not list the saved cards twice. Only entries
    // marked as debit or credit cards are kept.
    saveCardArray.clear();
    if (payload && payload->vaultSettingList)
        for (const auto& card : *payload->vaultSettingList)
            if (card.customer_card_type == "DBCRD" || card.customer_card_type == "CRDC")
                saveCardArray.push_back(card);

    emiPlanListArray =
        payload && payload->emiOptionList ? *payload->emiOptionList : std::vector<EmiOptionList>();
    if (payload && payload->emiOptionGroupingList) {
        const auto& groups = *payload->emiOptionGroupingList;
        // The grouping is taken over only when at least one group is present; otherwise the value
        // held before stays.
        if (groups.NoCost || groups.DBCRD || groups.CRDC || groups.PL || groups.CRDLES)
            emiOptionGroupingList = groups;
    }

    // A stable sort keeps rows that rank equally in the order they had after the merge.
    std::stable_sort(paymentOptnsArray.begin(), paymentOptnsArray.end(), byOptionRowOrder);

    // The instrument lists of the chosen mode, or of every mode.
    struct Mode {
        std::string_view code;
        // A reference to the screen's own list, so filling and sorting through the table changes
        // the member directly.
        std::vector<CardNameObjectPOJO>& list;
        Ordering ordering;
        const char* emptyMessage;
    };
    // One entry for each mode that has an instrument list, with its sort rule. The message is used
    // only when the host asked for that one mode and it turns out empty.
    const Mode modes[] = {
        {optionCode::cardPair, cardOptnArray, byEntryDisplayOrder,
         "Payment using debit card or credit card is not available for this transaction"},
        {optionCode::netBanking, retailCorpMergedBanksArray, byOptionDisplayOrder,
         "Payment using netbanking is not available for this transaction"},
        {optionCode::wallet, walletOptnArray, byOptionDisplayOrder,
         "Payment using wallet is not available for this transaction"},
        {optionCode::payLater, payLaterOptnArray, byOptionDisplayOrder,
         "Payment using PayLater is not available for this transaction"},
        {optionCode::upi, upiOptionArray, byEntryDisplayOrder,
         "Payment using UPI is not available for this transaction"},
        {optionCode::cashCard, cashCardOptnArray, byOptionDisplayOrder,
         "Payment using cashcards is not available for this transaction"},
        {optionCode::mobilePayments, mobilePaymentsOptnArray, byOptionDisplayOrder,
         "This Payment option is not available for current transaction"},
        {optionCode::neft, neftOptnArray, byEntryDisplayOrder,
         "Payment using NEFT is not available for this transaction"},
    };
    // Net banking pairs retail and corporate entries and UPI has its own builder; the other modes
    // copy the list of their row unchanged.
    auto fill = [this](const Mode& mode) {
        if (mode.code == optionCode::netBanking)
            buildNetBankingLists();
        else if (mode.code == optionCode::upi)
            buildUPIOptions();
        else
            loadOptionList(std::string(mode.code), mode.list);
    };

    // When several modes are offered, an empty list is no error, because the customer can still
    // pay another way.
    if (selectedCode == optionCode::all || selectedCode == optionCode::allExcept) {
        for (const auto& mode : modes) {
            fill(mode);
            std::stable_sort(mode.list.begin(), mode.list.end(), mode.ordering);
        }
    } else {
        // The rows were merged, so a single card code has to be turned into the pair before it can
        // match the table. The lower-case wallet spelling is mapped as well.
        std::string code = optionCode::pairedCardCode(selectedCode);
        if (code == "wallet") code = optionCode::wallet;
        const Mode* mode = nullptr;
        for (const auto& candidate : modes)
            if (code == candidate.code) mode = &candidate;
        // A code outside the table has no list to show, so the checkout ends with an error instead
        // of opening an empty step.
        if (!mode) {
            finishWithError(FailureKind::invalidParameter,
                            "Payment using selected option is not allow for this merchant.");
            return;
        }
        fill(*mode);
        // With no UPI app to list, a typed UPI ID can still pay when the merchant takes one.
        const bool upiByAddress = mode->code == optionCode::upi && upiCollectAllowed == true;
        if (mode->list.empty() && !upiByAddress) {
            finishWithError(FailureKind::invalidParameter, mode->emptyMessage);
            return;
        }
        std::stable_sort(mode->list.begin(), mode->list.end(), mode->ordering);
    }

    // Neither an app nor a typed address can pay by UPI: the UPI row goes.
    if (upiCollectAllowed == false && !contains(upiOptimFlags, "I") && !contains(upiOptimFlags, "B")) {
        // Only an explicit false closes collect here; an unset value keeps the row. The letters
        // "I" and "B" each keep it too.
        std::erase_if(paymentOptnsArray,
                      [](const UpdatedPaymentOptions& row) { return row.payOpt == optionCode::upi; });
        upiOptionArray.clear();
    }

    discountListArray.clear();
    // Shipping coupons are left out, as shipping offers are below.
    if (payload && payload->discountCouponList)
        for (const auto& coupon : *payload->discountCouponList)
            if (!isShipping(coupon.couponDiscountType)) discountListArray.push_back(coupon);

    if (payload && payload->promotionList) {
        std::vector<PromotionList> offers;
        for (const auto& promotion : *payload->promotionList)
            if (!isShipping(promotion.promoDiscountType)) offers.push_back(promotion);
        // The rows are final by now, so offers for UPI go as well when its row was dropped. An
        // order with its own code keeps the whole list.
        const auto& order = currentOrder();
        if (!order || !order->promoCode || order->promoCode->empty()) {
            // Without an order's own code only the offers of a listed mode are shown.
            std::erase_if(offers, [this](const PromotionList& promotion) {
                std::optional<std::string> mode = promotion.promoPayOptType;
                // Offers may name one card code while the row carries the pair, so the code is
                // converted before the two are compared.
                if (mode) mode = optionCode::pairedCardCode(*mode);
                return std::none_of(paymentOptnsArray.begin(), paymentOptnsArray.end(),
                                    [&](const UpdatedPaymentOptions& row) { return row.payOpt == mode; });
            });
        }
        promotionListArray = std::move(offers);
    }

    showFirstStep();
}

// Copies the list of the first row with this code. Without such a row, or when the row has no
// list, the target keeps what it held, so callers must not count on it being emptied.
void MainSBViewController::loadOptionList(const std::string& code,
                                          std::vector<CardNameObjectPOJO>& into) const {
    for (const auto& row : paymentOptnsArray) {
        if (row.payOpt != code) continue;
        if (row.cardsList) into = *row.cardsList;
        return;
    }
}

// Joins a bank's retail and corporate entries into one when they share a display name. Given A
// retail, B retail and A corporate, the result is A with its corporate entry attached, then B.
// Without a net-banking row or list, the earlier result stays.
void MainSBViewController::buildNetBankingLists() {
    auto row =
        std::find_if(paymentOptnsArray.begin(), paymentOptnsArray.end(),
                     [](const UpdatedPaymentOptions& r) { return r.payOpt == optionCode::netBanking; });
    if (row == paymentOptnsArray.end() || !row->cardsList) return;
    const Instruments& banks = *row->cardsList;

    Instruments merged;
    // Display names already handled. Each group is written once, at the place of its first member,
    // and later members are skipped. Banks without a display name share one key and are grouped
    // together.
    std::set<std::string> done;
    for (const auto& bank : banks) {
        const std::string key = kit::valueOrEmpty(bank.card_display_name);
        if (!done.insert(key).second) continue;
        Instruments group;
        for (const auto& other : banks)
            if (kit::valueOrEmpty(other.card_display_name) == key) group.push_back(other);
        if (group.size() == 1) {
            merged.push_back(group.front());
            continue;
        }
        Instruments retail, corporate;
        // Only a "Y", in either case, marks a corporate entry; a missing or different value counts
        // as retail.
        for (const auto& member : group)
            (member.account_corp && kit::uppercased(*member.account_corp) == "Y" ? corporate : retail)
                .push_back(member);
        // Joining needs exactly one of each kind, otherwise it is unclear which entries belong
        // together. Two retail and one corporate entry therefore stay three separate rows, in
        // their given order.
        if (retail.size() == 1 && corporate.size() == 1) {
            CardNameObjectPOJO bankWithCorporate = retail.front();
            bankWithCorporate.corpBankObj = corporateEntry(corporate.front());
            merged.push_back(std::move(bankWithCorporate));
        } else {
            merged.insert(merged.end(), group.begin(), group.end());
        }
    }
    retailCorpMergedBanksArray = std::move(merged);
}

// Carries over the fields that can differ between the two accounts. The display name is not
// copied, because the retail entry it hangs on has the same one.
CorpNBKObjectPOJO MainSBViewController::corporateEntry(const CardNameObjectPOJO& from) {
    CorpNBKObjectPOJO entry;
    entry.card_name = from.card_name;
    entry.account_data_at = from.account_data_at;
    entry.account_corp = from.account_corp;
    entry.card_disp_order = from.card_disp_order;
    entry.account_status = from.account_status;
    entry.card_status_message = from.card_status_message;
    return entry;
}

}  // namespace korvanta
