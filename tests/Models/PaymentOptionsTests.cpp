// Tests of the payment-options reply decoding: instruments, EMI offers, saved cards, offers, coupons.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Models/ModelFixtures.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// Checks how the payment options reply turns into a PaymentOptionsModel, covering instruments,
// both EMI layouts, saved cards, promotions and coupons. A full decode of the fixture comes first,
// then walks that spoil or null each value that is read, then tables of single edits that must
// fail or be accepted. Edits are addressed by JSON pointer, with this prefix in front, while
// failures use dotted paths: /data/PaymentOptions/status is reported as
// data.PaymentOptions.status. The walks restore each value they change, and the tables load a new
// reply for each case.
const std::string kOptions = "/data/PaymentOptions";

json optionsReply() { return loadFixture("payment-options.json"); }

kit::Result<PaymentOptionsModel> decode(const json& reply) {
    return PaymentOptionsModel::decode(reply.dump());
}

// Flattens a list to its names so that a test can match them in order. An absent list gives no
// names, and a card without a name gives "-", which keeps its position and makes the gap visible
// in a failed match.
std::vector<std::string> cardNames(const std::optional<std::vector<CardNameObjectPOJO>>& list) {
    std::vector<std::string> names;
    // value_or returns a temporary vector, which the range-based for keeps alive for the whole
    // loop.
    for (const auto& card : list.value_or(std::vector<CardNameObjectPOJO>{}))
        names.push_back(card.card_name.value_or("-"));
    return names;
}

// Codes the gateway lists but the framework takes from elsewhere: never read.
bool isIgnored(const std::string& path) {
    // Matching by prefix also covers everything beneath the two codes, for example a path that
    // continues with OPTEMI[0].card_name. A longer key starting with the same letters would be
    // skipped too.
    return path.starts_with("data.PaymentOptions.payOptionMap.OPTEMI") ||
           path.starts_with("data.PaymentOptions.payOptionMap.OPTBQR");
}

