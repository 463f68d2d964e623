// Starting a checkout: the order's amount and required fields are checked before anything is sent,
// and the standing instruction is checked against its rules.
#include <gtest/gtest.h>

#include <chrono>

#include "Checkout/StartFixture.h"
#include "kit/DateFormatter.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::StartFixture;

class StartTest : public StartFixture {};

TEST_F(StartTest, ABadAmountEndsWith106AndSendsNothing) {
    for (const char* amount : {"0", "-5", "abc", "   ", "", "1e", "inf", "0x10"}) {
        SCOPED_TRACE(amount);
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(orderWith([&](KorvantaOrder& o) { o.amount = amount; }));
        EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 106},
                                            {"statusMessage", "Invalid parameter - Transaction amount."}}));
        EXPECT_TRUE(gateway.requests().empty());
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

TEST_F(StartTest, MissingRequiredFieldsEndWith105NamingThemInOrder) {
    struct Case {
        void (*change)(KorvantaOrder&);
        const char* message;
    };
    const Case cases[] = {
        {[](KorvantaOrder& o) {
             o.accessCode = "";
             o.requestHash = "";
         },
         "Missing parameter -  Access code, RequestHash."},
        {[](KorvantaOrder& o) {
             o.currency = " \n";
             o.trackingId = std::nullopt;
         },
         "Missing parameter -  Currency, Tracking Id."},
        {[](KorvantaOrder& o) {
             o.accessCode = "\t";
             o.currency = "";
             o.trackingId = "";
             o.requestHash = "";
         },
         "Missing parameter -  Access code, Currency, Tracking Id, RequestHash."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(orderWith(c.change));
        EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 105}, {"statusMessage", c.message}}));
        EXPECT_TRUE(gateway.requests().empty());
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

TEST_F(StartTest, AnAmountWithBlanksAroundPassesTheStartButNotTheMerchantsLimits) {
    startCheckout(orderWith([](KorvantaOrder& o) { o.amount = " 100 "; }));
    EXPECT_EQ(gateway.requests(testing::settingsPath).size(), 1u);
    EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 106},
                                        {"statusMessage", "Transaction amount validation failed."}}));
}

// The standing-instruction rules, checked on a loaded screen without the gateway.
class StandingInstructionTest : public testing::CheckoutFixture {
  protected:
    std::shared_ptr<MainSBViewController> screen =
        mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");

    static std::string dayInIndia(int daysFromToday) {
        auto formatter = kit::DateFormatter::make("dd-MM-yyyy", "Asia/Kolkata");
        return formatter->format(std::chrono::system_clock::now() + std::chrono::hours(24) * daysFromToday);
    }

    void fixedInstruction() {
        screen->siType = "FIXED";
        screen->siAmount = "500.00";
        screen->siStartDate = dayInIndia(0);
        screen->siFrequencyType = "MONTH";
        screen->siFrequencyNo = "1";
        screen->siBillCycle = "12";
    }
};

TEST_F(StandingInstructionTest, ACompleteFixedInstructionIsSaved) {
    fixedInstruction();
    EXPECT_EQ(screen->checkoutStart().validateSIParameters(), std::make_pair(true, std::string()));
    EXPECT_EQ(screen->saveSiDetails, "on");

    screen->siStartDate = dayInIndia(30);
    screen->siFrequencyNo = " +3 ";
    EXPECT_EQ(screen->checkoutStart().validateSIParameters(), std::make_pair(true, std::string()));
}

TEST_F(StandingInstructionTest, EachFaultyFieldIsNamedWhenTheMerchantNeedsAnInstruction) {
    struct Case {
        void (*change)(MainSBViewController&);
        const char* labels;
    };
    const Case cases[] = {
        {[](MainSBViewController& s) { s.siAmount = "0.00"; }, "SI Amount"},
        {[](MainSBViewController& s) { s.siStartDate = dayInIndia(-1); }, "Invalid SI Start Date"},
        {[](MainSBViewController& s) { s.siStartDate = "31-02-2030"; }, "Invalid SI Start Date"},
        {[](MainSBViewController& s) { s.siStartDate = "2030-01-01"; }, "Invalid SI Start Date"},
        {[](MainSBViewController& s) { s.siStartDate = "  "; }, "SI Start Date"},
        {[](MainSBViewController& s) { s.siFrequencyType = " "; }, "SI Frequency Type"},
        {[](MainSBViewController& s) { s.siFrequencyNo = "0"; }, "SI Frequency"},
        {[](MainSBViewController& s) { s.siFrequencyNo = "-1"; }, "SI Frequency"},
        {[](MainSBViewController& s) { s.siFrequencyNo = "1.5"; }, "SI Frequency"},
        {[](MainSBViewController& s) { s.siFrequencyNo = "abcdefghij"; }, "SI Frequency"},
        {[](MainSBViewController& s) { s.siFrequencyNo = "99999999999999999999"; }, "SI Frequency"},
        {[](MainSBViewController& s) { s.siBillCycle = ""; }, "SI Bill Cycle"},
        {[](MainSBViewController& s) {
             s.siAmount = "x";
             s.siFrequencyNo = "";
             s.siBillCycle = "0";
         },
         "SI Amount, SI Frequency, SI Bill Cycle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels);
        fixedInstruction();
        c.change(*screen);
        screen->saveSiDetails = "off";
        screen->allowNonSiTxns = "N";
        EXPECT_EQ(screen->checkoutStart().validateSIParameters(),
                  std::make_pair(
                      false, "Invalid SI parameter \n Invalid Parameter: " + std::string(c.labels) + "."));
        EXPECT_EQ(screen->saveSiDetails, "off");
    }
}

TEST_F(StandingInstructionTest, AnIncompleteInstructionIsLeftOutWhenTheMerchantTakesOrdersWithoutOne) {
    for (const char* allowNonSi : {"Y", "", "n"}) {
        SCOPED_TRACE(allowNonSi);
        screen->siType = "ONDEMAND";
        screen->siSetupAmount = " ";
        screen->allowNonSiTxns = allowNonSi;
        screen->saveSiDetails = "on";
        EXPECT_EQ(screen->checkoutStart().validateSIParameters(), std::make_pair(true, std::string()));
        EXPECT_EQ(screen->saveSiDetails, "off");
    }
    screen->allowNonSiTxns = "N";
    EXPECT_EQ(
        screen->checkoutStart().validateSIParameters(),
        std::make_pair(false, std::string("Invalid SI parameter \n Invalid Parameter: SI Setup Amount.")));
}

TEST_F(StandingInstructionTest, OnlyTheExactTypesAreChecked) {
    for (const char* type : {"", "fixed", "OnDemand", "RECURRING"}) {
        SCOPED_TRACE(type);
        screen->siType = type;
        screen->saveSiDetails = "kept";
        screen->allowNonSiTxns = "N";
        EXPECT_EQ(screen->checkoutStart().validateSIParameters(), std::make_pair(true, std::string()));
        EXPECT_EQ(screen->saveSiDetails, "kept");
    }
}

}  // namespace
}  // namespace korvanta
