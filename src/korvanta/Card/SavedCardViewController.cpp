// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

SavedCardViewController::~SavedCardViewController() { removeSecuredByFooter(termsView); }

void SavedCardViewController::loadView() {
    setView(makeStepScreenView("SavedCardViewController", titleLbl));
    termsView = addStepScreenFooter(*viewIfLoaded(), termsAndConditionsStackV, "termsAndConditionsStackV");
}

}  // namespace korvanta
