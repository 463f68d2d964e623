// MainSBViewController: the pay routines of the paying steps and the opening of the payment web
// view over the checkout.
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// A saved card posts only the last four digits of its number.
std::string lastFour(const std::optional<std::string>& number) {
    const std::string text = number.value_or("");
    return text.size() <= 4 ? text : text.substr(text.size() - 4);
}

}  // namespace

void MainSBViewController::payWithCard() {
    if (!cardVC || !cardVC->validateCardDetails()) return;
    CardViewController::CardDetails details = cardVC->cardDetails();
    cardNumber = std::move(details.number);
    cardCVV = std::move(details.cvv);
    expiryMonth = std::move(details.expiryMonth);
    expiryYear = std::move(details.expiryYear);
    saveCard = details.saveCard;
    siCardCheckFlag = details.siConsent;
    auto nameField = cardVC->nameOnCardTF.lock();
    nameOnCard = nameField ? nameField->text() : "";
    // The gateway tells a new card's kind from the number itself.
    payOption.clear();
    cardType.clear();
    cardName.clear();
    openPaymentWebView();
}

void MainSBViewController::payWithSavedCard() {
    if (!savedCardVC || !savedCardVC->selectedIndexPath) return;
    const auto& cards = savedCardVC->savedCardArray;
    const VaultSettingList* card = nullptr;
    // The row's recorded id names the card: a list that changed since the choice cannot swap it.
    const auto& chosen = savedCardVC->selectedSavedCell;
    if (chosen && !chosen->cardId.empty()) {
        for (const auto& candidate : cards)
            if (candidate.customer_card_id == chosen->cardId) card = &candidate;
    } else {
        const int row = savedCardVC->selectedIndexPath->row;
        if (row >= 0 && size_t(row) < cards.size()) card = &cards[size_t(row)];
    }
    if (!card) return;
    if (chosen && chosen->cvvLess == true) {
        cardName = card->customer_card_name.value_or("");
        cardType = card->customer_card_type.value_or("");
        payOption = card->customer_pay_opt_type.value_or("");
        cardNumber.assign(lastFour(card->customer_card_no));
        cardCVV.reset();
        openPaymentWebView();
        return;
    }
    showInternationalCard(*card, savedCardVC->selectedCardLabelText().value_or(""));
}

void MainSBViewController::payWithInternationalCard() {
    if (!internationalVC || !internationalVC->savedCardData) return;
    const VaultSettingList& card = *internationalVC->savedCardData;
    auto cvvField = internationalVC->cvvTF.lock();
    cardName = card.customer_card_name.value_or("");
    cardType = card.customer_card_type.value_or("");
    payOption = card.customer_pay_opt_type.value_or("");
    cardNumber.assign(lastFour(card.customer_card_no));
    cardCVV.assign(cvvField ? cvvField->text() : "");
    // The order's currency: the sheet pays what the order charges, not a fixed one.
    const auto& order = currentOrder();
    if (order && order->currency) currency = *order->currency;
    openPaymentWebView();
}

void MainSBViewController::payWithEMICard() {
    if (!emiCardVC || !emiCardVC->validateCardForm()) return;
    EMICardViewController::CardDetails details = emiCardVC->cardDetails();
    const auto& option = emiCardVC->emiOptionObj;
    emiPlanId = option ? option->emiPlanID : std::nullopt;
    emiTenureId = emiCardVC->selectedPlanDetail ? emiCardVC->selectedPlanDetail->tenureID : std::nullopt;
    cardNumber = std::move(details.number);
    cardCVV = std::move(details.cvv);
    expiryMonth = std::move(details.expiryMonth);
    expiryYear = std::move(details.expiryYear);
    cardType = option ? option->emiCardType.value_or("") : "";
    cardName = cardBrandDisplayName(kit::lowercased(details.cardName));
    saveCard = emiCardVC->saveCard;
    payOption = "OPTEMI";
    openPaymentWebView();
}

void MainSBViewController::payWithEMIPlan() {
    if (!emiPlanVC || !emiPlanVC->checkSIConsent()) return;
    CardViewController::CardDetails card = cardVC ? cardVC->cardDetails() : CardViewController::CardDetails{};
    const EMIPlanViewController::PlanInfo plan = emiPlanVC->selectedPlanInfo();
    emiPlanId = plan.planId;
    emiTenureId = plan.tenureId;
    cardType = plan.cardType;
    siCardCheckFlag = plan.siConsent;
    payOption = "OPTEMI";
    selectedPaymentOptn = "OPTEMI";
    cardNumber = std::move(card.number);
    cardCVV = std::move(card.cvv);
    expiryMonth = std::move(card.expiryMonth);
    expiryYear = std::move(card.expiryYear);
    saveCard = card.saveCard;
    cardName = cardBrandDisplayName(kit::lowercased(card.brandName));
    openPaymentWebView();
}

void MainSBViewController::openPaymentWebView() {
    // The countdown ends here for good: the bank's pages take their own time.
    if (timer) timer->invalidateTimer();
    timer.reset();
    if (auto label = timerLbl.lock()) label->setText("");
    if (auto icon = stopwatchIcon.lock()) icon->setHidden(true);
    if (auto holder = timerHolderV.lock()) holder->setHidden(true);

    // The host lays the web view with its header over the checkout; the band above takes the
    // brand colour too.
    paymentWebViewHost().open(view(), paymentWebViewConfiguration);
    const auto& order = currentOrder();
    if (auto band = headerView.lock())
        band->setBackgroundColor(ThemeManager::appColor(order ? order->appColor : std::nullopt));

    buildTransactionRequest();
}

}  // namespace korvanta
