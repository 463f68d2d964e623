// The card requests of a started checkout against the local gateway over loopback TLS: the card
// lookup by first digits, the EMI plans of a card, the CVV-less answer and the deletion of a saved
// card, with their overlay and the rule that only the latest lookup and EMI answer apply.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/AlertController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using nlohmann::json;

// Expected bodies are written as this text followed by the operation's own pairs, each starting
// with "&", so a change in the shared pairs or in their order shows up in every body check that
// uses it.
const std::string prefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543";

// Each test begins with a checkout already started with an empty saved-card list. Tests that need
// cards call startAgain, which replaces that checkout within the same test.
class CardRequestsTest : public testing::StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        start();
    }

    // A checkout of merchant "M42" whose options reply lists `savedCards`, shown up to its first
    // step; the traffic of its start is forgotten.
    void start(const json& savedCards = json::array()) {
        // The replies have to be in place before startCheckout, because the settings and the
        // options are fetched while the checkout starts. "M42" comes back later as the regId pair
        // of the request bodies.
        json settings = testing::plainSettings();
        settings["regId"] = "M42";
        gateway.setDefault(testing::settingsPath, Reply::json(testing::settingsReply(settings)));
        gateway.setDefault(testing::optionsPath,
                           Reply::json(testing::optionsReply(testing::plainOptionMap(),
                                                             {{"vaultSettingList", savedCards}})));
        startCheckout(baseOrder());
        // When this fails inside SetUp, GoogleTest skips the test body, so tests may use `screen`
        // without checking it first.
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        // Clearing here lets a test count from zero: bodies(...).front() is its own first request
        // and requests().size() == 1 means its own first one arrived.
        gateway.clearRequests();
    }
    void startAgain(const json& savedCards) {
        endCase();
        start(savedCards);
    }
    static std::string path(std::string_view operation) {
        return std::string(Gateway::apiBase) + std::string(operation);
    }
    // Bodies come in the order in which the gateway lists its requests, counted since the last
    // clearRequests.
    std::vector<std::string> bodies(std::string_view operation) const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests(path(operation))) out.push_back(request.body);
        return out;
    }
    // Waiting goes on after `done` holds, until the gateway has settled, so that a second or late
    // answer still lands inside the wait and not in the next case. A timeout is a non-fatal
    // failure, so callers still check what they got.
    void waitFor(const std::function<bool()>& done) {
        EXPECT_TRUE(kit::MainQueue::shared().runUntil(done, testing::hangSeconds)) << "timed out";
        testing::waitUntilSettled(gateway);
    }
    // The model one lookup of `digits` delivers.
    ValidateCardModel lookUp(const std::string& digits) {
        std::vector<ValidateCardModel> answers;
        screen->cardFlow().validateCard(digits,
                                        [&](const ValidateCardModel& model) { answers.push_back(model); });
        // The lambda above holds a reference to the local `answers`, so the lookup must have
        // answered before this function returns.
        waitFor([&] { return !answers.empty(); });
        EXPECT_EQ(answers.size(), 1u);
        // After a timeout there is nothing to index, so an empty model is returned and the
        // caller's own checks fail instead of the program.
        return answers.empty() ? ValidateCardModel{} : answers[0];
    }

    // Null when the topmost controller is something other than an alert, which the tests also use
    // to check that no alert is shown.
    std::shared_ptr<kit::AlertController> shownAlert() const {
        return std::dynamic_pointer_cast<kit::AlertController>(window->topMostViewController());
    }
};

TEST_F(CardRequestsTest, LookupsAnswerByFirstDigits) {
    // No reply is queued for these lookups, so the gateway picks its answer from the digits. The
    // lengths in the last row are placeholders, since the loop leaves before comparing them.
    const struct {
        const char* digits;
        std::optional<std::string> brand;  // absent: not found
        int length;
        int cvvLength;
    } cases[] = {
        {"411111", "Visa", 16, 3},      {"555555", "MasterCard", 16, 3}, {"378282", "Amex", 15, 4},
        {"305693", "Diners", 14, 3},    {"353011", "JCB", 16, 3},        {"606100", "RuPay", 16, 3},
        {"999999", std::nullopt, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.digits);
        auto model = lookUp(c.digits);
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);  // the lookup shows no overlay
        const CardDetails* details = model.foundDetails();
        // A lookup that finds nothing still delivers a filled model, with code 1 and a text; only
        // foundDetails() tells it apart by returning null.
        if (!c.brand) {
            EXPECT_EQ(details, nullptr);
            EXPECT_EQ(model.code, 1);
            EXPECT_EQ(model.messageDesc, "NO DETAILS FOUND");
            continue;
        }
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->cardBrand, c.brand);
        EXPECT_EQ(details->cardLength, c.length);
        EXPECT_EQ(details->cardCvvLength, c.cvvLength);
    }
    // The digits go in clear, and the token empty.
    EXPECT_EQ(bodies("/validateCard").front(), prefix + "&cardNumber=411111&customerToken=");
}

