// UPIViewController: the UPI step (UPI id or app).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// What UPIViewController asks of the checkout screen, which implements it: verifying a typed UPI ID. Main
// queue only; held weakly as the screen's `delegate`.
class UPIViewControllerDelegate {
  public:
    // (verified, message) of a UPI ID verification, on the main queue.
    using VerifyVPACompletion = std::function<void(bool verified, const std::string& message)>;
    // Asks the gateway whether `virtualAddress` is a valid UPI ID, checked by `gatewayId`.
    virtual void verifyVPA(const std::string& virtualAddress, const std::string& gatewayId,
                           VerifyVPACompletion completion) = 0;

  protected:
    virtual ~UPIViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class UPIViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "UPISB";
    static constexpr const char* storyboardIdentifier = "UPIViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<UPIViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // The UPI-id field.
    std::weak_ptr<UITextFieldX> upiIDTF;

    // The UPI apps offered, and the standing-instruction values.
    std::vector<CardNameObjectPOJO> upiApps;
    bool isSIEnabled = false;
    std::string allowNonSiTxns;
    void configure(const std::vector<CardNameObjectPOJO>& upiApps, bool isSIEnabled,
                   const std::string& allowNonSiTxns);
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> securedByView;
    ~UPIViewController() override;

    void loadView() override;

    // ---- Read by the checkout screen's UPI pay routine ----
    // The UPI app chosen, if any.
    std::optional<CardNameObjectPOJO> selectedUPIitem;
    // "virtualAddress" and "siCheckFlag" for the payment; none when nothing can be paid yet (the
    // screen then shows why).
    virtual std::optional<std::map<std::string, std::string>> paymentParameters();
};

}  // namespace korvanta
