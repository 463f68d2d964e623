// Loading the payment options against the local gateway: the request body, the option rows with
// the card families merged, the instrument lists, saved cards, offers and coupons, every ending,
// and the first step with its countdown.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/Strings.h"
#include "kit/URLSession.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta {
namespace {

using gateway::Reply;
using nlohmann::json;
using testing::instrument;
using testing::optionsPath;
using testing::optionsReply;
using testing::plainOptionMap;
using testing::plainSettings;
using testing::settingsPath;
using testing::settingsReply;

// The whole result a host receives when a checkout fails. JSON equality compares complete objects,
// so a result with a further key, or with one of these missing, doesn't match.
json failure(int status, const std::string& message) {
    return {{"statusCode", status}, {"statusMessage", message}};
}

// Reads one optional text field, picked by a member pointer, from each entry and keeps the list's
// order. An unset field becomes "(none)" instead of being skipped, so the result is as long as the
// list and a missing name shows up in the comparison.
template <typename T>
std::vector<std::string> names(const std::vector<T>& list, std::optional<std::string> T::*field) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back((item.*field).value_or("(none)"));
    return out;
}

// Both paths have a default reply, so a test queues a reply only for the request it wants answered
// differently. Tests that run several checkouts call again() between them.
class PaymentOptionsTest : public testing::StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        gateway.setDefault(settingsPath, Reply::json(settingsReply(plainSettings())));
        gateway.setDefault(optionsPath, Reply::json(optionsReply(plainOptionMap())));
    }

    // The reply is queued before the checkout starts, because starting it is what sends the
    // options request. A reply queued later would leave that request to the default.
    void startWith(const std::string& optionsBody, const KorvantaOrder& order) {
        gateway.enqueue(optionsPath, Reply::json(optionsBody));
        startCheckout(order);
    }

    // Makes room for another checkout within one test. The new host has no responses yet, which
    // reachedFirstStep() relies on, and clearing the requests lets the next round count from zero.
    // The old screen is dismissed before the fixture lets go of its checkout.
    void again() {
        host = std::make_shared<testing::RecordingHost>();
        gateway.clearRequests();
        merchantScreen->dismiss(false);
        checkout.reset();
    }

    // Two signs are needed: the host has heard nothing, so the checkout hasn't ended, and the
    // countdown exists. The test of the endings checks the opposite, a screen whose timer stays
    // null. The screen must be set before this is called.
    bool reachedFirstStep() const { return host->responses.empty() && screen->timer != nullptr; }
};

TEST_F(PaymentOptionsTest, TheBodyNamesTheOrdersModeIgnoredModesAndVersion) {
    // The body is compared as one string, so the order of the fields counts, and so do fields sent
    // empty such as promoCode.
    const std::string head =
        "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543"
        "&merchantId=2148853&customerId=cust-1&promoCode=&promoSkuCode=";
    const std::string tail = "&version=iOS-1.0&orderBillEmail=buyer@example.com";
    struct Case {
        std::optional<std::string> paymentType;
        std::optional<std::string> ignored;
        const char* expected;  // from payOptType up to the version
    };
    // Names are matched without regard to case or outer blanks: " Credit Card " gives OPTCRDC. In
    // the ignored list an unknown name is emptied but its separator stays: "wallet||bitcoin|" has
    // four pieces, of which only the first is known, so OPTWLT is followed by three encoded bars.
    // "All-UPI" is sent as UPI, while "UPI" in the ignored list becomes OPTUPI.
    const Case cases[] = {
        {" Credit Card ", std::nullopt, "&payOptType=OPTCRDC&ignorePayOpns="},
        {std::nullopt, "wallet | UPI", "&payOptType=&ignorePayOpns=OPTWLT%7COPTUPI"},
        {"all", "wallet||bitcoin|", "&payOptType=&ignorePayOpns=OPTWLT%7C%7C%7C"},
        {"All-UPI", "", "&payOptType=UPI&ignorePayOpns="},
        {"bitcoin", "Net Banking", "&payOptType=&ignorePayOpns=OPTNBK"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paymentType.value_or("(absent)"));
        startCheckout(orderWith([&](KorvantaOrder& o) {
            o.paymentType = c.paymentType;
            o.ignorePaymentType = c.ignored;
        }));
        auto sent = gateway.requests(optionsPath);
        // Stops the test here if the count is wrong, since the next line reads the first request.
        // The count holds in later rounds only because again() clears the list.
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].body, head + c.expected + tail);
        again();
    }
}

