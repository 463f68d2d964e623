// Tests of the charge-to-customer reply decoding.
#include <gtest/gtest.h>

#include <string>

#include "Models/ModelFixtures.h"
#include "gateway/Scenario.h"
#include "korvanta/Models/ChargeToCustomerModel.h"
#include "korvanta/Models/Decoding.h"

namespace korvanta::modeltests {
namespace {

using nlohmann::json;

// Serves two tests: as text to decode and as a document whose values are replaced one at a time.
// The amounts are consistent, 100.00 + 2.00 + 0.36 = 102.36, and realisticRecord() repeats the
// values by hand, so a change here has to be made there too. The two "extra" entries, one beside
// "data" and one inside the record, stand for keys the decoder does not read.
const char* const kChargeReply = R"({
    "code": 0, "message": "SUCCESS", "messageDesc": "",
    "data": {"ChargeToCustomer": {
        "paymentOption": "OPTDBCRD", "cardName": "VISA", "cardType": "DBCRD", "cardNumber": "",
        "orderType": "NORMAL", "grossAmt": "100.00", "transactionFee": "2.00", "serviceTax": "0.36",
        "netAmt": 102.36, "accessCode": "AVAB00KC00AA11ABAA", "shippingFee": "0.00", "taxFee": "0.00",
        "merSlabMax": 0.0, "status": 1, "description": "Convenience fee", "message": "A surcharge applies",
        "currency": "INR", "discountValue": 0, "feesChargeTo": "surchrg", "emiDiscountAmount": 0,
        "promoDiscountValue": "10.00", "discountCouponValue": 0.5, "promoType": "CASHBACK",
        "promoCode": "SAVE10", "discountCoupon": "", "promoSkuCode": "SKU-9", "gstInvoice": "Y",
        "emiDiscountAmountString": "0.00", "netAmtString": "102.36", "discountValueString": "0.00",
        "discountCouponValueString": "0.50", "merSlabMaxString": "0.00", "displayMessage": "Priced",
        "extra": {"ignored": true}}},
    "extra": [1, 2]
})";

// Builds the expected record without going through the decoder, so a key read into the wrong field
// shows up as a difference from kChargeReply.
ChargeToCustomer realisticRecord() {
    ChargeToCustomer c;
    c.paymentOption = "OPTDBCRD";
    c.cardName = "VISA";
    c.cardType = "DBCRD";
    // An empty string in the reply is a value, so it is set here instead of being left at the
    // field's default.
    c.cardNumber = "";
    c.orderType = "NORMAL";
    c.grossAmt = "100.00";
    c.transactionFee = "2.00";
    c.serviceTax = "0.36";
    // The comparison is exact. Widened to double, 102.36f differs from 102.36, so the expected
    // value needs the same rounding to float as the decoded one.
    c.netAmt = 102.36f;
    c.accessCode = "AVAB00KC00AA11ABAA";
    c.shippingFee = "0.00";
    c.taxFee = "0.00";
    c.merSlabMax = 0.0f;
    c.status = 1;
    c.description = "Convenience fee";
    c.message = "A surcharge applies";
    c.currency = "INR";
    c.discountValue = 0.0f;
    c.feesChargeTo = "surchrg";
    c.emiDiscountAmount = 0.0f;
    c.promoDiscountValue = "10.00";
    c.discountCouponValue = 0.5f;
    c.promoType = "CASHBACK";
    c.promoCode = "SAVE10";
    c.discountCoupon = "";
    c.promoSkuCode = "SKU-9";
    c.gstInvoice = "Y";
    c.emiDiscountAmountString = "0.00";
    c.netAmtString = "102.36";
    c.discountValueString = "0.00";
    c.discountCouponValueString = "0.50";
    c.merSlabMaxString = "0.00";
    c.displayMessage = "Priced";
    return c;
}

// Compares whole models, so a field that should be absent but was filled fails a case just as a
// wrong value does.
TEST(ChargeToCustomerModelTest, RepliesDecodeWithAbsentFieldsWhereKeysAreMissingOrMisnamed) {
    // The other fields keep their defaults, which is how an absent key has to come out.
    ChargeToCustomer onlyNet;
    onlyNet.netAmtString = "110.00";
    struct Case {
        const char* name;
        const char* reply;
        ChargeToCustomerModel expected;
    };
    // The expected values are in the order code, message, messageDesc, data. A misnamed or null
    // record still gives a data object, only an empty one, while the failure reply has no "data"
    // key and so gives std::nullopt.
    const Case cases[] = {
        {"realistic", kChargeReply, {0, "SUCCESS", "", ChargeToCustomerDataClass{realisticRecord()}}},
        {"only the net amount",
         R"({"code": 0, "data": {"ChargeToCustomer": {"netAmtString": "110.00"}}})",
         {0, std::nullopt, std::nullopt, ChargeToCustomerDataClass{onlyNet}}},
        {"lower-case record key",
         R"({"code": 0, "data": {"chargeToCustomer": {"netAmtString": "110.00"}}})",
         {0, std::nullopt, std::nullopt, ChargeToCustomerDataClass{}}},
        {"failure",
         R"({"code": 1, "messageDesc": "Invalid card"})",
         {1, std::nullopt, "Invalid card", std::nullopt}},
        {"nulls",
         R"({"code": null, "data": {"ChargeToCustomer": null}, "message": null})",
         {std::nullopt, std::nullopt, std::nullopt, ChargeToCustomerDataClass{}}},
    };
    for (const Case& c : cases) {
        auto model = ChargeToCustomerModel::decode(c.reply);
        ASSERT_TRUE(model.ok()) << c.name << ": " << model.error().message;
        EXPECT_EQ(*model, c.expected) << c.name;
    }
}

