// Fuzz target: the small readers of outside text. The decimal and integer readers agree with strtod
// and strtoll on what they accept, "dd-MM-yyyy" dates read back as they are written, hex colours
// give components in range, and gateway patterns end within their time limit.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "kit/DateFormatter.h"
#include "kit/Numbers.h"
#include "kit/Regex.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace {

bool isPlainDecimal(const std::string& text) {
    // The forms strtod reads beyond the decimal grammar: white space, hexadecimal, inf and nan.
    return !text.empty() && text.find_first_of(" \t\n\v\f\rxXiInN") == std::string::npos;
}

void decimal(const std::string& text) {
    auto parsed = korvanta::kit::parseDecimal(text);
    errno = 0;
    char* end = nullptr;
    const double reference = std::strtod(text.c_str(), &end);
    const bool whole = isPlainDecimal(text) && end == text.c_str() + text.size();
    const bool inRange = errno != ERANGE || std::fabs(reference) < 1;  // underflow still reads
    if (whole && inRange && std::isfinite(reference)) {
        if (!parsed || *parsed != reference) __builtin_trap();
    } else if (parsed && !(whole && inRange)) {
        __builtin_trap();
    }
}

void integer(const std::string& text) {
    auto parsed = korvanta::kit::parseInt64(text);
    errno = 0;
    char* end = nullptr;
    const long long reference = std::strtoll(text.c_str(), &end, 10);
    const bool whole = !text.empty() && text.find_first_of(" \t\n\v\f\r") == std::string::npos &&
                       end == text.c_str() + text.size() && errno == 0;
    if (whole != parsed.has_value() || (parsed && *parsed != reference)) __builtin_trap();
}

void date(const std::string& text) {
    static const auto formatter = korvanta::kit::DateFormatter::make("dd-MM-yyyy", "IST");
    if (!formatter.ok()) __builtin_trap();
    auto parsed = formatter->parse(text);
    if (!parsed) return;
    const std::string written = formatter->format(*parsed);
    if (formatter->parse(written) != parsed) __builtin_trap();
}

void colour(const std::string& text) {
    auto color = korvanta::colorWithHex(text);
    if (!color) return;
    for (double component : {color->r, color->g, color->b, color->a})
        if (!(component >= 0 && component <= 1)) __builtin_trap();
}

void pattern(const std::string& expression, const std::string& text) {
    const auto start = std::chrono::steady_clock::now();
    (void)korvanta::kit::matchesPattern(expression, text);
    // The limit is counted in match steps; under the sanitizers a step is slower, but never this slow.
    if (std::chrono::steady_clock::now() - start > std::chrono::seconds(3)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    switch (provider.ConsumeIntegralInRange(0, 4)) {
        case 0:
            decimal(provider.ConsumeRemainingBytesAsString());
            break;
        case 1:
            integer(provider.ConsumeRemainingBytesAsString());
            break;
        case 2:
            date(provider.ConsumeRemainingBytesAsString());
            break;
        case 3:
            colour(provider.ConsumeRemainingBytesAsString());
            break;
        default: {
            auto expression = provider.ConsumeRandomLengthString(256);
            pattern(expression, provider.ConsumeRemainingBytesAsString());
            break;
        }
    }
    return 0;
}
