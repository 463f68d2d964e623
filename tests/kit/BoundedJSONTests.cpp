// Outside JSON within limits: nesting and size are refused, and brackets inside strings are not
// nesting. Within them the document is nlohmann's own parse of the text, to the bit.
#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "gateway/Scenario.h"
#include "kit/BoundedJSON.h"
#include "kit/SameJSON.h"

using namespace korvanta::kit;
using korvanta::testing::sameJSON;

namespace {

// Compares the bounded JSON reader and writer with nlohmann's own, and checks the limits the
// reader adds. Generated texts, built here by repeating an opening and a closing piece around a
// core, sit exactly at the depth limit or one level past it. Long lists of edge cases and the
// gateway's standard replies are then parsed by both readers and must agree. The remaining tests
// cover measuring the depth of a parsed value, wiping its strings in place, and writing it out
// exactly as dump() does.
std::string nested(size_t depth, std::string_view open, std::string_view close, std::string_view core = "1") {
    std::string text;
    for (size_t i = 0; i < depth; ++i) text += open;
    text += core;
    for (size_t i = 0; i < depth; ++i) text += close;
    return text;
}

TEST(BoundedJSONTest, ParsesUpToTheLimitsAndRefusesBeyond) {
    struct Case {
        const char* name;
        std::string text;
        bool parses;
    };
    // An enclosing array adds one level to its children: around a child of 64 levels it makes 65,
    // which is refused, while two children of 63 make 64, because siblings do not add up. The pair
    // "[{" nests two levels at a time, so 50000 repeats are a hundred thousand deep. The string
    // case ends in an escaped backslash right before the closing quote, which must not be read as
    // escaping that quote.
    const Case cases[] = {
        {"arrays at the depth limit", nested(64, "[", "]"), true},
        {"arrays one level deeper", nested(65, "[", "]"), false},
        {"objects at the depth limit", nested(64, "{\"a\":", "}"), true},
        {"objects one level deeper", nested(65, "{\"a\":", "}"), false},
        {"mixed, a hundred thousand deep", nested(50000, "[{\"k\":", "}]"), false},
        {"unclosed, a million deep", std::string(1000000, '['), false},
        {"brackets in strings are text", "[\"" + std::string(100, '[') + "\\\"{{{\\\\\"]", true},
        {"an escaped quote does not end the string", nested(64, "[", "]", "\"\\\"[[\""), true},
        {"siblings do not add up", "[" + nested(64, "[", "]") + "," + nested(63, "[", "]") + "]", false},
        {"siblings below the limit", "[" + nested(63, "[", "]") + "," + nested(63, "[", "]") + "]", true},
        {"not JSON within the limits", "{\"a\":", false},
    };
    for (const auto& c : cases) {
        auto value = parseBoundedJSON(c.text);
        EXPECT_EQ(!value.is_discarded(), c.parses) << c.name;
    }
}

TEST(BoundedJSONTest, SizeLimitCountsBytes) {
    // The two quotes and the filling make exactly 8 MiB, 8388608 bytes. The space added in the
    // second check is valid JSON white space, so only the size can be what refuses it.
    const std::string text = "\"" + std::string(8 * 1024 * 1024 - 2, 'x') + "\"";
    EXPECT_TRUE(parseBoundedJSON(text).is_string());
    EXPECT_TRUE(parseBoundedJSON(text + " ").is_discarded());
    // "[1, 2]" is six bytes long and just fits. With the trailing space it is seven bytes and
    // refused.
    EXPECT_EQ(parseBoundedJSON("[1, 2]", 6), nlohmann::json({1, 2}));
    EXPECT_TRUE(parseBoundedJSON("[1, 2] ", 6).is_discarded());
}

TEST(BoundedJSONTest, ReadsEveryTextAsNlohmannDoes) {
    using namespace std::string_literals;
    const std::string long8 = std::string(13, 'x');  // runs that cross the eight-byte scan
    // No expected results are written down, because nlohmann's parse of the same text supplies
    // them, refusals included. The entries holding a zero byte need the s suffix: a plain literal
    // turned into a string would end at that byte, and the case would test nothing.
    const std::string cases[] = {
        // Numbers: which type, the float's value, and the grammar's edges.
        "0", "-0", "0.0", "-0.0", "1", "-1", "18446744073709551615", "18446744073709551616",
        "9223372036854775808", "-9223372036854775808", "-9223372036854775809",
        "123456789012345678901234567890", "-123456789012345678901234567890", "1e2", "1E+2", "1e-2", "1.5",
        "-1.5e-3", "0e0", "0.1000000000000000055511151231257827021181583404541015625",
        "2.2250738585072011e-308", "4.9e-324", "2e-324", "1e-400", "-1e-400", "1.7976931348623157e308",
        "1.7976931348623159e308", "1e400", "-1e400", "1" + std::string(400, '0'), "01", "-01", "-", "+1",
        "1.", ".5", "1e", "1e+", "1.0e-", "0x10", "Infinity", "NaN", "-Infinity", "1 2", "[1.5e3,-0,7]",
        // Strings: escapes, surrogate pairs, control characters and well-formed UTF-8 only.
        R"("")", R"("a\"b\\c\/d\b\f\n\r\t")", R"("\u0000")", R"("\u00e9\u20AC\uFFFF")", R"("\ud83d\ude00")",
        R"("\uD83D\uDE00")", R"("\ud83d")", R"("\ude00")", R"("\ud83dx")", R"("\ud83d\u0041")",
        R"("\ud83d\ud83d")", R"("\u12")", R"("\u12g4")", R"("\x")", R"("\'")", R"("\)", "\"a\tb\"",
        "\"\x7f\"", "\"\x1f\"", "\"é€😀\"", "\"\xc0\xaf\"", "\"\xc1\xbf\"", "\"\xe0\x80\xaf\"",
        "\"\xe0\xa0\x80\"", "\"\xed\xa0\x80\"", "\"\xed\x9f\xbf\"", "\"\xef\xbf\xbf\"",
        "\"\xf0\x8f\xbf\xbf\"", "\"\xf0\x90\x80\x80\"", "\"\xf4\x8f\xbf\xbf\"", "\"\xf4\x90\x80\x80\"",
        "\"\xf5\x80\x80\x80\"", "\"\xe2\x82\"", "\"\xe2\x82", "\"\x80\"", "\"\xff\"", "\"abc",
        "\"" + long8 + "\\n" + long8 + "\"", "\"" + long8 + "\xc3\xa9" + long8 + "\"",
        "\"" + long8 + "\x01" + long8 + "\"", "\"" + long8, "\xc3\xa9", "[\"a\"\xc3\xa9]",
        // Structure, white space, literals and what may follow a document.
        "", " ", "[]", "{}", "[ ]", "{ }", "[1,]", "[,1]", "[1,,2]", "[1 2]", R"({"a":1,})", R"({"a" 1})",
        R"({"a":})", R"({a:1})", R"({1:1})", R"({"a":1 "b":2})", R"({"a":1,"a":2})",
        R"({"b":1,"a":{"x":[]},"a":true,"":null})", " \t\n\r[ 1 , {\"k\" : \"v\" } ]\r\n", "[1]x", "[1] ]",
        "[1]]", "{}}", "[", "{", "\f1", "\v1", "tru", "truex", "nul", "True", "[true,false,null]",
        "[true false]", "/*c*/1", "// c\n1", "\xEF\xBB\xBF{}", "\xEF\xBB\xBF", "\xEF\xBB{}",
        " \xEF\xBB\xBF{}", "\xEF\xBB\xBF \"x\" ",
        // nlohmann ends its input at a zero byte outside strings.
        "1\0garbage"s, "[1] \0]"s, "\0"s, "[1\0]"s, "\"a\0\""s, "\xEF\xBB\xBF\0"s, "tr\0ue"s};
    // Type and text, readable even when a faulty parse lets ill-formed UTF-8 through.
    const auto show = [](const nlohmann::json& v) {
        return std::string(v.type_name()) + " " +
               v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    };
    for (const auto& text : cases) {
        // With exceptions off, a malformed text gives a discarded value, so refusals can be
        // compared like any other result.
        const auto expected = nlohmann::json::parse(text, nullptr, false);
        const auto parsed = parseBoundedJSON(text);
        // A plain == would be too lenient here, since nlohmann treats the integer 1 and the float
        // 1.0 as equal.
        EXPECT_TRUE(sameJSON(parsed, expected))
            << testing::PrintToString(text) << " gives " << show(parsed) << ", nlohmann " << show(expected);
    }
    // The depth counts every byte's brackets, even those past the zero byte the parser stops at.
    EXPECT_TRUE(parseBoundedJSON("1\0"s + std::string(65, '[')).is_discarded());
    // 64 brackets are still within the limit, so the text reaches the parser, which stops at the
    // zero byte and returns the 1 before it.
    EXPECT_EQ(parseBoundedJSON("1\0"s + std::string(64, '[')), 1);
}

