// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

SavedCardViewController::~SavedCardViewController() { removeSecuredByFooter(termsView); }

void SavedCardViewController::loadView() {
    setView(makeStepScreenView("SavedCardViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termsAndConditionsStackV, "termsAndConditionsStackV");
}

void SavedCardViewController::setSavedCards(const std::vector<VaultSettingList>& cards) {
    if (cards.empty()) {
        if (auto checkout = delegate.lock()) checkout->showCardEntryFromSavedCards();
        return;
    }
    savedCardArray = cards;
}

std::optional<std::string> SavedCardViewController::selectedCardLabelText() const {
    if (!selectedIndexPath || selectedIndexPath->row < 0 ||
        size_t(selectedIndexPath->row) >= savedCardArray.size())
        return std::nullopt;
    return savedCardArray[size_t(selectedIndexPath->row)].customer_card_label.value_or("");
}

namespace {
void setPayButton(const std::weak_ptr<CommonDelegate>& owner, bool enabled) {
    auto common = owner.lock();
    auto button = common ? common->payBtn.lock() : nullptr;
    if (!button) return;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1.0 : 0.3);
}
}  // namespace

void SavedCardViewController::showCvvSheetForSelectedCard() { setPayButton(commonDelegate, true); }

void SavedCardViewController::showMessage(const std::string& text) {
    setPayButton(commonDelegate, text.empty());
    if (text.empty()) return;
    if (auto owner = delegate.lock()) owner->showAlert("", text, localized("OKAY"));
}

}  // namespace korvanta
