// Strings: case mapping, trimming and character boundaries through ICU.
#include "kit/Strings.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <memory>

namespace korvanta::kit {

namespace {

icu::UnicodeString toUnicode(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

// Reads the code point at offset i and moves i past it; ill-formed bytes give a negative value.
UChar32 nextCodePoint(std::string_view text, size_t& i) {
    UChar32 c;
    int32_t pos = static_cast<int32_t>(i);
    U8_NEXT(reinterpret_cast<const uint8_t*>(text.data()), pos, static_cast<int32_t>(text.size()), c);
    i = static_cast<size_t>(pos);
    return c;
}

UChar32 previousCodePoint(std::string_view text, size_t& i) {
    UChar32 c;
    int32_t pos = static_cast<int32_t>(i);
    U8_PREV(reinterpret_cast<const uint8_t*>(text.data()), 0, pos, c);
    i = static_cast<size_t>(pos);
    return c;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

char asciiUpper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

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
    thread_local std::unique_ptr<icu::BreakIterator> iterator;
    UErrorCode status = U_ZERO_ERROR;
    if (!iterator) {
        iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        if (U_FAILURE(status)) iterator.reset();
    }
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    if (iterator && U_SUCCESS(status)) iterator->setText(utext, status);
    if (!iterator || U_FAILURE(status)) {
        // Without ICU's data there is no better answer than one character per code point.
        utext_close(utext);
        for (size_t i = 0; i < text.size();) {
            nextCodePoint(text, i);
            bounds.push_back(i);
        }
        return bounds;
    }
    iterator->first();
    for (int32_t b = iterator->next(); b != icu::BreakIterator::DONE; b = iterator->next()) {
        bounds.push_back(static_cast<size_t>(b));
    }
    // Leave no reference to the caller's text behind in the cached iterator.
    UText* empty = utext_openUTF8(nullptr, "", 0, &status);
    iterator->setText(empty, status);
    utext_close(empty);
    utext_close(utext);
    return bounds;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        if (nextCodePoint(text, i) < 0) return false;
    }
    return true;
}

// ASCII text maps within ASCII in the root locale, so it skips the conversions.
std::string uppercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (auto& c : out) c = asciiUpper(c);
        return out;
    }
    return toUtf8(toUnicode(text).toUpper(icu::Locale::getRoot()));
}

std::string lowercased(std::string_view text) {
    if (isAscii(text)) {
        std::string out(text);
        for (auto& c : out) c = asciiLower(c);
        return out;
    }
    return toUtf8(toUnicode(text).toLower(icu::Locale::getRoot()));
}

std::string capitalized(std::string_view text) {
    return toUtf8(toUnicode(text).toTitle(nullptr, icu::Locale::getRoot()));
}

bool caseInsensitiveEquals(std::string_view a, std::string_view b) {
    // Only when both are ASCII: an ASCII letter also folds equal to some others ("k" and KELVIN SIGN).
    if (isAscii(a) && isAscii(b))
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return asciiLower(x) == asciiLower(y);
               });
    return toUnicode(a).caseCompare(toUnicode(b), U_FOLD_CASE_DEFAULT) == 0;
}

bool isWhiteSpace(char32_t codePoint) { return u_isUWhiteSpace(static_cast<UChar32>(codePoint)); }

std::string trimmed(std::string_view text) {
    size_t begin = 0;
    while (begin < text.size()) {
        size_t next = begin;
        UChar32 c = nextCodePoint(text, next);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
        begin = next;
    }
    size_t end = text.size();
    while (end > begin) {
        size_t previous = end;
        UChar32 c = previousCodePoint(text, previous);
        if (c < 0 || !u_isUWhiteSpace(c)) break;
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
