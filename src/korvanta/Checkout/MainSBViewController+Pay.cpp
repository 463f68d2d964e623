// MainSBViewController: the pay routines of the paying steps and the opening of the payment web
// view over the checkout.
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

constexpr std::string_view gatewayName = "Korvanta";

std::string yesWhenGateway(std::string_view dataAcceptedAt) {
    return KRVUtilities::equalsIgnoringCase(dataAcceptedAt, gatewayName) ? "Y" : "N";
}

}  // namespace

void MainSBViewController::payWithNetBanking(bool fromBankAppSheet) {
    const NetBankingViewController::PaymentValues values =
        netBankingVC ? netBankingVC->paymentValues() : NetBankingViewController::PaymentValues{};
    cardName = values.cardName;
    payOption = values.payOption;
    cardType = values.cardType;
    dataAcceptedAt = yesWhenGateway(values.dataAcceptedAt);
    nbblUPIQR.clear();
    if (fromBankAppSheet && nbblVC) {
        auto appButton = nbblVC->payUsingAppBtn.lock();
        if (appButton && appButton->isSelected()) nbblUPIQR = "I";
    }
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

void MainSBViewController::payWithUPI() {
    if (!upiVC) return;
    const auto parameters = upiVC->paymentParameters();
    if (!parameters) return;
    auto parameter = [&](const char* key) {
        auto it = parameters->find(key);
        return it == parameters->end() ? std::string() : it->second;
    };
    cardType = "UPI";
    payOption = "OPTUPI";
    cardName = "UPI";
    saveCard = "N";
    virtualAddress = parameter("virtualAddress");
    siUPICheckFlag = parameter("siCheckFlag");
    const auto& app = upiVC->selectedUPIitem;
    selectedUPIAppScheme = app && app->schemeUrl ? app->schemeUrl : std::nullopt;
    // A collect request by address has no app entry and counts as accepted by the gateway.
    dataAcceptedAt =
        yesWhenGateway(app && app->account_data_at ? *app->account_data_at : std::string(gatewayName));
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
