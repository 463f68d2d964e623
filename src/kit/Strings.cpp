// Strings: case mapping, trimming and character boundaries. ASCII text, white space and the UTF-8 /
// UTF-16 conversions are answered here; the rest asks ICU's common library, opened on first use.
#include "kit/Strings.h"

#include <algorithm>

#include "kit/ICUText.h"

namespace korvanta::kit {

namespace {

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point ending at offset i, i moved to its start; -1 when the bytes before i do not end
// with a well-formed sequence (i is then left anywhere before its old value).
int32_t previousCodePoint(std::string_view text, size_t& i) {
    size_t start = i - 1;
    while (start > 0 && i - start < 4 && isContinuation(static_cast<unsigned char>(text[start]))) --start;
    size_t end = start;
    int32_t c = nextCodePoint(text, end);
    if (end != i) c = -1;
    i = start;
    return c;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
bool isAsciiAlnum(char c) { return asciiLower(c) != asciiUpper(c) || (c >= '0' && c <= '9'); }

// A cached iterator, closed with its thread.
struct CharacterIterator {
    UBreakIterator* iterator = nullptr;
    ~CharacterIterator() {
        if (iterator) ICUText::shared()->breakClose(iterator);
    }
};

// Grapheme-cluster boundaries as UTF-8 offsets, the first (0) and the last (size) included. The
// iterator is costly to make (and loads ICU's break rules), so each thread keeps one, and ASCII text,
// whose only cluster of two is CR LF, does without it.
std::vector<size_t> characterBoundaries(std::string_view text) {
    std::vector<size_t> bounds{0};
    if (text.empty()) return bounds;
    if (isAscii(text)) {
        bounds.reserve(text.size() + 1);
        for (size_t i = 1; i <= text.size(); ++i)
            if (!(i < text.size() && text[i - 1] == '\r' && text[i] == '\n')) bounds.push_back(i);
        return bounds;
    }
    const ICUText* icu = ICUText::shared();
    thread_local CharacterIterator cached;
    UErrorCode status = U_ZERO_ERROR;
    if (icu && !cached.iterator) {
        cached.iterator = icu->breakOpen(UBRK_CHARACTER, "", nullptr, 0, &status);
        if (U_FAILURE(status)) cached.iterator = nullptr;
    }
    UText* utext = nullptr;
    if (cached.iterator) {
        utext = icu->textOpenUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
        if (U_SUCCESS(status)) icu->breakSetUText(cached.iterator, utext, &status);
    }
    if (!cached.iterator || U_FAILURE(status)) {
        // Without ICU or its data there is no better answer than one character per code point.
        if (utext) icu->textClose(utext);
        for (size_t i = 0; i < text.size();) {
            nextCodePoint(text, i);
            bounds.push_back(i);
        }
        return bounds;
    }
    icu->breakFirst(cached.iterator);
    for (int32_t b = icu->breakNext(cached.iterator); b != UBRK_DONE; b = icu->breakNext(cached.iterator)) {
        bounds.push_back(static_cast<size_t>(b));
    }
    // Leave no reference to the caller's text behind in the cached iterator.
    UText* empty = icu->textOpenUTF8(nullptr, "", 0, &status);
    icu->breakSetUText(cached.iterator, empty, &status);
    icu->textClose(empty);
    icu->textClose(utext);
    return bounds;
}

// A case mapping of UTF-16 text through one of ICU's functions of that shape, measured first when
// the text grows; absent when it fails.
template <typename Map>
std::optional<std::u16string> caseMapped(const std::u16string& text, Map map) {
    std::u16string out(text.size(), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = map(out.data(), static_cast<int32_t>(out.size()), text.data(),
                         static_cast<int32_t>(text.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        out.assign(static_cast<size_t>(length), u'\0');
        status = U_ZERO_ERROR;
        length = map(out.data(), static_cast<int32_t>(out.size()), text.data(),
                     static_cast<int32_t>(text.size()), &status);
    }
    if (U_FAILURE(status)) return std::nullopt;
    out.resize(static_cast<size_t>(length));
    return out;
}

// Without ICU only ASCII letters change case; other text is returned as it is.
std::string asciiMapped(std::string_view text, char (*map)(char)) {
    std::string out(text);
    for (auto& c : out) c = map(c);
    return out;
}

}  // namespace

int32_t nextCodePoint(std::string_view text, size_t& i) {
    const auto byte = [&](size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i++);
    if (lead < 0x80) return lead;
    // The well-formed sequences: the lead byte fixes the length and the range of the first trail
    // byte (no overlong forms, surrogates or values past U+10FFFF); later trail bytes are 80..BF.
    int trails;
    unsigned char low = 0x80, high = 0xBF;
    int32_t c;
    if (lead >= 0xC2 && lead <= 0xDF) {
        trails = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        trails = 2, c = lead & 0x0F;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        trails = 3, c = lead & 0x07;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return -1;
    }
    for (int t = 0; t < trails; ++t) {
        if (i == text.size() || byte(i) < low || byte(i) > high) return -1;  // i stays on the bad byte
        c = (c << 6) | (byte(i++) & 0x3F);
        low = 0x80, high = 0xBF;
    }
    return c;
}

std::u16string toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        int32_t c = nextCodePoint(text, i);
        if (c < 0) c = 0xFFFD;
        if (c > 0xFFFF) {
            out.push_back(static_cast<char16_t>(0xD7C0 + (c >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(c));
        }
    }
    return out;
}

std::string toUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (splitsSurrogatePair(text, i + 1)) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;  // half a pair
        }
        appendUtf8(out, c);
    }
    return out;
}

bool splitsSurrogatePair(std::u16string_view text, size_t at) {
    return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF &&
           text[at] >= 0xDC00 && text[at] <= 0xDFFF;
}

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (nextCodePoint(text, i) < 0) return false;
    }
    return true;
}

