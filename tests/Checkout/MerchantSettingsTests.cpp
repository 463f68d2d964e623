// Loading the merchant's settings against the local gateway: the request body, every way the reply
// can fail, the amount limits, the standing-instruction rules and the flags the settings set.
#include <gtest/gtest.h>

#include <chrono>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/DateFormatter.h"
#include "kit/Strings.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta {
namespace {

using gateway::Reply;
using nlohmann::json;
using testing::optionsPath;
using testing::plainSettings;
using testing::settingsPath;
using testing::settingsReply;

// The start of the body a checkout of baseOrder() is expected to post. It ends without "&", so
// every expected tail opens with one. The comparison is byte for byte, so a change to the
// fixture's order values has to be repeated here.
constexpr const char* prefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543";

// Builds the whole result the host should get for a refusal. Tests compare it with ==, so an extra
// or missing key in the real result fails as well as a wrong message.
json failure(int status, const std::string& message) {
    return {{"statusCode", status}, {"statusMessage", message}};
}

// Gives both gateway paths a reply that lets a checkout reach its first step, so a test queues
// only the reply it wants to differ. Tests that run several checkouts swap the host and close the
// old checkout between them, which keeps one case's results out of the next.
class MerchantSettingsTest : public testing::StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        gateway.setDefault(settingsPath, Reply::json(settingsReply(plainSettings())));
        gateway.setDefault(optionsPath, Reply::json(testing::optionsReply(testing::plainOptionMap())));
    }

    // Starts a checkout of `order` whose settings reply is `settings`.
    void startWith(const json& settings, const KorvantaOrder& order) {
        gateway.enqueue(settingsPath, Reply::json(settingsReply(settings)));
        startCheckout(order);
    }

    // Host responses are looked at first: once a checkout has ended with a result, && stops there
    // and the screen is not touched.
    bool reachedFirstStep() const { return host->responses.empty() && screen->timer != nullptr; }

    // The day is taken in India whatever zone the machine runs in. At 20:00 UTC on 1 March it is
    // 01:30 on 2 March there, so dayInIndia(0) gives the 2nd. India has no daylight saving, so
    // adding 24 hours moves the date by exactly one day.
    static std::string dayInIndia(int daysFromToday) {
        auto formatter = kit::DateFormatter::make("dd-MM-yyyy", "Asia/Kolkata");
        return formatter->format(std::chrono::system_clock::now() + std::chrono::hours(24) * daysFromToday);
    }
    // An instruction that passes the completeness check; a test that needs an incomplete one
    // blanks fields in its own copy.
    static SIInfo fixedInstruction() {
        SIInfo si;
        si.siType = "FIXED";
        si.siAmount = "500";
        // The space and "&" are there for the body test, which expects %20 and %26. Sent raw, the
        // "&" would split the field in two.
        si.siMerchantRefNo = "REF 1&2";
        si.siSetupAmount = "10";
        // Computed at run time, so the start is tomorrow on whatever day the test runs, while the
        // end date can stay fixed.
        si.siStartDate = dayInIndia(1);
        si.siFrequencyNo = "1";
        si.siFrequencyType = "MONTH";
        si.siBillCycle = "12";
        si.siEndDate = "01-01-2040";
        si.siUPIMandate = "Y";
        si.siUPIDebitRule = "ON";
        return si;
    }
};

