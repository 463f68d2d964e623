// EMICardViewController: the card entry for a chosen EMI plan.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Label.h"
#include "kit/ViewController.h"
#include "korvanta/Toolkit/CommonDelegate.h"

namespace korvanta {

// What EMICardViewController asks of the checkout screen, which implements it: the card lookup, charges, plan
// ids and the tab change. Main queue only; held weakly as the screen's `delegate`.
class EMICardViewControllerDelegate {
  protected:
    virtual ~EMICardViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class EMICardViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMICardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<EMICardViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // Shows the message under the card number (a green box when it is empty, else red); a card name
    // becomes the brand. The number field is not laid out on this screen yet, so nothing shows.
    void showCardNumberError(const std::optional<std::string>& cardName, const std::string& message);

    void loadView() override;
};

}  // namespace korvanta
