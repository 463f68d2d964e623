// Calendar: the current date, pinned or the system's.
#include "kit/Calendar.h"

#include <atomic>
#include <ctime>

namespace korvanta::kit {

namespace {

// Nanoseconds since the epoch; INT64_MIN while unpinned.
std::atomic<int64_t> pinned{INT64_MIN};

}  // namespace

std::chrono::system_clock::time_point currentDate() {
    const int64_t value = pinned.load();
    // INT64_MIN is the mark for "not pinned", so it cannot serve as a pinned date.
    if (value == INT64_MIN) return std::chrono::system_clock::now();
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::nanoseconds(value)));
}

void setManualDate(std::optional<std::chrono::system_clock::time_point> date) {
    // Stored in nanoseconds whatever the clock's own tick is; currentDate() converts back.
    pinned.store(date ? std::chrono::duration_cast<std::chrono::nanoseconds>(date->time_since_epoch()).count()
                      : INT64_MIN);
}

YearMonth currentYearMonth() {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(currentDate());
    std::tm local{};
    localtime_r(&seconds, &local);
    // tm counts years from 1900 and months from 0, so 126 and 0 become year 2026, month 1.
    // localtime_r fills the caller's own struct, which keeps concurrent calls apart.
    return {local.tm_year + 1900, local.tm_mon + 1};
}

}  // namespace korvanta::kit
