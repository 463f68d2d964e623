// WebViewController: the screen's view and its parts.
#include "korvanta/Customer/WebViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void WebViewController::loadView() { setView(makeStepScreenView("WebViewController", titleLbl)); }

}  // namespace korvanta
