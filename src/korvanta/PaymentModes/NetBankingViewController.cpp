// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

NetBankingViewController::PaymentValues NetBankingViewController::paymentValues() const {
    PaymentValues values;
    if (!selectedNBKObj) return values;
    values.cardName = selectedNBKObj->card_name.value_or("");
    values.payOption = selectedNBKObj->pay_opt_type.value_or("");
    values.cardType = selectedNBKObj->card_type.value_or("");
    values.dataAcceptedAt = selectedNBKObj->account_data_at.value_or("");
    return values;
}

}  // namespace korvanta
