// Regular expressions: whole-text matching with ICU's syntax, the time limit for patterns from
// outside, and searches that report UTF-8 positions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/Regex.h"

using namespace korvanta::kit;

namespace korvanta::kit {
// Compiles patterns with Regex::compile and compares matches, replacements and error codes with
// fixed expectations. Compiling, wholeMatch and replacingAll report failure as an error, while
// matches, firstMatch and matchesPattern turn it into a plain false or an empty optional, and the
// tests pin both sides. The printer sits in the namespace of RegexMatch because GoogleTest finds
// PrintTo by argument-dependent lookup; with it a failed comparison shows offset, length and text.
void PrintTo(const RegexMatch& m, std::ostream* os) {
    *os << "{" << m.offset << ", " << m.length << ", \"" << m.text << "\"}";
}
}  // namespace korvanta::kit

namespace {

TEST(RegexTest, MatchesCoverTheWholeTextWithIcuSyntax) {
    struct Case {
        const char* pattern;
        const char* text;
        bool matches;
    };
    const Case cases[] = {
        {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}", "a@b.co", true},
        {"[A-Z0-9a-z._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,64}", "a@b.co ", false},  // no anchors, still whole
        {"abc", "xabcx", false},
        {"^35[0-9]\\d{1,}$", "3528\u0661", true},            // \d is any decimal digit
        {"^+(?![0-9]*$)[a-zA-Z ]+$", "Ramesh Kumar", true},  // a quantified anchor compiles in ICU
        {"^+(?![0-9]*$)[a-zA-Z ]+$", "1234", false},
        {"[a-z\\s]+", "a\u00A0b", true},  // \s includes NBSP
        {"^[#.0-9a-zA-Z\\s,-\\/\\(\\)]+$", "12, M.G. Road/(E)", true},
        {"^[#.0-9a-zA-Z\\s,-\\/\\(\\)]+$", "12 & 13", false},
        {"\\p{L}+", "हिंदी", false},  // vowel signs are marks, not letters
        {"[\\p{L}\\p{M}]+", "हिंदी", true},
    };
    for (const auto& c : cases) {
        auto regex = Regex::compile(c.pattern);
        ASSERT_TRUE(regex.ok()) << c.pattern << ": " << regex.error().message;
        EXPECT_EQ(regex->matches(c.text), c.matches) << c.pattern << " on \"" << c.text << "\"";
        // The one-call form has to agree with the compiled object on the same pattern and text.
        EXPECT_EQ(matchesPattern(c.pattern, c.text), c.matches) << c.pattern;
    }
}

TEST(RegexTest, InvalidPatternIsAnErrorAndNoMatch) {
    // In order: an open group, an open set, a minimum of 2 above the maximum of 1, a backslash
    // with nothing after it, and a look-behind of unbounded length, which ICU refuses.
    for (const char* pattern : {"(", "[a-", "a{2,1}", "\\", "(?<=a+)b"}) {
        auto regex = Regex::compile(pattern);
        ASSERT_FALSE(regex.ok()) << pattern;
        EXPECT_EQ(regex.error().code, Regex::kInvalidPattern);
        EXPECT_FALSE(matchesPattern(pattern, "a")) << pattern;
    }
}

TEST(RegexTest, CatastrophicPatternTimesOutToNoMatch) {
    const std::string text = std::string(40, 'a');  // without a limit this backtracks for ages
    // The text has no b, so a backtracking matcher tries the ways of dividing the 40 letters
    // between the inner and the outer +, 2^39 of them for the full run alone.
    auto regex = Regex::compile("(a+)+b", {.caseInsensitive = false, .timeLimit = 5});
    ASSERT_TRUE(regex.ok());
    auto outcome = regex->wholeMatch(text);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().code, Regex::kTimedOut);
    EXPECT_FALSE(regex->matches(text));
    EXPECT_FALSE(regex->firstMatch(text).has_value());
    EXPECT_FALSE(matchesPattern("(a+)+b", text, 5));

    // The same limit leaves ordinary work alone.
    EXPECT_TRUE(regex->matches("aaab"));
}

TEST(RegexTest, SearchesReportUtf8PositionsLeftToRightWithoutOverlap) {
    auto expiry = Regex::compile("(0[1-9]|1[0-2])\\/[0-9]{2}");
    ASSERT_TRUE(expiry.ok());
    const std::string text = "₹ 01/2027 and 112/27";
    // Offsets count bytes: the rupee sign takes 3 and the space 1, so the first match starts at 4.
    // In "112/27" the try at byte 16 reads "11" and then finds no slash, so the match starts one
    // byte later, at 17.
    EXPECT_EQ(expiry->allMatches(text), (std::vector<RegexMatch>{{4, 5, "01/20"}, {17, 5, "12/27"}}));
    EXPECT_EQ(expiry->firstMatch(text), (RegexMatch{4, 5, "01/20"}));
    EXPECT_EQ(expiry->firstMatch("no date"), std::nullopt);

    auto card = Regex::compile("\\b(?:\\d[ -]?){12,19}\\b");
    ASSERT_TRUE(card.ok());
    auto found = card->allMatches("VISA 4111 1111 1111 1111 12/27");
    ASSERT_EQ(found.size(), 1u);
    // The 16 card digits and the 2 of the month make 18, still within the limit of 19, and the
    // slash after them gives the closing word boundary.
    EXPECT_EQ(found[0].text, "4111 1111 1111 1111 12");  // greedy: the date's month joins the number
}

TEST(RegexTest, ReplacingAllMatches) {
    auto nonDigits = Regex::compile("[^0-9]");
    ASSERT_TRUE(nonDigits.ok());
    // The Arabic-Indic digit goes too: [^0-9] matches it, although \d would count it as a digit.
    EXPECT_EQ(nonDigits->replacingAll("4111-1111 ab\u0661", "").valueOr("?"), "41111111");

    auto armour = Regex::compile("-----BEGIN ([A-Z ]+)-----", {.caseInsensitive = true, .timeLimit = 0});
    ASSERT_TRUE(armour.ok());
    // $1 puts back the captured text in the case of the input, and the text after the match is
    // copied through unchanged.
    EXPECT_EQ(armour->replacingAll("-----begin public key-----MIGf", "<$1>").valueOr("?"),
              "<public key>MIGf");
    EXPECT_FALSE(armour->replacingAll("-----BEGIN X-----", "$7").ok());  // no such group
}

}  // namespace
