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

// Runs order checks in two groups. The first starts whole checkouts against a gateway that records
// its requests, and reads the result handed to the host as JSON. The second calls the
// standing-instruction check directly, on the instruction as the session reads it from an order,
// and looks at both the returned pair and the save flag passed by reference. Where one test starts
// several checkouts, each pass has a host of its own and ends by taking down the merchant's screen
// and the checkout, so no pass can read the result of the one before.
class StartTest : public StartFixture {};

TEST_F(StartTest, ABadAmountEndsWith106AndSendsNothing) {
    // Besides zero, a negative and blanks, this covers text that a lenient number parser would
    // accept: strtod, for one, reads "1e" as 1, "inf" as infinity and "0x10" as 16. The start
    // refuses them all.
    for (const char* amount : {"0", "-5", "abc", "   ", "", "1e", "inf", "0x10"}) {
        SCOPED_TRACE(amount);
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(orderWith([&](KorvantaOrder& o) { o.amount = amount; }));
        EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 106},
                                            {"statusMessage", "Invalid parameter - Transaction amount."}}));
        // The gateway is not renewed between passes, so an empty list here also vouches for the
        // amounts tried before.
        EXPECT_TRUE(gateway.requests().empty());
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

TEST_F(StartTest, MissingRequiredFieldsEndWith105NamingThemInOrder) {
    struct Case {
        // A lambda without captures converts to this plain pointer; a case that captured a local
        // would not compile.
        void (*change)(KorvantaOrder&);
        const char* message;
    };
    // Blanks, a tab, a newline and an absent value count the same as an empty one. The names are
    // joined with a comma and a space, and the two spaces after the dash belong to the expected
    // text.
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
    // The start's own check accepts the blanks, so the settings request goes out; the limits check
    // after the reply refuses the amount. Both checks end with 106, and only the message tells
    // them apart.
    startCheckout(orderWith([](KorvantaOrder& o) { o.amount = " 100 "; }));
    EXPECT_EQ(gateway.requests(testing::settingsPath).size(), 1u);
    EXPECT_EQ(result(), (nlohmann::json{{"statusCode", 106},
                                        {"statusMessage", "Transaction amount validation failed."}}));
}

// The standing-instruction rules, checked on the order's instruction as a checkout reads it.
class StandingInstructionTest : public testing::CheckoutFixture {
  protected:
    // The day is India's, not that of the machine running the test: at 20:00 UTC on 4 March it is
    // already 01:30 on 5 March there, so dayInIndia(0) gives the 5th. India has no daylight saving
    // time, so steps of 24 hours land on successive dates.
    static std::string dayInIndia(int daysFromToday) {
        auto formatter = kit::DateFormatter::make("dd-MM-yyyy", "Asia/Kolkata");
        return formatter->format(std::chrono::system_clock::now() + std::chrono::hours(24) * daysFromToday);
    }

    // The host's order carries `si`; the checkout reads it as when it starts.
    static StandingInstructionValues instructionOf(const SIInfo& si) {
        KorvantaOrder order = sampleOrder();
        order.siInfo = si;
        return CheckoutSession::standingInstructionOf(order);
    }

    // Checks `si` for a merchant whose non-SI setting is `allowNonSi`; `saveSiDetails` as it ends.
    static std::pair<bool, std::string> validate(const SIInfo& si, const std::string& allowNonSi,
                                                 std::string& saveSiDetails) {
        // The flag's value before the call matters: a complete instruction turns it "on", one that
        // is left out turns it "off", and a type that is not checked leaves it alone.
        return CheckoutStart::validateSIParameters(instructionOf(si), allowNonSi, saveSiDetails);
    }

    // A complete fixed instruction, with `change` made to it.
    static SIInfo fixedInstruction(void (*change)(SIInfo&) = nullptr) {
        SIInfo si;
        si.siType = "FIXED";
        si.siAmount = "500.00";
        si.siStartDate = dayInIndia(0);
        si.siFrequencyType = "MONTH";
        si.siFrequencyNo = "1";
        si.siBillCycle = "12";
        // The change runs last, so it can overwrite any value set above; with null the instruction
        // stays complete.
        if (change) change(si);
        return si;
    }
};

