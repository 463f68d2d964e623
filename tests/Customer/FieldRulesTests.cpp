// Tests of the customer-data field rules: every kind against its pattern and message, the typing
// limits, the zip-lookup trigger and country flags.
#include <gtest/gtest.h>

#include "korvanta/Customer/FieldRules.h"

namespace korvanta {
namespace {

// One row of the table below: a text and whether isValidField must accept the whole of it for that
// kind. Texts are UTF-8, and look-alike characters such as the no-break space are written as
// escapes so that they can be told from plain ones.
struct PatternCase {
    FieldKind kind;
    std::string text;
    bool valid;
};

// Labels a failing row. The kind appears as its enum number, and the quotes make a leading or
// trailing space visible, as in the row for " Asha".
std::string patternCaseName(const PatternCase& c) {
    return std::to_string(static_cast<int>(c.kind)) + " \"" + c.text + "\"";
}

// Many refused rows differ from an accepted one in a single place, so a failure points at one part
// of the pattern: 22ABCDE1234F1Z5 passes, while X for its Z, 0 for the 1 before it, or a space at
// its end is refused.
TEST(FieldRulesTest, EveryKindAgainstItsPattern) {
    const PatternCase cases[] = {
        // Name: ASCII letters, white space (Unicode, NBSP included), both apostrophes, . ! - / _ @.
        {FieldKind::name, "Asha Rao", true},
        {FieldKind::name, " Asha", true},
        {FieldKind::name, "O'Brien", true},
        {FieldKind::name, "O\u2019Brien", true},
        {FieldKind::name, "Asha\u00A0Rao", true},
        {FieldKind::name, "A.B!-C/D_E@F", true},
        {FieldKind::name, "Asha2", false},
        {FieldKind::name, "Zoë", false},
        {FieldKind::name, "   ", false},
        {FieldKind::name, "", false},
        {FieldKind::name, "\u00A0", false},
        // Mobile: exactly ten ASCII digits; other scripts' digits are not sent.
        {FieldKind::mobileNumber, "9876543210", true},
        {FieldKind::mobileNumber, "\u0669\u0668\u0667\u0666\u0665\u0664\u0663\u0662\u0661\u0660", false},
        {FieldKind::mobileNumber, "\u0968\u0968\u0968\u0968\u0968\u0968\u0968\u0968\u0968\u0968", false},
        {FieldKind::mobileNumber, "\uFF19\uFF18\uFF12\uFF10\uFF10\uFF11\uFF12\uFF13\uFF14\uFF15", false},
        {FieldKind::mobileNumber, "98765 43210", false},
        {FieldKind::mobileNumber, "+919876543210", false},
        {FieldKind::mobileNumber, "9876543210 ", false},
        {FieldKind::mobileNumber, "987654321", false},
        // E-mail: no anchors in the pattern, still the whole text.
        {FieldKind::email, "asha.rao@example.co", true},
        {FieldKind::email, "ASHA+x@EXAMPLE.COM", true},
        {FieldKind::email, "a_b%c-d@mail-1.example.in", true},
        {FieldKind::email, "asha@example.c", false},
        {FieldKind::email, "asha@example", false},
        {FieldKind::email, " asha@example.com", false},
        {FieldKind::email, "asha@example.com x", false},
        {FieldKind::email, "asha@exämple.com", false},
        // Address: the comma-to-slash range after \s (an ECMAScript engine rejects this pattern).
        {FieldKind::address, "#12/3, MG Road (East).", true},
        {FieldKind::address, "Flat 4-B\tTower 2", true},
        {FieldKind::address, "12\u00A0Main Street", true},
        {FieldKind::address, "A & B Street", false},
        {FieldKind::address, "Plot: 7", false},
        {FieldKind::address, "Café Road", false},
        // Zip: six ASCII digits.
        {FieldKind::zipCode, "400001", true},
        {FieldKind::zipCode, " 400001", false},
        {FieldKind::zipCode, "400 001", false},
        {FieldKind::zipCode, "\u0664\u0660\u0660\u0660\u0660\u0661", false},
        {FieldKind::zipCode, "40000", false},
        // City and state: ASCII letters, "-" and the space only.
        {FieldKind::city, "New Delhi", true},
        {FieldKind::city, "Navi-Mumbai", true},
        {FieldKind::city, "St. Louis", false},
        {FieldKind::city, "New\tDelhi", false},
        {FieldKind::city, "New\u00A0Delhi", false},
        {FieldKind::state, "Tamil Nadu", true},
        {FieldKind::state, "Tamil Nadu 2", false},
        // Country: any text that is not blank.
        {FieldKind::country, "Atlantis", true},
        {FieldKind::country, "Côte d’Ivoire", true},
        {FieldKind::country, " \u00A0\t", false},
        // GST number.
        {FieldKind::gstNumber, "22ABCDE1234F1Z5", true},
        {FieldKind::gstNumber, "22abcde1234f1z5", false},
        {FieldKind::gstNumber, "22ABCDE1234F1Z5 ", false},
        {FieldKind::gstNumber, "22ABCDE1234F1X5", false},
        {FieldKind::gstNumber, "22ABCDE1234F0Z5", false},
        // Legal entity name: "^+" (rejected by ECMAScript engines) and a look-ahead.
        {FieldKind::legalEntityName, "Rao Traders", true},
        {FieldKind::legalEntityName, "Rao Traders 2", false},
        {FieldKind::legalEntityName, "Rao's", false},
        {FieldKind::legalEntityName, "Rao Pvt.", false},
    };
    for (const auto& c : cases) EXPECT_EQ(isValidField(c.kind, c.text), c.valid) << patternCaseName(c);
}

// Ties three things together for each kind listed: the rule found for it, the key that rule
// carries, and the text the customer reads.
TEST(FieldRulesTest, MessagesAreTheLocalizedKeysAndEmptyWhenValid) {
    const std::pair<FieldKind, std::string> keys[] = {
        {FieldKind::name, "ENTER_VALID_NAME"},       {FieldKind::mobileNumber, "ENTER_VALID_MOBILE_NUMBER"},
        {FieldKind::email, "ENTER_VALID_EMAIL"},     {FieldKind::address, "ENTER_VALID_ADDRESS"},
        {FieldKind::zipCode, "ENTER_VALID_ZIPCODE"}, {FieldKind::city, "ENTER_VALID_CITY"},
        {FieldKind::state, "ENTER_VALID_STATE"},     {FieldKind::country, "ENTER_VALID_COUNTRY"},
    };
    for (const auto& [kind, key] : keys) {
        EXPECT_EQ(fieldRule(kind).messageKey, key);
        // Catches a lookup that hands back another kind's rule.
        EXPECT_EQ(fieldRule(kind).kind, kind);
        // Two spaces must fail for every kind listed, even name, address and city, whose patterns
        // accept spaces inside a text.
        const std::string message = fieldErrorMessage(kind, "  ");
        EXPECT_FALSE(message.empty()) << key;
        // A message equal to its key would put the bare key on the form instead of a sentence.
        EXPECT_NE(message, key) << "the English table has a text for " << key;
    }
    // The empty string doubles as the sign that a field is valid, so an invalid one must never
    // yield an empty message.
    EXPECT_EQ(fieldErrorMessage(FieldKind::name, "Asha"), "");
    // The digit makes the name invalid. The sentence is compared exactly, so this relies on
    // English being the current language; CustomerStepsCoverTest sets it back in its TearDown.
    EXPECT_EQ(fieldErrorMessage(FieldKind::name, "Asha1"), "Please enter a valid name");
}

// The limit is separate from the pattern: 22 nines may be typed as a mobile number although only
// ten digits are valid. The e-mail rows fix its limit at 70: 61 letters plus the nine characters
// of "@mail.com" fit, 62 do not.
TEST(FieldRulesTest, TypingLimitsCountCharactersWithoutSpaces) {
    struct Case {
        FieldKind kind;
        std::string text;
        bool fits;
    };
    const std::string hundred(100, 'a');
    // After 99 letters the flag is the hundredth character and still fits. Counting code points
    // would give 101 and counting bytes 107, and either would refuse it.
    const std::string flags = "\U0001F1EE\U0001F1F3";  // one character, eight bytes
    const Case cases[] = {
        {FieldKind::name, hundred, true},
        {FieldKind::name, hundred + "a", false},
        {FieldKind::name, " " + hundred + "    ", true},
        {FieldKind::name, std::string(99, 'a') + flags, true},
        {FieldKind::name, std::string(99, 'a') + "e\u0301", true},
        // Only U+0020 is left out of the count.
        {FieldKind::name, hundred + "\u00A0", false},
        {FieldKind::mobileNumber, std::string(22, '9'), true},
        {FieldKind::mobileNumber, std::string(23, '9'), false},
        {FieldKind::email, std::string(60, 'a') + "@mail.com", true},
        {FieldKind::email, std::string(62, 'a') + "@mail.com", false},
        {FieldKind::email, std::string(61, 'a') + " @mail.com", true},
        {FieldKind::address, std::string(500, 'a'), true},
        {FieldKind::zipCode, std::string(50, '1'), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fitsTypingLimit(c.kind, c.text), c.fits)
            << static_cast<int>(c.kind) << " " << c.text.size();
    // The three spaces are skipped, leaving a, b and the flag.
    EXPECT_EQ(typedCharacterCount(" a b " + flags), 3u);
}

// A range is a start and a length in UTF-16 units. The result is the whole text after the edit, or
// nullopt when the range cannot be applied.
TEST(FieldRulesTest, EditsUseUtf16RangesAndRefuseOnesThatDoNotFit) {
    // A start equal to the text's length is allowed and appends.
    EXPECT_EQ(textAfterEdit("Asha", {4, 0}, " Rao"), "Asha Rao");
    EXPECT_EQ(textAfterEdit("Asha", {1, 2}, ""), "Aa");
    // The flag takes four UTF-16 units.
    EXPECT_EQ(textAfterEdit("\U0001F1EE\U0001F1F3x", {4, 1}, "y"), "\U0001F1EE\U0001F1F3y");
    // Units 3 to 5 run past the end of a four-unit text; the edit is refused, not shortened.
    EXPECT_EQ(textAfterEdit("Asha", {3, 2}, "x"), std::nullopt);
    // This single code point takes two UTF-16 units, so offset 1 falls between its surrogates.
    // Even an insertion that replaces nothing is refused there, as it would split the character.
    EXPECT_EQ(textAfterEdit("\U0001F1EE", {1, 0}, "x"), std::nullopt);
}

// The result is the text with its spaces removed, ready for the lookup, so "400 001" starts one
// although isValidField refuses it as a zip code. Only U+0020 is removed: a no-break space stays
// and blocks the lookup.
TEST(FieldRulesTest, ZipLookupStartsOnlyForSixAsciiDigitsOnceSpacesAreGone) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"400001", "400001"},
        {"400 001", "400001"},
        {" 4 0 0 0 0 1 ", "400001"},
        {"40000", std::nullopt},
        {"4000012", std::nullopt},
        {"40000a", std::nullopt},
        {"\u0664\u0660\u0660\u0660\u0660\u0661", std::nullopt},
        {"40000\u0661", std::nullopt},
        {"400\u00A0001", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, lookup] : cases) EXPECT_EQ(zipLookupText(text), lookup) << text;
}

