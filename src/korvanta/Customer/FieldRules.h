// FieldRules: the patterns, messages and typing limits of the customer-data fields (billing,
// shipping, the address sheet, GST details, login), the zip-lookup trigger and the country flag the
// address forms share (the picker itself: Toolkit/CountryListViewController.h).
//
// Patterns are ICU regular expressions matched against the whole text (never std::regex: some of
// them are not ECMAScript, and \d and \s must be Unicode-aware). They are compiled once and may be
// used from any thread; the functions that read the chosen language are main queue only.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/AttributedString.h"
#include "korvanta/Models/MerchantSettings.h"

namespace korvanta {

enum class FieldKind {
    name,
    mobileNumber,
    email,
    address,
    zipCode,
    city,
    state,
    country,  // no pattern: any text that is not blank
    gstNumber,
    legalEntityName,
};

struct FieldRule {
    FieldKind kind;
    // The ICU pattern, character for character; empty for the country (no pattern).
    std::string_view pattern;
    // The "Localizable" key of the message a failed test shows; empty where the form's own error
    // line carries the wording (GST number, legal entity name).
    std::string_view messageKey;
    // The most characters the billing and shipping forms let a person type; absent: no limit.
    std::optional<size_t> typingLimit;
};

const FieldRule& fieldRule(FieldKind kind);

// Whether the untrimmed text matches the kind's pattern as a whole (country: not blank).
bool matchesFieldPattern(FieldKind kind, std::string_view text);
// A form's test of one field: a text that is blank once trimmed fails, otherwise the untrimmed text
// must match the pattern.
bool isValidField(FieldKind kind, std::string_view text);
// What the field's error line shows after a test: the empty text when valid, else the localized
// message of the kind's key. Main queue (reads the chosen language).
std::string fieldErrorMessage(FieldKind kind, std::string_view text);

// The characters a typing limit counts: grapheme clusters after every space (U+0020) is removed.
size_t typedCharacterCount(std::string_view text);
// Whether a would-be text may be typed into a field of that kind (billing and shipping limits).
bool fitsTypingLimit(FieldKind kind, std::string_view wouldBeText);
// The text after replacing the UTF-16 range of an edit; absent when the range does not fit.
std::optional<std::string> textAfterEdit(std::string_view current, kit::TextRange range,
                                         std::string_view replacement);

// The text a zip lookup is started with for the would-be text of the zip field: the text without
// its spaces, when that is exactly six ASCII digits; absent otherwise (no lookup).
std::optional<std::string> zipLookupText(std::string_view wouldBeText);

// The flag of the first country in the list whose name equals `countryName` ignoring letter case
// (whole text, untrimmed); the empty text without such an entry or its code.
std::string flagEmojiForCountryName(std::string_view countryName, const std::vector<Country>& countries);
// The same against a list that may be absent (the merchant's, when its settings have one); empty
// without one.
std::string flagEmojiForCountryName(std::string_view countryName,
                                    const std::optional<std::vector<Country>>& countries);

}  // namespace korvanta
