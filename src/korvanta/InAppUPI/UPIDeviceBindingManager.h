// UPIDeviceBindingManager: sends the device-binding text to a given number, through the host's
// message composer when it provides one, else by handing an "sms:" link to the system.
//
// Threading: main queue only. Ownership: one shared instance for the life of the process; it holds
// its delegate weakly (the in-app UPI flow sets itself before every send).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/NoDestructor.h"
#include "korvanta/InAppUPI/UPIDeviceBindingDelegate.h"

namespace korvanta {

class UPIDeviceBindingManager {
  public:
    static UPIDeviceBindingManager& shared();

    std::weak_ptr<UPIDeviceBindingDelegate> delegate;

    // Sends `text` to `number`. Every call reports exactly once to the delegate, on a later turn of
    // the main queue: the composer's outcome (sent, cancelled, failed); sent once the "sms:" link has
    // been handed to the system; failed when the number or the text is empty, or (on the link route)
    // the number is not a phone number ("+" then 3 to 15 digits), so nothing is sent.
    void sendSMS(const std::string& number, const std::string& text);

    // The link of the route without a composer: "sms:" + number + "?body=" + the text escaped as a URL
    // component (every byte but letters, digits and - . _ ~ ! $ ' ( ) * , ; : @ /, so "&", "+", "=", "?"
    // and "#" cannot cut the body short). Absent for a number that is not a phone number.
    static std::optional<std::string> smsLink(const std::string& number, const std::string& text);

  private:
    friend class kit::NoDestructor<UPIDeviceBindingManager>;  // the one instance
    UPIDeviceBindingManager() = default;
    void report(void (UPIDeviceBindingDelegate::*outcome)());
};

}  // namespace korvanta
