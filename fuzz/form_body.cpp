// Fuzz target: form bodies built field by field. Every field comes back whole when the body is split
// at "&" and "=" and decoded, so no value can add or change a field; a body with a text that is not
// UTF-8 is refused; and without "&" or "=" in the values the body is what encoding the joined text
// as a whole gives.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "kit/PercentEncoding.h"
#include "kit/Strings.h"
#include "korvanta/Network/FormBody.h"

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// How the gateway reads one name or value back.
std::string decoded(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() + 0 && hexValue(text[i + 1]) >= 0 &&
            hexValue(text[i + 2]) >= 0) {
            out.push_back(char(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider provider(data, size);
    std::vector<std::pair<std::string, std::string>> fields;
    korvanta::FormBody body;
    bool allValid = true, plain = true;
    std::string joined;
    while (provider.remaining_bytes() > 0 && fields.size() < 16) {
        auto name = provider.ConsumeRandomLengthString(64);
        auto value = provider.ConsumeRandomLengthString(256);
        body.add(name, value);
        allValid = allValid && korvanta::kit::isValidUtf8(name) && korvanta::kit::isValidUtf8(value);
        plain = plain && name.find_first_of("&=") == std::string::npos &&
                value.find_first_of("&=") == std::string::npos;
        joined += (fields.empty() ? "" : "&") + name + "=" + value;
        fields.emplace_back(std::move(name), std::move(value));
    }
    auto encoded = body.encoded();
    if (encoded.has_value() != allValid) __builtin_trap();
    if (!encoded || fields.empty()) return 0;

    auto pairs = split(*encoded, '&');
    if (pairs.size() != fields.size()) __builtin_trap();
    for (size_t i = 0; i < pairs.size(); ++i) {
        auto parts = split(pairs[i], '=');
        if (parts.size() != 2) __builtin_trap();
        if (decoded(parts[0]) != fields[i].first || decoded(parts[1]) != fields[i].second) __builtin_trap();
    }
    if (plain && korvanta::kit::percentEncoded(
                     joined, korvanta::kit::PercentEncodingSet::urlQueryAllowed()) != encoded)
        __builtin_trap();
    return 0;
}
