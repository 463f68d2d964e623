// MerchantCardSettings: what the card screen is handed of the merchant's settings.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

// The merchant's card settings as its settings reply gave them (each absent without one); set before
// the view loads. A checkout's settings do not change once its settings reply is handled.
struct MerchantCardSettings {
    std::optional<std::string> maxCardLength;    // "16" when absent
    std::optional<std::string> cardBinLength;    // "6" when absent
    std::optional<std::string> siAutoCheck;      // `setting_si_autocheck`
    std::optional<std::string> displayCardName;  // "Y" exactly shows the name row
};

}  // namespace korvanta
