// DateFormatter: ICU's date format with a Gregorian, non-lenient calendar, through the C interface
// of the library opened on first use (kit/ICUFormats.h).
#include "kit/DateFormatter.h"

#include <cmath>

#include "kit/ICUFormats.h"
#include "kit/Strings.h"

namespace korvanta::kit {

namespace {

// The zone's name for ICU; empty for the system's zone. Abbreviations are ambiguous in general
// ("IST" is also Irish and Israeli time), so only the few the framework uses are recognised.
std::string_view zoneID(std::string_view name) {
    if (name == "IST") return "Asia/Kolkata";
    if (name == "UTC" || name == "GMT") return "Etc/UTC";
    return name;
}

// ICU writes into a buffer it is given; one too small is retried at the size it asks for.
template <typename Write>
std::string written(Write write) {
    UErrorCode status = U_ZERO_ERROR;
    std::u16string text(64, u'\0');
    int32_t length = write(text.data(), static_cast<int32_t>(text.size()), status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        status = U_ZERO_ERROR;
        text.assign(static_cast<size_t>(length), u'\0');
        length = write(text.data(), length, status);
    }
    if (U_FAILURE(status)) return std::string();
    text.resize(static_cast<size_t>(length));
    return toUtf8(text);
}

}  // namespace

struct DateFormatter::Impl {
    const ICUFormats* icu = nullptr;
    UDateFormat* format = nullptr;
    ~Impl() {
        if (format) icu->dateClose(format);
    }
};

DateFormatter::DateFormatter(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DateFormatter::DateFormatter(DateFormatter&&) noexcept = default;
DateFormatter& DateFormatter::operator=(DateFormatter&&) noexcept = default;
DateFormatter::~DateFormatter() = default;

Result<DateFormatter> DateFormatter::make(std::string_view pattern, std::string_view timeZone) {
    const ICUFormats* icu = ICUFormats::shared();
    if (!icu) return Error("the date formats cannot be loaded");
    const std::u16string zone = toUtf16(zoneID(timeZone));
    UErrorCode calendarStatus = U_ZERO_ERROR;
    std::unique_ptr<UCalendar, decltype(icu->calendarClose)> calendar(
        icu->calendarOpen(timeZone.empty() ? nullptr : zone.data(), static_cast<int32_t>(zone.size()),
                          "en_US_POSIX", UCAL_GREGORIAN, &calendarStatus),
        icu->calendarClose);
    // An ID ICU does not know gives its "unknown" zone rather than a failure.
    if (U_SUCCESS(calendarStatus) && !timeZone.empty() &&
        written([&](UChar* out, int32_t capacity, UErrorCode& status) {
            return icu->calendarZoneID(calendar.get(), out, capacity, &status);
        }) == "Etc/Unknown") {
        return Error("unknown time zone \"" + std::string(timeZone) + "\"");
    }
    UErrorCode status = U_ZERO_ERROR;
    const std::u16string source = toUtf16(pattern);
    auto impl = std::make_unique<Impl>();
    impl->icu = icu;
    impl->format = icu->dateOpen(UDAT_PATTERN, UDAT_PATTERN, "en_US_POSIX", nullptr, 0, source.data(),
                                 static_cast<int32_t>(source.size()), &status);
    if (U_FAILURE(status)) {
        return Error("invalid date pattern \"" + std::string(pattern) +
                     "\": " + icu->text->errorName(status));
    }
    if (U_FAILURE(calendarStatus)) {
        return Error(std::string("cannot make a calendar: ") + icu->text->errorName(calendarStatus));
    }
    icu->dateSetCalendar(impl->format, calendar.get());  // a copy
    icu->dateSetLenient(impl->format, false);            // the format's calendar included
    return DateFormatter(std::move(impl));
}

std::string DateFormatter::format(Date date) const {
    auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(date.time_since_epoch()).count();
    return written([&](UChar* out, int32_t capacity, UErrorCode& status) {
        return impl_->icu->dateFormat(impl_->format, static_cast<UDate>(millis), out, capacity, nullptr,
                                      &status);
    });
}

std::optional<Date> DateFormatter::parse(std::string_view text) const {
    const std::u16string input = toUtf16(text);
    UErrorCode status = U_ZERO_ERROR;
    int32_t position = 0;
    UDate value = impl_->icu->dateParse(impl_->format, input.data(), static_cast<int32_t>(input.size()),
                                        &position, &status);
    if (U_FAILURE(status) || position != static_cast<int32_t>(input.size()) || !std::isfinite(value))
        return std::nullopt;
    // A Date counts nanoseconds in 64 bits: it holds about 1677 to 2262, nothing beyond.
    constexpr double limit =
        double(std::chrono::duration_cast<std::chrono::milliseconds>(Date::duration::max()).count());
    if (std::fabs(value) >= limit) return std::nullopt;
    auto millis = std::chrono::milliseconds(static_cast<int64_t>(std::llround(value)));
    return Date(std::chrono::duration_cast<Date::duration>(millis));
}

std::string DateFormatter::timeZoneId() const {
    return written([&](UChar* out, int32_t capacity, UErrorCode& status) {
        return impl_->icu->calendarZoneID(impl_->icu->dateCalendar(impl_->format), out, capacity, &status);
    });
}

}  // namespace korvanta::kit
