// UPIViewControllerDelegate: what UPIViewController asks of its owner, the UPI flow, which implements it.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work.
//
// Ownership: the owner holds the screen (UPIViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

class UPIViewControllerDelegate {
  public:
    // Asks the gateway whether `virtualAddress` is a valid UPI ID, checked by `gatewayId`. The answer
    // comes back through UPIViewController::showVerifyResult() on the main queue, while the checkout
    // still holds this screen.
    virtual void verifyVPA(const std::string& virtualAddress, const std::string& gatewayId) = 0;
    // A plain alert with one button that only closes it.
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;

  protected:
    virtual ~UPIViewControllerDelegate() = default;
};

}  // namespace korvanta
