// Decoding a reply the gateway client has parsed already gives exactly what decoding its text gives:
// the same model, or the same failure text with the same key path.
#include <gtest/gtest.h>

#include <string>

#include "Models/ModelFixtures.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/ValidateCustomerModel.h"
#include "korvanta/Models/ZipLookupModel.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

template <typename Model>
void expectSameOutcome(const json& reply, const std::string& what) {
    auto fromText = Model::decode(reply.dump());
    auto fromDocument = Model::decode(reply);
    ASSERT_EQ(fromText.ok(), fromDocument.ok()) << what;
    if (fromText.ok()) {
        EXPECT_EQ(*fromText, *fromDocument) << what;
    } else {
        EXPECT_EQ(fromText.error().message, fromDocument.error().message) << what;
    }
}

// The reply as it is, then with each value in turn of the wrong type and removed: every field of
// every record goes through both entry points, failing and succeeding.
template <typename Model>
void expectSameOutcomeForEveryEdit(json reply) {
    expectSameOutcome<Model>(reply, "unchanged");
    for (const auto& node : allNodes(reply)) {
        withReplaced(reply, node.pointer, wrongTypeFor(reply[node.pointer]), [&](const json& edited) {
            expectSameOutcome<Model>(edited, "wrong type at " + node.path);
        });
        withReplaced(reply, node.pointer, nullptr,
                     [&](const json& edited) { expectSameOutcome<Model>(edited, "null at " + node.path); });
    }
}

TEST(DocumentDecoding, EveryModelAgreesWithItsTextEntryPoint) {
    expectSameOutcomeForEveryEdit<MerchantSettingModel>(loadFixture("merchant-settings.json"));
    expectSameOutcomeForEveryEdit<PaymentOptionsModel>(loadFixture("payment-options.json"));
    expectSameOutcomeForEveryEdit<ValidateCustomerModel>(
        json::parse(R"({"code": 0, "message": "SUCCESS", "messageDesc": "Customer validated",
                        "data": {"isEmailExist": "Y", "isMobileNoExist": "N"}})"));
    expectSameOutcomeForEveryEdit<ZipDetails>(json::parse(
        R"({"code": 0, "message": "SUCCESS", "data": {"zipCodeDetails":
            {"state": "Maharashtra", "country_alpha2_code": "IN", "city": "Mumbai", "country_name": "India"}}})"));
}

TEST(DocumentDecoding, ADocumentThatIsNoObjectFailsAsItsTextDoes) {
    for (const json& reply : {json(nullptr), json::array(), json("text"), json(0), json(true)}) {
        expectSameOutcome<MerchantSettingModel>(reply, reply.dump());
        expectSameOutcome<PaymentOptionsModel>(reply, reply.dump());
        expectSameOutcome<ValidateCustomerModel>(reply, reply.dump());
        expectSameOutcome<ZipDetails>(reply, reply.dump());
    }
}

}  // namespace
}  // namespace korvanta::modeltests
