// EMIViewController: the screen's view and its parts.
#include "korvanta/EMI/EMIViewController.h"

#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

void EMIViewController::loadView() { setView(makeStepScreenView("EMIViewController", titleLbl)); }

void EMIViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList) {
    emiOptnGroupList = groupingList;
}

}  // namespace korvanta
