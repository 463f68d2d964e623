// Tests of the merchant-settings reply decoding and the module-wide settings.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Models/ModelFixtures.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/MerchantSettings.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// Checks how the merchant settings reply turns into a MerchantSettingModel, and how a refused
// reply names the value at fault. Tests start from the same fixture, change a value by JSON
// pointer, decode the result, and compare either the fields or the exact failure text. The two
// walks over the reply edit one shared JSON value in place and decode it directly, while the other
// tests go through decode and so through JSON text as well.
json settingsReply() { return loadFixture("merchant-settings.json"); }

// Writes the reply out as text first, so the parser is exercised too. Number kinds survive the
// trip: 7.0 is written as "7.0" and comes back as a floating-point value, not as an integer.
kit::Result<MerchantSettingModel> decode(const json& reply) {
    return MerchantSettingModel::decode(reply.dump());
}

TEST(MerchantSettingModel, RealisticReplyDecodes) {
    auto model = decode(settingsReply());
    // The streamed message is evaluated only when the assertion fails, so error() is not called on
    // a successful result.
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    EXPECT_EQ(model->message, "SUCCESS");
    // Must be an ASSERT: the next line dereferences data, and an EXPECT would carry on into an
    // empty optional.
    ASSERT_TRUE(model->data);
    const MerchantSettings& settings = model->data->merchantSettings;
    EXPECT_EQ(settings.regId, "2148853");
    EXPECT_EQ(settings.status, 1);
    // 15.5 and 5.0 have exact binary forms, so plain equality is enough here; a value such as 0.1
    // would need more care if computed.
    EXPECT_EQ(settings.timer, 15.5);
    EXPECT_EQ(settings.setting_one_click_timer, 5.0);
    // The limits are compared as text, so the two decimals of "1.00" have to survive decoding.
    EXPECT_EQ(settings.minTransactionAmt, "1.00");
    EXPECT_EQ(settings.maxTransactionAmt, "500000.00");
    EXPECT_EQ(settings.setting_term_condition_url, "https://www.korvanta.example/terms");
    EXPECT_EQ(settings.billing_tel, "9820012345");
    EXPECT_EQ(settings.cardBinLength, "6");
    EXPECT_EQ(settings.orderUrl, "");
    ASSERT_TRUE(settings.upiIntentList);
    ASSERT_EQ(settings.upiIntentList->size(), 3u);
    // The parentheses around the braced value are needed: the preprocessor does not treat braces
    // as grouping and would split the macro's arguments at the inner commas.
    EXPECT_EQ(settings.upiIntentList->at(1), (UpiIntentList{"PhonePe", "PhonePe", "phonepe://", "2"}));
    // Short-circuiting matters: the outer optional is tested before its upi and nbbl lists are
    // reached through it.
    ASSERT_TRUE(settings.iosUpiIntentList && settings.iosUpiIntentList->upi &&
                settings.iosUpiIntentList->nbbl);
    EXPECT_EQ(settings.iosUpiIntentList->upi->at(2),
              (DefaultIntentList{"in.org.npci.upiapp", "bhim://", "BHIM"}));
    EXPECT_EQ(settings.iosUpiIntentList->nbbl->size(), 1u);
    ASSERT_TRUE(settings.countryList);
    EXPECT_EQ(settings.countryList->front(), (Country{"91", "India", "IN"}));
}

