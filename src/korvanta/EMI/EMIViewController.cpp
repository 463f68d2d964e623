// EMIViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

EMIViewController::~EMIViewController() { removeSecuredByFooter(securedByView); }

void EMIViewController::loadView() {
    setView(makeStepScreenView());
    securedByView = addStepScreenFooter(*viewIfLoaded(), securedByStackV, "securedByStackV");
}

void EMIViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList) {
    emiOptnGroupList = groupingList;
}

}  // namespace korvanta
