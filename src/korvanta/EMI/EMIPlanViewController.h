// EMIPlanViewController: the EMI plan table.
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// What EMIPlanViewController asks of the checkout screen, which implements it: the standing-instruction
// values and the hand-back of a plan. Main queue only; held weakly as the screen's `delegate`.
class EMIPlanViewControllerDelegate {
  protected:
    virtual ~EMIPlanViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMIPlanViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMIPlanViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EMIPlanViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // True when the table was opened for a card rather than for a group.
    bool isPaymentOptionCard = false;
    // Re-evaluates the checkout's pay button; no plan can be chosen on this screen yet, so it stays
    // as the checkout set it.
    void updatePayButton();
    // Hands the chosen plan's amounts to the order summary; with no plan chosen there is nothing
    // to hand over.
    void applySelectedPlanAmount();

    void loadView() override;

    // ---- Read by the checkout screen's EMI plan pay routine ----
    struct PlanInfo {
        std::string planId;
        std::string tenureId;
        std::string cardType;
        std::string siConsent;
    };
    // True unless a standing instruction needs a consent the customer has not given (then it says so).
    virtual bool checkSIConsent();
    virtual PlanInfo selectedPlanInfo() const;
};

}  // namespace korvanta