namespace {

// Case mapping in the root locale, with `ascii` or ICU's function `map`; ASCII text maps within
// ASCII, so it skips the conversions.
std::string caseMappedText(std::string_view text, char (*ascii)(char),
                           decltype(&u_strToUpper) ICUText::*map) {
    const ICUText* icu = isAscii(text) ? nullptr : ICUText::shared();
    if (!icu) return asciiMapped(text, ascii);
    auto mapped = caseMapped(toUtf16(text), [&](UChar* out, int32_t capacity, const UChar* in, int32_t length,
                                                UErrorCode* status) {
        return (icu->*map)(out, capacity, in, length, "", status);
    });
    return mapped ? toUtf8(*mapped) : std::string();
}

}  // namespace

std::string uppercased(std::string_view text) { return caseMappedText(text, asciiUpper, &ICUText::toUpper); }

std::string lowercased(std::string_view text) { return caseMappedText(text, asciiLower, &ICUText::toLower); }

std::string capitalized(std::string_view text) {
    const ICUText* icu = ICUText::shared();
    if (!icu) {
        // Without ICU's word breaks: words are runs of ASCII letters and digits.
        std::string out(text);
        for (size_t i = 0; i < out.size(); ++i)
            out[i] = i > 0 && isAsciiAlnum(out[i - 1]) ? asciiLower(out[i]) : asciiUpper(out[i]);
        return out;
    }
    auto mapped = caseMapped(toUtf16(text), [&](UChar* out, int32_t capacity, const UChar* in, int32_t length,
                                                UErrorCode* status) {
        return icu->toTitle(out, capacity, in, length, nullptr, "", status);
    });
    return mapped ? toUtf8(*mapped) : std::string();
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
    // Only when both are ASCII: an ASCII letter also folds equal to some others ("k" and KELVIN SIGN).
    const ICUText* icu = isAscii(a) && isAscii(b) ? nullptr : ICUText::shared();
    if (!icu)
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return asciiLower(x) == asciiLower(y);
               });
    const std::u16string x = toUtf16(a), y = toUtf16(b);
    UErrorCode status = U_ZERO_ERROR;
    return icu->caseCompare(x.data(), static_cast<int32_t>(x.size()), y.data(),
                            static_cast<int32_t>(y.size()), U_FOLD_CASE_DEFAULT, &status) == 0;
}

