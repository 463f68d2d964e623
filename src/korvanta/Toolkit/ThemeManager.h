// ThemeManager: the shared palette, hex colour parsing and the brand colours taken from the order.
//
// Threading: screens call these on the main queue; the shared palette is built once, safely, on
// first use from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/Color.h"
#include "kit/NoDestructor.h"

namespace korvanta {

// The hex initialiser: "#RGB", "#RGBA", "#RRGGBB" or "#RRGGBBAA" (surrounding white space and any
// "#" anywhere are ignored). No colour when the text is not one of these.
std::optional<kit::Color> colorWithHex(std::string_view hex);

// Colour initialisers for host apps: red, green and blue on a 0-255 scale (divided by 255, not
// range-checked); alpha on a 0-1 scale, passed unchanged.
kit::Color colorWithRGB(double r, double g, double b);
kit::Color colorWithRGB(double r, double g, double b, double a);

class ThemeManager {
  public:
    static ThemeManager& shared();

    // Built once from fixed hex texts; always present.
    const std::optional<kit::Color> offersColor;              // "#13b152"
    const std::optional<kit::Color> textColor;                // "#101010"
    const std::optional<kit::Color> borderColor;              // "#e1e1e1"
    const std::optional<kit::Color> popupTopBackgroundColor;  // "#F5F5F5"

    // The brand colour: the current order's appColor, else "#1F46BD" (also when the order's text is
    // not a colour). Read afresh from the current order on every call.
    kit::Color appColor() const;
    // The colour of text on brand surfaces: the order's fontColor, else "#FFFFFF".
    kit::Color fontColor() const;

    // The same rules for a given order value (absent: no order or no value).
    static kit::Color appColor(const std::optional<std::string>& orderAppColor);
    static kit::Color fontColor(const std::optional<std::string>& orderFontColor);

    ThemeManager(const ThemeManager&) = delete;
    ThemeManager& operator=(const ThemeManager&) = delete;

  private:
    friend class kit::NoDestructor<ThemeManager>;  // the one instance
    ThemeManager();
};

}  // namespace korvanta
