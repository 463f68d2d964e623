// The string-table parser: the accepted format with its escapes and comments, and broken files
// that must yield an error rather than part of a table.
#include <gtest/gtest.h>

#include <string>

#include "kit/StringsFile.h"

using namespace korvanta::kit;

namespace {

// Feeds in-memory tables to parseStringsFile and checks either the whole resulting table or the
// start of the error message. Accepted syntax, broken syntax and truncated input each have a test,
// and the last one allows success or failure but no damaged entry.
TEST(StringsFileTest, ReadsEntriesEscapesAndComments) {
    const std::string file =
        "\xEF\xBB\xBF/* Checkout screen\n   \"NOT\" = \"an entry\"; */\n"
        "\"PAY_NOW\" = \"Pay Now\";\n"
        "// \"ALSO_NOT\" = \"an entry\";\n"
        "\"QUOTE\"=\"Say \\\"hi\\\" \\\\ done\";   // trailing comment\n"
        "\"LINES\" =\n  \"one\\ntwo\\tthree\\r\";\n"
        "\"RUPEE\" = \"\\u20b9 \\U20B9 \\uD83D\\uDE00\";\n"
        "\"हिंदी\" = \"भुगतान करें\"; \"SAME_LINE\" = \"x\";\n"
        "\"EMPTY\" = \"\";\n"
        "\"UPI_ID_NOT_ACCEPTED\" = \"%@ is not accepted\";";
    auto table = parseStringsFile(file);
    ASSERT_TRUE(table.ok()) << table.error().message;
    EXPECT_EQ(*table, (StringsTable{
                          {"PAY_NOW", "Pay Now"},
                          {"QUOTE", "Say \"hi\" \\ done"},
                          {"LINES", "one\ntwo\tthree\r"},
                          {"RUPEE", "₹ ₹ 😀"},
                          {"हिंदी", "भुगतान करें"},
                          {"SAME_LINE", "x"},
                          {"EMPTY", ""},
                          {"UPI_ID_NOT_ACCEPTED", "%@ is not accepted"},
                      }));
    EXPECT_TRUE(parseStringsFile("").ok());
    EXPECT_TRUE(parseStringsFile("  /* only a comment */ \n").ok());
}

TEST(StringsFileTest, BrokenFileIsAnErrorNamingTheLine) {
    struct Case {
        const char* name;
        std::string file;
        const char* line;  // the start of the error message
    };
    const Case cases[] = {
        {"missing semicolon", "\"A\" = \"a\";\n\"B\" = \"b\"\n\"C\" = \"c\";", "line 3:"},
        {"missing equals", "\"A\" \"a\";", "line 1:"},
        {"unquoted key", "\"A\" = \"a\";\n\nB = \"b\";", "line 3:"},
        {"key without text", "\"A\";", "line 1:"},
        {"unterminated text", "\"A\" = \"a;\n", "line 2:"},
        {"unterminated comment", "\"A\" = \"a\";\n/* open", "line 2:"},
        {"unknown escape", "\"A\" = \"\\x41\";", "line 1:"},
        {"short \\u", "\"A\" = \"\\u12\";", "line 1:"},
        {"lone high surrogate", "\"A\" = \"\\uD83D\";", "line 1:"},
        {"lone low surrogate", "\"A\" = \"\\uDE00\";", "line 1:"},
        {"duplicate key", "\"A\" = \"a\";\n\"A\" = \"b\";", "line 2:"},
        {"trailing garbage", "\"A\" = \"a\"; x", "line 1:"},
        {"single slash", "\"A\" = \"a\"; / comment", "line 1:"},
        {"ill-formed UTF-8", "\"A\" = \"\xC3\x28\";", "not UTF-8"},
        {"UTF-16 file", std::string("\xFF\xFE\"\0A\0\"\0", 8), "not UTF-8"},
    };
    for (const auto& c : cases) {
        auto table = parseStringsFile(c.file);
        ASSERT_FALSE(table.ok()) << c.name;
        // rfind with position 0 can match only at the start, so this is a prefix test.
        EXPECT_EQ(table.error().message.rfind(c.line, 0), 0u) << c.name << ": " << table.error().message;
    }
}

TEST(StringsFileTest, EveryTruncationOfAValidFileIsWholeEntriesOrAnError) {
    const std::string file = "/* c */\n\"A\" = \"x\\\"y\";\n\"B\" = \"\\u00e9\";\n";
    for (size_t n = 0; n <= file.size(); ++n) {
        auto table = parseStringsFile(file.substr(0, n));
        if (!table.ok()) continue;
        for (const auto& [key, value] : *table) {
            EXPECT_TRUE((key == "A" && value == "x\"y") || (key == "B" && value == "é")) << n;
        }
    }
}

}  // namespace
