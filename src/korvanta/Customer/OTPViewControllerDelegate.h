// OTPViewControllerDelegate: what OTPViewController asks of the checkout screen, which implements it:
// resending the password and skipping the step.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work, and the delegate
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the screen (OTPViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed. The
// completions the screen hands over hold it weakly, so one that runs after the screen is gone does nothing.
#pragma once

#include <functional>

namespace korvanta {

// The channel the one-time password goes to.
enum class OTPType { mobile, email };

class OTPViewControllerDelegate {
  public:
    // The customer goes on without verifying.
    virtual void didSelectSkipBtn() = 0;
    // Asks for a new password; `completion` gets whether one was sent.
    virtual void resendOTPWithCompletionHandler(std::function<void(bool)> completion) = 0;

  protected:
    virtual ~OTPViewControllerDelegate() = default;
};

}  // namespace korvanta
