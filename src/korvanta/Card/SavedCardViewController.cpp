// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void SavedCardViewController::loadView() { setView(makeStepScreenView("SavedCardViewController", titleLbl)); }

std::optional<std::string> SavedCardViewController::selectedCardLabelText() const {
    if (!selectedIndexPath || selectedIndexPath->row < 0 ||
        size_t(selectedIndexPath->row) >= savedCardArray.size())
        return std::nullopt;
    return savedCardArray[size_t(selectedIndexPath->row)].customer_card_label.value_or("");
}

}  // namespace korvanta
