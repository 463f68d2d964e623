// Tests of the strict decoding layer: the value kinds, absence, and the key path of a failure.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "korvanta/Models/Decoding.h"

namespace korvanta::decodingtests {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// One field of every kind the layer reads, plus a nested record and a list of records.
struct Leaf {
    // Sample has a "text" of its own, so a failure in here is told apart by its path alone:
    // "leaf.text" or "leaves[2].text" against "text".
    std::optional<std::string> text;
    bool operator==(const Leaf&) const = default;
};
struct Sample {
    std::optional<std::string> text;
    std::optional<std::int64_t> integer;
    std::optional<double> real;
    std::optional<float> single;
    std::optional<bool> flag;
    std::optional<Leaf> leaf;
    std::optional<std::vector<Leaf>> leaves;
    std::optional<std::vector<std::string>> texts;
    // Not optional, so it has no way to show absence and is read with decode(). The tests send 1
    // or 3, and a 3 that comes back cannot be this default.
    std::int64_t required = 0;
};

// The decoding templates reach this overload through argument-dependent lookup on Leaf, so it has
// to stay in the same namespace as Leaf.
void decodeRecord(KeyedDecodingContainer& container, Leaf& out) {
    container.decodeIfPresent("text", out.text);
}

// The order of these calls is part of what is tested: the first fault met is the one reported, so
// moving a line changes the messages expected in FailureNamesTheKeyPathOfTheFirstFault.
void decodeRecord(KeyedDecodingContainer& container, Sample& out) {
    container.decodeIfPresent("text", out.text);
    container.decodeIfPresent("integer", out.integer);
    container.decodeIfPresent("real", out.real);
    container.decodeIfPresent("single", out.single);
    container.decodeIfPresent("flag", out.flag);
    container.decodeIfPresent("leaf", out.leaf);
    container.decodeIfPresent("leaves", out.leaves);
    container.decodeIfPresent("texts", out.texts);
    // Read last, so that a fault in an optional field is reported ahead of a missing or mistyped
    // "required".
    container.decode("required", out.required);
}

// Pastes the value in as raw JSON, so text must bring its own quotes: key text with value "7" in
// quotes gives {"required": 1, "text": "7"}. The valid "required" is there so that a failure can
// come only from the field under test.
kit::Result<Sample> decodeWith(const std::string& key, const std::string& value) {
    return decodeModel<Sample>("{\"required\": 1, \"" + key + "\": " + value + "}");
}

// Held as std::string so that the tests can append a path in brackets with +.
const std::string kWrongFormat(kDecodingWrongFormatText);
const std::string kMissing(kDecodingMissingText);

TEST(Decoding, EachValueKindTakesOnlyItsOwnJSONType) {
    struct Case {
        const char* key;
        const char* json;
        bool accepted;
    };
    // "real" takes 7 as well as 7.25, since JSON has a single number type, but there is no
    // conversion between text, numbers and true/false. One bad element fails the whole list, as in
    // ["a", 2]. Integers and floats have range rules too and get tests of their own.
    const Case cases[] = {
        {"text", "\"7\"", true},    {"text", "\"\"", true},
        {"text", "7", false},       {"text", "true", false},
        {"text", "[\"7\"]", false}, {"text", "{}", false},
        {"real", "7", true},        {"real", "7.25", true},
        {"real", "-1e300", true},   {"real", "\"7.25\"", false},
        {"real", "false", false},   {"flag", "true", true},
        {"flag", "1", false},       {"flag", "\"true\"", false},
        {"leaf", "{}", true},       {"leaf", "[]", false},
        {"leaf", "\"x\"", false},   {"leaves", "[]", true},
        {"leaves", "{}", false},    {"texts", "[\"a\", \"b\"]", true},
        {"texts", "\"a\"", false},  {"texts", "[\"a\", 2]", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.json);
        auto result = decodeWith(c.key, c.json);
        EXPECT_EQ(result.ok(), c.accepted);
        // EXPECT_EQ does not stop the test, so the result is asked again before its error is read.
        // A substring is enough because the path varies: a bad list element adds its index to the
        // key.
        if (!c.accepted && !result.ok()) {
            EXPECT_THAT(result.error().message, HasSubstr(kWrongFormat));
        }
    }
}

TEST(Decoding, IntegersMustBeWholeNumbersWithinSigned64Bits) {
    struct Case {
        const char* json;
        std::optional<std::int64_t> value;  // nullopt: the decode fails
    };
    // The value counts, not the spelling: 15.0 and 1e3 are whole and pass, 1.5 does not.
    // 9223372036854775808 is 2^63, one above INT64_MAX, and must fail instead of wrapping to a
    // negative number. 9.3e18 is whole but also above 2^63, which is about 9.22e18.
    const Case cases[] = {
        {"15", 15},
        {"-15", -15},
        {"15.0", 15},
        {"1e3", 1000},
        {"-0.0", 0},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"18446744073709551615", std::nullopt},
        {"9.3e18", std::nullopt},
        {"1e20", std::nullopt},
        {"1.5", std::nullopt},
        {"-0.5", std::nullopt},
        {"true", std::nullopt},
        {"\"15\"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = decodeWith("integer", c.json);
        // Has to be an ASSERT: the lines below read the value or the error depending on the
        // expected outcome, which is right only if the actual one agrees.
        ASSERT_EQ(result.ok(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(result->integer, c.value);
        } else {
            EXPECT_EQ(result.error().message, kWrongFormat + " (integer)");
        }
    }
}

TEST(Decoding, FloatsMustFitTheThirtyTwoBitRange) {
    struct Case {
        const char* json;
        bool accepted;
    };
    // The largest float is about 3.4028e38, so 3.4e38 passes and 3.5e38 fails, with either sign.
    // Too small is no fault: 1e-60 is accepted. null passes as an absent value.
    const Case cases[] = {
        {"0", true},       {"12.5", true},     {"3.4e38", true}, {"-3.4e38", true},  {"1e-60", true},
        {"3.5e38", false}, {"-3.5e38", false}, {"1e300", false}, {"\"1.5\"", false}, {"null", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = decodeWith("single", c.json);
        EXPECT_EQ(result.ok(), c.accepted);
    }
    EXPECT_FLOAT_EQ(*decodeWith("single", "12.5")->single, 12.5f);
    // The smallest positive float is about 1.4e-45, so 1e-60 rounds to zero.
    EXPECT_EQ(*decodeWith("single", "1e-60")->single, 0.0f);
}

TEST(Decoding, NullAndAbsenceLeaveOptionalsEmptyButFailRequiredFields) {
    auto allNull = decodeModel<Sample>(
        R"({"required": 3, "text": null, "integer": null, "real": null, "single": null, "flag": null,
            "leaf": null, "leaves": null, "texts": null})");
    ASSERT_TRUE(allNull.ok()) << allNull.error().message;
    EXPECT_FALSE(allNull->text || allNull->integer || allNull->real || allNull->single || allNull->flag ||
                 allNull->leaf || allNull->leaves || allNull->texts);
    // Shows that the nulls around it did not stop the required field from being read.
    EXPECT_EQ(allNull->required, 3);

    // An absent key, a null and keys in other letter case all end in the same message, with the
    // key as the record spells it.
    for (const char* json : {R"({})", R"({"required": null})", R"({"Required": 1, "REQUIRED": 1})"}) {
        SCOPED_TRACE(json);
        auto result = decodeModel<Sample>(json);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, kMissing + " (required)");
    }
}

TEST(Decoding, KeysMatchExactlyAndUnknownKeysAreIgnored) {
    // The near misses hold values of the wrong type for "text", so a looser key match would fail
    // the decode or lose "kept".
    auto result = decodeModel<Sample>(
        R"({"required": 1, "Text": 5, "TEXT": [], "text ": {}, "other": {"deep": [1, 2]}, "text": "kept"})");
    ASSERT_TRUE(result.ok()) << result.error().message;
    EXPECT_EQ(result->text, "kept");
}

TEST(Decoding, FailureNamesTheKeyPathOfTheFirstFault) {
    struct Case {
        const char* json;
        std::string message;
    };
    // List indexes count from zero: in [{"text": "a"}, {}, {"text": false}] the empty object at
    // index 1 is fine, because its text is optional, and the fault is at leaves[2].text. The last
    // case has two faults, 1.5 for an integer and no "required", and names "integer" because that
    // is read first.
    const Case cases[] = {
        {R"({"required": 1, "leaf": {"text": 1}})", kWrongFormat + " (leaf.text)"},
        {R"({"required": 1, "leaves": [{"text": "a"}, {}, {"text": false}]})",
         kWrongFormat + " (leaves[2].text)"},
        {R"({"required": 1, "leaves": [{}, 7]})", kWrongFormat + " (leaves[1])"},
        // A null element of a list is a missing value, not an absent one.
        {R"({"required": 1, "texts": ["a", "b", null]})", kMissing + " (texts[2])"},
        // Fields are read in order: the earlier fault is the one reported.
        {R"({"required": "1", "text": 1})", kWrongFormat + " (text)"},
        {R"({"text": "x", "integer": 1.5})", kWrongFormat + " (integer)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        auto result = decodeModel<Sample>(c.json);
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(Decoding, InputThatIsNoJSONObjectFailsWithoutAPath) {
    // Where an entry is an object it has a valid "required", so the failure comes from the syntax
    // or the value and not from a missing field. The parser is held to strict JSON: no trailing
    // comma, no text after the object, no comments.
    const std::string cases[] = {
        "",
        "{",
        "{\"required\": 1,}",
        "{\"required\": 1} trailing",
        "[{\"required\": 1}]",
        "\"text\"",
        "1",
        "null",
        "{\"required\": 1, \"text\": \"\xC3\x28\"}",  // ill-formed UTF-8
        "{\"required\": 1, \"real\": 1e400}",         // beyond any double
        "/* comment */ {\"required\": 1}",
    };
    for (const auto& json : cases) {
        SCOPED_TRACE(json);
        auto result = decodeModel<Sample>(json);
        ASSERT_FALSE(result.ok());
        // Exact equality proves that no bracketed path is added when the input fails before a key
        // is read.
        EXPECT_EQ(result.error().message, kWrongFormat);
    }
}

TEST(Decoding, CheckedFieldIsTypeCheckedButNotKept) {
    // null passes because it counts as absent, while a number in place of text is a fault.
    const std::pair<const char*, bool> cases[] = {{"\"k3y\"", true}, {"null", true}, {"42", false}};
    for (const auto& [value, accepted] : cases) {
        SCOPED_TRACE(value);
        auto json = nlohmann::json::parse(std::string("{\"secret\": ") + value + "}");
        DecodingState state;
        // Uses the container directly, since a checked field has no member to be stored in. The
        // outcome can be seen only in the state, which the container reports to.
        KeyedDecodingContainer container(json, state);
        container.checkIfPresent<std::string>("secret");
        EXPECT_EQ(!state.failed(), accepted);
        if (!accepted) {
            EXPECT_THAT(state.error().message, EndsWith("(secret)"));
        }
    }
}

}  // namespace korvanta::decodingtests
