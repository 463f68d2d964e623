// The UPI side of the payment options: the gateway for address checks, the installed apps offered,
// the mode letters and whether paying by a typed address is open.
#include <gtest/gtest.h>

#include "Checkout/StartFixture.h"
#include "kit/Application.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/CheckoutSession.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using nlohmann::json;

// The short name is made from the name, so "Google Pay" gets "Google Pay short" and a test can
// tell which of the two texts a field was filled from.
UpiIntentList app(const char* name, const char* scheme, std::optional<std::string> priority) {
    return UpiIntentList{name, std::string(name) + " short", scheme, std::move(priority)};
}

// The letters go only into account_upiqr. Tests that call build() set the mode letters in force
// through setUPIOptimFlags instead, so there the letters given here need not agree with them.
CardNameObjectPOJO upiInstrument(std::optional<std::string> gatewayId, const char* letters) {
    CardNameObjectPOJO instrument;
    instrument.pay_opt_type = "OPTUPI";
    instrument.card_name = "UPI";
    instrument.gtw_id = std::move(gatewayId);
    instrument.account_upiqr = letters;
    return instrument;
}

// Writes each row as name@scheme with the scheme exactly as stored, so blanks and capitals show up
// in a comparison. A row without a scheme ends at the "@", as in "earlier@".
std::vector<std::string> appNames(const std::vector<CardNameObjectPOJO>& rows) {
    std::vector<std::string> out;
    for (const auto& row : rows)
        out.push_back(row.card_name.value_or("(none)") + "@" + row.schemeUrl.value_or(""));
    return out;
}

// The start-up on a session of its own, as the options reply's rows leave it; nothing else is asked.
class SessionOnlyContext : public CheckoutStart::Context {
  public:
    // Keeps a plain reference, so the session must outlive this context.
    explicit SessionOnlyContext(CheckoutSession& session) : session_(session) {}
    CheckoutSession& session() override { return session_; }
    CheckoutGateway& gateway() override { return gateway_; }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return screen_; }
    bool hasEnded() const override { return false; }
    void finishWithError(CheckoutFailure, const std::string&) override {}
    void setOrderIdLabel(const std::string&) override {}
    void setMerchantLogoAndName() override {}
    void showMerchantParameter(const std::string&) override {}
    void showFirstStep() override {}

  private:
    CheckoutSession& session_;
    // The last callback reads screen_ when it is called, not when it is made. screen_ is declared
    // after gateway_ and so is not built yet while gateway_ is being constructed; the callback
    // must not run before then.
    CheckoutGateway gateway_{[] { return false; }, [] { return FormBody(); }, [this] { return screen_; }};
    std::shared_ptr<kit::ViewController> screen_ = std::make_shared<kit::ViewController>();
};

// Calls buildUPIOptions directly, without any gateway reply. What it decides is read back from two
// places: the session's upiOptionArray, and the module-wide upiOptimFlags, upiCollectAllowed and
// upiGatewayId.
class UPIOptionsTest : public testing::CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        for (const char* scheme : {"gpay", "phonepe", "bhim", "paytmmp"})
            kit::Application::shared().declareScheme(scheme, true);
        // Declared but not installed, so a MobiKwik row must drop out wherever it is listed, even
        // with the lowest priority number.
        kit::Application::shared().declareScheme("mobikwik", false);
        // These values are module-wide and would otherwise carry over from an earlier test. Each
        // test sets the letters it needs before it calls build().
        setUPIOptimFlags(checkoutGeneration(), {});
        setUPICollectAllowed(checkoutGeneration(), std::nullopt);
    }

    // Builds the UPI options for a UPI row of these instruments and the given settings.
    void build(const std::vector<CardNameObjectPOJO>& instruments) {
        // The payment options are replaced by this single row, but upiOptionArray is left alone.
        // The mode letter test relies on that to see whether rows from before the call survive.
        UpdatedPaymentOptions row;
        row.payOpt = "OPTUPI";
        row.cardsList = instruments;
        session.optionLists().paymentOptnsArray = {row};
        start->buildUPIOptions();
    }

    // Declared before start, so it is built first and destroyed last, as the context inside start
    // refers to it.
    CheckoutSession session{checkoutGeneration()};
    std::shared_ptr<CheckoutStart> start =
        std::make_shared<CheckoutStart>(std::make_unique<SessionOnlyContext>(session));
};

