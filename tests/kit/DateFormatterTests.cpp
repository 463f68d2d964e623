// Dates in a fixed pattern and time zone: "IST" is India's zone, reading is strict and whole-text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "kit/DateFormatter.h"

using namespace korvanta::kit;
using namespace std::chrono;

namespace {

Date utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0) {
    return sys_days(year(y) / month(m) / day(d)) + hours(hour) + minutes(minute);
}

TEST(DateFormatterTest, IstIsIndiaStandardTime) {
    auto formatter = DateFormatter::make("dd-MM-yyyy HH:mm", "IST");
    ASSERT_TRUE(formatter.ok()) << formatter.error().message;
    EXPECT_EQ(formatter->timeZoneId(), "Asia/Kolkata");
    EXPECT_EQ(formatter->format(utc(2024, 8, 14, 18, 30)), "15-08-2024 00:00");
    EXPECT_EQ(formatter->format(utc(1970, 1, 1)), "01-01-1970 05:30");
}

TEST(DateFormatterTest, ParsingIsStrictAndUsesTheWholeText) {
    auto formatter = DateFormatter::make("dd-MM-yyyy", "IST");
    ASSERT_TRUE(formatter.ok());
    EXPECT_EQ(formatter->parse("15-08-2024"), utc(2024, 8, 14, 18, 30));  // midnight in India
    EXPECT_EQ(formatter->parse("29-02-2024"), utc(2024, 2, 28, 18, 30));
    for (const char* text : {"31-02-2024", "29-02-2023", "32-01-2024", "15-13-2024", "15-08-2024 ",
                             "15/08/2024", "15-8-2024x", "15-08-2024x", "", "tomorrow",
                             // Beyond the nanosecond count of a Date.
                             "30-08-0024", "01-01-1600", "01-01-2300", "01-01-99999999"}) {
        EXPECT_EQ(formatter->parse(text), std::nullopt) << "\"" << text << "\"";
    }
}

TEST(DateFormatterTest, TodayWrittenAndReadBackIsItsMidnight) {
    auto formatter = DateFormatter::make("dd-MM-yyyy", "IST");
    ASSERT_TRUE(formatter.ok());
    Date now = system_clock::now();
    auto today = formatter->parse(formatter->format(now));
    ASSERT_TRUE(today.has_value());
    // India keeps 5:30 ahead of UTC all year. Its midnight exactly, whatever the hour of the run: a
    // day read at another hour lands within the same 24 hours for most of the day.
    const auto offset = hours(5) + minutes(30);
    const Date midnight = floor<days>(now + offset) - offset;
    EXPECT_EQ(*today, midnight);
}

TEST(DateFormatterTest, UnknownTimeZoneIsAnError) {
    EXPECT_FALSE(DateFormatter::make("dd-MM-yyyy", "Mars/Olympus").ok());
    EXPECT_FALSE(DateFormatter::make("dd-MM-yyyy", "XYZ").ok());
    auto utcFormatter = DateFormatter::make("yyyy-MM-dd'T'HH:mm", "UTC");
    ASSERT_TRUE(utcFormatter.ok());
    EXPECT_EQ(utcFormatter->format(utc(2024, 1, 2, 3, 4)), "2024-01-02T03:04");
}

}  // namespace
