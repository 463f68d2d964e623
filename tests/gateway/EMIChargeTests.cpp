// The local gateway's instalment charges: priced only with the plan and its tenure, as the request
// names them; the card stays the card's brand.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "gateway/CardReplies.h"

namespace korvanta::gateway {
namespace {

TEST(EMIChargeTest, AnInstalmentChargeNeedsThePlanAndItsTenure) {
    const auto clear = [](const std::string&) -> std::optional<std::string> { return "4111111111111111"; };
    const std::string path = "/TransKorvanta/v4/getchargeToCustomer";
    const std::string base =
        "currency=INR&grossAmt=100.00&paymentOption=OPTEMI&cardName=Visa&cardType=CRDC"
        "&cardNumber=x";
    const struct {
        const char* ids;
        int code;
    } cases[] = {
        {"&emiPlanId=1301&emiTenureId=6", 0}, {"&emiPlanId=&emiTenureId=6", 1}, {"&emiPlanId=1301", 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ids);
        const auto reply = answerFromRequest(path, base + c.ids, clear);
        ASSERT_TRUE(reply);
        const auto json = nlohmann::json::parse(reply->body);
        EXPECT_EQ(json.at("code"), c.code);
        if (c.code == 0) {
            const auto& record = json.at("data").at("ChargeToCustomer");
            EXPECT_EQ(record.at("paymentOption"), "OPTEMI");
            EXPECT_EQ(record.at("cardType"), "CRDC");
            EXPECT_EQ(record.at("netAmtString"), "100.00");
        } else {
            EXPECT_EQ(json.at("messageDesc"), "Choose an EMI plan and tenure");
        }
    }
}

}  // namespace
}  // namespace korvanta::gateway
