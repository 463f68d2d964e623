// Decoding a reply the gateway client has parsed already gives exactly what decoding its text gives:
// the same model, or the same failure text with the same key path.
#include <gtest/gtest.h>

#include <cstddef>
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
// `slice` of `slices` takes every slices-th node from the slice-th on.
template <typename Model>
void expectSameOutcomeForEveryEdit(json reply, std::size_t slice = 0, std::size_t slices = 1) {
    if (slice == 0) expectSameOutcome<Model>(reply, "unchanged");
    const auto nodes = allNodes(reply);
    for (std::size_t i = slice; i < nodes.size(); i += slices) {
        const auto& node = nodes[i];
        withReplaced(reply, node.pointer, wrongTypeFor(reply[node.pointer]), [&](const json& edited) {
            expectSameOutcome<Model>(edited, "wrong type at " + node.path);
        });
        withReplaced(reply, node.pointer, nullptr,
                     [&](const json& edited) { expectSameOutcome<Model>(edited, "null at " + node.path); });
    }
}

// The payment-options reply holds most of the nodes, and each edit is decoded twice: its edits are
// dealt out to suites of their own, which the test runner runs side by side.
constexpr std::size_t kPaymentOptionsSlices = 4;
class PaymentOptionsEdits : public ::testing::TestWithParam<std::size_t> {};

TEST_P(PaymentOptionsEdits, AgreeWithTheTextEntryPoint) {
    expectSameOutcomeForEveryEdit<PaymentOptionsModel>(loadFixture("payment-options.json"), GetParam(),
                                                       kPaymentOptionsSlices);
}

INSTANTIATE_TEST_SUITE_P(First, PaymentOptionsEdits, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Second, PaymentOptionsEdits, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Third, PaymentOptionsEdits, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Fourth, PaymentOptionsEdits, ::testing::Values(3));

TEST(DocumentDecoding, EveryOtherModelAgreesWithItsTextEntryPoint) {
    expectSameOutcomeForEveryEdit<MerchantSettingModel>(loadFixture("merchant-settings.json"));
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
