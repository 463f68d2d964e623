// Numbers: reading and writing numbers in text, always in the C locale's notation.
//
// The readers never skip white space unless they say so and never accept "inf", "nan" or
// hexadecimal forms. All functions are pure and may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta::kit {

// The whole text as a decimal number: an optional sign, digits with an optional "." and fraction
// (".5" and "5." count), and an optional exponent ("1e3", "2.5E-2"). Absent for anything else,
// and for values beyond the range of a double.
std::optional<double> parseDecimal(std::string_view text);

// The lenient reading of a decimal number: skips leading white space, reads the longest decimal
// prefix and ignores the rest; 0 when there is none ("12abc" gives 12, "abc" gives 0). Values
// beyond the range of a double give an infinity of their sign.
double doubleValue(std::string_view text);

// The whole text as a signed 64-bit integer: an optional "+" or "-" and ASCII digits only.
// Absent for anything else and on overflow.
std::optional<int64_t> parseInt64(std::string_view text);

// printf's "%.Nf": fixed notation, rounded from the exact binary value (12.345 gives "12.35",
// 2.675 gives "2.67").
std::string formatFixed(double value, int decimals);

// printf's "%0Ni": at least `width` characters, zero-padded after the sign (-5 at width 2 gives
// "-5", 5 gives "05").
std::string zeroPadded(int64_t value, int width);

// The shortest text that reads back as the same double, with a decimal point: 1000 gives
// "1000.0", 0.1 + 0.2 gives "0.30000000000000004". Magnitudes from 1e16 up or below 1e-4 are
// written with an exponent ("1e+16", "1e-05").
std::string shortestDescription(double value);

}  // namespace korvanta::kit