TEST(PaymentOptionsModel, RealisticReplyDecodes) {
    auto model = decode(optionsReply());
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    ASSERT_TRUE(model->data);
    const PaymentOptions& options = model->data->paymentOptions;
    EXPECT_EQ(options.netAmt, "10000.00");
    EXPECT_EQ(options.merchantID, "2148853");
    EXPECT_EQ(options.customerID, "C-77120");
    EXPECT_EQ(options.tID, "1736812345678");
    EXPECT_EQ(options.status, 1);

    // Has to stop the test on failure, since the reference on the next line dereferences the
    // optional.
    ASSERT_TRUE(options.payOptionMap);
    const PayOptionMap& map = *options.payOptionMap;
    // ElementsAre fixes the number of cards and their order, so adding or reordering cards in the
    // fixture breaks this line. The bank list below is only searched for one name.
    EXPECT_THAT(cardNames(map.OPTCRDC),
                ::testing::ElementsAre("Visa", "MasterCard", "Amex", "RuPay", "Diners Club"));
    EXPECT_THAT(cardNames(map.OPTNBK), ::testing::Contains("ICICI Corporate Bank"));
    EXPECT_THAT(cardNames(map.OPTUPI), ::testing::ElementsAre("UPI", "UPI QR", "Google Pay", "PhonePe"));
    // The loop goes over pointers to the optionals, which avoids copying the lists. Hence the
    // double step: *list is the optional and (*list)-> reaches the vector inside it.
    for (const auto* list : {&map.OPTMOBP, &map.OPTWLT, &map.OPTIVRS, &map.OPTUPI, &map.OPTDBCRD,
                             &map.OPTCASHC, &map.OPTNBK, &map.OPTNEFT, &map.OPTCRDC, &map.OPTPL})
        EXPECT_TRUE(*list && !(*list)->empty());
    const CardNameObjectPOJO& upi = map.OPTUPI->front();
    EXPECT_EQ(upi.upiHandler, (std::vector<std::string>{"@okhdfcbank", "@okaxis", "@ybl", "@paytm"}));
    EXPECT_EQ(upi.account_upiqr, "I");
    // Index 2 is Google Pay in the name order checked above: UPI, UPI QR, Google Pay, PhonePe.
    EXPECT_EQ(map.OPTUPI->at(2).schemeUrl, "gpay://");
    EXPECT_EQ(map.OPTNBK->at(3).account_corp, "Y");

    ASSERT_TRUE(options.emiOptionGroupingList);
    const auto& groups = *options.emiOptionGroupingList;
    for (const auto* group : {&groups.NoCost, &groups.DBCRD, &groups.CRDC, &groups.PL, &groups.CRDLES})
        EXPECT_TRUE(*group && !(*group)->empty());
    const EMIOptionCardNamePOJO& noCost = groups.NoCost->front();
    EXPECT_EQ(noCost.emiPlanID, "1401");
    EXPECT_EQ(noCost.emiShortBankName, "HDFC");
    // In the grouped layout the plan list is a plain vector, not an optional, so emptiness is the
    // only thing to test before front() is used.
    ASSERT_FALSE(noCost.emiPlanDetails.empty());
    EXPECT_EQ(noCost.emiPlanDetails.front().tenureID, "3");
    EXPECT_EQ(noCost.emiPlanDetails.front().emiDiscount, 204.5);
    // A whole number in this layout: the failure table has 2.5 refused under the same key. The
    // older emiOptionList layout accepts the fraction.
    EXPECT_EQ(noCost.emiPlanDetails.front().tenureCashbackFlat, 0);
    ASSERT_TRUE(options.emiOptionList);
    EXPECT_EQ(options.emiOptionList->front().gtwName, "HDFC Bank");
    // The older layout nests one level deeper, from gateway to its data entries to their tenures,
    // and both inner lists are optional, which is why they are reached with arrows.
    EXPECT_EQ(options.emiOptionList->front().data->front().emi_plan_details->front().emiAmount, 3401.5);

    ASSERT_TRUE(options.vaultSettingList);
    EXPECT_EQ(options.vaultSettingList->at(1).customer_card_expiry, "Expired");
    ASSERT_TRUE(options.promotionList);
    EXPECT_EQ(options.promotionList->front().promoID, "5001");
    EXPECT_EQ(options.promotionList->front().promoSKUCode, "SKU-HDFC10");
    EXPECT_EQ(options.promotionList->front().promoDiscountPercentage, "10");
    ASSERT_TRUE(options.discountCouponList);
    const auto& coupons = *options.discountCouponList;
    EXPECT_EQ(coupons.front().couponDiscountvalue, 100.0);
    EXPECT_EQ(coupons.front().couponID, "7001");
    // The last coupon carries its discount as text under a separate key. The number stays empty,
    // as the decoder does not fill it from "50.00".
    EXPECT_EQ(coupons.back().couponDiscountvalue, std::nullopt);
    EXPECT_EQ(coupons.back().couponDiscountvalueString, "50.00");
}

