// Text rules: Unicode case mapping, white-space trimming, characters as grapheme clusters, UTF-16
// positions and percent-encoding.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kit/PercentEncoding.h"
#include "kit/Strings.h"

using namespace korvanta::kit;

namespace {

// Runs the text functions and percent-encoding sets over tables of input and expected output.
// Three units of position occur: grapheme clusters in characterCount, prefix and suffix, UTF-16
// units in utf16Length and replaceUtf16Range, and UTF-8 bytes in the result of utf8Offset.
// Ill-formed input is treated differently by each group: the UTF-16 conversions put U+FFFD in its
// place, trimmed keeps the bytes, and percentEncoded gives nullopt.
TEST(StringsTest, CaseMappingIsFullUnicodeInTheRootLocale) {
    struct Case {
        const char* text;
        const char* upper;
        const char* lower;
    };
    // Mapping is not letter by letter: ß becomes two letters, and the capital sigma ending the
    // Greek word becomes U+03C2 rather than the U+03C3 used inside a word, so the neighbours of a
    // letter matter.
    const Case cases[] = {
        {"straße", "STRASSE", "straße"},
        {"ﬁle", "FILE", "ﬁle"},                // a ligature expands
        {"Istanbul", "ISTANBUL", "istanbul"},  // never the Turkish dotless i
        {"\u039F\u0394\u039F\u03A3", "\u039F\u0394\u039F\u03A3", "\u03BF\u03B4\u03BF\u03C2"},  // final sigma
        {"₹ 100 inr", "₹ 100 INR", "₹ 100 inr"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(uppercased(c.text), c.upper) << c.text;
        EXPECT_EQ(lowercased(c.text), c.lower) << c.text;
    }
    // Letters after the first of each word are lowered, not left alone.
    EXPECT_EQ(capitalized("AMEX visa dINERS"), "Amex Visa Diners");
}

TEST(StringsTest, CaseInsensitiveEqualityFoldsFully) {
    // ß folds to "ss", so strings with different numbers of characters can be equal and a length
    // check cannot rule a match out.
    EXPECT_TRUE(caseInsensitiveEquals("STRASSE", "straße"));
    EXPECT_TRUE(caseInsensitiveEquals("OnDemand", "ONDEMAND"));
    EXPECT_FALSE(caseInsensitiveEquals("paytm ", "PAYTM"));
    EXPECT_FALSE(caseInsensitiveEquals("amex", "amey"));
    EXPECT_TRUE(caseInsensitiveEquals("k", "\u212A"));  // KELVIN SIGN folds to an ASCII letter
    // The codes are 0x5B and 0x7B, so ignoring bit 0x20 without checking for letters would make
    // them equal.
    EXPECT_FALSE(caseInsensitiveEquals("[", "{"));      // one bit apart, as a letter and its capital are
}

TEST(StringsTest, TrimmingRemovesUnicodeWhiteSpaceAndNewLinesOnly) {
    const std::pair<std::string, std::string> cases[] = {
        {"\u00A0 4111 \u3000", "4111"},
        {"\r\n\tY\u2028\u0085\u2029", "Y"},
        {" a b ", "a b"},                    // inner spaces stay
        {"\u200Bx\u200B", "\u200Bx\u200B"},  // zero-width space is not white space
        {" \u00A0\n", ""},
        {"\xff ", "\xff"},  // ill-formed bytes are not white space
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(trimmed(text), expected) << text;
}

TEST(StringsTest, CharactersAreGraphemeClusters) {
    // Regional indicators pair up from the left, so two flags and an x count 3, and a skin tone or
    // a zero-width joiner extends the character before it. In the last row the clusters are CR, CR
    // LF, LF and CR, which makes 4.
    const std::pair<std::string, size_t> counts[] = {
        {"", 0},
        {"abc", 3},
        {"🇮🇳", 1},
        {"\r\n", 1},
        {"e\u0301", 1},
        {"👍🏽", 1},
        {"👨‍👩‍👧", 1},
        {"🇮🇳🇺🇸x", 3},
        {"a\r\n\rb\n\n", 6},  // ASCII: only CR LF is one character
        {"\r\r\n\n\r", 4},
    };
    for (const auto& [text, count] : counts) EXPECT_EQ(characterCount(text), count) << text;

    EXPECT_EQ(characters("a🇮🇳\r\ne\u0301"), (std::vector<std::string>{"a", "🇮🇳", "\r\n", "e\u0301"}));
    EXPECT_EQ(prefix("🇮🇳🇮🇳x", 1), "🇮🇳");
    // The thumb and its skin tone are two code points but one character, which leaves two digits
    // to fill the three.
    EXPECT_EQ(suffix("+91 98765 43210👍🏽", 3), "10👍🏽");
    EXPECT_EQ(prefix("ab", 5), "ab");
    EXPECT_EQ(prefix("ab", SIZE_MAX), "ab");  // "all of it", not an overflowing index
    EXPECT_EQ(suffix("ab", SIZE_MAX), "ab");
}

TEST(StringsTest, SplitKeepsEmptyParts) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> parts;
    };
    // A text with n separators gives n + 1 parts, even when it is empty or the separator ends it.
    // An empty separator splits nothing and returns the text whole.
    const Case cases[] = {
        {" Ramesh", " ", {"", "Ramesh"}}, {"HDFC ", " ", {"HDFC", ""}},
        {"a,,b", ",", {"a", "", "b"}},    {"", ",", {""}},
        {"a--b--", "--", {"a", "b", ""}}, {"abc", "", {"abc"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split(c.text, c.separator), c.parts) << c.text;
}

TEST(StringsTest, Utf16PositionsMapToUtf8Offsets) {
    const std::string text = "a👍é";  // UTF-16: a, two units for the emoji, é; UTF-8: 1 + 4 + 2 bytes
    EXPECT_EQ(utf16Length(text), 4u);
    EXPECT_EQ(utf8Offset(text, 0), 0u);
    EXPECT_EQ(utf8Offset(text, 1), 1u);
    EXPECT_EQ(utf8Offset(text, 2), std::nullopt);  // inside the surrogate pair
    EXPECT_EQ(utf8Offset(text, 3), 5u);
    // The end of the text is a valid position: index 4 equals the UTF-16 length and maps to all 7
    // bytes, while 5 is past it.
    EXPECT_EQ(utf8Offset(text, 4), 7u);
    EXPECT_EQ(utf8Offset(text, 5), std::nullopt);
    EXPECT_EQ(utf16Index(text, 5), 3u);
    EXPECT_EQ(utf16Index(text, 6), std::nullopt);  // inside é
}

TEST(StringsTest, Utf16ConversionsReplaceEachIllFormedPartOnce) {
    // One U+FFFD stands for the longest run that could still begin a valid sequence. E2 82 is such
    // a run and gives one; ED cannot be followed by A0, so in ED A0 80 each byte stands alone and
    // gives three.
    const std::pair<std::string, std::u16string> toUtf16Cases[] = {
        {"", u""},
        {"₹ 100👍", u"₹ 100👍"},
        {"a\xff!", u"a\uFFFD!"},
        {"\xe2\x82x", u"\uFFFDx"},                          // a cut three-byte sequence is one part
        {"\xf0\x9f\x91", u"\uFFFD"},                        // as is a cut four-byte one
        {"\xed\xa0\x80", u"\uFFFD\uFFFD\uFFFD"},            // an encoded surrogate: three
        {"\xc0\xaf", u"\uFFFD\uFFFD"},                      // overlong
        {"\xf4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // past U+10FFFF
    };
    for (const auto& [text, expected] : toUtf16Cases) {
        EXPECT_EQ(toUtf16(text), expected) << text;
        // The length has to count replacements as the conversion does, or positions worked out
        // from one would miss in the other.
        EXPECT_EQ(utf16Length(text), expected.size()) << text;
    }
    const std::pair<std::u16string, std::string> toUtf8Cases[] = {
        {{0xD83D, 0xDC4D}, "👍"},
        {{0xD83D, u'x'}, "\uFFFDx"},         // a lead surrogate alone
        {{0xDC4D, 0xD83D}, "\uFFFD\uFFFD"},  // a pair the wrong way round
        {{u'a', 0xD83D}, "a\uFFFD"},
    };
    for (const auto& [text, expected] : toUtf8Cases) EXPECT_EQ(toUtf8(text), expected);
}

TEST(StringsTest, DecimalDigitsAreThoseOfEveryScript) {
    // ASCII, Arabic-Indic, Devanagari and full-width digits; "½" and "①" are numbers but not digits.
    const std::pair<char32_t, bool> cases[] = {
        {U'7', true},  {U'\u0663', true}, {U'\u0968', true},  {U'\uFF10', true},  {U'a', false},
        {U'/', false}, {U':', false},     {U'\u00BD', false}, {U'\u2460', false},
    };
    // The cast is needed because C++20 deletes output of char32_t to a narrow stream.
    for (const auto& [c, digit] : cases) EXPECT_EQ(isDecimalDigit(c), digit) << uint32_t(c);
}

TEST(StringsTest, ReplacingAUtf16RangeRejectsRangesThatDoNotFit) {
    struct Case {
        const char* text;
        size_t location, length;
        const char* replacement;
        std::optional<std::string> expected;
    };
    // A location equal to the length is allowed and appends, but one past it fails even for an
    // empty range. With location 1 and length SIZE_MAX the sum wraps to 0, so a bounds check that
    // simply adds the two would accept the range.
    const Case cases[] = {
        {"4111", 4, 0, "1", "41111"},
        {"4111", 0, 0, "5", "54111"},
        {"a👍b", 1, 2, "", "ab"},
        {"a👍b", 1, 1, "x", std::nullopt},  // half an emoji
        {"abc", 2, 5, "", std::nullopt},
        {"abc", 4, 0, "d", std::nullopt},
        {"abc", 1, SIZE_MAX, "", std::nullopt},
        {"", 0, 0, "é", "é"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceUtf16Range(c.text, c.location, c.length, c.replacement), c.expected)
            << c.text << " " << c.location << "+" << c.length;
    }
}

TEST(PercentEncodingTest, QueryAllowedSetIsExactlyTheDocumentedCharacters) {
    const std::string allowed =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$&'()*+,;=:@/?";
    auto query = PercentEncodingSet::urlQueryAllowed();
    // Trying all 256 byte values shows that nothing outside the list is allowed, including the
    // bytes from 128 up that make up non-ASCII text.
    for (int byte = 0; byte < 256; ++byte) {
        bool expected = byte < 128 && allowed.find(static_cast<char>(byte)) != std::string::npos;
        EXPECT_EQ(query.allows(static_cast<unsigned char>(byte)), expected) << byte;
    }
}

TEST(PercentEncodingTest, EscapesEveryUtf8ByteOutsideTheSetInUpperCaseHex) {
    auto query = PercentEncodingSet::urlQueryAllowed();
    // This set starts from all of ASCII, so a space, a quote or a bar stays as it is, where the
    // query set escapes them.
    auto formValue = PercentEncodingSet::allAsciiExcept("!*'();:@&=+$,/?%#[]");
    struct Case {
        const PercentEncodingSet* set;
        const char* text;
        std::optional<std::string> expected;
    };
    // The percent sign is outside both sets, so text that is already encoded gets encoded again:
    // "%2B" becomes "%252B". Callers must pass raw text.
    const Case cases[] = {
        {&query, "ignorePayOpns=OPTWLT|OPTUPI&a=b c", "ignorePayOpns=OPTWLT%7COPTUPI&a=b%20c"},
        {&query, "x%2By#[]", "x%252By%23%5B%5D"},
        {&query, "₹+91/?:@", "%E2%82%B9+91/?:@"},
        {&formValue, "a b|~\"<>^`{}", "a b|~\"<>^`{}"},
        {&formValue, "ab+/=cd==", "ab%2B%2F%3Dcd%3D%3D"},
        {&formValue, "é", "%C3%A9"},
        {&query, "", ""},
        {&query, "ok\xff", std::nullopt},        // not UTF-8
        {&query, "\xed\xa0\x80", std::nullopt},  // an encoded surrogate
    };
    for (const auto& c : cases) EXPECT_EQ(percentEncoded(c.text, *c.set), c.expected) << c.text;
}

TEST(PercentEncodingTest, HostAndPathSetsKeepTheirDelimiters) {
    EXPECT_EQ(percentEncoded("[::1]:8443", PercentEncodingSet::urlHostAllowed()), "[::1]:8443");
    // The host set keeps the brackets and colons of an IPv6 address but escapes the slash, which
    // the path set keeps.
    EXPECT_EQ(percentEncoded("a b/c?d", PercentEncodingSet::urlHostAllowed()), "a%20b%2Fc%3Fd");
    EXPECT_EQ(percentEncoded("/ImgStore/a b?#", PercentEncodingSet::urlPathAllowed()),
              "/ImgStore/a%20b%3F%23");
}

}  // namespace
