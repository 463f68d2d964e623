// The local gateway's default settings and payment-options replies decode, and offer every kind
// of instrument the checkout can show; its UPI service's answers read as the records of their
// operations.
#include <gtest/gtest.h>

#include "gateway/Scenario.h"
#include "korvanta/Models/AccountsModel.h"
#include "korvanta/Models/CreateDeviceResponse.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Models/ValidateDeviceModel.h"

namespace korvanta::modeltests {
namespace {

// Builds a fresh scenario for each call, so what one test takes cannot change the answer another
// one gets. The checks are EXPECTs because ASSERT macros need a function that returns void.
std::string defaultBody(const std::string& path) {
    auto scenario = gateway::Scenario::standard();
    EXPECT_TRUE(scenario.problems().empty());
    auto reply = scenario.take(path);
    EXPECT_TRUE(reply.has_value()) << path;
    // With no reply the empty text goes on to the caller, whose decode then fails, instead of an
    // empty optional being read here.
    return reply ? reply->body : std::string();
}

// An absent list and an empty one both give false, so one check covers both ways in which the
// checkout would have nothing to show.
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
    // Presence is enough here. The values belong to the local gateway's defaults and may change
    // without breaking this test.
    EXPECT_TRUE(settings.minTransactionAmt && settings.maxTransactionAmt && settings.regId &&
                settings.orderId);
    EXPECT_TRUE(nonEmpty(settings.upiIntentList));
    // The iOS list is a record with a "upi" list inside it, so the record has to be there before
    // the list can be looked at.
    EXPECT_TRUE(settings.iosUpiIntentList && nonEmpty(settings.iosUpiIntentList->upi));
    EXPECT_TRUE(nonEmpty(settings.countryList));
}

TEST(GatewayDefaultReplies, PaymentOptionsDecodeWithEveryFamily) {
    auto model = PaymentOptionsModel::decode(defaultBody("/TransKorvanta/v4/getPaymentOptions"));
    ASSERT_TRUE(model.ok()) << model.error().message;
    EXPECT_EQ(model->code, 0);
    // Stops the test here if either level is absent, because the references below are bound
    // through both.
    ASSERT_TRUE(model->data && model->data->paymentOptions.payOptionMap);
    const auto& options = model->data->paymentOptions;
    const auto& map = *options.payOptionMap;
    // Pairs each code with a pointer to the member that holds its list, so one loop covers the
    // families without copying them, and a failure prints the code.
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
        // front() on an empty vector is undefined, so the test has to stop here if the group has
        // no entries.
        ASSERT_TRUE(nonEmpty(*group));
        EXPECT_FALSE((*group)->front().emiPlanDetails.empty());
    }
    EXPECT_TRUE(nonEmpty(options.vaultSettingList));
    EXPECT_TRUE(nonEmpty(options.promotionList));
    EXPECT_TRUE(nonEmpty(options.discountCouponList));
}

// The payload of the default answer at `path`, from an envelope that reports success.
std::optional<BhimRes> defaultPayload(const std::string& path) {
    // The first of two decoding steps: the envelope is read here, and the caller hands the payload
    // to the record of its operation.
    auto envelope = QuivoUPIBHIMModel::decode(defaultBody(path));
    EXPECT_TRUE(envelope.ok()) << path << ": " << envelope.error().message;
    // EXPECT_TRUE lets the function run on, so a failed envelope has to leave here before its
    // members are read. The caller then gets no payload, and its own decode check reports that.
    if (!envelope.ok()) return std::nullopt;
    EXPECT_EQ(envelope->code, 0) << path;
    if (!envelope->data) return std::nullopt;
    return envelope->data->bhimRes;
}

TEST(GatewayDefaultReplies, InAppUPIAnswersReadAsTheRecordsOfTheirOperations) {
    const std::string base = "/TransKorvanta/bhim";
    auto device = CreateDeviceResponse::decode(defaultPayload(base + "/createDevice"));
    ASSERT_TRUE(device.ok()) << device.error().message;
    ASSERT_TRUE(device->registrationToken && device->registrationToken->smsDetails);
    const auto& numbers = device->registrationToken->smsDetails->multistrategyVMNs;
    // Without this check an empty list would let the loop below pass without testing a single
    // number.
    ASSERT_TRUE(numbers && !numbers->empty());
    // Elements for the USSD channel are to be dropped while decoding, so none may reach the list.
    for (const auto& number : *numbers) EXPECT_NE(number.channel, "USSD");

    auto validated = ValidateDeviceModel::decode(defaultPayload(base + "/validateDevice"));
    ASSERT_TRUE(validated.ok()) << validated.error().message;
    EXPECT_TRUE(validated->registrationToken && validated->registrationToken->id);
    EXPECT_TRUE(validated->customer && validated->customer->mobileNumber);

    auto keys = ListKeysModel::decode(defaultPayload(base + "/listKeys"));
    ASSERT_TRUE(keys.ok()) << keys.error().message;
    EXPECT_TRUE(keys->npciKeys && keys->npciKeys->data);

    auto token = FetchTokenModel::decode(defaultPayload(base + "/fetchToken"));
    ASSERT_TRUE(token.ok()) << token.error().message;
    EXPECT_TRUE(token->npciToken && token->npciToken->token);

    auto banks = ListBanksModel::decode(defaultPayload(base + "/listBanks"));
    ASSERT_TRUE(banks.ok()) << banks.error().message;
    EXPECT_FALSE(banks->banks.empty());
    // The flag is optional: both an absent error and false pass, and true alone fails.
    EXPECT_NE(banks->error, true);

    // Both operations answer with the same record, so one set of checks serves them.
    for (const char* operation : {"/getAllAccounts", "/addAccount"}) {
        auto accounts = AccountsModel::decode(defaultPayload(base + operation));
        ASSERT_TRUE(accounts.ok()) << operation << ": " << accounts.error().message;
        EXPECT_TRUE(nonEmpty(accounts->accounts)) << operation;
    }
}

}  // namespace
}  // namespace korvanta::modeltests
