// The local gateway's default settings and payment-options replies decode, and offer every kind
// of instrument the checkout can show.
#include <gtest/gtest.h>

#include "gateway/Scenario.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta::modeltests {
namespace {

std::string defaultBody(const std::string& path) {
    auto scenario = gateway::Scenario::standard();
    EXPECT_TRUE(scenario.problems().empty());
    auto reply = scenario.take(path);
    EXPECT_TRUE(reply.has_value()) << path;
    return reply ? reply->body : std::string();
}

template <typename T>
bool nonEmpty(const std::optional<std::vector<T>>& list) {
    return list && !list->empty();
}

TEST(GatewayDefaultReplies, MerchantSettingsDecode) {
    auto model = MerchantSettingModel::decode(defaultBody("/TransKorvanta/v4/getMerchantSetting"));
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    ASSERT_TRUE(model->data);
    const auto& settings = model->data->merchantSettings;
    EXPECT_TRUE(settings.minTransactionAmt && settings.maxTransactionAmt && settings.regId &&
                settings.orderId);
    EXPECT_TRUE(nonEmpty(settings.upiIntentList));
    EXPECT_TRUE(settings.iosUpiIntentList && nonEmpty(settings.iosUpiIntentList->upi));
    EXPECT_TRUE(nonEmpty(settings.countryList));
}

TEST(GatewayDefaultReplies, PaymentOptionsDecodeWithEveryFamily) {
    auto model = PaymentOptionsModel::decode(defaultBody("/TransKorvanta/v4/getPaymentOptions"));
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    ASSERT_TRUE(model->data && model->data->paymentOptions.payOptionMap);
    const auto& options = model->data->paymentOptions;
    const auto& map = *options.payOptionMap;
    const std::pair<const char*, const std::optional<std::vector<CardNameObjectPOJO>>*> families[] = {
        {"OPTMOBP", &map.OPTMOBP}, {"OPTWLT", &map.OPTWLT},     {"OPTIVRS", &map.OPTIVRS},
        {"OPTUPI", &map.OPTUPI},   {"OPTDBCRD", &map.OPTDBCRD}, {"OPTCASHC", &map.OPTCASHC},
        {"OPTNBK", &map.OPTNBK},   {"OPTNEFT", &map.OPTNEFT},   {"OPTCRDC", &map.OPTCRDC},
        {"OPTPL", &map.OPTPL},
    };
    for (const auto& [code, list] : families) EXPECT_TRUE(nonEmpty(*list)) << code;
    ASSERT_TRUE(options.emiOptionGroupingList);
    const auto& emi = *options.emiOptionGroupingList;
    for (const auto* group : {&emi.NoCost, &emi.DBCRD, &emi.CRDC, &emi.PL, &emi.CRDLES}) {
        ASSERT_TRUE(nonEmpty(*group));
        EXPECT_FALSE((*group)->front().emiPlanDetails.empty());
    }
    EXPECT_TRUE(nonEmpty(options.vaultSettingList));
    EXPECT_TRUE(nonEmpty(options.promotionList));
    EXPECT_TRUE(nonEmpty(options.discountCouponList));
}

}  // namespace
}  // namespace korvanta::modeltests
