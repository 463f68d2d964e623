// Outside JSON within limits: nesting and size are refused before anything is built, and brackets
// inside strings are not nesting.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "kit/BoundedJSON.h"

using namespace korvanta::kit;

namespace {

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
    const std::string text = "\"" + std::string(8 * 1024 * 1024 - 2, 'x') + "\"";
    EXPECT_TRUE(parseBoundedJSON(text).is_string());
    EXPECT_TRUE(parseBoundedJSON(text + " ").is_discarded());
    EXPECT_EQ(parseBoundedJSON("[1, 2]", 6), nlohmann::json({1, 2}));
    EXPECT_TRUE(parseBoundedJSON("[1, 2] ", 6).is_discarded());
}

TEST(BoundedJSONTest, NestingOfAValueIsMeasuredNoDeeperThanTheLimit) {
    auto deep = nlohmann::json::parse(nested(65, "[", "]"));
    EXPECT_TRUE(isNestedDeeperThan(deep));
    EXPECT_FALSE(isNestedDeeperThan(deep, 65));
    EXPECT_FALSE(isNestedDeeperThan(nlohmann::json::parse(nested(64, "{\"a\":", "}"))));
    EXPECT_FALSE(isNestedDeeperThan(nlohmann::json("text"), 0));
    EXPECT_TRUE(isNestedDeeperThan(nlohmann::json::array(), 0));
    EXPECT_TRUE(isNestedDeeperThan(nlohmann::json{{"a", 1}, {"b", {1, {2}}}}, 2));
}

}  // namespace
