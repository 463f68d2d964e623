// The browser facts a transaction form ends with, as the checkout's web view (its default user agent,
// on the default screen) reports them.
#pragma once

#include <ctime>
#include <string>

namespace korvanta::testing {

// The offset getTimezoneOffset() gives here: minutes from local time to UTC.
inline std::string timezoneOffset() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return std::to_string(-local.tm_gmtoff / 60);
}

inline std::string browserFacts() {
    return "&color_depth=24&java_enabled=true&screen_height=844&screen_width=390&timezone=" +
           timezoneOffset() +
           "&browser=Mozilla%2F5.0 %28Linux x86_64%29 AppleWebKit%2F605.1.15 %28KHTML%2C like Gecko%29 "
           "Mobile%2F15E148 KorvantaWebView%2F1.0";
}

}  // namespace korvanta::testing