TEST(FieldRulesTest, FlagsForCountryNames) {
    // The second row has no name and the third no country code, so both gaps must be tolerated.
    // The last repeats the first name in lower case with another code, which shows which row wins.
    const std::vector<Country> list = {{"91", "India", "IN"},
                                       {"977", std::nullopt, "NP"},
                                       {"1", "Nowhere", std::nullopt},
                                       {"44", "india", "GB"}};
    EXPECT_EQ(flagEmojiForCountryName("India", list), "\U0001F1EE\U0001F1F3");
    // Case is ignored and the first match is taken, giving the flag for IN, not GB.
    EXPECT_EQ(flagEmojiForCountryName("INDIA", list), "\U0001F1EE\U0001F1F3");
    // The name is not trimmed before it is compared.
    EXPECT_EQ(flagEmojiForCountryName(" India", list), "");
    EXPECT_EQ(flagEmojiForCountryName("Nowhere", list), "");
    EXPECT_EQ(flagEmojiForCountryName("Atlantis", list), "");
    // An empty name must not match the row that has no name, which would give the flag for NP.
    EXPECT_EQ(flagEmojiForCountryName("", list), "");

    // A list that may be absent (settings without one): no flag without it.
    EXPECT_EQ(flagEmojiForCountryName("India", std::optional<std::vector<Country>>()), "");
    // The fourth row matches "india" letter for letter, yet the first still wins: list order
    // counts, not the closer spelling.
    EXPECT_EQ(flagEmojiForCountryName("india", std::optional(list)), "\U0001F1EE\U0001F1F3");
}

}  // namespace
}  // namespace korvanta