// Posts twice, without and with an instruction, and compares whole bodies, so field order, empty
// fields and escaping all count. Without an instruction the si_ fields are still sent, empty, and
// si_data is "Y" in both bodies.
TEST_F(MerchantSettingsTest, TheBodyCarriesThePrefixAndTheStandingInstructionFields) {
    startCheckout(baseOrder());
    auto sent = gateway.requests(settingsPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body,
              std::string(prefix) +
                  "&customer_id=&si_data=Y&si_type=&si_mer_ref_no=&si_reverse_setup_amt=&si_amount="
                  "&si_start_date=&si_frequency=&si_frequency_type=&si_bill_cycle=&policy_stamp=&si_end_date="
                  "&si_upi_request_type=&si_upi_mandate_execute=&si_upi_debit_rule=&Si_Upi_Mandate_debit_Day="
                  "&si_upi_block_fund=&si_upi_revokable=");

    // Without clearing, the first checkout's request would still be listed and the count of one
    // below would fail.
    gateway.clearRequests();
    host = std::make_shared<testing::RecordingHost>();
    merchantScreen->dismiss(false);
    // Kept in a local so that the expected body reads the same start date the order carried,
    // rather than computing it a second time.
    SIInfo si = fixedInstruction();
    startCheckout(orderWith([&](KorvantaOrder& o) { o.siInfo = si; }));
    sent = gateway.requests(settingsPath);
    ASSERT_EQ(sent.size(), 1u);
    // Some fields travel under another name: siSetupAmount as si_reverse_setup_amt, siFrequencyNo
    // as si_frequency and siUPIMandate as si_upi_mandate_execute.
    EXPECT_EQ(sent[0].body, std::string(prefix) +
                                "&customer_id=&si_data=Y&si_type=FIXED&si_mer_ref_no=REF%201%262"
                                "&si_reverse_setup_amt=10&si_amount=500&si_start_date=" +
                                *si.siStartDate +
                                "&si_frequency=1&si_frequency_type=MONTH&si_bill_cycle=12&policy_stamp="
                                "&si_end_date=01-01-2040&si_upi_request_type=&si_upi_mandate_execute=Y"
                                "&si_upi_debit_rule=ON&Si_Upi_Mandate_debit_Day=&si_upi_block_fund="
                                "&si_upi_revokable=");
}

