// NetBankingViewController: the screen's view and its parts.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void NetBankingViewController::loadView() {
    setView(makeStepScreenView("NetBankingViewController", titleLbl));
    accountStackView = addStepScreenPart<kit::View>(*viewIfLoaded(), "accountStackView");
}

void NetBankingViewController::setBanks(const std::vector<CardNameObjectPOJO>& banks) { this->banks = banks; }

void NetBankingViewController::selectBank(const CardNameObjectPOJO& bank) { selectedNBKObj = bank; }

}  // namespace korvanta