// Every value of the realistic reply is read under its exact key and with its type.
TEST(PaymentOptionsModel, EveryValueOfTheReplyIsTypeChecked) {
    json reply = optionsReply();
    for (const auto& node : allNodes(reply)) {
        // These values are never read, so spoiling one would not make decoding fail and the
        // ASSERT_FALSE below would trip.
        if (isIgnored(node.path)) continue;
        SCOPED_TRACE(node.path);
        // The edit hits containers as well as single values: replacing a whole list must be
        // reported at the list's own path, not at something inside it.
        withReplaced(reply, node.pointer, wrongTypeFor(reply[node.pointer]), [&](const json& edited) {
            auto result = decodeModelFromJSON<PaymentOptionsModel>(edited);
            ASSERT_FALSE(result.ok());
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
    }
}

// Null counts as absent except for the payload, a bank's EMI plan list and list elements.
TEST(PaymentOptionsModel, NullIsAbsentExceptWhereAValueIsRequired) {
    json reply = optionsReply();
    for (const auto& node : allNodes(reply)) {
        if (isIgnored(node.path)) continue;
        SCOPED_TRACE(node.path);
        // The bracket in the suffix ties the match to a bank entry within a group, as in
        // emiOptionGroupingList.CRDC[1].emi_plan_details. The plan lists of the older
        // emiOptionList fall outside the prefix and may be null. Unlike in the merchant settings
        // reply, a null "code" is accepted here.
        bool required = node.inList || node.path == "data.PaymentOptions" ||
                        (node.path.starts_with("data.PaymentOptions.emiOptionGroupingList.") &&
                         node.path.ends_with("].emi_plan_details"));
        withReplaced(reply, node.pointer, nullptr, [&](const json& edited) {
            auto result = decodeModelFromJSON<PaymentOptionsModel>(edited);
            ASSERT_EQ(result.ok(), !required);
            if (required) {
                EXPECT_EQ(result.error().message, kMissing + " (" + node.path + ")");
            }
        });
    }
}

TEST(PaymentOptionsModel, FailuresNameTheKeyPath) {
    struct Case {
        // Owns its text, because most pointers are built by adding to kOptions; a const char* into
        // such a temporary would dangle once the table is initialised.
        std::string pointer;
        std::optional<json> value;  // nullopt removes the key
        std::string message;
    };
    // Nothing is coerced between types. A lone "@ybl" is not taken as a list of one handler, a
    // single plan object is not taken as a list of plans, and a card number sent as digits without
    // quotes is refused because the field is text. The corpBankObj case puts in an object with one
    // good and one bad value, to show that the path reaches the inner key.
    const Case cases[] = {
        {"/code", "0", kWrongFormat + " (code)"},
        {"/code", 0.25, kWrongFormat + " (code)"},
        {"/data", json::object(), kMissing + " (data.PaymentOptions)"},
        {kOptions + "/status", "1", kWrongFormat + " (data.PaymentOptions.status)"},
        {kOptions + "/netAmt", 10000, kWrongFormat + " (data.PaymentOptions.netAmt)"},
        {kOptions + "/payOptionMap/OPTNBK/3/card_name", 3,
         kWrongFormat + " (data.PaymentOptions.payOptionMap.OPTNBK[3].card_name)"},
        {kOptions + "/payOptionMap/OPTUPI/0/upiHandler", "@ybl",
         kWrongFormat + " (data.PaymentOptions.payOptionMap.OPTUPI[0].upiHandler)"},
        {kOptions + "/payOptionMap/OPTNBK/0/corpBankObj",
         json{{"card_name", "SBI Corporate"}, {"account_corp", 1}},
         kWrongFormat + " (data.PaymentOptions.payOptionMap.OPTNBK[0].corpBankObj.account_corp)"},
        {kOptions + "/emiOptionGroupingList/CRDC/1/emi_plan_details", std::nullopt,
         kMissing + " (data.PaymentOptions.emiOptionGroupingList.CRDC[1].emi_plan_details)"},
        {kOptions + "/emiOptionGroupingList/CRDC/1/emi_plan_details", json{{"tenureId", "3"}},
         kWrongFormat + " (data.PaymentOptions.emiOptionGroupingList.CRDC[1].emi_plan_details)"},
        {kOptions + "/emiOptionGroupingList/NoCost/0/emi_plan_details/0/tenureCashbackFlat", 2.5,
         kWrongFormat +
             " (data.PaymentOptions.emiOptionGroupingList.NoCost[0].emi_plan_details[0].tenureCashbackFlat)"},
        {kOptions + "/emiOptionGroupingList/NoCost/0/emi_plan_details/0/emiAmount", "3333.33",
         kWrongFormat +
             " (data.PaymentOptions.emiOptionGroupingList.NoCost[0].emi_plan_details[0].emiAmount)"},
        {kOptions + "/discountCouponList/0/couponDiscountvalue", "100",
         kWrongFormat + " (data.PaymentOptions.discountCouponList[0].couponDiscountvalue)"},
        {kOptions + "/discountCouponList/1/couponDiscountvalueString", 5,
         kWrongFormat + " (data.PaymentOptions.discountCouponList[1].couponDiscountvalueString)"},
        {kOptions + "/promotionList/1/promo_discount_value", 10,
         kWrongFormat + " (data.PaymentOptions.promotionList[1].promo_discount_value)"},
        {kOptions + "/vaultSettingList/0/customer_card_no", 4111111111111111,
         kWrongFormat + " (data.PaymentOptions.vaultSettingList[0].customer_card_no)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        // Decodes through text, so the numbers in the table are written out and parsed again
        // before their types are checked.
        auto result = decode(edited(optionsReply(), c.pointer, c.value));
        ASSERT_FALSE(result.ok());
        EXPECT_EQ(result.error().message, c.message);
    }
}

TEST(PaymentOptionsModel, AcceptedShapesOfTheReply) {
    struct Case {
        std::string pointer;
        std::optional<json> value;  // nullopt removes the key
        std::function<void(const PaymentOptionsModel&)> check;
    };
    // Dereferences data without a check, so only cases that leave a payload in place may use it.
    // The explicit return type makes it hand back a reference into the model rather than a copy.
    auto options = [](const PaymentOptionsModel& m) -> const PaymentOptions& {
        return m.data->paymentOptions;
    };
    // An edit at a key the fixture lacks adds that key next to the existing ones. So the number
    // put at merchantID leaves the gateway's own entry alone, and the member must still read
    // "2148853".
    const Case cases[] = {
        {"/code", std::nullopt, [](const auto& m) { EXPECT_EQ(m.code, std::nullopt); }},
        {"/data", nullptr, [](const auto& m) { EXPECT_FALSE(m.data); }},
        {kOptions, json::object(), [&](const auto& m) { EXPECT_EQ(options(m), PaymentOptions{}); }},
        // Keys spelled like the members are not the gateway's keys.
        {kOptions + "/merchantID", 1, [&](const auto& m) { EXPECT_EQ(options(m).merchantID, "2148853"); }},
        {kOptions + "/tID", json::array(),
         [&](const auto& m) { EXPECT_EQ(options(m).tID, "1736812345678"); }},
        {kOptions + "/promotionList", json::array({{{"promoID", "9"}, {"regID", "1"}, {"promoCode", "X"}}}),
         [&](const auto& m) {
             // The one entry holds only unrecognised keys, so it decodes to a default
             // PromotionList. It still counts as an element: the list has size one, not zero.
             EXPECT_EQ(options(m).promotionList, std::vector<PromotionList>{PromotionList{}});
         }},
        {kOptions + "/discountCouponList/0", json{{"couponDiscountvalue", 50}, {"couponID", "x"}},
         [&](const auto& m) {
             // Built by setting a single member, so the comparison also shows that "couponID" was
             // not read. The integer 50 in the reply arrives as 50.0.
             DiscountCouponList numberOnly;
             numberOnly.couponDiscountvalue = 50.0;
             EXPECT_EQ(options(m).discountCouponList->front(), numberOnly);
         }},
        // The older EMI layout: a fractional flat cashback, and a plan without tenures.
        {kOptions + "/emiOptionList/0/data/0/emi_plan_details/0/tenureCashbackFlat", 2.5,
         [&](const auto& m) {
             EXPECT_EQ(
                 options(m).emiOptionList->front().data->front().emi_plan_details->front().tenureCashbackFlat,
                 2.5);
         }},
        {kOptions + "/emiOptionList/0/data/0/emi_plan_details", std::nullopt,
         [&](const auto& m) {
             // The same removal under emiOptionGroupingList is a failure; here it leaves an empty
             // optional.
             EXPECT_EQ(options(m).emiOptionList->front().data->front().emi_plan_details, std::nullopt);
         }},
        {kOptions + "/emiOptionGroupingList/PL", nullptr,
         [&](const auto& m) {
             // A null group is absent on its own and must not take its neighbours with it, hence
             // the second check on CRDC.
             EXPECT_EQ(options(m).emiOptionGroupingList->PL, std::nullopt);
             EXPECT_TRUE(options(m).emiOptionGroupingList->CRDC);
         }},
        {kOptions + "/emiOptionGroupingList/CRDC/0/emi_plan_details", json::array(),
         [&](const auto& m) {
             // The grouped layout requires the plan list to be there, not to have entries: []
             // decodes to an empty vector, while a missing key is refused.
             EXPECT_TRUE(options(m).emiOptionGroupingList->CRDC->front().emiPlanDetails.empty());
         }},
        {kOptions + "/emiOptionGroupingList/NoCost/0/emi_plan_details/0/tenureID", 5,
         [&](const auto& m) {
             // The added number sits beside the entry the decoder reads, so it neither fails the
             // type check nor replaces the tenure "3".
             EXPECT_EQ(options(m).emiOptionGroupingList->NoCost->front().emiPlanDetails.front().tenureID,
                       "3");
         }},
        {kOptions + "/vaultSettingList", json::array(),
         [&](const auto& m) { EXPECT_EQ(options(m).vaultSettingList, std::vector<VaultSettingList>{}); }},
        {kOptions + "/payOptionMap/OPTEMI", 42,
         [&](const auto& m) { EXPECT_TRUE(options(m).payOptionMap->OPTCRDC); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pointer);
        auto result = decode(edited(optionsReply(), c.pointer, c.value));
        // Stops before the dereference below; the message, read only on failure, tells which key
        // was refused.
        ASSERT_TRUE(result.ok()) << result.error().message;
        c.check(*result);
    }
}

}  // namespace
}  // namespace korvanta::modeltests
