// MainSBViewController: the pay routines of the paying steps and the opening of the payment web
// view over the checkout.
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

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
