// UPIScreenValues: what the UPI screen is handed of the payment options and the merchant's settings.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace korvanta {

// The UPI modes of the checkout's payment options and the merchant's UPI settings (each absent or
// empty without them); set before the view loads. Neither changes while the screen is shown.
struct UPIScreenValues {
    // The account_upiqr letters ("I" or "B" open the apps, "N" the typed ID).
    std::vector<std::string> upiOptimFlags;
    // Whether paying by a typed UPI ID is open; absent counts as closed.
    std::optional<bool> upiCollectAllowed;
    // The gateway that checks a typed ID, and whether it came from the mobile-ID list.
    std::string upiGatewayId;
    bool upiGatewayFromMobileVpaList = false;
    std::optional<std::string> allowMobileVpaRegex, allowVerifyVpaRegex, settingVpaBlockList;
    std::optional<std::string> siAutoCheck;  // `setting_si_autocheck`
};

}  // namespace korvanta
