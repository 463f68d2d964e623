// GSTDetailsViewController: the screen's view and its parts.
#include "korvanta/Customer/GSTDetailsViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

GSTDetailsViewController::~GSTDetailsViewController() { removeSecuredByFooter(termsView); }

void GSTDetailsViewController::loadView() {
    setView(makeStepScreenView());
    termsView = addStepScreenFooter(*viewIfLoaded(), termAndConditionsStackV);
}

GSTDetailsViewController::GSTDetails GSTDetailsViewController::gstDetails() const { return {}; }

}  // namespace korvanta