TEST_F(UPIOptionsTest, TheMerchantsAppsComeByPriorityThenTheInstalledDefaultsEachSchemeOnce) {
    MerchantSettings settings;
    // Priorities are compared as numbers, fractions included: BHIM at 1.5 comes before PhonePe at
    // 2, though the list has them the other way round.
    settings.upiIntentList = std::vector<UpiIntentList>{
        app("PhonePe", "phonepe://", "2"),   app("Google Pay", " gpay:// ", std::nullopt),
        app("BHIM", "bhim://", "1.5"),       app("Paytm", "paytmmp://", "x"),
        app("MobiKwik", "mobikwik://", "0"),
    };
    IosUpiIntentList defaults;
    // The third text becomes the row's name, as "GPay default" shows. The second gpay default
    // falls out because the first one, in capitals, has already taken that scheme.
    defaults.upi = std::vector<DefaultIntentList>{
        {"a", "mobikwik://", "MobiKwik"}, {"b", "GPAY://", "GPay default"}, {"c", "gpay://", "GPay again"}};
    settings.iosUpiIntentList = defaults;
    settings.settingAllowVpa = "y";
    currentMerchantSettings = settings;
    // "I" brings in the apps and "N" the typed address, which also needs settingAllowVpa; the
    // lower-case "y" above is enough for it.
    setUPIOptimFlags(checkoutGeneration(), {"I", "N"});

    build({upiInstrument("UPI001", "I"), upiInstrument("UPI002", "N")});
    // Absent and "x" count as 0 and keep their order; the scheme with blanks is tested trimmed and
    // kept as stored, so the default "gpay://" is not its duplicate while "GPAY://" is that one's.
    EXPECT_EQ(appNames(session.optionLists().upiOptionArray),
              (std::vector<std::string>{"Google Pay@ gpay:// ", "Paytm@paytmmp://", "BHIM@bhim://",
                                        "PhonePe@phonepe://", "GPay default@GPAY://"}));
    const auto& first = session.optionLists().upiOptionArray.front();
    EXPECT_EQ(first.gtw_id, "UPI001");  // a copy of the first instrument
    EXPECT_EQ(first.card_display_short_name, "Google Pay short");
    EXPECT_EQ(upiCollectAllowed, true);
}

TEST_F(UPIOptionsTest, WithoutAMerchantListTheInstalledDefaultsAreNumberedInOrder) {
    MerchantSettings settings;
    IosUpiIntentList defaults;
    // With no merchant list to merge into, a repeated scheme is not dropped: both bhim rows stay,
    // in their listed order, and only the app that is not installed goes.
    defaults.upi = std::vector<DefaultIntentList>{
        {"a", "mobikwik://", "MobiKwik"}, {"b", "bhim://", "BHIM"}, {"c", "bhim://", "BHIM twice"}};
    settings.iosUpiIntentList = defaults;
    currentMerchantSettings = settings;
    setUPIOptimFlags(checkoutGeneration(), {"I"});
    build({upiInstrument(std::nullopt, "I")});
    EXPECT_EQ(appNames(session.optionLists().upiOptionArray),
              (std::vector<std::string>{"BHIM@bhim://", "BHIM twice@bhim://"}));
}

TEST_F(UPIOptionsTest, TheModeLettersDecideAppsAndTypedAddresses) {
    struct Case {
        std::vector<std::string> letters;
        std::optional<std::string> allowVpa;
        // Building can rewrite the module's letters: "N" with "Q" leaves "Q", and "N" with "X"
        // leaves "N", while the three letters "B", "N", "Q" stay as they are.
        std::vector<std::string> lettersAfter;
        bool appsKept;  // else the rows are dropped (or, with keptBefore, left as they were)
        bool keptBefore;
        bool collect;
    };
    // Letters count as whole entries, so "IB" is neither "I" nor "B" and brings no apps. Typed
    // addresses need both an "N" and a yes in settingAllowVpa: "N" with "Y" opens them, "N" with
    // "N" or with no setting does not.
    const Case cases[] = {
        {{"I"}, "Y", {"I"}, true, false, false},
        {{"N"}, "y", {"N"}, false, false, true},
        {{"N"}, "N", {"N"}, false, false, false},
        {{"N", "Q"}, std::nullopt, {"Q"}, false, false, false},
        {{"N", "X"}, "Y", {"N"}, false, false, true},
        {{"Q", "X"}, "Y", {"Q", "X"}, false, true, false},
        {{"B", "N", "Q"}, "Y", {"B", "N", "Q"}, true, false, true},
        {{"B", "N", "Q"}, std::nullopt, {"B", "N", "Q"}, true, false, false},
        {{"IB"}, "Y", {"IB"}, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.letters));
        MerchantSettings settings;
        settings.settingAllowVpa = c.allowVpa;
        settings.upiIntentList = std::vector<UpiIntentList>{app("Google Pay", "gpay://", "1")};
        currentMerchantSettings = settings;
        setUPIOptimFlags(checkoutGeneration(), c.letters);
        // A row from before the call tells a cleared list from an untouched one; starting empty,
        // both would look the same.
        CardNameObjectPOJO earlier;
        earlier.card_name = "earlier";
        session.optionLists().upiOptionArray = {earlier};

        build({upiInstrument("UPI001", "I")});
        EXPECT_EQ(upiOptimFlags, c.lettersAfter);
        EXPECT_EQ(upiCollectAllowed, c.collect);
        std::vector<std::string> expected;
        // No case sets both flags. With neither set the expected list stays empty, which means the
        // earlier row has to be gone.
        if (c.appsKept) expected = {"Google Pay@gpay://"};
        if (c.keptBefore) expected = {"earlier@"};
        EXPECT_EQ(appNames(session.optionLists().upiOptionArray), expected);
    }
}