TEST_F(PaymentOptionsTest, RowsComeInDisplayOrderWithTheCardFamiliesMerged) {
    startCheckout(baseOrder());
    ASSERT_TRUE(reachedFirstStep());
    const auto& rows = screen->session().optionLists().paymentOptnsArray;
    // The merged row's key names the credit family first whatever the order of the cards inside
    // it. Code that looks for the card row has to use this joined key.
    EXPECT_EQ(names(rows, &UpdatedPaymentOptions::payOpt),
              (std::vector<std::string>{"OPTCRDC|OPTDBCRD", "OPTNBK", "OPTWLT"}));
    // A wrong count must end the test before the rows are indexed.
    ASSERT_EQ(rows.size(), 3u);
    // The debit cards come first: their family has the lower position.
    EXPECT_EQ(names(*rows[0].cardsList, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"RuPay", "Visa"}));
    // The merged row stands at the lower of its two families' positions, here that of the debit
    // cards.
    EXPECT_EQ(rows[0].payOptDisplayOrder, 1);
    // The separate card list holds the same cards in the same order as the merged row.
    EXPECT_EQ(names(screen->session().optionLists().cardOptnArray, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"RuPay", "Visa"}));
    EXPECT_EQ(names(screen->session().optionLists().walletOptnArray, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"Paytm", "Amazon Pay"}));
    EXPECT_EQ(
        names(screen->session().optionLists().retailCorpMergedBanksArray, &CardNameObjectPOJO::card_name),
        (std::vector<std::string>{"HDFC Bank"}));
}

TEST_F(PaymentOptionsTest, PositionsThatAreNoIntegerTakeTheFamilysDefault) {
    // Builds a family with a single entry. Without a position the key is erased, so a missing
    // field is tested apart from an empty one.
    auto first = [](const char* type, std::optional<std::string> position) {
        json item = instrument(type, std::string(type) + " one", "0");
        if (position)
            item["pay_opt_disp_order"] = *position;
        else
            item.erase("pay_opt_disp_order");
        return json::array({item});
    };
    // Only "-3" is an integer here, and a negative one is kept as it is. "NA", an empty text,
    // "1.5" and the missing key each fall back to a default that depends on the family.
    json map = {{"OPTWLT", first("OPTWLT", "NA")},
                {"OPTUPI", first("OPTUPI", "")},
                {"OPTDBCRD", first("OPTDBCRD", "1.5")},
                {"OPTNBK", first("OPTNBK", std::nullopt)},
                {"OPTCRDC", first("OPTCRDC", "-3")}};
    map["OPTUPI"][0]["account_upiqr"] = "I";
    startWith(optionsReply(map), baseOrder());
    ASSERT_TRUE(reachedFirstStep());
    std::vector<std::pair<std::string, int64_t>> got;
    // An unset position would show as -1, a value that none of the expected rows has.
    for (const auto& row : screen->session().optionLists().paymentOptnsArray)
        got.emplace_back(*row.payOpt, row.payOptDisplayOrder.value_or(-1));
    // The rows are sorted by position and not by key: a JSON object iterates its keys
    // alphabetically, which would put OPTUPI before OPTWLT, but 909 comes before 910. The debit
    // family's own default isn't visible, as the merged row takes the lower -3.
    EXPECT_EQ(got, (std::vector<std::pair<std::string, int64_t>>{
                       {"OPTCRDC|OPTDBCRD", -3}, {"OPTNBK", 904}, {"OPTWLT", 909}, {"OPTUPI", 910}}));
    // With -3 the credit family now leads, so the cards stand the other way round than with the
    // plain map, where debit comes first.
    EXPECT_EQ(names(screen->session().optionLists().cardOptnArray, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"OPTCRDC one", "OPTDBCRD one"}));
}