TEST(BoundedJSONTest, ReadsTheGatewayRepliesAsNlohmannDoes) {
    auto scenario = korvanta::gateway::Scenario::standard();
    int documents = 0;
    for (const auto& path : scenario.paths()) {
        const auto reply = scenario.take(path);
        // Paths without a reply and replies that are not JSON are passed over.
        if (!reply || reply->contentType != "application/json") continue;
        const auto expected = nlohmann::json::parse(reply->body, nullptr, false);
        // Without this check, two parsers that both refuse a broken reply would count as agreeing.
        EXPECT_FALSE(expected.is_discarded()) << path;
        EXPECT_TRUE(sameJSON(parseBoundedJSON(reply->body), expected)) << path;
        ++documents;
    }
    // Guards against a loop that skips its way through and compares nothing.
    EXPECT_GT(documents, 5);
}

TEST(BoundedJSONTest, NestingOfAValueIsMeasuredNoDeeperThanTheLimit) {
    // Parsed by nlohmann directly, because the bounded reader would refuse these 65 levels and
    // leave nothing to measure.
    auto deep = nlohmann::json::parse(nested(65, "[", "]"));
    EXPECT_TRUE(isNestedDeeperThan(deep));
    EXPECT_FALSE(isNestedDeeperThan(deep, 65));
    EXPECT_FALSE(isNestedDeeperThan(nlohmann::json::parse(nested(64, "{\"a\":", "}"))));
    // A bare value has no nesting, so even a limit of 0 is not exceeded. An empty array already
    // counts as one level.
    EXPECT_FALSE(isNestedDeeperThan(nlohmann::json("text"), 0));
    EXPECT_TRUE(isNestedDeeperThan(nlohmann::json::array(), 0));
    // The object is level 1, the array under "b" level 2 and the array holding 2 level 3, which is
    // more than 2.
    EXPECT_TRUE(isNestedDeeperThan(nlohmann::json{{"a", 1}, {"b", {1, {2}}}}, 2));
}

