// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

NetBankingViewController::~NetBankingViewController() { removeSecuredByFooter(termsView); }

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

void NetBankingViewController::setBanks(const std::vector<CardNameObjectPOJO>& banks) { this->banks = banks; }

void NetBankingViewController::selectBank(const CardNameObjectPOJO& bank) { selectedNBKObj = bank; }
NetBankingViewController::PaymentValues NetBankingViewController::paymentValues() const {
    PaymentValues values;
    if (!selectedNBKObj) return values;
    values.cardName = selectedNBKObj->card_name.value_or("");
    values.payOption = selectedNBKObj->pay_opt_type.value_or("");
    values.cardType = selectedNBKObj->card_type.value_or("");
    values.dataAcceptedAt = selectedNBKObj->account_data_at.value_or("");
    return values;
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
