// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include <algorithm>
#include <cctype>

#include "kit/Dispatch.h"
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

namespace {
bool hasVisibleCharacter(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
}

std::string upper(std::string text) {
    for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void setPayButton(const std::weak_ptr<CommonDelegate>& owner, bool enabled) {
    auto common = owner.lock();
    auto button = common ? common->payBtn.lock() : nullptr;
    if (!button) return;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1.0 : 0.3);
}
}  // namespace

std::string SavedCardViewController::rowText(const VaultSettingList& card) {
    if (!card.customer_card_no) return card.customer_card_name.value_or("");
    const std::string type = localized(card.customer_card_type == "DBCRD" ? "DEBIT_CARD" : "CREDIT_CARD");
    std::string bank;
    if (card.shortIssuingBank && hasVisibleCharacter(*card.shortIssuingBank))
        bank = *card.shortIssuingBank;
    else
        bank = card.customer_card_issuing_bank.value_or("");
    const std::string& number = *card.customer_card_no;
    const std::string lastFour = number.size() > 4 ? number.substr(number.size() - 4) : number;
    return (bank.empty() ? type : bank + " " + type) + " \u2022 " + lastFour;
}

bool SavedCardViewController::isCardExpired(const VaultSettingList& card) {
    return card.customer_card_expiry && upper(*card.customer_card_expiry) == "EXPIRED";
}

void SavedCardViewController::didSelectRow(int row) {
    if (row < 0 || size_t(row) >= savedCardArray.size()) return;
    const VaultSettingList card = savedCardArray[size_t(row)];
    if (isCardExpired(card)) return;
    selectedIndexPath = kit::IndexPath{0, row};
    setPayButtonEnabled(true);
    if (auto owner = delegate.lock())
        owner->checkCvvLessMid(card, std::static_pointer_cast<SavedCardViewController>(shared_from_this()));
}

void SavedCardViewController::handleCvvLessResult(const VaultSettingList& card,
                                                  const std::string& cvvLessMid) {
    const bool cvvLess = upper(cvvLessMid) == "Y";
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<SavedCardViewController>(shared_from_this()));
    auto store = [weakSelf, card, cvvLess](bool emi) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        screen->selectedSavedCell =
            SelectedSavedCell{card.customer_card_name.value_or(""), card.customer_card_no.value_or(""),
                              card.customer_card_id.value_or(""), cvvLess, emi};
        // The row follows the card: a list changed since the tap must not point at another one.
        for (size_t i = 0; i < screen->savedCardArray.size(); ++i)
            if (screen->savedCardArray[i].customer_card_id == card.customer_card_id)
                screen->selectedIndexPath = kit::IndexPath{0, int(i)};
    };
    auto owner = delegate.lock();
    if (!owner) return;
    if (cvvLess) {
        owner->getEmiPlans(
            kit::SensitiveString(card.customer_card_no.value_or("")),
            [weakSelf, card, cvvLessMid, store](bool ok, const std::optional<EMIOptionCardNamePOJO>& offer) {
                store(ok && offer.has_value());
                auto screen = weakSelf.lock();
                auto owner = screen ? screen->delegate.lock() : nullptr;
                if (owner) owner->getChargeForSavedCard(card, cvvLessMid);
            });
        return;
    }
    owner->getChargeForSavedCard(card, cvvLessMid);
    kit::onMain([store] { store(false); });
}

std::optional<std::pair<VaultSettingList, bool>> SavedCardViewController::selectedCard() const {
    if (!selectedIndexPath) return std::nullopt;
    const bool cvvLess = selectedSavedCell && selectedSavedCell->cvvLess.value_or(false);
    if (selectedSavedCell && !selectedSavedCell->cardId.empty()) {
        for (const auto& card : savedCardArray)
            if (card.customer_card_id == selectedSavedCell->cardId) return std::pair{card, cvvLess};
        return std::nullopt;
    }
    const int row = selectedIndexPath->row;
    if (row < 0 || size_t(row) >= savedCardArray.size()) return std::nullopt;
    return std::pair{savedCardArray[size_t(row)], cvvLess};
}

std::optional<std::string> SavedCardViewController::selectedCardLabelText() const {
    auto chosen = selectedCard();
    if (!chosen) return std::nullopt;
    return rowText(chosen->first);
}

void SavedCardViewController::deleteCard(int row) {
    if (row < 0 || size_t(row) >= savedCardArray.size()) return;
    const auto& id = savedCardArray[size_t(row)].customer_card_id;
    if (!id) return;
    if (auto owner = delegate.lock()) owner->deleteCustomerCard(*id);
}

void SavedCardViewController::actionForAddNewcard() {
    if (auto owner = delegate.lock()) owner->showCardEntryFromSavedCards();
}

void SavedCardViewController::setPayButtonEnabled(bool enabled) { setPayButton(commonDelegate, enabled); }

void SavedCardViewController::showCvvSheetForSelectedCard() {
    setPayButtonEnabled(true);
    auto chosen = selectedCard();
    if (!chosen || chosen->second) return;
    if (auto owner = delegate.lock()) owner->showInternationalCard(chosen->first, rowText(chosen->first));
}

void SavedCardViewController::showMessage(const std::string& text) {
    setPayButtonEnabled(text.empty());
    if (text.empty()) return;
    if (auto owner = delegate.lock()) owner->showAlert("", text, localized("OKAY"));
}

}  // namespace korvanta