TEST_F(UPIOptionsTest, TheAddressGatewayIsAWholeEntryOfTheMobileListElseOfTheVerifyList) {
    struct Case {
        const char* name;
        std::optional<std::string> mobileList;
        std::optional<std::string> verifyList;
        std::string gatewayId;
        bool fromMobileList;
    };
    // The mobile list is tried first, so an id in both lists counts as found there. For the third
    // case, "12" does not hold 27 but "5,27" does, giving "27" with the flag false. Entries are
    // compared whole after trimming: "127,3" contains the characters 27 but no such entry.
    const Case cases[] = {
        {"in the mobile list", "12,27", "27", "27", true},
        {"an entry with blanks", "12, 27", std::nullopt, "27", true},
        {"in the verify list", "12", "5,27", "27", false},
        {"a verify entry with blanks", std::nullopt, "5, 27 ", "27", false},
        {"part of an entry only", "127,3", "x127", "", false},
        {"part of a verify entry only", "12", "127,270", "", false},
        {"the verify list as one text", std::nullopt, "x27y", "", false},
        {"in neither", "127", "12", "", false},
        {"no lists", std::nullopt, std::nullopt, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MerchantSettings settings;
        settings.allowMobileVpa = c.mobileList;
        settings.allowVerifyVPAs = c.verifyList;
        currentMerchantSettings = settings;
        // Starts from a wrong id and the opposite of the expected flag, so a build that leaves
        // either one unwritten fails, also in the cases where no gateway is found.
        setUPIGateway(checkoutGeneration(), "stale", !c.fromMobileList);
        // Only the last instrument has an id that the lists can hold, so finding it shows that the
        // search goes on past the first instrument.
        build({upiInstrument(std::nullopt, "I"), upiInstrument("", "I"), upiInstrument("27", "I")});
        EXPECT_EQ(upiGatewayId, c.gatewayId);
        EXPECT_EQ(upiGatewayFromMobileVpaList, c.fromMobileList);
    }
}

// Runs the whole start-up on queued replies, where the class above calls a single step of it.
class UPIRowTest : public testing::StartFixture {};

TEST_F(UPIRowTest, TheUPIRowGoesWhenNeitherAnAppNorATypedAddressCanPay) {
    for (const auto& [allowVpa, rowStays] : {std::pair{"Y", true}, std::pair{"N", false}}) {
        SCOPED_TRACE(allowVpa);
        json settings = testing::plainSettings();
        settings["settingAllowVpa"] = allowVpa;
        json map = testing::plainOptionMap();
        json upi = testing::instrument("OPTUPI", "UPI", "5");
        // With "N" as the only letter there are no apps to offer, so settingAllowVpa alone decides
        // whether the UPI row has any use.
        upi["account_upiqr"] = "N";
        map["OPTUPI"] = json::array({upi});
        // Both replies must be queued before startCheckout, which asks for them.
        gateway.enqueue(testing::settingsPath, gateway::Reply::json(testing::settingsReply(settings)));
        gateway.enqueue(testing::optionsPath, gateway::Reply::json(testing::optionsReply(map)));
        // A new host for each pass, so a response recorded in the first cannot be taken for one of
        // the second.
        host = std::make_shared<testing::RecordingHost>();
        startCheckout(baseOrder());
        // Losing the UPI row must not end the checkout. The assertion also stops the test before
        // the screen is read below.
        ASSERT_TRUE(host->responses.empty());
        bool hasRow = false;
        for (const auto& row : screen->session().optionLists().paymentOptnsArray)
            hasRow = hasRow || row.payOpt == "OPTUPI";
        EXPECT_EQ(hasRow, rowStays);
        // The same in both passes: the letter follows account_upiqr and does not change with
        // settingAllowVpa.
        EXPECT_EQ(upiOptimFlags, (std::vector<std::string>{"N"}));
        EXPECT_TRUE(screen->session().optionLists().upiOptionArray.empty());
        // Takes the first checkout down so that the second pass starts its own.
        merchantScreen->dismiss(false);
        checkout.reset();
    }
}

}  // namespace
}  // namespace korvanta
