// EMIViewController: the EMI group chooser.
#pragma once

#include <memory>
#include <string>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMIViewControllerDelegate.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMIViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EMIViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The order's EMI groups, as the chooser was given them.
    std::optional<EmiOptionGroupingList> emiOptnGroupList;
    // Builds the chooser's rows from the groups.
    void configure(const std::optional<EmiOptionGroupingList>& groupingList);
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> securedByStackV;
    std::shared_ptr<SecuredByView> securedByView;
    ~EMIViewController() override;

    void loadView() override;
};

}  // namespace korvanta
