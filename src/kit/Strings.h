// Strings: text operations with the meaning the framework's rules give them, on UTF-8 text.
//
// "Character" means a user-perceived character (an extended grapheme cluster): a flag emoji, an
// accented letter written as two code points and "\r\n" each count as one. Case mapping is the full
// Unicode mapping of the root locale, never the process locale ("ß" upper-cases to "SS", "I"
// lower-cases to "i" even where a Turkish locale is set). Comparisons are by code points, without
// normalisation. Ill-formed UTF-8 is read as U+FFFD where text is converted.
//
// All functions are pure and may be called from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanta::kit {

bool isValidUtf8(std::string_view text);

// The code point at byte offset i, i moved past it. An ill-formed sequence gives -1 and moves i past
// its maximal subpart (the bytes that could begin a well-formed sequence), which a conversion
// replaces with one U+FFFD.
int32_t nextCodePoint(std::string_view text, size_t& i);

// UTF-8 to UTF-16 and back; each ill-formed subpart, and each half of a surrogate pair alone, is
// written as U+FFFD.
std::u16string toUtf16(std::string_view text);
std::string toUtf8(std::u16string_view text);
// Whether a UTF-16 offset falls between the two halves of a surrogate pair.
bool splitsSurrogatePair(std::u16string_view text, size_t at);

// Appends the UTF-8 form of a Unicode scalar value (the caller passes only valid scalars).
void appendUtf8(std::string& out, char32_t scalar);

std::string uppercased(std::string_view text);
std::string lowercased(std::string_view text);
// The first letter of every word upper case, the rest lower case ("AMEX visa" gives "Amex Visa").
std::string capitalized(std::string_view text);
// Equal after full Unicode case folding ("STRASSE" equals "straße").
bool caseInsensitiveEquals(std::string_view a, std::string_view b);

// Removes leading and trailing white space and new lines: every code point with the Unicode
// White_Space property (tab, new lines, NBSP, U+0085, U+2028, U+3000, ...).
std::string trimmed(std::string_view text);
bool isWhiteSpace(char32_t codePoint);
// Unicode's decimal digits (general category Nd): ASCII's ten and those of other scripts.
bool isDecimalDigit(char32_t codePoint);

size_t characterCount(std::string_view text);
std::vector<std::string> characters(std::string_view text);
// The first / last n characters (all of the text when it is shorter).
std::string prefix(std::string_view text, size_t n);
std::string suffix(std::string_view text, size_t n);

bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);
// An empty needle is contained in every text.
bool contains(std::string_view text, std::string_view needle);

// Splits at every occurrence of the separator and keeps empty parts: " a" split by " " gives
// {"", "a"}. An empty separator gives the whole text as the one part.
std::vector<std::string> split(std::string_view text, std::string_view separator);

// UTF-16 positions, as text fields count them. A code point above U+FFFF takes two units.
size_t utf16Length(std::string_view text);
// The UTF-8 byte offset of a UTF-16 index; absent past the end or inside a surrogate pair.
std::optional<size_t> utf8Offset(std::string_view text, size_t utf16Index);
// The UTF-16 index of a UTF-8 byte offset; absent past the end or inside a code point.
std::optional<size_t> utf16Index(std::string_view text, size_t utf8Offset);
// Replaces the UTF-16 range [location, location + length); absent when the range does not fit the
// text or cuts a code point in two.
std::optional<std::string> replaceUtf16Range(std::string_view text, size_t location, size_t length,
                                             std::string_view replacement);

// The text of an optional value, the empty text when it is absent.
inline std::string valueOrEmpty(const std::optional<std::string>& value) {
    return value.value_or(std::string());
}

}  // namespace korvanta::kit