TEST_F(CardRequestsTest, FailedLookupsDeliverTheEmptyModel) {
    // Four ways to fail: a body that is not JSON, good JSON under HTTP 500, a cardLength sent as
    // text where a number is expected, and a dropped connection. The third shows that one wrong
    // field voids the whole model, its code 0 included.
    for (const auto& reply :
         {Reply::html("<html>down</html>"), Reply::json(R"({"code": 0})", 500),
          Reply::json(R"({"code": 0, "data": {"cardDetails": {"cardLength": "16"}}})"), Reply::dropped()}) {
        SCOPED_TRACE(reply.body);
        gateway.enqueue(path("/validateCard"), reply);
        EXPECT_EQ(lookUp("411111"), ValidateCardModel{});
    }
}

TEST_F(CardRequestsTest, OnlyTheLatestLookupAndEmiAnswerApply) {
    // The first request gets the slow answer and the second the quick one, so "new" arrives about
    // half a second before "old".
    gateway.enqueue(path("/validateCard"), Reply::json(R"({"code": 0, "message": "old"})").delayed(0.5));
    gateway.enqueue(path("/validateCard"), Reply::json(R"({"code": 0, "message": "new"})"));
    // The counter already includes the replies of the checkout's start, so the waits below are
    // relative to this value.
    const size_t sent = gateway.repliesSent();
    std::vector<std::string> lookups;
    auto onLookup = [&](const ValidateCardModel& model) { lookups.push_back(model.message.value_or("-")); };
    screen->cardFlow().validateCard("411111", onLookup);
    // The second lookup must wait until the first has reached the gateway. Otherwise the two could
    // arrive in either order and the delayed reply could go to the later lookup.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway.requests().size() == 1; },
                                                  testing::hangSeconds));
    screen->cardFlow().validateCard("555555", onLookup);
    // Waiting for both replies, and not for the first callback, is what gives "old" its chance to
    // be delivered wrongly. Stopping at the first callback would pass without testing anything.
    waitFor([&] { return gateway.repliesSent() == sent + 2; });
    EXPECT_EQ(lookups, std::vector<std::string>{"new"});

    // The same race for the EMI plans. The overtaken answer has code 1, so if it were delivered it
    // would add a false to `plans`.
    gateway.enqueue(path("/getEmiPlans"), Reply::json(R"({"code": 1})").delayed(0.5));
    gateway.enqueue(path("/getEmiPlans"), Reply::json(R"({"code": 0})"));
    std::vector<bool> plans;
    auto onPlans = [&](bool ok, const auto&) { plans.push_back(ok); };
    screen->checkoutCharge().getEmiPlans(kit::SensitiveString("4111111111111111"), onPlans);
    // Two lookups are already recorded, so the first EMI request is the third; by the same count
    // both EMI replies are out at sent + 4.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway.requests().size() == 3; },
                                                  testing::hangSeconds));
    screen->checkoutCharge().getEmiPlans(kit::SensitiveString("5555555555554444"), onPlans);
    waitFor([&] { return gateway.repliesSent() == sent + 4; });
    EXPECT_EQ(plans, std::vector<bool>{true});
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
}