TEST_F(PaymentOptionsTest, EveryEndingGivesItsStatusAndMessageOnce) {
    struct Case {
        const char* name;
        Reply reply;
        std::optional<std::string> paymentType;
        json expected;
    };
    // The map isn't empty, but its one mode doesn't count when all modes are asked for, so the
    // checkout ends as if there were no options.
    const json onlyPayLater = {{"OPTPL", {instrument("OPTPL", "Simpl", "6")}}};
    // Status 104 covers refusals and replies that can't be had or read; 106 covers an accepted
    // reply that leaves nothing to pay with. A reply without a code counts as refused. Only
    // messageDesc replaces the standard text, also on a server error, whereas the "message" key of
    // the second case is ignored. The unknown mode "bitcoin" ends the checkout only after the
    // options have arrived.
    const Case cases[] = {
        {"refused without text", Reply::json(R"({"code":1})"), "all",
         failure(104, "Unable to process your transaction. Please try again")},
        {"no code", Reply::json(R"({"message":"x"})"), "all",
         failure(104, "Unable to process your transaction. Please try again")},
        {"refused with text", Reply::json(R"({"code":3,"messageDesc":"Blocked"})"), "all",
         failure(104, "Blocked")},
        {"accepted without data", Reply::json(R"({"code":0})"), "all",
         failure(106, "No payment options are available for this transaction.")},
        {"only pay later", Reply::json(optionsReply(onlyPayLater)), "all",
         failure(106, "No payment options are available for this transaction.")},
        {"pay later not open", Reply::json(optionsReply(plainOptionMap())), "paylater",
         failure(106, "Payment using PayLater is not available for this transaction")},
        {"upi not open", Reply::json(optionsReply(plainOptionMap())), "UPI",
         failure(106, "Payment using UPI is not available for this transaction")},
        {"neft not open", Reply::json(optionsReply(plainOptionMap())), "neft",
         failure(106, "Payment using NEFT is not available for this transaction")},
        {"unknown mode", Reply::json(optionsReply(plainOptionMap())), "bitcoin",
         failure(106, "Payment using selected option is not allow for this merchant.")},
        {"server error", Reply::json("{}", 500), "all", failure(104, "Unable to fetch payment options")},
        {"server error with text", Reply::json(R"({"messageDesc":"Try later"})", 502), "all",
         failure(104, "Try later")},
        {"html page", Reply::html("<html>oops</html>"), "all", failure(104, std::string(notJSONMessage))},
        {"dropped connection", Reply::dropped(), "all", failure(104, std::string(noDataMessage))},
        {"truncated reply", Reply::json(optionsReply(plainOptionMap())).truncated(), "all",
         failure(104, std::string(noDataMessage))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the options reply differs from round to round; the settings request gets the
        // default, so each ending comes from the options step.
        gateway.enqueue(optionsPath, c.reply);
        startCheckout(orderWith([&](KorvantaOrder& o) { o.paymentType = c.paymentType; }));
        EXPECT_EQ(result(), c.expected);
        // An ending has to take the loading overlay down, and the countdown must not have started,
        // as no step was reached.
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        EXPECT_FALSE(screen->timer);
        again();
    }
}

TEST_F(PaymentOptionsTest, ReplyValuesOfTheWrongTypeEndWithTheDecodersText) {
    // One value of the wrong type is enough to fail the whole reply, even a card name deep inside
    // the map. The text "0" isn't converted to the number that would mean success.
    for (const char* body :
         {R"({"code":"0"})", R"({"code":0.5})",
          R"({"code":0,"data":{"PaymentOptions":{"payOptionMap":{"OPTNBK":[{"card_name":7}]}}}})"}) {
        SCOPED_TRACE(body);
        gateway.enqueue(optionsPath, Reply::json(body));
        startCheckout(baseOrder());
        json got = result();
        EXPECT_EQ(got["statusCode"], 104);
        // The type is checked first because reading a string out of another JSON type throws. The
        // prefix stops inside the word, so neither the form of the apostrophe nor the detail that
        // follows matters.
        EXPECT_TRUE(got["statusMessage"].is_string() &&
                    kit::hasPrefix(got["statusMessage"].get<std::string>(), "The data couldn"))
            << got;
        again();
    }
}

// A net-banking entry shown under `display`, a corporate one when `corporate` is given.
json bank(const char* name, const char* display, const char* corporate) {
    // The display name is what ties entries to one bank; the card name only tells them apart in
    // the expected lists.
    json item = instrument("OPTNBK", name, "3");
    item["card_display_name"] = display;
    // With a null pointer the entry stays as instrument() made it.
    if (corporate) item["account_corp"] = corporate;
    return item;
}

TEST_F(PaymentOptionsTest, BanksSavedCardsCouponsAndOffersAreSortedOut) {
    json map = plainOptionMap();
    // SBI has one retail and one corporate entry and becomes a pair. ICICI has three entries, one
    // of them corporate, and these stay separate.
    map["OPTNBK"] = {bank("SBI Retail", "SBI", nullptr), bank("SBI Corporate", "SBI", "y"),
                     bank("HDFC", "HDFC", nullptr),      bank("ICICI 1", "ICICI", nullptr),
                     bank("ICICI 2", "ICICI", "Y"),      bank("ICICI 3", "ICICI", "N")};
    // Saved entries stay for both card types and go for net banking. Shipping coupons and offers
    // are dropped whatever the case of the word, "ship" or "Ship". UPI5 names a mode that the map
    // doesn't list, and ANY names no mode, so their fate depends on the order's own code.
    json extra = {
        {"vaultSettingList",
         {{{"customer_card_id", "1"}, {"customer_card_type", "CRDC"}},
          {{"customer_card_id", "2"}, {"customer_card_type", "NBK"}},
          {{"customer_card_id", "3"}, {"customer_card_type", "DBCRD"}}}},
        {"discountCouponList",
         {{{"couponCode", "FREESHIP"}, {"couponDiscountType", "ship"}}, {{"couponCode", "TEN"}}}},
        {"promotionList",
         {{{"promo_code", "CARD5"}, {"promo_pay_opt_type", "OPTDBCRD"}},
          {{"promo_code", "UPI5"}, {"promo_pay_opt_type", "OPTUPI"}},
          {{"promo_code", "SHIPNB"}, {"promo_pay_opt_type", "OPTNBK"}, {"promo_discount_type", "Ship"}},
          {{"promo_code", "ANY"}}}},
    };
    startWith(optionsReply(map, extra), baseOrder());
    ASSERT_TRUE(reachedFirstStep());

    const auto& banks = screen->session().optionLists().retailCorpMergedBanksArray;
    // Six entries give five: the corporate SBI entry moves inside the retail one, and the others
    // keep their places.
    EXPECT_EQ(names(banks, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"SBI Retail", "HDFC", "ICICI 1", "ICICI 2", "ICICI 3"}));
    // Ends the test if the pair wasn't formed, since the next lines read through it.
    ASSERT_TRUE(banks[0].corpBankObj);
    EXPECT_EQ(banks[0].corpBankObj->card_name, "SBI Corporate");
    // A lower-case "y" also marks a corporate entry, and the value is kept as the reply sent it.
    EXPECT_EQ(banks[0].corpBankObj->account_corp, "y");
    EXPECT_FALSE(banks[1].corpBankObj);

    EXPECT_EQ(names(screen->session().optionLists().saveCardArray, &VaultSettingList::customer_card_id),
              (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(names(screen->session().optionLists().discountListArray, &DiscountCouponList::couponCode),
              (std::vector<std::string>{"TEN"}));
    // Without a code of the order's own, only the offers of a listed mode stay.
    EXPECT_EQ(names(screen->session().optionLists().promotionListArray, &PromotionList::promoCode),
              (std::vector<std::string>{"CARD5"}));
    // The offer names OPTDBCRD alone, yet it counts for the merged card row, which stands first.
    EXPECT_EQ(screen->session().optionLists().paymentOptnsArray.at(0).promoCount, 1);

    again();
    // With a code of its own on the order, offers for an unlisted mode or for no named mode stay
    // as well. The shipping offer still goes, although its mode is listed.
    startWith(optionsReply(map, extra), orderWith([](KorvantaOrder& o) { o.promoCode = "MINE"; }));
    ASSERT_TRUE(reachedFirstStep());
    EXPECT_EQ(names(screen->session().optionLists().promotionListArray, &PromotionList::promoCode),
              (std::vector<std::string>{"CARD5", "UPI5", "ANY"}));
}

TEST_F(PaymentOptionsTest, ABanksEntriesMeetAtItsFirstPlaceWhereverTheyStandInTheReply) {
    json map = plainOptionMap();
    // Nine entries become seven. The corporate SBI entry stands before the retail one, but the
    // retail entry leads the pair and takes the earlier place. The two Kotak entries are both
    // retail and can't pair, so they stay two, and the second moves up next to the first, ahead of
    // Yes.
    map["OPTNBK"] = {bank("ICICI Retail", "ICICI", nullptr), bank("HDFC", "HDFC", nullptr),
                     bank("SBI Corporate", "SBI", "Y"),      bank("ICICI Corporate", "ICICI", "Y"),
                     bank("Axis", "Axis", nullptr),          bank("SBI Retail", "SBI", nullptr),
                     bank("Kotak 1", "Kotak", nullptr),      bank("Yes", "Yes", nullptr),
                     bank("Kotak 2", "Kotak", nullptr)};
    startWith(optionsReply(map), baseOrder());
    ASSERT_TRUE(reachedFirstStep());

    const auto& banks = screen->session().optionLists().retailCorpMergedBanksArray;
    EXPECT_EQ(names(banks, &CardNameObjectPOJO::card_name),
              (std::vector<std::string>{"ICICI Retail", "HDFC", "SBI Retail", "Axis", "Kotak 1", "Kotak 2",
                                        "Yes"}));
    // The checks below index up to 5, so a shorter list has to stop the test here.
    ASSERT_EQ(banks.size(), 7u);
    // A missing pair yields an empty optional, so it fails as a mismatch instead of reading
    // through a null pointer.
    EXPECT_EQ(banks[0].corpBankObj ? banks[0].corpBankObj->card_name : std::nullopt, "ICICI Corporate");
    EXPECT_EQ(banks[2].corpBankObj ? banks[2].corpBankObj->card_name : std::nullopt, "SBI Corporate");
    EXPECT_FALSE(banks[4].corpBankObj || banks[5].corpBankObj);
    // The option row keeps the reply's own entries, in the reply's order.
    const auto& rows = screen->session().optionLists().paymentOptnsArray;
    // The row is looked up by its key, so this test doesn't depend on where net banking is
    // displayed.
    auto row = std::find_if(rows.begin(), rows.end(), [](const auto& r) { return r.payOpt == "OPTNBK"; });
    ASSERT_NE(row, rows.end());
    ASSERT_TRUE(row->cardsList);
    // Pairing must not change the row's own list: all nine entries are still there, and the
    // corporate SBI entry is still at index 2.
    EXPECT_EQ(row->cardsList->size(), 9u);
    EXPECT_EQ(row->cardsList->at(2).card_name, "SBI Corporate");
}

TEST_F(PaymentOptionsTest, TheFirstStepFollowsTheMerchantsSettingsAndTheCountdownStarts) {
    struct Case {
        const char* name;
        const char* setting;  // the setting turned on, or none
        const char* paymentType;
        std::function<bool(const MainSBViewController&)> shown;
    };
    // Each of the three settings brings its own screen ahead of the options. With none turned on,
    // "all" shows the option list, and a named mode is selected straight away. Asking for the
    // debit card selects the merged row, because there is no separate debit row.
    const Case cases[] = {
        {"login", "setting_one_click", "all",
         [](const auto& s) { return s.signInFlow().loginVC != nullptr; }},
        {"billing", "settingBillingAddr", "all",
         [](const auto& s) { return s.customerDetailsFlow().billingVC != nullptr; }},
        {"shipping", "settingShippingAddr", "all",
         [](const auto& s) { return s.customerDetailsFlow().shippingVC != nullptr; }},
        {"all options", nullptr, "all", [](const auto& s) { return s.paymentOptionVC != nullptr; }},
        {"net banking", nullptr, "Net Banking",
         [](const auto& s) { return s.session().transaction().selectedPaymentOptn == "OPTNBK"; }},
        {"debit card", nullptr, "debitcard",
         [](const auto& s) { return s.session().transaction().selectedPaymentOptn == "OPTCRDC|OPTDBCRD"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        json settings = plainSettings();
        settings["timer"] = 7.5;
        // Only one setting is turned on per round, so the screen that appears can be traced to it.
        if (c.setting) settings[c.setting] = "y";
        gateway.enqueue(settingsPath, Reply::json(settingsReply(settings)));
        startCheckout(orderWith([&](KorvantaOrder& o) { o.paymentType = c.paymentType; }));
        ASSERT_TRUE(reachedFirstStep());
        EXPECT_TRUE(c.shown(*screen));
        // 7.5 minutes; the first second may already have passed.
        EXPECT_GE(screen->timer->totalSeconds.load(), 449);
        EXPECT_LE(screen->timer->totalSeconds.load(), 450);
        EXPECT_TRUE(screen->timer->isTimerRunning());
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        again();
    }
}

TEST_F(PaymentOptionsTest, AnEndedCheckoutsLateAnswerLeavesTheNewerCheckoutsUPIValuesAndOverlayAlone) {
    const std::string statusPath = std::string(gateway::Gateway::apiBase) + "/checkStatus";
    // The two checkouts get different letters, so the stored flags tell whose answer was written
    // last.
    auto upiMap = [](const char* letters) {
        json map = plainOptionMap();
        map["OPTUPI"] = json::array({instrument("OPTUPI", "UPI", "5")});
        map["OPTUPI"][0]["account_upiqr"] = letters;
        return map;
    };
    // The first checkout ends while its options are on their way.
    gateway.enqueue(optionsPath, Reply::json(optionsReply(upiMap("B"))).delayed(1));
    // The checkout is presented by hand because the test has to act while the options request is
    // still open.
    checkout = std::make_shared<KorvantaViewController>(baseOrder(), host);
    merchantScreen->present(checkout, false);
    // This reference keeps the ended screen alive after again() has dropped the checkout, so the
    // late answer still finds a screen to report to.
    const auto ended = checkout->mainSBVC;
    ASSERT_TRUE(ended);
    // The request must have reached the gateway before the checkout is ended; otherwise there
    // might be no late answer to test.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway.requests(optionsPath).size() == 1; },
                                                  testing::hangSeconds));
    ended->finishWithResult(json{{"code", 1}, {"messageDesc", "Closed"}});
    ASSERT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, testing::hangSeconds));
    // The newer checkout gets a host of its own, so the ended one's response can't be mistaken for
    // its result.
    again();

    // A newer checkout shows its first step, then puts the overlay up for a status check that the
    // gateway holds back.
    gateway.enqueue(optionsPath, Reply::json(optionsReply(upiMap("I"))));
    gateway.enqueue(statusPath, Reply::json(R"({"code": 0})").delayed(60));
    checkout = std::make_shared<KorvantaViewController>(baseOrder(), host);
    merchantScreen->present(checkout, false);
    screen = checkout->mainSBVC;
    ASSERT_TRUE(
        kit::MainQueue::shared().runUntil([&] { return screen->timer != nullptr; }, testing::hangSeconds));
    // Copies, taken before the late answer arrives, to compare with afterwards. The values are
    // read without going through a screen, so an ended checkout could overwrite those of a newer
    // one.
    const auto flags = upiOptimFlags;
    const auto collect = upiCollectAllowed;
    const auto gatewayId = upiGatewayId;
    const bool fromMobileList = upiGatewayFromMobileVpaList;
    // Shows that the newer checkout's letters were stored. Without this check the later
    // comparisons could pass on values that were never set.
    EXPECT_EQ(flags, std::vector<std::string>{"I"});
    screen->checkStatus();
    // Both signs are awaited: the overlay is what the late answer might take down, and the
    // recorded request is the one task meant to stay open.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(
        [&] { return LoadingOverlay::shared().isShowing && gateway.requests(statusPath).size() == 1; },
        testing::hangSeconds));

    // The late answer comes in; only the status check is left.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([] { return kit::URLSession::tasksInFlight() == 1; },
                                                  testing::hangSeconds));
    // A finished task may still have work waiting on the main queue. Without this run the checks
    // could pass before the late answer had been handled.
    kit::MainQueue::shared().runUntilIdle();
    // Had the ended checkout stored its answer, the flags would now hold "B" in place of "I".
    EXPECT_EQ(upiOptimFlags, flags);
    EXPECT_EQ(upiCollectAllowed, collect);
    EXPECT_EQ(upiGatewayId, gatewayId);
    EXPECT_EQ(upiGatewayFromMobileVpaList, fromMobileList);
    // The overlay belongs to the running status check, so the ended checkout must not hide it.
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);
    EXPECT_TRUE(host->responses.empty());

    // Stopping the gateway fails the held status check, which ends the newer checkout.
    gateway.stop();
    testing::waitUntilSettled();
    // A missing status reads as 0 and fails the comparison.
    EXPECT_EQ(result().value("statusCode", 0), 104);
}

}  // namespace
}  // namespace korvanta
