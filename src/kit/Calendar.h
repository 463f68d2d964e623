// Calendar: the wall-clock date as the device's calendar gives it (year and month in local time).
// Tests pin the date with setManualDate(), as they pin timers with the manual clock.
//
// Threading: any thread.
#pragma once

#include <chrono>
#include <optional>

namespace korvanta::kit {

struct YearMonth {
    int year = 0;   // e.g. 2026
    int month = 0;  // 1...12
};

// The current date: the system's, or the pinned one.
std::chrono::system_clock::time_point currentDate();
// Pins the current date; nothing returns to the system's date.
void setManualDate(std::optional<std::chrono::system_clock::time_point> date);
// The current year and month in the local time zone.
YearMonth currentYearMonth();

}  // namespace korvanta::kit
