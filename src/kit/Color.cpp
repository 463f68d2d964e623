// Color: hex text for snapshots.
#include "kit/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace korvanta::kit {

namespace {
// Clamping first keeps the result within two hex digits: 1.2 gives 255, and 0.5 gives 127.5, which
// rounds to 128 ("80").
int toByte(double c) { return static_cast<int>(std::lround(std::clamp(c, 0.0, 1.0) * 255.0)); }
}  // namespace

std::string Color::hexString() const {
    char buf[10];
    // Opacity is judged after rounding, so an alpha of 0.999 also drops its digits.
    if (toByte(a) == 255)
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X", toByte(r), toByte(g), toByte(b));
    else
        std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", toByte(r), toByte(g), toByte(b), toByte(a));
    return buf;
}

}  // namespace korvanta::kit
