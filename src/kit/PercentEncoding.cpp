// PercentEncoding: the allowed sets and the escaping itself.
#include "kit/PercentEncoding.h"

#include "kit/Strings.h"

namespace korvanta::kit {

namespace {
// Builds sets of ASCII characters that may stand unescaped, and writes every other byte of a UTF-8
// text as "%" and two upper-case hex digits. The three URL sets share letters, digits and two
// punctuation groups and differ only in the delimiters added.
constexpr std::string_view kAlphanumerics = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::string_view kUnreserved = "-._~";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";
}  // namespace

PercentEncodingSet PercentEncodingSet::of(std::string_view characters) {
    PercentEncodingSet set;
    for (char c : characters) {
        // Plain char may be signed; without the cast, bytes from 128 up could turn negative, pass
        // the test below and index outside the set.
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128) set.allowed_.set(byte);
    }
    return set;
}

PercentEncodingSet PercentEncodingSet::allAsciiExcept(std::string_view characters) {
    PercentEncodingSet set;
    set.allowed_.set();
    for (char c : characters) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 128) set.allowed_.reset(byte);
    }
    return set;
}

PercentEncodingSet PercentEncodingSet::urlQueryAllowed() {
    // "&", "=" and "+" stay unescaped, so this suits a whole query, not a single value within one.
    return of(std::string(kAlphanumerics) + std::string(kUnreserved) + std::string(kSubDelims) + ":@/?");
}

PercentEncodingSet PercentEncodingSet::urlHostAllowed() {
    return of(std::string(kAlphanumerics) + std::string(kUnreserved) + std::string(kSubDelims) + ":[]");
}

PercentEncodingSet PercentEncodingSet::urlPathAllowed() {
    // "?" is left out, so one inside a path is escaped and cannot begin a query.
    return of(std::string(kAlphanumerics) + std::string(kUnreserved) + std::string(kSubDelims) + ":@/");
}

std::optional<std::string> percentEncoded(std::string_view text, const PercentEncodingSet& allowed) {
    std::string out;
    out.reserve(text.size());
    if (!appendPercentEncoded(out, text, allowed)) return std::nullopt;
    return out;
}

bool appendPercentEncoded(std::string& out, std::string_view text, const PercentEncodingSet& allowed) {
    // Checked before anything is written, so a refusal leaves `out` as it was.
    if (!isValidUtf8(text)) return false;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (allowed.allows(byte)) {
            out.push_back(c);
        } else {
            out.push_back('%');
            // High half first: a space, 0x20, becomes "%20". The URL sets lack "%", so text
            // already escaped is escaped again, "%20" giving "%2520".
            out.push_back(kHex[byte >> 4]);
            out.push_back(kHex[byte & 0xF]);
        }
    }
    return true;
}

}  // namespace korvanta::kit
