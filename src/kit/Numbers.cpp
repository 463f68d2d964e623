// Numbers: a hand-written decimal grammar in front of std::from_chars / std::to_chars, which are
// locale-independent by definition.
#include "kit/Numbers.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <system_error>

#include "kit/Strings.h"

namespace korvanta::kit {

namespace {

// Turns text into doubles and 64-bit integers and numbers back into text. For decimals,
// scanDecimal measures the longest prefix that fits the grammar and convert passes only that
// prefix to std::from_chars. The strict reader requires the scan to cover the whole text, while
// the lenient one skips leading white space and takes whatever prefix fits. The integer reader has
// its own digit loop, and the writers format into fixed stack buffers. Nothing here keeps state
// between calls.
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the longest decimal number at the start of text (0 when there is none).
size_t scanDecimal(std::string_view text) {
    size_t i = 0;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t digits = 0;
    while (i < text.size() && isDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        size_t afterPoint = i + 1, fraction = 0;
        while (afterPoint + fraction < text.size() && isDigit(text[afterPoint + fraction])) ++fraction;
        // One digit on either side of the point is enough: "5." and ".5" pass, while a lone "."
        // leaves the count at zero and is no number.
        if (digits + fraction > 0) {
            i = afterPoint + fraction;
            digits += fraction;
        }
    }
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
        // The exponent counts only once a digit follows it, so "1e" and "1e+" both scan as length
        // 1 and the rest is left over.
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j])) ++j;
            i = j;
        }
    }
    return i;
}

// The power of ten of the number's leading digit, for telling overflow from underflow. The
// exponent saturates, so absurdly long exponents still give the right sign.
int64_t decimalMagnitude(std::string_view number) {
    size_t i = (number[0] == '+' || number[0] == '-') ? 1 : 0;
    size_t end = number.find_first_of("eE");
    if (end == std::string_view::npos) end = number.size();
    std::string_view mantissa = number.substr(i, end - i);
    size_t point = mantissa.find('.');
    if (point == std::string_view::npos) point = mantissa.size();
    int64_t magnitude = 0;
    for (size_t k = 0; k < mantissa.size(); ++k) {
        if (mantissa[k] == '.' || mantissa[k] == '0') continue;
        // Before the point the power is the number of integer digits that follow; after it, it is
        // negative. "123" gives 3 - 0 - 1 = 2, and "0.001e5" gives 1 - 4 = -3, to which the
        // exponent adds 5 for a result of 2.
        magnitude = k < point ? static_cast<int64_t>(point - k - 1)
                              : static_cast<int64_t>(point) - static_cast<int64_t>(k);
        break;
    }
    int64_t exponent = 0;
    if (end < number.size()) {
        size_t j = end + 1;
        bool negative = number[j] == '-';
        if (number[j] == '+' || number[j] == '-') ++j;
        for (; j < number.size(); ++j) {
            // Further digits are dropped once the value reaches a billion, so it stays below ten
            // billion and cannot overflow int64_t.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[j] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return magnitude + exponent;
}

// Converts text that scanDecimal accepted whole. Absent on overflow; underflow gives a zero.
std::optional<double> convert(std::string_view number) {
    bool negative = number[0] == '-';
    // std::from_chars rejects a leading "+", so either sign is cut off here and a minus is put
    // back at the end; "-0" therefore gives negative zero.
    std::string_view unsigned_ = (number[0] == '+' || number[0] == '-') ? number.substr(1) : number;
    double value = 0;
    auto [end, ec] = std::from_chars(unsigned_.data(), unsigned_.data() + unsigned_.size(), value,
                                     std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        // The error code is the same for too large and too small. "1e400" has magnitude 400 and is
        // absent; "1e-400" has -400 and becomes zero.
        if (decimalMagnitude(number) > 0) return std::nullopt;
        value = 0;
    } else if (ec != std::errc() || end != unsigned_.data() + unsigned_.size()) {
        return std::nullopt;
    }
    return negative ? -value : value;
}

}  // namespace

std::optional<double> parseDecimal(std::string_view text) {
    if (text.empty() || scanDecimal(text) != text.size()) return std::nullopt;
    return convert(text);
}

double doubleValue(std::string_view text) {
    size_t start = 0;
    while (start < text.size()) {
        size_t next = start;
        int32_t c = nextCodePoint(text, next);
        if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
        start = next;
    }
    std::string_view rest = text.substr(start);
    size_t length = scanDecimal(rest);
    if (length == 0) return 0;
    std::string_view number = rest.substr(0, length);
    // The prefix already fits the grammar, so an absent result here means overflow, and the sign
    // picks the infinity.
    if (auto value = convert(number)) return *value;
    return number[0] == '-' ? -std::numeric_limits<double>::infinity()
                            : std::numeric_limits<double>::infinity();
}

std::optional<int64_t> parseInt64(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Catches a sign with no digits as well as empty text.
    if (text.empty()) return std::nullopt;
    uint64_t magnitude = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tests before multiplying, since unsigned arithmetic would wrap silently. After
        // 1844674407370955161 a digit 5 still fits uint64_t, but a 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (magnitude > (std::numeric_limits<uint64_t>::max() - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    constexpr uint64_t kMaxPositive = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
    if (negative) {
        if (magnitude > kMaxPositive + 1) return std::nullopt;
        // The negative range reaches one further than the positive. Its last value, 2^63, has no
        // positive int64_t to negate, so the minimum is returned directly.
        return magnitude == kMaxPositive + 1 ? std::numeric_limits<int64_t>::min()
                                             : -static_cast<int64_t>(magnitude);
    }
    if (magnitude > kMaxPositive) return std::nullopt;
    return static_cast<int64_t>(magnitude);
}

std::string formatFixed(double value, int decimals) {
    if (decimals < 0) decimals = 0;
    // With this cap the longest result is 309 + 1 + 1 + 60 = 371 characters, which fits the
    // buffer.
    if (decimals > 60) decimals = 60;
    char buffer[400];  // 309 integer digits, a sign, a point and the decimals.
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return {};
    return std::string(buffer, end);
}

std::string zeroPadded(int64_t value, int width) {
    char buffer[48];
    // A negative width passed through "*" would mean left alignment, so it becomes 0; the cap of
    // 40 keeps the text within the buffer. The sign counts towards the width: -5 at width 3 gives
    // "-05".
    int n = std::snprintf(buffer, sizeof buffer, "%0*lld", width < 0 ? 0 : (width > 40 ? 40 : width),
                          static_cast<long long>(value));
    return std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0);
}

std::string shortestDescription(double value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    char buffer[64];
    double magnitude = std::fabs(value);
    // Zero is excluded because it lies below 1e-4 but should read "0.0".
    bool exponential = magnitude != 0 && (magnitude >= 1e16 || magnitude < 1e-4);
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   exponential ? std::chars_format::scientific : std::chars_format::fixed);
    if (ec != std::errc()) return {};
    std::string text(buffer, end);
    // Whole values come out of std::to_chars without a point, so 1000 becomes "1000.0"; exponent
    // forms such as "1e+16" stay as they are.
    if (!exponential && text.find('.') == std::string::npos) text += ".0";
    return text;
}

}  // namespace korvanta::kit
