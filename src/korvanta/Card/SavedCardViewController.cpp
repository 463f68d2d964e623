// SavedCardViewController: the screen's view and its parts.
#include "korvanta/Card/SavedCardViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void SavedCardViewController::loadView() { setView(makeStepScreenView("SavedCardViewController", titleLbl)); }

}  // namespace korvanta