TEST_F(CardRequestsTest, EmiPlansOfACard) {
    // `ok` is the flag the callback gets and `offer` says whether plans came with it. Code 0
    // without data succeeds with no offer, and an empty plan list still counts as an offer, but an
    // emiOption lacking its list fails the whole answer.
    const struct {
        const char* name;
        std::optional<Reply> reply;
        bool ok;
        bool offer;
    } cases[] = {
        {"code 0 without data", Reply::json(R"({"code": 0})"), true, false},
        {"an offer", Reply::json(R"({"code": 0, "data": {"emiOption": {"emi_plan_details": []}}})"), true,
         true},
        {"code 1", Reply::json(R"({"code": 1, "data": {"emiOption": {"emi_plan_details": []}}})"), false,
         false},
        {"an offer without plans", Reply::json(R"({"code": 0, "data": {"emiOption": {}}})"), false, false},
        {"HTTP 500", Reply::json(R"({"code": 0})", 500), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) gateway.enqueue(path("/getEmiPlans"), *c.reply);
        std::vector<std::pair<bool, bool>> answers;
        screen->checkoutCharge().getEmiPlans(kit::SensitiveString("4111111111111111"),
                                             [&](bool ok, const auto& offer) {
                                                 // The overlay is hidden before the caller hears the answer.
                                                 EXPECT_FALSE(LoadingOverlay::shared().isShowing);
                                                 answers.emplace_back(ok, offer.has_value());
                                             });
        // Runs what getEmiPlans left on the main queue. The check after it accepts either state,
        // because a quick reply may already have hidden the overlay and delivered its answer.
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_TRUE(LoadingOverlay::shared().isShowing || !answers.empty());
        waitFor([&] { return !answers.empty(); });
        // Comparing the whole list also catches a callback that is called twice.
        EXPECT_EQ(answers, (std::vector<std::pair<bool, bool>>{{c.ok, c.offer}}));
    }
    const std::string body = bodies("/getEmiPlans").front();
    // rfind with position 0 can match only at the start, so this tests that the body begins with
    // these pairs.
    EXPECT_EQ(body.rfind(prefix + "&regId=M42&cardNumber=", 0), 0u);
    EXPECT_EQ(body.find("4111111111111111"), std::string::npos);  // never in clear
}

TEST_F(CardRequestsTest, TheGatewayDecryptsTheCardNumberAndAnswersByBin) {
    // The key is held outside the fixture and would carry over into later tests, so it is put back
    // at the end. The body uses only EXPECT checks, which do not return early and so cannot skip
    // that step.
    const std::string keptKey = gatewayPublicKeyPEM();
    setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
    // Both numbers get the gateway's own answer, as nothing is queued. The differing results show
    // that it could read the number, which it can do only if it was encrypted with the gateway's
    // key.
    for (const auto& [number, offer] : {std::pair{"4111111111111111", true}, {"5105105105105100", false}}) {
        SCOPED_TRACE(number);
        std::vector<bool> answers;
        screen->checkoutCharge().getEmiPlans(kit::SensitiveString(number), [&](bool, const auto& plans) {
            answers.push_back(plans.has_value());
        });
        waitFor([&] { return !answers.empty(); });
        EXPECT_EQ(answers, std::vector<bool>{offer});
    }
    setGatewayPublicKeyPEM(keptKey);
}

TEST_F(CardRequestsTest, CvvLessAnswers) {
    // Success needs a numeric code 0 and the key inside a data object. The text is "Y" only if the
    // reply says so: the number 1 is still a success but reads as "N", and the failures give "N"
    // even where the reply holds "Y".
    const struct {
        const char* name;
        std::optional<Reply> reply;
        bool ok;
        std::string text;
    } cases[] = {
        {"the fixture's N", std::nullopt, true, "N"},
        {"Y", Reply::json(R"({"code": 0, "data": {"isCvvLessMidAllocated": "Y"}})"), true, "Y"},
        {"a number", Reply::json(R"({"code": 0, "data": {"isCvvLessMidAllocated": 1}})"), true, "N"},
        {"no key", Reply::json(R"({"code": 0, "data": {}})"), false, "N"},
        {"data not an object", Reply::json(R"({"code": 0, "data": "Y"})"), false, "N"},
        {"code as text", Reply::json(R"({"code": "0", "data": {"isCvvLessMidAllocated": "Y"}})"), false, "N"},
        {"code 1", Reply::json(R"({"code": 1, "data": {"isCvvLessMidAllocated": "Y"}})"), false, "N"},
        {"not JSON", Reply::html("<html></html>"), false, "N"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without a reply in the row, the gateway's default one answers.
        if (c.reply) gateway.enqueue(path("/checkCvvLessMid"), *c.reply);
        std::vector<std::pair<bool, std::string>> answers;
        FormBody fields;
        fields.add("regId", "M42");
        screen->cardFlow().sendCvvLessMidCheck(fields, [&](bool ok, const std::string& text) {
            EXPECT_FALSE(LoadingOverlay::shared().isShowing);
            answers.emplace_back(ok, text);
        });
        waitFor([&] { return !answers.empty(); });
        EXPECT_EQ(answers, (std::vector<std::pair<bool, std::string>>{{c.ok, c.text}}));
    }
}

// A saved credit card as the checkout keeps it, and as the options reply lists it.
VaultSettingList savedCard(std::optional<std::string> id) {
    VaultSettingList card;
    card.customer_card_id = std::move(id);
    card.customer_card_type = "CRDC";
    return card;
}
json listed(std::optional<std::string> id) {
    json card = {{"customer_card_type", "CRDC"}};
    // A missing id leaves the key out instead of sending null, which is how the test gets a listed
    // card whose customer_card_id is absent.
    if (id) card["customer_card_id"] = *id;
    return card;
}

TEST_F(CardRequestsTest, DeletingASavedCard) {
    screen->cardFlow().deleteCustomerCard("C7");
    // deleteCustomerCard takes no callback, so the test can tell that it is done only from the
    // request at the gateway and the settling that follows.
    waitFor([&] { return bodies("/deleteCustomerCard").size() == 1; });
    EXPECT_EQ(bodies("/deleteCustomerCard")[0], prefix + "&regId=M42&customerCardId=C7&customerIdVault=" +
                                                    sampleOrder().customerId.value_or(""));
    // Without an order the vault's customer id is empty.
    clearCurrentOrder();
    screen->cardFlow().deleteCustomerCard("C7");
    waitFor([&] { return bodies("/deleteCustomerCard").size() == 2; });
    const std::string last = bodies("/deleteCustomerCard")[1];
    EXPECT_TRUE(last.ends_with("&customerCardId=C7&customerIdVault=")) << last;
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);

    // Failures: the reply's text, else the fixed one, in an alert with "OKAY".
    for (const auto& [reply, message] :
         {std::pair{Reply::json(R"({"code": 1})"), "Unable to delete the Customer card."},
          {Reply::json(R"({"code": 1, "messageDesc": "Card in use"})"), "Card in use"},
          {Reply::json(R"({"code": 0})", 500), "Unable to delete the Customer card."}}) {
        SCOPED_TRACE(message);
        gateway.enqueue(path("/deleteCustomerCard"), reply);
        screen->cardFlow().deleteCustomerCard("C7");
        waitFor([&] { return shownAlert() != nullptr; });
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->message(), message);
        // The alert must be closed before the next case. Left open, it would satisfy the next wait
        // at once, and the old message would be compared.
        ASSERT_TRUE(alert->tapButton(localized("OKAY")));
        kit::MainQueue::shared().runUntilIdle();
    }
}

