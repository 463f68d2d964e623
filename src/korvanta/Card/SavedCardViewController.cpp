// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void SavedCardViewController::loadView() { setView(makeStepScreenView("SavedCardViewController", titleLbl)); }

void SavedCardViewController::setSavedCards(const std::vector<VaultSettingList>& cards) {
    if (cards.empty()) {
        if (auto checkout = delegate.lock()) checkout->showCardEntryFromSavedCards();
        return;
    }
    savedCardArray = cards;
}

}  // namespace korvanta