// A reply that held a secret: every string's own buffer, the bytes past its text included, is
// zero afterwards (the buffers stay the strings', so they can be read); the keys and the other
// values stay.
TEST(BoundedJSONTest, WipesEveryStringOfADocumentWhereItLies) {
    // Short and long texts are mixed because common string implementations keep the short ones
    // inside the string object and the long one on the heap. Both kinds of buffer have to be
    // wiped.
    auto reply = parseBoundedJSON(R"({"registrationToken":{"id":"RT-55120","token":"a91f0c7e2d"},)"
                                  R"("senderId":["9223000000","a text too long for a small-string buffer"],)"
                                  R"("verified":true,"count":3})");
    // Remembers where a string's bytes lay and how much room they had before the wipe.
    struct Buffer {
        const std::string* text;
        const char* bytes;
        size_t capacity;
    };
    std::vector<Buffer> buffers;
    // Walks the document with a list of values still to visit. Pointers are kept, since copying a
    // value would also copy its strings, and the buffers watched would no longer be the document's
    // own.
    std::vector<nlohmann::json*> pending{&reply};
    while (!pending.empty()) {
        auto* item = pending.back();
        pending.pop_back();
        if (item->is_string()) {
            const auto& text = item->get_ref<const std::string&>();
            buffers.push_back({&text, text.data(), text.capacity()});
        }
        if (item->is_structured())
            for (auto& member : *item) pending.push_back(&member);
    }
    // Two strings in the object and two in the array. Were the walk to miss one, the checks below
    // would pass without having looked at it.
    ASSERT_EQ(buffers.size(), 4u);

    wipeStrings(reply);
    for (const auto& buffer : buffers) {
        // The address must not change: a string that moved to a new buffer would leave the old
        // bytes behind in memory.
        EXPECT_EQ(buffer.text->data(), buffer.bytes);
        // Looks at the whole capacity, not only the length, which is 0 after the wipe.
        EXPECT_TRUE(std::all_of(buffer.bytes, buffer.bytes + buffer.capacity, [](char c) { return c == 0; }));
    }
    EXPECT_EQ(reply, nlohmann::json::parse(R"({"registrationToken":{"id":"","token":""},"senderId":["",""],)"
                                           R"("verified":true,"count":3})"));
}

// The text a request or a store file is written as: byte for byte what dump() writes, compact or
// indented, however often its buffer grows on the way.
TEST(BoundedJSONTest, WritesWithoutCopiesWhatDumpWrites) {
    // The 5000-character string and the 300 repeated ones make the output long, so that the buffer
    // has to grow both within one value and between many small ones. The others cover empty
    // strings, number limits, escapes and text outside ASCII.
    const nlohmann::json values[] = {
        nlohmann::json::object(),
        {{"registrationDeviceId", "RT-55120"}, {"type", "getToken"}},
        {{"challenge", {""}}, {"clVersion", ""}, {"nested", {{"a", {1, 2.5, -0.0, nullptr, true}}}}},
        {{"escapes", "\"quote\" back\\slash \u0001 tab\t"},
         {"hindi", "\u0928\u092e\u0938\u094d\u0924\u0947"}},
        {{"numbers", {18446744073709551615ULL, -9223372036854775807LL - 1, 1e300, 0.1}}},
        {{"long", std::string(5000, 'x')}, {"many", std::vector<std::string>(300, "RT-55120")}},
        "a bare text",
    };
    for (const auto& value : values) {
        EXPECT_EQ(dumpWithoutCopies(value), value.dump());
        // The last argument is a tail written after the document, here the newline.
        EXPECT_EQ(dumpWithoutCopies(value, 2, "\n"), value.dump(2) + "\n");
    }
    // The bytes FF and FE never occur in UTF-8. dump() throws on them by default, and this writer
    // has to do the same; it may not write altered text.
    const nlohmann::json broken = {{"text", "\xff\xfe"}};
    EXPECT_THROW(dumpWithoutCopies(broken), nlohmann::json::type_error);
}

}  // namespace