// Every value is read with its type, the fields nothing acts on included (a value of another JSON
// type fails the whole reply, naming where), and null anywhere counts as absent.
TEST(ChargeToCustomerModelTest, EveryValueIsTypeCheckedAndNullIsAbsent) {
    // This one document is handed to edit after edit. The exact message check below relies on a
    // single fault being present at a time, so an edit must not remain in it once its callback has
    // run.
    json parsed = json::parse(kChargeReply);
    for (const auto& node : allNodes(parsed)) {
        SCOPED_TRACE(node.path);
        // A prefix test also covers the values nested below the two "extra" entries, such as the
        // elements of the outer list.
        const bool unread =
            node.path.starts_with("extra") || node.path.starts_with("data.ChargeToCustomer.extra");
        withReplaced(parsed, node.pointer, wrongTypeFor(parsed[node.pointer]), [&](const json& edited) {
            auto result = ChargeToCustomerModel::decode(edited.dump());
            if (unread) {
                EXPECT_TRUE(result.ok());
                // Leaves only the callback, so the null edit below still runs for this node.
                return;
            }
            ASSERT_FALSE(result.ok());
            // Equality, not a substring match, so the fault has to be reported at the edited value
            // itself and not at the object around it.
            EXPECT_EQ(result.error().message, kWrongFormat + " (" + node.path + ")");
        });
        // Only success is checked here. What the model holds after a null is covered by the
        // "nulls" case of the previous test.
        withReplaced(parsed, node.pointer, nullptr, [&](const json& edited) {
            EXPECT_TRUE(ChargeToCustomerModel::decode(edited.dump()).ok());
        });
    }
}

TEST(ChargeToCustomerModelTest, NumbersMustFitTheirKind) {
    struct Case {
        const char* reply;
        const char* path;  // nullptr: decodes
    };
    // Text is no number even when it spells one, and 50 is no text. As integers 0.5 and 1.5 fail
    // but 2.0 passes, being whole. The largest float is about 3.4028e38, so 1e39 is out of range
    // while 3.4e38 still fits.
    const Case cases[] = {
        {R"({"code": "0"})", "code"},
        {R"({"code": 0.5})", "code"},
        {R"({"data": {"ChargeToCustomer": {"netAmt": "102.36"}}})", "data.ChargeToCustomer.netAmt"},
        {R"({"data": {"ChargeToCustomer": {"discountCouponValue": 1e39}}})",
         "data.ChargeToCustomer.discountCouponValue"},
        {R"({"data": {"ChargeToCustomer": {"status": 1.5}}})", "data.ChargeToCustomer.status"},
        {R"({"data": {"ChargeToCustomer": {"promoDiscountValue": 50}}})",
         "data.ChargeToCustomer.promoDiscountValue"},
        {R"({"data": {"ChargeToCustomer": {"merSlabMax": 3.4e38, "status": 2.0}}})", nullptr},
    };
    for (const Case& c : cases) {
        auto model = ChargeToCustomerModel::decode(c.reply);
        if (!c.path) {
            EXPECT_TRUE(model.ok()) << c.reply;
            continue;
        }
        ASSERT_FALSE(model.ok()) << c.reply;
        EXPECT_EQ(model.error().message, kWrongFormat + " (" + c.path + ")");
    }
    // Empty input, a list, markup and a cut-off object. None is a complete JSON object, and just
    // the failure is checked, not its text.
    for (const char* reply : {"", "[]", "<html>502</html>", "{\"code\": 0"})
        EXPECT_FALSE(ChargeToCustomerModel::decode(reply).ok()) << reply;
}

// Ties the local gateway's built-in reply to the model: if the two drift apart in key names or
// value types, this fails without a server running.
TEST(ChargeToCustomerModelTest, TheLocalGatewaysDefaultReplyPricesACard) {
    auto scenario = gateway::Scenario::standard();
    auto reply = scenario.take("/TransKorvanta/v4/getchargeToCustomer");
    ASSERT_TRUE(reply);
    auto model = ChargeToCustomerModel::decode(reply->body);
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    // Both levels are optional, so they are checked before the next line goes through them.
    ASSERT_TRUE(model->data && model->data->chargeToCustomer);
    EXPECT_TRUE(model->data->chargeToCustomer->netAmtString);
}

}  // namespace
}  // namespace korvanta::modeltests
