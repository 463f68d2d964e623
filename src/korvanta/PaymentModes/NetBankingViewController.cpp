// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

void NetBankingViewController::updatePayButton() {
    if (!selectedNBKObj) return;
    auto common = commonDelegate.lock();
    auto button = common ? common->payBtn.lock() : nullptr;
    if (!button) return;
    const std::string routes = selectedNBKObj->account_upiqr.value_or("");
    const bool viaApp = routes.find('I') != std::string::npos || routes.find('B') != std::string::npos;
    button->setTitle(localized(viaApp ? "PROCEED" : "PAY_NOW"));
    button->setEnabled(true);
    button->setAlpha(1.0);
}

}  // namespace korvanta
