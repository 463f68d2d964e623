// GSTDetailsViewController: the screen's view and its parts.
#include "korvanta/Customer/GSTDetailsViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void GSTDetailsViewController::loadView() {
    setView(makeStepScreenView("GSTDetailsViewController", titleLbl));
}

GSTDetailsViewController::GSTDetails GSTDetailsViewController::gstDetails() const { return {}; }

}  // namespace korvanta
