// DateFormatter: dates written and read with a fixed pattern, in a named time zone and the POSIX
// locale, so the text does not depend on the device's settings.
//
// Reading is strict: the calendar is not lenient ("31-02-2024" is no date) and the whole text must
// be used. Like every ICU date reader it skips white space in front of a number field, so
// " 15-08-2024" reads while "15-08-2024 " does not. A date a Date cannot hold (outside about
// 1677 to 2262) is no date either. A DateFormatter may be used by one thread at a
// time.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"

namespace korvanta::kit {

using Date = std::chrono::system_clock::time_point;

class DateFormatter {
  public:
    // pattern: ICU/Unicode date pattern such as "dd-MM-yyyy".
    // timeZone: an IANA name ("Asia/Kolkata"), one of the abbreviations "IST" (India, Asia/Kolkata),
    // "UTC" and "GMT", or empty for the system's time zone. An unknown zone or a broken pattern is
    // an error.
    static Result<DateFormatter> make(std::string_view pattern, std::string_view timeZone);

    DateFormatter(DateFormatter&&) noexcept;
    DateFormatter& operator=(DateFormatter&&) noexcept;
    ~DateFormatter();

    std::string format(Date date) const;
    std::optional<Date> parse(std::string_view text) const;

    // The IANA name of the zone in use.
    std::string timeZoneId() const;

  private:
    struct Impl;
    explicit DateFormatter(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvanta::kit
