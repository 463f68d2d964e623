// The local gateway's instalment plans and charges: the plans follow the order's amount, an instalment
// charge is priced only with an offered plan and its tenure, and answers the plan's net amount; the
// card stays the card's brand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gateway/CardReplies.h"

namespace korvanta::gateway {
namespace {

constexpr const char* emiChargePath = "/TransKorvanta/v4/getchargeToCustomer";

// Gives the same Visa number whatever text it is handed, so the requests below can carry
// "cardNumber=x" in place of a real encrypted number.
std::optional<std::string> clearVisaForEMITests(const std::string&) { return "4111111111111111"; }

// A payment-options reply written for an order of 100.00: a no-cost plan, a discount plan and a plain one.
Reply optionsForEMITests() {
    // nlohmann::json reads a brace list made up wholly of name-and-value pairs as an object and
    // other lists as arrays. The additional braces around the plans and around their tenures
    // therefore matter: without them the [0] lookups in the tests would find objects.
    const nlohmann::json plans = {
        {"NoCost",
         {{{"emi_plan_id", "1401"},
           {"emi_plan_details",
            {{{"tenureId", "3"},
              {"emiAmount", 33.33},
              {"total", 100.0},
              {"emiDiscount", 4.5},
              {"cashBackAmt", 0.0},
              {"tenureDiscType", "discount"},
              {"emiProcessingFee", "19.90"}}}}}}},
        {"CRDC",
         {{{"emi_plan_id", "1303"},
           {"emi_plan_details",
            {{{"tenureId", "6"},
              {"emiAmount", 16.67},
              {"total", 100.02},
              {"cashBackAmt", 2.0},
              {"tenureDiscType", "discount"}}}}},
          {{"emi_plan_id", "1301"},
           {"emi_plan_details", {{{"tenureId", "6"}, {"emiAmount", 17.35}, {"total", 104.1}}}}}}}};
    const nlohmann::json reply = {
        {"code", 0},
        {"data", {{"PaymentOptions", {{"netAmt", "100.00"}, {"emiOptionGroupingList", plans}}}}}};
    return Reply::json(reply.dump());
}

// Amounts scale by the order over 100.00 and are rounded to two decimals. For 1.00 the discount of
// 4.5 becomes 0.045 and so 0.05; for 2999.99 the instalment of 33.33 becomes 999.8967 and so
// 999.9. Figures are scaled one by one, so three instalments of 0.33 need not add up to the total
// of 1.00.
TEST(EMIChargeTest, OfferedPlansFollowTheOrdersAmountInWholePaise) {
    const struct {
        const char* amount;
        double noCostEMI, noCostTotal, noCostDiscount, cashBack;
        const char* netAmt;
    } cases[] = {
        {"100.00", 33.33, 100.0, 4.5, 2.0, "100.00"},
        {"1.00", 0.33, 1.0, 0.05, 0.02, "1.00"},
        {"2999.99", 999.9, 2999.99, 135.0, 60.0, "2999.99"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.amount);
        OfferedEMIPlans offered;
        Reply reply = optionsForEMITests();
        // Rewrites the reply in place and also remembers its plans in "offered", which the charge
        // test below depends on.
        offered.followOrderAmount(std::string("currency=INR&amount=") + c.amount, reply);
        const auto options = nlohmann::json::parse(reply.body).at("data").at("PaymentOptions");
        EXPECT_EQ(options.at("netAmt"), c.netAmt);
        const auto& noCost = options.at("emiOptionGroupingList").at("NoCost")[0].at("emi_plan_details")[0];
        EXPECT_EQ(noCost.at("emiAmount"), c.noCostEMI);
        EXPECT_EQ(noCost.at("total"), c.noCostTotal);
        EXPECT_EQ(noCost.at("emiDiscount"), c.noCostDiscount);
        EXPECT_EQ(noCost.at("emiProcessingFee"), "19.90") << "the bank's fee is no share of the order";
        EXPECT_EQ(
            options.at("emiOptionGroupingList").at("CRDC")[0].at("emi_plan_details")[0].at("cashBackAmt"),
            c.cashBack);
    }

    // The card's plans, from the fixture written for 10000.00.
    OfferedEMIPlans offered;
    const auto plans = answerFromRequest("/TransKorvanta/v4/getEmiPlans", "amount=100.00&cardNumber=x",
                                         clearVisaForEMITests, &offered);
    ASSERT_TRUE(plans);
    const auto first =
        nlohmann::json::parse(plans->body).at("data").at("emiOption").at("emi_plan_details")[0];
    EXPECT_EQ(first.at("emiAmount"), 34.02);
    EXPECT_EQ(first.at("total"), 102.05);
    // Asking for a card's plans records them too: this object has seen no payment-options reply,
    // so the plan can come just from the answer above.
    EXPECT_TRUE(offered.find("1301", "3"));
}

// The net amount starts from the order's amount, not from the plan's total. The no-cost plan takes
// off its discount, 100.00 - 4.50 = 95.50, and for an order of 1.00 the scaled one, 1.00 - 0.05 =
// 0.95. The discount plan takes off its cash back, 100.00 - 2.00 = 98.00, though its total is
// 100.02. The plain plan stays at 100.00 despite a total of 104.10.
TEST(EMIChargeTest, AnInstalmentChargeAnswersTheOfferedPlansNetAmount) {
    const std::string card = "currency=INR&paymentOption=OPTEMI&cardName=Visa&cardType=CRDC&cardNumber=x";
    const struct {
        const char* name;
        const char* offeredFor;  // the order amount the plans were offered for
        const char* request;
        int code;
        const char* net;  // or the refusal
    } cases[] = {
        {"no-cost plan", "100.00", "&grossAmt=100.00&emiPlanId=1401&emiTenureId=3", 0, "95.50"},
        {"no-cost plan, an order of 1.00", "1.00", "&grossAmt=1.00&emiPlanId=1401&emiTenureId=3", 0, "0.95"},
        {"discount plan", "100.00", "&grossAmt=100.00&emiPlanId=1303&emiTenureId=6", 0, "98.00"},
        {"plain plan", "100.00", "&grossAmt=100.00&emiPlanId=1301&emiTenureId=6", 0, "100.00"},
        {"a tenure never offered", "100.00", "&grossAmt=100.00&emiPlanId=1301&emiTenureId=9", 1,
         "The EMI plan is not offered"},
        {"no plan", "100.00", "&grossAmt=100.00&emiPlanId=&emiTenureId=6", 1,
         "Choose an EMI plan and tenure"},
        {"no tenure", "100.00", "&grossAmt=100.00&emiPlanId=1301", 1, "Choose an EMI plan and tenure"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OfferedEMIPlans offered;
        Reply options = optionsForEMITests();
        // Must come before the charge and use the same object: the charge is checked against the
        // plans remembered here. Plan 1301 was offered for tenure 6, so asking for 9 is refused,
        // while a blank or absent plan or tenure gets a different refusal.
        offered.followOrderAmount(std::string("amount=") + c.offeredFor, options);
        const auto reply = answerFromRequest(emiChargePath, card + c.request, clearVisaForEMITests, &offered);
        ASSERT_TRUE(reply);
        const auto json = nlohmann::json::parse(reply->body);
        EXPECT_EQ(json.at("code"), c.code);
        if (c.code == 0) {
            const auto& record = json.at("data").at("ChargeToCustomer");
            EXPECT_EQ(record.at("paymentOption"), "OPTEMI");
            EXPECT_EQ(record.at("cardType"), "CRDC");
            EXPECT_EQ(record.at("netAmtString"), c.net);
        } else {
            EXPECT_EQ(json.at("messageDesc"), c.net);
        }
    }
}

}  // namespace
}  // namespace korvanta::gateway
