/*
 * Checks customer-data text against one rule table indexed by field kind, and derives an error
 * message, a typing limit, a zip-lookup text or a country flag from it or from a country list. A
 * form's test runs from the blank check to the whole-text pattern match, and the message is built
 * on that result. Typing helpers work on the would-be text, before an edit is accepted. The
 * compiled patterns are the only state shared between calls, and they do not change once built.
 */
#include "korvanta/Customer/FieldRules.h"

#include <algorithm>
#include <array>

#include "kit/Regex.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// The email pattern has no anchors; whole-text matching still applies to it.
const std::array<FieldRule, 10> kRules = {{
    {FieldKind::name, R"(^[A-Za-z\s'’.!\-/_@]+$)", "ENTER_VALID_NAME", 100},
    {FieldKind::mobileNumber, R"(^[0-9]{10}$)", "ENTER_VALID_MOBILE_NUMBER", 22},
    {FieldKind::email, R"([A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,64})", "ENTER_VALID_EMAIL", 70},
    {FieldKind::address, R"(^[#.0-9a-zA-Z\s,-\/\(\)]+$)", "ENTER_VALID_ADDRESS", std::nullopt},
    {FieldKind::zipCode, R"(^[0-9]{6}$)", "ENTER_VALID_ZIPCODE", std::nullopt},
    {FieldKind::city, R"(^[a-zA-Z\- ]+$)", "ENTER_VALID_CITY", std::nullopt},
    {FieldKind::state, R"(^[a-zA-Z\- ]+$)", "ENTER_VALID_STATE", std::nullopt},
    {FieldKind::country, "", "ENTER_VALID_COUNTRY", std::nullopt},
    {FieldKind::gstNumber, R"(^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z]{1}[1-9A-Z]{1}Z[0-9A-Z]{1}$)", "", std::nullopt},
    {FieldKind::legalEntityName, R"(^+(?![0-9]*$)[a-zA-Z ]+$)", "", std::nullopt},
}};

// One compiled pattern per kind, built on first use. A pattern that failed to compile would be a
// programming fault; it then matches nothing rather than everything.
const std::optional<kit::Regex>& compiled(FieldKind kind) {
    // The first call for any patterned kind compiles the whole table; initialisation of a
    // function-local static runs once even when threads race to it.
    static const auto regexes = [] {
        std::array<std::optional<kit::Regex>, kRules.size()> out;
        for (size_t i = 0; i < kRules.size(); ++i) {
            // The country's slot stays empty, which is why matchesFieldPattern answers for that
            // kind before it gets here.
            if (kRules[i].pattern.empty()) continue;
            auto regex = kit::Regex::compile(kRules[i].pattern);
            if (regex) out[i] = std::move(*regex);
        }
        return out;
    }();
    return regexes[static_cast<size_t>(kind)];
}

// Dropping single bytes keeps UTF-8 intact, since 0x20 never occurs inside a multi-byte character.
// Tabs and non-breaking spaces stay.
std::string withoutSpaces(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ') out.push_back(c);
    return out;
}

}  // namespace

// The kind's number is the row index, so the table must keep the enum's order.
const FieldRule& fieldRule(FieldKind kind) { return kRules[static_cast<size_t>(kind)]; }

bool matchesFieldPattern(FieldKind kind, std::string_view text) {
    if (kind == FieldKind::country) return !kit::trimmed(text).empty();
    const auto& regex = compiled(kind);
    return regex && regex->matches(text);
}

bool isValidField(FieldKind kind, std::string_view text) {
    // Needed because some patterns accept spaces alone: "   " would match the city pattern.
    if (kit::trimmed(text).empty()) return false;
    return matchesFieldPattern(kind, text);
}

std::string fieldErrorMessage(FieldKind kind, std::string_view text) {
    if (isValidField(kind, text)) return {};
    return localized(fieldRule(kind).messageKey);
}

size_t typedCharacterCount(std::string_view text) { return kit::characterCount(withoutSpaces(text)); }

bool fitsTypingLimit(FieldKind kind, std::string_view wouldBeText) {
    const auto& limit = fieldRule(kind).typingLimit;
    // Spaces are free: "98 765" counts as 5.
    return !limit || typedCharacterCount(wouldBeText) <= *limit;
}

std::optional<std::string> textAfterEdit(std::string_view current, kit::TextRange range,
                                         std::string_view replacement) {
    return kit::replaceUtf16Range(current, range.location, range.length, replacement);
}

std::optional<std::string> zipLookupText(std::string_view wouldBeText) {
    std::string digits = withoutSpaces(wouldBeText);
    if (digits.size() != 6) return std::nullopt;
    // size() counts bytes, so two three-byte characters would also reach 6; this test rejects
    // them. "560 001" gives "560001".
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return digits;
}

std::string flagEmojiForCountryName(std::string_view countryName, const std::vector<Country>& countries) {
    const std::string wanted = kit::lowercased(countryName);
    for (const auto& country : countries) {
        if (!country.countryName || kit::lowercased(*country.countryName) != wanted) continue;
        // The first name match ends the search, even when it has no code.
        return country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : std::string();
    }
    return {};
}

std::string flagEmojiForCountryName(std::string_view countryName,
                                    const std::optional<std::vector<Country>>& countries) {
    return countries ? flagEmojiForCountryName(countryName, *countries) : std::string();
}

}  // namespace korvanta