// Every value of the realistic reply is read under its exact key and with its type: a value of
// another JSON type anywhere fails the whole reply and the failure names where.
TEST(MerchantSettingModel, EveryValueOfTheReplyIsTypeChecked) {
    // One copy serves the whole walk, because withReplaced restores each value after its check.
    // allNodes returns its own pointers and paths, so editing the reply does not disturb the loop.
    json reply = settingsReply();
    for (const auto& node : allNodes(reply)) {
        SCOPED_TRACE(node.path);
        // The wrong value is worked out from the original before the slot is overwritten: a number
        // becomes "5", a string 5, an array {} and an object "x". A failed ASSERT inside the
        // lambda returns from the lambda only, so the original value is still put back and the
        // walk continues.
        withReplaced(reply, node.pointer, wrongTypeFor(reply[node.pointer]), [&](const json& edited) {
            auto result = decodeModelFromJSON<MerchantSettingModel>(edited);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
    }
}

// Null counts as absent for every optional value; the two required keys and list elements fail.
TEST(MerchantSettingModel, NullIsAbsentExceptWhereAValueIsRequired) {
    json reply = settingsReply();
    for (const auto& node : allNodes(reply)) {
        SCOPED_TRACE(node.path);
        // inList is true only for a direct list element: countryList[3] may not be null, while
        // countryList[3].country_name may. A null "data" is accepted as well, although the
        // MerchantSettings inside it is required.
        bool required = node.inList || node.path == "code" || node.path == "data.MerchantSettings";
        withReplaced(reply, node.pointer, nullptr, [&](const json& edited) {
            auto result = decodeModelFromJSON<MerchantSettingModel>(edited);
            // Checks both directions at once: a null that should be tolerated must decode, and one
            // that should not must fail.
            ASSERT_EQ(result.ok(), !required);
            if (required) {
                EXPECT_EQ(result.error().message, kMissing + " (" + node.path + ")");
            }
        });
    }
}

TEST(MerchantSettingModel, FailuresNameTheKeyPath) {
    struct Case {
        const char* pointer;
        std::optional<json> value;  // nullopt removes the key
        std::string message;
    };
    // The three wrong numbers for code fail for different reasons: "0" is text, 0.5 has a
    // fraction, and 1e20 is whole but beyond even a 64-bit integer, whose limit is about 9.2e18.
    const Case cases[] = {
        {"/code", std::nullopt, kMissing + " (code)"},
        {"/code", "0", kWrongFormat + " (code)"},
        {"/code", 0.5, kWrongFormat + " (code)"},
        {"/code", 1e20, kWrongFormat + " (code)"},
        {"/data", json::object(), kMissing + " (data.MerchantSettings)"},
        {"/data/MerchantSettings/timer", "15", kWrongFormat + " (data.MerchantSettings.timer)"},
        {"/data/MerchantSettings/status", 1.5, kWrongFormat + " (data.MerchantSettings.status)"},
        {"/data/MerchantSettings/status", "1", kWrongFormat + " (data.MerchantSettings.status)"},
        {"/data/MerchantSettings/maxCardLength", 19, kWrongFormat + " (data.MerchantSettings.maxCardLength)"},
        {"/data/MerchantSettings/cardBinLength", 6, kWrongFormat + " (data.MerchantSettings.cardBinLength)"},
        {"/data/MerchantSettings/countryList/3/country_name", 1,
         kWrongFormat + " (data.MerchantSettings.countryList[3].country_name)"},
        // The working key is not kept, yet a reply with a malformed one is still refused.
        {"/data/MerchantSettings/workingKey", 12345, kWrongFormat + " (data.MerchantSettings.workingKey)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        // The fixture is loaded anew for each case, so one edit cannot leak into the next.
        auto result = decode(edited(settingsReply(), c.pointer, c.value));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(MerchantSettingModel, AcceptedShapesOfTheReply) {
    struct Case {
        const char* pointer;
        std::optional<json> value;
        std::function<void(const MerchantSettingModel&)> check;
    };
    // In this table std::nullopt removes the key while nullptr writes a JSON null, and for "data"
    // both must give an empty optional. Numbers convert when nothing is lost: 7.0 is accepted as
    // the integer 7 and 15 as the timer 15.0, whereas a status of 1.5 is refused in the failure
    // table.
    const Case cases[] = {
        {"/data", std::nullopt, [](const auto& m) { EXPECT_FALSE(m.data); }},
        {"/data", nullptr, [](const auto& m) { EXPECT_FALSE(m.data); }},
        {"/data/MerchantSettings", json::object(),
         [](const auto& m) {
             ASSERT_TRUE(m.data);
             // An empty object is a present payload with nothing set, which differs from a missing
             // one: data holds a value, and its settings equal a default-constructed
             // MerchantSettings.
             EXPECT_EQ(m.data->merchantSettings, MerchantSettings{});
         }},
        {"/code", 7.0, [](const auto& m) { EXPECT_EQ(m.code, 7); }},
        {"/data/MerchantSettings/timer", 15,
         [](const auto& m) { EXPECT_EQ(m.data->merchantSettings.timer, 15.0); }},
        {"/data/MerchantSettings/status", -2.0,
         [](const auto& m) { EXPECT_EQ(m.data->merchantSettings.status, -2); }},
        {"/data/MerchantSettings/countryList", json::array(),
         [](const auto& m) { EXPECT_EQ(m.data->merchantSettings.countryList, std::vector<Country>{}); }},
        // Only "schemeUrl" names a default app's scheme.
        {"/data/MerchantSettings/iosUpiIntentList/UPI/0",
         json{{"pkgName", "com.phonepe.app"}, {"schemeURL", "phonepe://"}, {"appName", "PhonePe"}},
         [](const auto& m) {
             // The unrecognised spelling is dropped without an error, so only the middle field is
             // empty while the package and app names are still read.
             EXPECT_EQ(m.data->merchantSettings.iosUpiIntentList->upi->front(),
                       (DefaultIntentList{"com.phonepe.app", std::nullopt, "PhonePe"}));
         }},
        // Keys that differ only in case are other keys: ignored, whatever they hold.
        {"/data/MerchantSettings/RegId", 42,
         [](const auto& m) { EXPECT_EQ(m.data->merchantSettings.regId, "2148853"); }},
        {"/data/merchantSettings", json::array(), [](const auto& m) { EXPECT_TRUE(m.data); }},
        {"/Code", "x", [](const auto& m) { EXPECT_EQ(m.code, 0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        auto result = decode(edited(settingsReply(), c.pointer, c.value));
        ASSERT_TRUE(result.ok()) << result.error().message;
        c.check(*result);
    }
}

TEST(MerchantSettingModel, WorkingKeyIsNotKept) {
    auto reply = settingsReply();
    const std::string workingKey = reply["data"]["MerchantSettings"]["workingKey"];
    // Guards the comparison below: without a key in the fixture, the two replies would not differ
    // in any meaningful way and the test would prove nothing.
    ASSERT_FALSE(workingKey.empty());
    auto model = decode(reply);
    ASSERT_TRUE(model.ok());
    // Nothing decoded holds the key: the settings are the same as from a reply without it.
    auto without = decode(edited(reply, "/data/MerchantSettings/workingKey", std::nullopt));
    ASSERT_TRUE(without.ok());
    EXPECT_EQ(model->data->merchantSettings, without->data->merchantSettings);
}

}  // namespace
}  // namespace korvanta::modeltests