TEST_F(CardRequestsTest, ADeletedCardLeavesTheShownList) {
    // "C1" is listed twice and one card has no id, to show how a deletion treats duplicates and
    // cards that cannot be named.
    const json cards = json::array({listed("C1"), listed(std::nullopt), listed("C2"), listed("C1")});
    startAgain(cards);
    ASSERT_EQ(screen->session().optionLists().saveCardArray,
              (std::vector{savedCard("C1"), savedCard(std::nullopt), savedCard("C2"), savedCard("C1")}));
    // While no list is shown, a confirmed deletion still drops the card from the checkout's cards.
    screen->cardFlow().deleteCardDidComplete(true, "C1", "Customer card deleted successfully.");
    // Both "C1" entries go, the card without an id matches nothing and stays, and the rest keep
    // their order.
    EXPECT_EQ(screen->session().optionLists().saveCardArray,
              (std::vector{savedCard(std::nullopt), savedCard("C2")}));
    startAgain(cards);

    screen->cardFlow().showSavedCards();
    ASSERT_TRUE(screen->cardFlow().savedCardVC);
    gateway.enqueue(path("/deleteCustomerCard"), Reply::json(R"({"code": 0, "messageDesc": ""})"));
    screen->cardFlow().deleteCustomerCard("C1");
    // Four cards less the two "C1" entries leave two.
    waitFor([&] { return screen->session().optionLists().saveCardArray.size() == 2; });
    EXPECT_EQ(screen->session().optionLists().saveCardArray,
              (std::vector{savedCard(std::nullopt), savedCard("C2")}));
    // The shown controller holds an array of its own, so a deletion has to update it along with
    // the session's list.
    EXPECT_EQ(screen->cardFlow().savedCardVC->savedCardArray, screen->session().optionLists().saveCardArray);
    EXPECT_EQ(shownAlert(), nullptr);  // success shows nothing

    // The last card gone, card entry replaces the list.
    startAgain(json::array({listed("C2")}));
    screen->cardFlow().showSavedCards();
    ASSERT_TRUE(screen->cardFlow().savedCardVC);
    screen->cardFlow().deleteCustomerCard("C2");
    waitFor([&] { return screen->session().optionLists().saveCardArray.empty(); });
    EXPECT_TRUE(screen->cardFlow().cardVC);
    EXPECT_EQ(screen->stepHost().currentStep(), static_cast<int>(CheckoutStep::card));
    // The flow still holds the controller of the saved cards, but its view is gone.
    EXPECT_EQ(screen->cardFlow().savedCardVC->viewIfLoaded(), nullptr);
}

}  // namespace
}  // namespace korvanta
