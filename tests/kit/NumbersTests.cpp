// Number readers and writers: the strict decimal and integer readers, the lenient reader, and the
// fixed, padded and shortest forms.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "kit/Numbers.h"

using namespace korvanta::kit;

namespace {

// The strict reader gives a value only if the whole text is a decimal number. White space,
// separators, names such as inf and digits outside ASCII make it give nothing.
TEST(NumbersTest, StrictDecimalReadsTheWholeTextOrNothing) {
    // The ends of the range differ: 1e400 is beyond the largest double, about 1.8e308, and is
    // refused, while 1e-400 is too small to represent and reads as 0.
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"12", 12},
        {"-1.5", -1.5},
        {"+5", 5},
        {".5", 0.5},
        {"5.", 5},
        {"007.250", 7.25},
        {"1e3", 1000},
        {"2.5E-2", 0.025},
        {"-0", -0.0},
        {"1e-400", 0},  // underflow reads as zero
        {"1e400", std::nullopt},
        {"-1e99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1,000", std::nullopt},
        {"inf", std::nullopt},
        {"nan", std::nullopt},
        {"0x10", std::nullopt},
        {"e5", std::nullopt},
        {".", std::nullopt},
        {"+", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"1.2.3", std::nullopt},
        {"\u0661\u0662", std::nullopt},  // Arabic-Indic digits
    };
    for (const auto& [text, expected] : cases) {
        auto value = parseDecimal(text);
        // Whether there is a value is asserted first, as both optionals are dereferenced below.
        ASSERT_EQ(value.has_value(), expected.has_value()) << "\"" << text << "\"";
        if (value) {
            EXPECT_EQ(*value, *expected) << text;
        }
    }
}

TEST(NumbersTest, LenientReadingTakesTheLongestDecimalPrefix) {
    const double inf = std::numeric_limits<double>::infinity();
    // Reading stops where the number does. "1e" gives 1 because an exponent without digits is not
    // part of it, "2.e1" gives 2 × 10 = 20, and "0x1A" ends after its 0. Leading white space is
    // skipped, the no-break space included. Unlike the strict reader, this one turns overflow into
    // infinity.
    const std::pair<std::string, double> cases[] = {
        {"12abc", 12}, {"abc", 0},    {"  3.5kg", 3.5}, {"\u00A0\t7", 7}, {"-0.5x", -0.5},
        {"1e", 1},     {"1e5x", 1e5}, {"2.e1", 20},     {".", 0},         {"", 0},
        {"0x1A", 0},   {"inf", 0},    {"+-3", 0},       {"1e999", inf},   {"12 34", 12},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(doubleValue(text), expected) << "\"" << text << "\"";
}

TEST(NumbersTest, StrictInt64AcceptsSignAndAsciiDigitsWithinRange) {
    // The negative side reaches one further than the positive, so 9223372036854775808 is accepted
    // only with a minus. A reader that built the positive number first and then negated it would
    // overflow on the minimum.
    const std::pair<std::string, std::optional<int64_t>> cases[] = {
        {"07", 7},
        {"+42", 42},
        {"-0", 0},
        {"9223372036854775807", std::numeric_limits<int64_t>::max()},
        {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
        {"9223372036854775808", std::nullopt},
        {"-9223372036854775809", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {"+-1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1.0", std::nullopt},
        {"0x10", std::nullopt},
        {"\u0663", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(parseInt64(text), expected) << "\"" << text << "\"";
}

TEST(NumbersTest, FixedFormRoundsTheBinaryValue) {
    // Rounding acts on the stored double, not on the decimal as typed. 12.345 is stored slightly
    // above and gives 12.35; 2.675 is stored slightly below and gives 2.67. 0.125 and 99.5 are
    // exact ties and go to the even digit, 0.12 and 100. A negative value that rounds to zero
    // keeps its sign.
    const std::tuple<double, int, std::string> cases[] = {
        {12.345, 2, "12.35"}, {2.675, 2, "2.67"},   {1750, 2, "1750.00"},
        {0.125, 2, "0.12"},   {-0.001, 2, "-0.00"}, {1e21, 2, "1000000000000000000000.00"},
        {99.5, 0, "100"},
    };
    for (const auto& [value, decimals, expected] : cases) EXPECT_EQ(formatFixed(value, decimals), expected);
}

TEST(NumbersTest, ZeroPaddingFollowsPrintf) {
    EXPECT_EQ(zeroPadded(5, 2), "05");
    EXPECT_EQ(zeroPadded(0, 2), "00");
    // The width counts the minus: "-5" already fills two places, and a third adds one zero after
    // the sign. A longer number is not cut.
    EXPECT_EQ(zeroPadded(-5, 2), "-5");
    EXPECT_EQ(zeroPadded(-5, 3), "-05");
    EXPECT_EQ(zeroPadded(123, 2), "123");
}

TEST(NumbersTest, ShortestDescriptionReadsBackAndKeepsAPoint) {
    // The fewest digits that read back as the same double: 0.1 + 0.2 needs 17 of them, 9666.67
    // only six. Whole numbers get ".0", but the exponent forms, seen here at 1e16 and 1e-5, stay
    // without a point.
    const std::pair<double, std::string> cases[] = {
        {1000, "1000.0"},
        {5000.0 / 3, "1666.6666666666667"},
        {10000 - 333.33, "9666.67"},
        {0.1 + 0.2, "0.30000000000000004"},
        {100000, "100000.0"},
        {0.0001, "0.0001"},
        {-0.0, "-0.0"},
        {1e16, "1e+16"},
        {1e-5, "1e-05"},
    };
    for (const auto& [value, expected] : cases) {
        EXPECT_EQ(shortestDescription(value), expected);
        // The round trip goes through the strict reader, so that reader has to accept every form
        // written here, "1e+16" and "1e-05" included.
        EXPECT_EQ(parseDecimal(expected), value) << expected;
    }
}

}  // namespace