TEST_F(MerchantSettingsTest, EveryFailedReplyEndsOnceWithAClearResultAndNoFurtherRequest) {
    // A marker rather than text the host receives: the loop compares each expected message with it
    // to choose the looser check. No case with an exact message may use this same string.
    const std::string decodeFailure = "decoder";  // any non-empty decoder text
    struct Case {
        const char* name;
        Reply reply;
        json expected;
    };
    // The code must be a whole JSON number: "0" as text and 0.5 both fail decoding. Code 0 without
    // data decodes, then fails the amount check with 106, as there are no limits to compare with.
    // Code 7 without text gives an empty message, whereas a 500 without text gets a fixed one; in
    // both, a messageDesc is passed on when present.
    const Case cases[] = {
        {"no code", Reply::json(R"({"message":"x"})"),
         json{{"statusCode", 104}, {"statusMessage", decodeFailure}}},
        {"code as text", Reply::json(R"({"code":"0","data":null})"),
         json{{"statusCode", 104}, {"statusMessage", decodeFailure}}},
        {"fractional code", Reply::json(R"({"code":0.5})"),
         json{{"statusCode", 104}, {"statusMessage", decodeFailure}}},
        {"limit as number", Reply::json(R"({"code":0,"data":{"MerchantSettings":{"minTransactionAmt":1}}})"),
         json{{"statusCode", 104}, {"statusMessage", decodeFailure}}},
        {"accepted without data", Reply::json(R"({"code":0})"),
         failure(106, "Transaction amount validation failed.")},
        {"refused without text", Reply::json(R"({"code":7})"), failure(104, "")},
        {"refused with text", Reply::json(R"({"code":7,"messageDesc":"Merchant inactive"})"),
         failure(104, "Merchant inactive")},
        {"server error", Reply::json("{}", 500), failure(104, "Unable to fetch merchant details")},
        {"server error with text", Reply::json(R"({"messageDesc":"Down for maintenance"})", 503),
         failure(104, "Down for maintenance")},
        {"html page", Reply::html("<html><body>Bad gateway</body></html>"),
         failure(104, std::string(notJSONMessage))},
        {"dropped connection", Reply::dropped(), failure(104, std::string(noDataMessage))},
        {"truncated reply", Reply::json(settingsReply(plainSettings())).truncated(),
         failure(104, std::string(noDataMessage))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_shared<testing::RecordingHost>();
        gateway.clearRequests();
        gateway.enqueue(settingsPath, c.reply);
        startCheckout(baseOrder());
        json got = result();
        // The decoder's full wording is not pinned; the status and the opening words are enough.
        // The prefix stops before the apostrophe, so the character used for it does not matter.
        if (c.expected["statusMessage"] == decodeFailure) {
            EXPECT_EQ(got["statusCode"], 104);
            // Has to stop the test here, since get<std::string>() throws on any other JSON type.
            ASSERT_TRUE(got["statusMessage"].is_string());
            EXPECT_TRUE(kit::hasPrefix(got["statusMessage"].get<std::string>(), "The data couldn"))
                << got["statusMessage"];
        } else {
            EXPECT_EQ(got, c.expected);
        }
        // A failed reply must end the work completely: no options request follows, the loading
        // overlay is gone and no settings are kept as current.
        EXPECT_TRUE(gateway.requests(optionsPath).empty());
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        EXPECT_FALSE(currentMerchantSettings.has_value());
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

// Limits arrive as text and are inclusive. Whatever the cause, an amount outside them or a limit
// that cannot be used ends in the same 106 result.
TEST_F(MerchantSettingsTest, TheAmountMustLieWithinBothLimitsWrittenAsPlainNumbers) {
    struct Case {
        const char* minimum;
        const char* maximum;
        const char* amount;
        bool accepted;
    };
    // With limits 1 and 100000, both ends pass while 0.99 and 100000.01 fail. " 1" refuses an
    // amount of 50 because of its leading space, but "1e5" reads as 100000 and "50." as 50. An
    // unreadable or absent maximum refuses the payment instead of meaning "no limit".
    const Case cases[] = {
        {"1", "100000", "1", true},          {"1", "100000", "100000", true}, {"1", "100000", "0.99", false},
        {"1", "100000", "100000.01", false}, {" 1", "100000", "50", false},   {"1", "1e5", "100000", true},
        {"1", "abc", "50", false},           {"1", nullptr, "50", false},     {"1", "100000", "50.", true},
    };
    for (const auto& c : cases) {
        // The null maximum is replaced before joining, because adding a null char pointer to a
        // std::string is undefined.
        SCOPED_TRACE(std::string(c.minimum) + " " + (c.maximum ? c.maximum : "(none)") + " " + c.amount);
        host = std::make_shared<testing::RecordingHost>();
        json settings = plainSettings();
        settings["minTransactionAmt"] = c.minimum;
        // Null removes the key from the reply; it is not sent as a JSON null.
        if (c.maximum)
            settings["maxTransactionAmt"] = c.maximum;
        else
            settings.erase("maxTransactionAmt");
        startWith(settings, orderWith([&](KorvantaOrder& o) { o.amount = c.amount; }));
        if (c.accepted)
            EXPECT_TRUE(reachedFirstStep());
        else
            EXPECT_EQ(result(), failure(106, "Transaction amount validation failed."));
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

// One accepted reply is followed to each place it ends up: the customer, the order, the offers, a
// label on the screen and the current settings.
TEST_F(MerchantSettingsTest, TheSettingsFillTheScreensValuesAndFlags) {
    json settings = plainSettings();
    settings["billing_tel"] = "9876543210";
    settings["orderReturnUrl"] = "https://merchant.example/return";
    settings["nonSiTransaction"] = "Y";
    settings["merchantParam1"] = "Invoice 4471";
    // Lower case here and upper case on the next line: either turns its flag on.
    settings["settingPromotion"] = "y";
    settings["settingDiscount"] = "Y";
    startWith(settings, orderWith([](KorvantaOrder& o) {
                  o.displayPromo = "yes";
                  o.promoCode = "SAVE10";
                  o.skuCode = "SKU1";
              }));
    ASSERT_TRUE(reachedFirstStep());
    EXPECT_EQ(screen->session().customer().billingTel, "9876543210");
    EXPECT_EQ(screen->session().order().merchantId, "2148853");
    EXPECT_EQ(screen->session().order().redirectUrl, "https://merchant.example/return");
    EXPECT_EQ(screen->session().order().allowNonSiTxns, "Y");
    EXPECT_EQ(screen->merchantParamDisplayedLbl.lock()->text(), "Invoice 4471");
    EXPECT_EQ(screen->session().order().isVaultEnabled, "Y");
    EXPECT_FALSE(screen->session().order().isChargeToCustomer);
    EXPECT_TRUE(screen->session().offers().isPromotionSettingEnabled);
    EXPECT_TRUE(screen->session().offers().isDiscountSettingEnabled);
    // The order's offer code went with the options request; the reply lists no offer, so the option
    // list's drop of the applied offer leaves none to post.
    EXPECT_TRUE(
        kit::contains(gateway.requests(optionsPath).at(0).body, "&promoCode=SAVE10&promoSkuCode=SKU1&"));
    EXPECT_EQ(screen->session().offers().promoCode, "");
    // The counterpart of the failure test: an accepted reply leaves the settings set. The
    // assertion guards the dereference below.
    ASSERT_TRUE(currentMerchantSettings);
    EXPECT_EQ(currentMerchantSettings->regId, "2148853");
}

// Both sides must agree before the order's codes are sent; otherwise the fields go out empty even
// though the order carries codes.
TEST_F(MerchantSettingsTest, OffersNeedTheMerchantsSettingAndTheOrdersExactYes) {
    struct Case {
        const char* displayPromo;
        const char* settingPromotion;
        bool offers;
    };
    // " yes" fails on the order's side although the setting is "Y". The two "YES" rows are refused
    // by their settings, "N" and a "Y" behind a space, so they show nothing about the case of the
    // order's value.
    const Case cases[] = {
        {"yes", "y", true}, {" yes", "Y", false}, {"YES", "N", false}, {"YES", " Y", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.displayPromo) + "/" + c.settingPromotion);
        host = std::make_shared<testing::RecordingHost>();
        gateway.clearRequests();
        json settings = plainSettings();
        settings["settingPromotion"] = c.settingPromotion;
        startWith(settings, orderWith([&](KorvantaOrder& o) {
                      o.displayPromo = c.displayPromo;
                      o.promoCode = "SAVE10";
                      o.skuCode = "SKU1";
                  }));
        ASSERT_TRUE(reachedFirstStep());
        EXPECT_EQ(screen->session().offers().isPromotionSettingEnabled, c.offers);
        // Index 0 is this case's request only because the list was cleared at the top of the loop;
        // at() throws if none was sent.
        auto body = gateway.requests(optionsPath).at(0).body;
        EXPECT_TRUE(kit::contains(
            body, c.offers ? "&promoCode=SAVE10&promoSkuCode=SKU1&" : "&promoCode=&promoSkuCode=&"))
            << body;
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

// Letter case is ignored but spaces are not: "Merchant" means the merchant pays, while " merchant"
// charges the customer.
TEST_F(MerchantSettingsTest, TheFeeIsChargedToTheCustomerUnlessTheMerchantPaysIt) {
    // An empty value and an absent key differ: "" charges the customer, no key at all does not.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"MERCHANT", false}, {"Merchant", false}, {" merchant", true},
        {"customer", true},  {"", true},          {std::nullopt, false},
    };
    for (const auto& [fee, charged] : cases) {
        SCOPED_TRACE(fee.value_or("(absent)"));
        host = std::make_shared<testing::RecordingHost>();
        json settings = plainSettings();
        if (fee)
            settings["settingFeeCharged"] = *fee;
        else
            settings.erase("settingFeeCharged");
        startWith(settings, baseOrder());
        ASSERT_TRUE(reachedFirstStep());
        EXPECT_EQ(screen->session().order().isChargeToCustomer, charged);
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

// A complete instruction is refused for its payment type only when nonSiTransaction is "N" or "n"
// and the type is neither a card nor UPI. A refusal comes before the options request, and an
// accepted one turns saving on and the vault off.
TEST_F(MerchantSettingsTest, AStandingInstructionToSaveLimitsThePaymentType) {
    struct Case {
        const char* name;
        const char* paymentType;
        std::optional<std::string> nonSi;
        bool complete;  // the instruction has every field
        std::optional<std::string> message;
    };
    // "Credit Card" and "debitcard" show that neither letter case nor the space decides the match.
    // Net banking passes with "Y" and also when the case sets nothing.
    const Case cases[] = {
        {"credit card", "Credit Card", "N", true, std::nullopt},
        {"debit card", "debitcard", "N", true, std::nullopt},
        {"upi", "upi", "N", true, std::nullopt},
        {"netbanking refused", "netbanking", "n", true,
         "Invalid parameter: SI can only create with credit/debit card"},
        {"netbanking allowed", "netbanking", "Y", true, std::nullopt},
        {"netbanking, no setting", "netbanking", std::nullopt, true, std::nullopt},
        {"incomplete refused", "all", "N", false,
         "Invalid SI parameter \n Invalid Parameter: SI Frequency, SI Bill Cycle."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_shared<testing::RecordingHost>();
        gateway.clearRequests();
        json settings = plainSettings();
        // Spaces around this flag are tolerated, unlike settingPromotion, where " Y" counts as
        // off.
        settings["allowSI"] = " y ";
        if (c.nonSi) settings["nonSiTransaction"] = *c.nonSi;
        SIInfo si = fixedInstruction();
        // A frequency of "0" counts as missing just like an absent bill cycle, so the message
        // names both, in that order.
        if (!c.complete) {
            si.siFrequencyNo = "0";
            si.siBillCycle = std::nullopt;
        }
        startWith(settings, orderWith([&](KorvantaOrder& o) {
                      o.siInfo = si;
                      o.paymentType = c.paymentType;
                  }));
        if (c.message) {
            EXPECT_EQ(result(), failure(106, *c.message));
            EXPECT_TRUE(gateway.requests(optionsPath).empty());
        } else {
            EXPECT_EQ(gateway.requests(optionsPath).size(), 1u);
            EXPECT_EQ(screen->session().order().saveSiDetails, "on");
            EXPECT_EQ(screen->session().order().isVaultEnabled,
                      "N");  // no saved cards for an instruction to save
        }
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

// The same bare instruction is tried twice. With allowSI alone it is ignored and saving stays
// "off"; once allowSIOnDemand is "Y" it is checked and fails for want of a setup amount.
TEST_F(MerchantSettingsTest, AnOnDemandInstructionIsCheckedOnlyWhenTheMerchantAllowsIt) {
    SIInfo si;
    si.siType = "ONDEMAND";
    json settings = plainSettings();
    settings["allowSI"] = "Y";
    settings["nonSiTransaction"] = "N";
    startWith(settings, orderWith([&](KorvantaOrder& o) { o.siInfo = si; }));
    EXPECT_TRUE(reachedFirstStep());
    EXPECT_EQ(screen->session().order().saveSiDetails, "off");

    host = std::make_shared<testing::RecordingHost>();
    merchantScreen->dismiss(false);
    settings["allowSIOnDemand"] = "Y";
    startWith(settings, orderWith([&](KorvantaOrder& o) { o.siInfo = si; }));
    EXPECT_EQ(result(), failure(106, "Invalid SI parameter \n Invalid Parameter: SI Setup Amount."));
}

TEST_F(MerchantSettingsTest, AReplyForACheckoutTheHostClosedChangesNothing) {
    // The delay leaves time to close the checkout before its settings arrive.
    gateway.enqueue(settingsPath, Reply::json(settingsReply(plainSettings())).delayed(0.3));
    checkout = std::make_shared<KorvantaViewController>(baseOrder(), host);
    merchantScreen->present(checkout, false);
    merchantScreen->dismiss(false);
    // Drops the test's own reference, so the late reply meets a checkout that the test no longer
    // keeps alive.
    checkout.reset();
    // Waits for proof that the request was really sent; otherwise the checks below would pass with
    // nothing having happened.
    EXPECT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway.requests(settingsPath).size() == 1; },
                                                  testing::hangSeconds));
    // The delayed reply must have had its chance to act before the absence of any effect means
    // something.
    testing::waitUntilSettled(gateway);
    EXPECT_TRUE(host->responses.empty());
    EXPECT_FALSE(currentMerchantSettings.has_value());
    EXPECT_TRUE(gateway.requests(optionsPath).empty());
}

}  // namespace
}  // namespace korvanta
