// Tests of the zip-lookup and customer-validation reply decoding.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Models/ModelFixtures.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/ValidateCustomerModel.h"
#include "korvanta/Models/ZipLookupModel.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// Decodes zip-lookup and customer-validation replies and checks the fields read, the fields left
// absent and the text of the errors. The two realistic replies serve twice: the table tests
// compare them with hand-built models, and a template shared by both models alters them one node
// at a time and derives the expected error from the node's path. Neither reply holds a list, so
// the template can expect null to be accepted at every node.
const char* const kZipReply = R"({
    "message": "SUCCESS",
    "data": {"zipCodeDetails": {"state": "Maharashtra", "country_alpha2_code": "IN", "city": "Mumbai",
                                "country_name": "India", "district": "Mumbai Suburban"}},
    "code": 0,
    "messageDesc": "ignored"
})";

// Here messageDesc is read, unlike in the zip reply, and customerId is the value that the model
// passes over.
const char* const kValidateReply = R"({
    "code": 0,
    "message": "SUCCESS",
    "data": {"isEmailExist": "Y", "isMobileNoExist": "N", "customerId": 88213},
    "messageDesc": "Customer validated"
})";

// Every value of the realistic reply is read with its type (a value of another JSON type fails the
// whole reply, naming where), except under the keys the model does not read, and null anywhere
// counts as absent.
template <typename Model>
void expectStrictEverywhere(const char* reply, const std::set<std::string>& unreadPaths) {
    json parsed = json::parse(reply);
    for (const auto& node : allNodes(parsed)) {
        SCOPED_TRACE(node.path);
        // The replacement is chosen from the present value so that its type is sure to differ. The
        // expected message names this node, so no earlier edit may still be in the JSON.
        withReplaced(parsed, node.pointer, wrongTypeFor(parsed[node.pointer]), [&](const json& edited) {
            auto result = Model::decode(edited.dump());
            // Unread keys may hold anything. The return leaves the lambda alone, and the null
            // check below still follows.
            if (unreadPaths.count(node.path)) {
                EXPECT_TRUE(result.ok());
                return;
            }
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
        // Null is accepted for containers as well: a null "data" simply leaves the whole part
        // absent.
        withReplaced(parsed, node.pointer, nullptr,
                     [&](const json& edited) { EXPECT_TRUE(Model::decode(edited.dump()).ok()); });
    }
}

TEST(ZipDetailsTest, RepliesDecodeWithAbsentFieldsWhereKeysAreMissingOrMisnamed) {
    struct Case {
        const char* name;
        const char* reply;
        ZipDetails expected;
    };
    // The values stand in the order message, data, code, and inside the details state, alpha-2
    // code, city, country name. Misnamed keys are ignored without an error, so the camel-case
    // reply keeps just "Goa". An empty "data" object still gives a ZipDataClass, only one without
    // details, so a reader has to check both levels before using a city.
    const Case cases[] = {
        {"realistic",
         kZipReply,
         {"SUCCESS", ZipDataClass{ZipCodeDetails{"Maharashtra", "IN", "Mumbai", "India"}}, 0}},
        {"only a city",
         R"({"code": 0, "data": {"zipCodeDetails": {"city": "Pune"}}})",
         {std::nullopt, ZipDataClass{ZipCodeDetails{std::nullopt, std::nullopt, "Pune", std::nullopt}}, 0}},
        {"camel-case country keys",
         R"({"data": {"zipCodeDetails": {"countryAlpha2Code": "IN", "countryName": "India", "state": "Goa"}}})",
         {std::nullopt, ZipDataClass{ZipCodeDetails{"Goa", std::nullopt, std::nullopt, std::nullopt}},
          std::nullopt}},
        {"no place",
         R"({"message": "No data found", "data": {}, "code": 1})",
         {"No data found", ZipDataClass{}, 1}},
        {"nulls",
         R"({"message": null, "data": {"zipCodeDetails": null}, "code": null})",
         {std::nullopt, ZipDataClass{}, std::nullopt}},
    };
    for (const Case& c : cases) {
        auto model = ZipDetails::decode(c.reply);
        ASSERT_TRUE(model.ok()) << c.name << ": " << model.error().message;
        EXPECT_EQ(*model, c.expected) << c.name;
    }
}

TEST(ValidateCustomerModelTest, RepliesDecodeWithAbsentFieldsWhereKeysAreMissing) {
    struct Case {
        const char* name;
        const char* reply;
        ValidateCustomerModel expected;
    };
    // A code of 0.0 is accepted as 0 because it has no fractional part; 0.5 is refused in the test
    // of wrong kinds below. A failure reply without "data" still decodes, so a successful decode
    // says nothing about the code that was answered.
    const Case cases[] = {
        {"realistic", kValidateReply, {0, "SUCCESS", CustomerDataClass{"Y", "N"}, "Customer validated"}},
        {"only the e-mail flag",
         R"({"code": 0, "data": {"isEmailExist": "Y"}})",
         {0, std::nullopt, CustomerDataClass{"Y", std::nullopt}, std::nullopt}},
        {"failure",
         R"({"code": 1, "message": "FAILURE", "messageDesc": "Customer not found"})",
         {1, "FAILURE", std::nullopt, "Customer not found"}},
        {"integral float code", R"({"code": 0.0})", {0, std::nullopt, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        auto model = ValidateCustomerModel::decode(c.reply);
        ASSERT_TRUE(model.ok()) << c.name << ": " << model.error().message;
        EXPECT_EQ(*model, c.expected) << c.name;
    }
}

TEST(ZipDetailsTest, EveryValueIsTypeCheckedAndNullIsAbsent) {
    // The district is sent among the place details but has no field in the model, so a wrong type
    // there must pass.
    expectStrictEverywhere<ZipDetails>(
        kZipReply, {std::string("messageDesc"), std::string("data.zipCodeDetails.district")});
}

TEST(ValidateCustomerModelTest, EveryValueIsTypeCheckedAndNullIsAbsent) {
    expectStrictEverywhere<ValidateCustomerModel>(kValidateReply, {"data.customerId"});
}

TEST(ValidateCustomerModelTest, ValuesOfTheWrongKindFailTheWholeReply) {
    struct Case {
        const char* reply;
        const char* path;
    };
    // Nothing is coerced: true does not become 1, false does not become "N", and a list holding
    // one good object is not unwrapped.
    const Case cases[] = {
        {R"({"code": "0"})", "code"},
        {R"({"code": 0.5})", "code"},
        {R"({"code": true})", "code"},
        {R"({"data": [{"isEmailExist": "Y"}]})", "data"},
        {R"({"data": {"isMobileNoExist": false}})", "data.isMobileNoExist"},
    };
    for (const Case& c : cases) {
        auto model = ValidateCustomerModel::decode(c.reply);
        ASSERT_FALSE(model.ok()) << c.reply;
        EXPECT_EQ(model.error().message, kWrongFormat + " (" + c.path + ")");
    }
    // A numeric city is refused rather than turned into text, and the path runs through both
    // enclosing objects down to the value itself.
    auto zip = ZipDetails::decode(R"({"data": {"zipCodeDetails": {"city": 411001}}})");
    ASSERT_FALSE(zip.ok());
    EXPECT_EQ(zip.error().message, kWrongFormat + " (data.zipCodeDetails.city)");
}

TEST(ZipDetailsTest, RepliesThatAreNotAJSONObjectFail) {
    // Both models must refuse the same texts. The list around a valid object shows that the top
    // level is not unwrapped either.
    for (const char* reply : {"", "{", "[]", "[{\"code\": 0}]", "<html>502 Bad Gateway</html>"}) {
        EXPECT_FALSE(ZipDetails::decode(reply).ok()) << reply;
        EXPECT_FALSE(ValidateCustomerModel::decode(reply).ok()) << reply;
    }
}

}  // namespace
}  // namespace korvanta::modeltests
