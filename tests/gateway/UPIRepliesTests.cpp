// The local gateway's in-app UPI service: answers that follow the request, and the shipped in-app
// UPI scenario documents.
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>

#include "gateway/Scenario.h"
#include "gateway/ScenarioDocuments.h"
#include "gateway/UPIReplies.h"

namespace korvanta::gateway {
namespace {

nlohmann::json payloadOf(const Reply& reply) {
    const auto envelope = nlohmann::json::parse(reply.body);
    return nlohmann::json::parse(envelope.at("data").at("bhimRes").at("data").get<std::string>());
}

TEST(UPIRepliesTest, ValidationConfirmsTheAskedIdAndAnAddedAccountIsAtTheAskedBank) {
    const std::string base = "/TransKorvanta/bhim";
    auto validated = answerUPIFromRequest(base + "/validateDevice",
                                          R"({"registrationDeviceId":"RT-9","type":"getToken"})");
    ASSERT_TRUE(validated);
    const auto token = payloadOf(*validated).at("registrationToken");
    EXPECT_EQ(token.at("id"), "RT-9");
    EXPECT_EQ(token.at("verified"), true);

    auto added =
        answerUPIFromRequest(base + "/addAccount", R"({"iin":"607161","bankId":"B7","accType":"SAVINGS"})");
    ASSERT_TRUE(added);
    const auto accounts = payloadOf(*added).at("accounts");
    ASSERT_FALSE(accounts.empty());
    EXPECT_EQ(accounts.back().at("iin"), "607161");
    EXPECT_EQ(accounts.back().at("BankId"), "B7");

    // Bodies that name nothing to follow are left to the fixtures.
    EXPECT_FALSE(answerUPIFromRequest(base + "/validateDevice", "{}"));
    EXPECT_FALSE(answerUPIFromRequest(base + "/addAccount", "not json"));
    EXPECT_FALSE(answerUPIFromRequest(base + "/listBanks", R"({"flag":"Banks"})"));
}

TEST(UPIRepliesTest, EveryInAppUPIScenarioDocumentApplies) {
    const auto folder = scenarioDocument("inapp-upi/no-accounts").parent_path();
    size_t documents = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        SCOPED_TRACE(entry.path().string());
        Scenario scenario;
        std::string error;
        EXPECT_TRUE(scenario.applyFile(entry.path(), &error)) << error;
        ++documents;
    }
    EXPECT_GT(documents, 0u);
}

}  // namespace
}  // namespace korvanta::gateway
