// ThemeManager: hex colour parsing and the palette.
#include "korvanta/Toolkit/ThemeManager.h"

#include <cstdint>
#include <limits>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

// Both texts parse as six digits, so the last resort in themedColor is reached only if one of them
// is edited into something unreadable.
constexpr std::string_view defaultAppColor = "#1F46BD";
constexpr std::string_view defaultFontColor = "#FFFFFF";

// The -1 for a non-digit serves scanHex twice: it ends the number, and it tells whether a digit
// follows a "0x" prefix.
int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads an unsigned hex number from the start of `text` the way a text scanner does: leading white
// space skipped, an optional "0x"/"0X", digits of either case up to the first non-digit. The value
// saturates rather than wraps. Nothing when no digit is read.
std::optional<uint64_t> scanHex(std::string_view text) {
    // The trimmed text starts at the first code point that is not white space, so its first
    // occurrence marks where the leading white space ends.
    std::string core = kit::trimmed(text);
    size_t start = core.empty() ? std::string_view::npos : text.find(core);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view s = text.substr(start);
    size_t pos = 0;
    // The prefix is skipped only when a hex digit follows it; a bare "0x" is read as the digit 0,
    // with the x ending the number.
    if (s.size() >= 3 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X') && hexDigitValue(s[2]) >= 0) pos = 2;
    uint64_t value = 0;
    bool any = false;
    bool saturated = false;
    for (; pos < s.size(); ++pos) {
        int d = hexDigitValue(s[pos]);
        if (d < 0) break;
        any = true;
        // Tested before the shift: once value exceeds the maximum divided by 16, moving it left by
        // 4 would push set bits out, so a 17th significant digit marks the result as saturated.
        if (value > (std::numeric_limits<uint64_t>::max() >> 4)) saturated = true;
        value = (value << 4) | static_cast<uint64_t>(d);
    }
    if (!any) return std::nullopt;
    return saturated ? std::numeric_limits<uint64_t>::max() : value;
}

// For v = 0x1F46BD, shift 8, mask 0xFF and scale 255 the result is 0x46, that is 70 / 255 or about
// 0.27.
double bits(uint64_t v, int shift, unsigned mask, double scale) {
    return static_cast<double>((v >> shift) & mask) / scale;
}

// Tries the order's text, then the built-in text, then a fixed colour, so the caller gets a colour
// in every case; an absent order value starts at the built-in text.
kit::Color themedColor(const std::optional<std::string>& orderValue, std::string_view fallbackHex,
                       kit::Color lastResort) {
    std::string text = orderValue ? *orderValue : std::string(fallbackHex);
    if (auto color = colorWithHex(text)) return *color;
    if (auto color = colorWithHex(fallbackHex)) return *color;
    return lastResort;
}

}  // namespace

std::optional<kit::Color> colorWithHex(std::string_view hex) {
    std::string text = kit::trimmed(hex);
    std::erase(text, '#');
    // The length, taken once the "#" signs are gone, has to choose the layout because the number
    // alone can't: "#00F" and "#000F" both scan as 15, yet the first is opaque blue and the second
    // opaque black.
    size_t count = kit::characterCount(text);
    auto scanned = scanHex(text);
    if (!scanned) return std::nullopt;
    uint64_t v = *scanned;
    switch (count) {
        case 3:
            // One digit over 15 gives the same share as that digit doubled over 255: 8 / 15 equals
            // 0x88 / 255, so "#F80" means "#FF8800".
            return kit::Color(bits(v, 8, 0xF, 15), bits(v, 4, 0xF, 15), bits(v, 0, 0xF, 15), 1);
        case 4:
            return kit::Color(bits(v, 12, 0xF, 15), bits(v, 8, 0xF, 15), bits(v, 4, 0xF, 15),
                              bits(v, 0, 0xF, 15));
        case 6:
            return kit::Color(bits(v, 16, 0xFF, 255), bits(v, 8, 0xFF, 255), bits(v, 0, 0xFF, 255), 1);
        case 8:
            return kit::Color(bits(v, 24, 0xFF, 255), bits(v, 16, 0xFF, 255), bits(v, 8, 0xFF, 255),
                              bits(v, 0, 0xFF, 255));
        default:
            return std::nullopt;
    }
}

kit::Color colorWithRGB(double r, double g, double b) { return kit::Color(r / 255, g / 255, b / 255, 1); }

kit::Color colorWithRGB(double r, double g, double b, double a) {
    return kit::Color(r / 255, g / 255, b / 255, a);
}

ThemeManager::ThemeManager()
    : offersColor(colorWithHex("#13b152")),
      textColor(colorWithHex("#101010")),
      borderColor(colorWithHex("#e1e1e1")),
      popupTopBackgroundColor(colorWithHex("#F5F5F5")) {}

ThemeManager& ThemeManager::shared() {
    static kit::NoDestructor<ThemeManager> instance;
    return *instance;
}

kit::Color ThemeManager::appColor(const std::optional<std::string>& orderAppColor) {
    return themedColor(orderAppColor, defaultAppColor, kit::Color::blue());
}

kit::Color ThemeManager::fontColor(const std::optional<std::string>& orderFontColor) {
    return themedColor(orderFontColor, defaultFontColor, kit::Color::white());
}

kit::Color ThemeManager::appColor() const {
    const auto& order = currentOrder();
    return appColor(order ? order->appColor : std::nullopt);
}

kit::Color ThemeManager::fontColor() const {
    const auto& order = currentOrder();
    return fontColor(order ? order->fontColor : std::nullopt);
}

}  // namespace korvanta
