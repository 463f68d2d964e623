// DateFormatter: ICU's SimpleDateFormat with a Gregorian, non-lenient calendar.
#include "kit/DateFormatter.h"

#include <unicode/calendar.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include <cmath>

namespace korvanta::kit {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// The zone for a name; null when no zone has that name. Abbreviations are ambiguous in general
// ("IST" is also Irish and Israeli time), so only the few the framework uses are recognised.
std::unique_ptr<icu::TimeZone> zoneNamed(std::string_view name) {
    if (name.empty()) return std::unique_ptr<icu::TimeZone>(icu::TimeZone::createDefault());
    std::string_view id = name;
    if (name == "IST")
        id = "Asia/Kolkata";
    else if (name == "UTC" || name == "GMT")
        id = "Etc/UTC";
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createTimeZone(toUnicode(id)));
    if (!zone || *zone == icu::TimeZone::getUnknown()) return nullptr;
    return zone;
}

}  // namespace

struct DateFormatter::Impl {
    std::unique_ptr<icu::SimpleDateFormat> format;
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

Result<DateFormatter> DateFormatter::make(std::string_view pattern, std::string_view timeZone) {
    auto zone = zoneNamed(timeZone);
    if (!zone) return Error("unknown time zone \"" + std::string(timeZone) + "\"");
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale posix("en_US_POSIX");
    auto format = std::make_unique<icu::SimpleDateFormat>(toUnicode(pattern), posix, status);
    if (U_FAILURE(status)) {
        return Error("invalid date pattern \"" + std::string(pattern) + "\": " + u_errorName(status));
    }
    auto calendar = std::make_unique<icu::GregorianCalendar>(zone.release(), posix, status);
    if (U_FAILURE(status)) return Error(std::string("cannot make a calendar: ") + u_errorName(status));
    calendar->setLenient(false);
    format->adoptCalendar(calendar.release());
    format->setLenient(false);
    auto impl = std::make_unique<Impl>();
    impl->format = std::move(format);
    return DateFormatter(std::move(impl));
}

std::string DateFormatter::format(Date date) const {
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    icu::UnicodeString text;
    impl_->format->format(static_cast<UDate>(millis), text);
    std::string out;
    text.toUTF8String(out);
    return out;
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    icu::UnicodeString input = toUnicode(text);
    icu::ParsePosition position(0);
    UDate value = impl_->format->parse(input, position);
    if (position.getErrorIndex() != -1 || position.getIndex() != input.length() || !std::isfinite(value)) {
        return std::nullopt;
    }
    // A Date counts nanoseconds in 64 bits: it holds about 1677 to 2262, nothing beyond.
    constexpr double limit =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count());
    if (std::fabs(value) >= limit) return std::nullopt;
    auto millis = std::chrono::milliseconds(static_cast<int64_t>(std::llround(value)));
    return Date(std::chrono::duration_cast<Date::duration>(millis));
}

std::string DateFormatter::timeZoneId() const {
    icu::UnicodeString id;
    impl_->format->getTimeZone().getID(id);
    std::string out;
    id.toUTF8String(out);
    return out;
}

}  // namespace korvanta::kit
