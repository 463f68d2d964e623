// Color: a device RGBA colour and the fixed values of the system colours.
#pragma once

#include <string>

namespace korvanta::kit {

// Components (r, g, b, a) are doubles in 0...1, compared exactly, so a colour set from a constant
// reads back equal to that constant.
struct Color {
    double r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    constexpr Color(double red, double green, double blue, double alpha = 1)
        : r(red), g(green), b(blue), a(alpha) {}
    static constexpr Color white(double w, double alpha = 1) { return Color(w, w, w, alpha); }

    Color withAlphaComponent(double alpha) const { return Color(r, g, b, alpha); }

    // "#RRGGBB", or "#RRGGBBAA" when not opaque; each component rounded to 8 bits. For snapshots.
    std::string hexString() const;

    bool operator==(const Color&) const = default;

    // The system colours, one fixed value each (light appearance).
    static constexpr Color white() { return Color(1, 1, 1); }
    static constexpr Color black() { return Color(0, 0, 0); }
    static constexpr Color clear() { return Color(0, 0, 0, 0); }
    static constexpr Color blue() { return Color(0, 0, 1); }
    static constexpr Color red() { return Color(1, 0, 0); }
    static constexpr Color green() { return Color(0, 1, 0); }
    static constexpr Color lightGray() { return white(2.0 / 3.0); }
    static constexpr Color gray() { return white(0.5); }
    static constexpr Color darkGray() { return white(1.0 / 3.0); }
    static constexpr Color systemBlue() { return Color(0, 122 / 255.0, 1); }
    static constexpr Color systemGreen() { return Color(52 / 255.0, 199 / 255.0, 89 / 255.0); }
    static constexpr Color systemRed() { return Color(1, 59 / 255.0, 48 / 255.0); }
    static constexpr Color systemGray() { return Color(142 / 255.0, 142 / 255.0, 147 / 255.0); }
};

}  // namespace korvanta::kit