// Unicode's White_Space property, a fixed list of 25 code points.
bool isWhiteSpace(char32_t c) {
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool isDecimalDigit(char32_t c) {
    if (c < 0x80) return c >= '0' && c <= '9';
    const ICUText* icu = ICUText::shared();
    return icu && icu->charType(static_cast<UChar32>(c)) == U_DECIMAL_DIGIT_NUMBER;
}

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        int32_t c = nextCodePoint(text, next);
        if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t previous = end;
        int32_t c = previousCodePoint(text, previous);
        if (c < 0 || !isWhiteSpace(static_cast<char32_t>(c))) break;
        end = previous;
    }
    return std::string(text.substr(begin, end - begin));
}
size_t characterCount(std::string_view text) { return characterBoundaries(text).size() - 1; }

std::vector<std::string> characters(std::string_view text) {
    auto bounds = characterBoundaries(text);
    std::vector<std::string> out;
    out.reserve(bounds.size() - 1);
    for (size_t i = 1; i < bounds.size(); ++i) {
        out.emplace_back(text.substr(bounds[i - 1], bounds[i] - bounds[i - 1]));
    }
    return out;
}

std::string prefix(std::string_view text, size_t n) {
    auto bounds = characterBoundaries(text);
    if (n >= bounds.size() - 1) return std::string(text);  // never n + 1: n may be SIZE_MAX
    return std::string(text.substr(0, bounds[n]));
}

std::string suffix(std::string_view text, size_t n) {
    auto bounds = characterBoundaries(text);
    if (n >= bounds.size() - 1) return std::string(text);
    return std::string(text.substr(bounds[bounds.size() - 1 - n]));
}

bool hasPrefix(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

bool hasSuffix(std::string_view text, std::string_view suffix) { return text.ends_with(suffix); }

bool contains(std::string_view text, std::string_view needle) {
    return text.find(needle) != std::string_view::npos;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
    if (separator.empty()) return {std::string(text)};
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, start)) {
        parts.emplace_back(text.substr(start, at - start));
        start = at + separator.size();
    }
    parts.emplace_back(text.substr(start));
    return parts;
}

size_t utf16Length(std::string_view text) {
    size_t units = 0;
    for (size_t i = 0; i < text.size();) units += nextCodePoint(text, i) > 0xFFFF ? 2 : 1;
    return units;
}

std::optional<size_t> utf8Offset(std::string_view text, size_t utf16Index) {
    size_t units = 0, i = 0;
    while (units < utf16Index && i < text.size()) {
        units += nextCodePoint(text, i) > 0xFFFF ? 2 : 1;
    }
    if (units != utf16Index) return std::nullopt;
    return i;
}

std::optional<size_t> utf16Index(std::string_view text, size_t utf8Offset) {
    size_t units = 0, i = 0;
    while (i < utf8Offset && i < text.size()) {
        units += nextCodePoint(text, i) > 0xFFFF ? 2 : 1;
    }
    if (i != utf8Offset) return std::nullopt;
    return units;
}

std::optional<std::string> replaceUtf16Range(std::string_view text, size_t location, size_t length,
                                             std::string_view replacement) {
    if (length > SIZE_MAX - location) return std::nullopt;
    auto begin = utf8Offset(text, location);
    auto end = utf8Offset(text, location + length);
    if (!begin || !end) return std::nullopt;
    std::string out;
    out.reserve(text.size() - (*end - *begin) + replacement.size());
    out.append(text.substr(0, *begin)).append(replacement).append(text.substr(*end));
    return out;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace korvanta::kit