TEST_F(StandingInstructionTest, ACompleteFixedInstructionIsSaved) {
    // Starting from "off" proves that the check itself turns the flag on.
    std::string save = "off";
    EXPECT_EQ(validate(fixedInstruction(), "", save), std::make_pair(true, std::string()));
    EXPECT_EQ(save, "on");

    // A start date ahead of today passes too, and so does a frequency with blanks and a plus sign
    // around its digits.
    EXPECT_EQ(validate(fixedInstruction([](SIInfo& si) {
                           si.siStartDate = dayInIndia(30);
                           si.siFrequencyNo = " +3 ";
                       }),
                       "", save),
              std::make_pair(true, std::string()));
}

TEST_F(StandingInstructionTest, EachFaultyFieldIsNamedWhenTheMerchantNeedsAnInstruction) {
    struct Case {
        void (*change)(SIInfo&);
        const char* labels;
    };
    // A blank start date is reported as "SI Start Date", a filled but unusable one as "Invalid SI
    // Start Date": yesterday, 31 February, or a date written year first.
    const Case cases[] = {
        {[](SIInfo& si) { si.siAmount = "0.00"; }, "SI Amount"},
        {[](SIInfo& si) { si.siStartDate = dayInIndia(-1); }, "Invalid SI Start Date"},
        {[](SIInfo& si) { si.siStartDate = "31-02-2030"; }, "Invalid SI Start Date"},
        {[](SIInfo& si) { si.siStartDate = "2030-01-01"; }, "Invalid SI Start Date"},
        {[](SIInfo& si) { si.siStartDate = "  "; }, "SI Start Date"},
        {[](SIInfo& si) { si.siFrequencyType = " "; }, "SI Frequency Type"},
        {[](SIInfo& si) { si.siFrequencyNo = "0"; }, "SI Frequency"},
        {[](SIInfo& si) { si.siFrequencyNo = "-1"; }, "SI Frequency"},
        {[](SIInfo& si) { si.siFrequencyNo = "1.5"; }, "SI Frequency"},
        {[](SIInfo& si) { si.siFrequencyNo = "abcdefghij"; }, "SI Frequency"},
        {[](SIInfo& si) { si.siFrequencyNo = "99999999999999999999"; }, "SI Frequency"},
        {[](SIInfo& si) { si.siBillCycle = ""; }, "SI Bill Cycle"},
        {[](SIInfo& si) {
             si.siAmount = "x";
             si.siFrequencyNo = "";
             si.siBillCycle = "0";
         },
         "SI Amount, SI Frequency, SI Bill Cycle"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.labels);
        std::string save = "off";
        EXPECT_EQ(validate(fixedInstruction(c.change), "N", save),
                  std::make_pair(
                      false, "Invalid SI parameter \n Invalid Parameter: " + std::string(c.labels) + "."));
        EXPECT_EQ(save, "off");
    }
}

TEST_F(StandingInstructionTest, AnIncompleteInstructionIsLeftOutWhenTheMerchantTakesOrdersWithoutOne) {
    SIInfo si;
    si.siType = "ONDEMAND";
    si.siSetupAmount = " ";
    // Only a capital "N" makes an instruction compulsory; "n" and an empty setting let the order
    // go on without one.
    for (const char* allowNonSi : {"Y", "", "n"}) {
        SCOPED_TRACE(allowNonSi);
        // Starts as "on", so that the check has to turn it off.
        std::string save = "on";
        EXPECT_EQ(validate(si, allowNonSi, save), std::make_pair(true, std::string()));
        EXPECT_EQ(save, "off");
    }
    std::string save = "on";
    EXPECT_EQ(
        validate(si, "N", save),
        std::make_pair(false, std::string("Invalid SI parameter \n Invalid Parameter: SI Setup Amount.")));
}

TEST_F(StandingInstructionTest, OnlyTheExactTypesAreChecked) {
    // The type is compared with its case, so "fixed" is not "FIXED". An unchecked type passes even
    // for a merchant with "N".
    for (const char* type : {"", "fixed", "OnDemand", "RECURRING"}) {
        SCOPED_TRACE(type);
        SIInfo si;
        si.siType = type;
        // A value the check has no use for, so that any write to the flag would show.
        std::string save = "kept";
        EXPECT_EQ(validate(si, "N", save), std::make_pair(true, std::string()));
        EXPECT_EQ(save, "kept");
    }
}

}  // namespace
}  // namespace korvanta
