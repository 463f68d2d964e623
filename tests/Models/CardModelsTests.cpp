// Tests of the card lookup and card EMI-plan reply decoding.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "Models/ModelFixtures.h"
#include "gateway/Scenario.h"
#include "korvanta/Models/CardEMIOptionModel.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/ValidateCardModel.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// A path without a reply is reported here with its name, at the cause, and an empty text is
// returned in place of the body.
std::string defaultBody(const std::string& path) {
    auto reply = gateway::Scenario::standard().take(path);
    EXPECT_TRUE(reply.has_value()) << path;
    return reply ? reply->body : std::string();
}

// Every value of the local gateway's reply is read with its type, and null anywhere is absent.
template <typename Model>
void expectStrictEverywhere(const std::string& reply, const std::set<std::string>& unreadPaths) {
    json parsed = json::parse(reply);
    // Goes through the reply one node at a time, so a failure belongs to that node alone; the
    // trace names its path.
    for (const auto& node : allNodes(parsed)) {
        SCOPED_TRACE(node.path);
        withReplaced(parsed, node.pointer, wrongTypeFor(parsed[node.pointer]), [&](const json& edited) {
            auto result = Model::decode(edited.dump());
            // A value the model does not read may have a wrong type without failing the reply. The
            // return leaves the lambda only, so the null check below still runs for this node.
            if (unreadPaths.count(node.path)) {
                EXPECT_TRUE(result.ok());
                return;
            }
            ASSERT_FALSE(result.ok());
            // The message must carry the path of the very node that was changed, so an error
            // reported for its parent or a neighbour fails.
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
        // A null list element is a missing value, not an absent one; the other nulls are absent.
        if (!node.inList)
            withReplaced(parsed, node.pointer, nullptr,
                         [&](const json& edited) { EXPECT_TRUE(Model::decode(edited.dump()).ok()); });
    }
}

// The expected models are written in member order: message, messageDesc, data, code. A misspelled
// payload key is not an error: the data is there but holds no card details, which differs from the
// null data of the "not found" reply.
TEST(ValidateCardModelTest, RepliesDecodeWithAbsentFieldsWhereKeysAreMissingOrMisnamed) {
    CardDetails visa;
    visa.cardBrand = "visa";
    visa.cardLength = 16;
    visa.cardCvvLength = 3;
    const struct {
        const char* name;
        const char* reply;
        ValidateCardModel expected;
    } cases[] = {
        {"three values",
         R"({"code": 0, "data": {"cardDetails": {"cardBrand": "visa", "cardLength": 16, "cardCvvLength": 3}}})",
         {std::nullopt, std::nullopt, ValidateCardDataClass{visa}, 0}},
        {"misspelled payload key",
         R"({"code": 0, "data": {"carddetails": {"cardBrand": "visa"}}})",
         {std::nullopt, std::nullopt, ValidateCardDataClass{}, 0}},
        {"not found",
         R"({"code": 1, "message": "FAILURE", "messageDesc": "NO DETAILS FOUND", "data": null})",
         {"FAILURE", "NO DETAILS FOUND", std::nullopt, 1}},
    };
    for (const auto& c : cases) {
        auto model = ValidateCardModel::decode(c.reply);
        ASSERT_TRUE(model.ok()) << c.name << ": " << model.error().message;
        EXPECT_EQ(*model, c.expected) << c.name;
    }
    // foundDetails gives a pointer to the details of the first reply and null for the third, whose
    // data is null.
    auto found = ValidateCardModel::decode(cases[0].reply);
    ASSERT_TRUE(found->foundDetails());
    EXPECT_EQ(found->foundDetails()->cardBrand, "visa");
    EXPECT_EQ(ValidateCardModel::decode(cases[2].reply)->foundDetails(), nullptr);
}

TEST(ValidateCardModelTest, EveryValueIsTypeCheckedAndNullIsAbsent) {
    // The set of unread paths is empty, so a wrong type at any node of this reply must fail.
    expectStrictEverywhere<ValidateCardModel>(defaultBody("/TransKorvanta/v4/validateCard"), {});
    // A number sent as text is refused, not converted: "16" is no card length.
    auto model = ValidateCardModel::decode(R"({"data": {"cardDetails": {"cardLength": "16"}}})");
    ASSERT_FALSE(model.ok());
    EXPECT_EQ(model.error().message, kWrongFormat + " (data.cardDetails.cardLength)");
}

TEST(CardEMIOptionModelTest, RepliesWithAndWithoutAnOffer) {
    auto full = CardEMIOptionModel::decode(defaultBody("/TransKorvanta/v4/getEmiPlans"));
    ASSERT_TRUE(full.ok()) << full.error().message;
    ASSERT_TRUE(full->data && full->data->emiOption);
    EXPECT_EQ(full->data->emiOption->emiPlanBank, "HDFC");
    // The bank and the count are those of the local gateway's own answer, so a change of that
    // answer has to be made here too.
    EXPECT_EQ(full->data->emiOption->emiPlanDetails.size(), 3u);

    // No data, and a messageDesc the model has no field for.
    auto bare = CardEMIOptionModel::decode(R"({"code": 0, "messageDesc": "ignored"})");
    ASSERT_TRUE(bare.ok());
    // The unknown key leaves no trace: the result equals a model with nothing but its code.
    EXPECT_EQ(*bare, (CardEMIOptionModel{std::nullopt, std::nullopt, 0}));

    // The offer's plan list is required.
    auto noPlans =
        CardEMIOptionModel::decode(R"({"code": 0, "data": {"emiOption": {"emi_plan_bank": "HDFC"}}})");
    // A missing required key fails with another message than a wrong type does, and the path names
    // the key that should be there.
    ASSERT_FALSE(noPlans.ok());
    EXPECT_EQ(noPlans.error().message,
              std::string(kDecodingMissingText) + " (data.emiOption.emi_plan_details)");
}

// Covers wrong types only; nulls are not tried in this reply.
TEST(CardEMIOptionModelTest, EveryValueIsTypeChecked) {
    json reply = json::parse(defaultBody("/TransKorvanta/v4/getEmiPlans"));
    for (const auto& node : allNodes(reply)) {
        SCOPED_TRACE(node.path);
        withReplaced(reply, node.pointer, wrongTypeFor(reply[node.pointer]), [&](const json& edited) {
            auto result = CardEMIOptionModel::decode(edited.dump());
            ASSERT_FALSE(result.ok());
            // rfind from position 0 matches at the start or not at all, so this checks that the
            // message begins with the wrong-format text. The path after it is not compared.
            EXPECT_EQ(result.error().message.rfind(kWrongFormat, 0), 0u);
        });
    }
}

}  // namespace
}  // namespace korvanta::modeltests
