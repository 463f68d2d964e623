// Replies that come too late to count: overtaken by a newer request of their kind, or arriving after
// their checkout ended. Whether answered or failed, they change nothing: not the overlay (which may
// be a newer request's or a newer checkout's), not the screens, not the state.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "Checkout/CheckoutFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/URLSession.h"
#include "korvanta/Checkout/CheckoutCharge.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using nlohmann::json;
using testing::CheckoutFixture;

// Sends requests to a local gateway and checks that a reply which has lost its turn leaves a
// snapshot of the checkout unchanged. A table of request kinds is crossed with a table of late
// replies in two tests: in one a second request of the same kind overtakes the first, in the other
// the checkout ends before the reply. The steps depend on their order: replies are queued before
// the request is sent, and the snapshot is taken before the late reply is pumped through. Two
// further tests look at the loading overlay alone, which all checkouts share.
class ResultRecorder : public MainSBViewControllerDelegate {
  public:
    void transactionDidFinish(const std::optional<json>&) override { ++results; }
    int results = 0;
};

// A request kind whose answers only the latest request's may apply.
struct Kind {
    const char* name;
    // The operation without its base; path() puts Gateway::apiBase in front, and the same full
    // path is used to queue replies and to count requests.
    const char* operation;
    // Sends one request; every answer that reaches the caller counts.
    std::function<void(MainSBViewController&, int& answers)> send;
};

// The callbacks hold the caller's counter by reference, so a test must let its requests settle
// before that counter goes out of scope. The charge takes no callback and its counter stays at 0;
// what it would change shows in the figures and the header instead.
const Kind kinds[] = {
    {"card lookup", "/validateCard",
     [](MainSBViewController& s, int& answers) {
         s.cardFlow().validateCard("411111", [&answers](const ValidateCardModel&) { ++answers; });
     }},
    {"EMI plans", "/getEmiPlans",
     [](MainSBViewController& s, int& answers) {
         s.checkoutCharge().getEmiPlans(kit::SensitiveString("4111111111111111"),
                                        [&answers](bool, const auto&) { ++answers; });
     }},
    {"charge", "/getchargeToCustomer",
     [](MainSBViewController& s, int&) {
         s.checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "HDFC Bank", "NBK", "", "N", "OPTNBK",
                                                false);
     }},
    {"zip lookup", "/fetchZipDetails",
     [](MainSBViewController& s, int& answers) {
         s.customerDetailsFlow().fetchZipDetails("400001", [&answers](bool, const auto&) { ++answers; });
     }},
};

struct LateReply {
    const char* name;
    Reply reply;
};

// One body serves all kinds as the successful answer: the amounts are for the charge, the city for
// the zip lookup. The amount 90.00 differs from the sample order's 100.00, so a charge reply
// wrongly applied would show in the snapshot. The other two cover an error with a message and a
// body that does not parse.
const LateReply lateReplies[] = {
    {"answered",
     Reply::json(
         R"({"code": 0, "data": {"grossAmt": "90.00", "netAmt": "90.00", "zipCodeDetails": {"city": "X"}}})")},
    {"HTTP 500", Reply::json(R"({"code": 1, "messageDesc": "declined"})", 500)},
    {"not JSON", Reply::html("<html></html>")},
};

class LateRepliesTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        // The gateway stops first, so that the wait after it need not sit out a reply delayed by
        // 60 seconds. The overlay and the CA file are cleared after the wait because they outlive
        // the fixture.
        if (gateway) gateway->stop();
        testing::waitUntilSettled();
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        CheckoutFixture::TearDown();
    }

    // Replaces the gateway of an earlier turn of the loop, so queued replies and counted requests
    // start afresh. All three environments point to it, whichever one the order chooses. A failed
    // ASSERT here leaves this helper but not the calling test.
    void startGateway() {
        if (gateway) gateway->stop();
        gateway = std::make_unique<Gateway>();
        ASSERT_TRUE(gateway->start()) << gateway->error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway->origin());
        setGatewayCAFile(gateway->caFile().string());
    }
    static std::string path(std::string_view operation) {
        return std::string(Gateway::apiBase) + std::string(operation);
    }
    // The order and the settings are set before view() is called, because loading the view reads
    // the order. They are set anew for each checkout since the ending of an earlier one clears
    // them.
    std::shared_ptr<MainSBViewController> newCheckout() {
        setCurrentOrder(sampleOrder());
        currentMerchantSettings = MerchantSettings{};
        auto screen = std::make_shared<MainSBViewController>();
        screen->delegate = recorder;
        window->addSubview(screen->view());
        return screen;
    }
    // Waits for the exact number, so one request too many runs into the time limit and fails as
    // well.
    void waitForRequests(std::string_view operation, size_t count) {
        ASSERT_TRUE(kit::MainQueue::shared().runUntil(
            [&] { return gateway->requests(path(operation)).size() == count; }, testing::hangSeconds));
    }
    // Pumps the main queue until every reply but the one held back has been handed over and applied.
    static void waitForAllButOneReply() {
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([] { return kit::URLSession::tasksInFlight() <= 1; },
                                                      testing::hangSeconds));
        // Handling a reply may post more work; without this the comparison could come before its
        // effects.
        kit::MainQueue::shared().runUntilIdle();
    }

    // What a late reply must leave as it was.
    struct Seen {
        bool overlay;
        int answers;
        std::optional<std::map<std::string, std::string>> figures;
        std::string header;
        bool ended;
        int results;
        // The defaulted comparison takes in every field, so a field added here is checked at once;
        // PrintTo has to be extended by hand to show it.
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& s, std::ostream* out) {
            *out << "{overlay " << s.overlay << ", answers " << s.answers << ", figures "
                 << (s.figures ? json(*s.figures).dump() : "none") << ", header \"" << s.header
                 << "\", ended " << s.ended << ", results " << s.results << "}";
        }
    };
    // The header label is a weak outlet, so it is locked first and read as empty when it is gone.
    Seen seen(const MainSBViewController& screen, int answers) const {
        auto label = screen.orderAmtLbl.lock();
        return {LoadingOverlay::shared().isShowing, answers,           screen.session().viewDetailsDict(),
                label ? label->text() : "",         screen.hasEnded(), recorder->results};
    }

    std::unique_ptr<Gateway> gateway;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    // Owned here because the screen holds its delegate weakly; a recorder made inside
    // newCheckout() would be gone before the first result.
    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

TEST_F(LateRepliesTest, AFailedOvertakenChargeLeavesTheNewerChargesOverlay) {
    startGateway();
    const std::string charge = path("/getchargeToCustomer");
    // Half a second leaves the second request time to arrive before this failure does.
    gateway->enqueue(charge, Reply::json(R"({"code": 1, "messageDesc": "declined"})", 500).delayed(0.5));
    gateway->enqueue(charge, Reply::json(R"({"code": 0})").delayed(60));  // the newer one waits
    auto screen = newCheckout();
    screen->checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "HDFC Bank", "NBK", "", "N",
                                                 "OPTNBK", false);
    // Waiting for the first request before sending the second settles which of them gets the
    // failure, as both share one path and its queue of replies.
    waitForRequests("/getchargeToCustomer", 1);
    screen->checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "ICICI Bank", "NBK", "", "N",
                                                 "OPTNBK", false);
    waitForRequests("/getchargeToCustomer", 2);
    ASSERT_TRUE(LoadingOverlay::shared().isShowing);

    waitForAllButOneReply();
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);  // the newer charge still waits under it
}

// The overlay belongs to the latest claim: an answered charge must not hide the overlay of a card
// deletion sent after it and still waiting.
TEST_F(LateRepliesTest, AnAnsweredChargeLeavesTheOverlayOfANewerRequest) {
    startGateway();
    gateway->enqueue(
        path("/getchargeToCustomer"),
        Reply::json(R"({"code": 0, "data": {"grossAmt": "90.00", "netAmt": "90.00"}})").delayed(0.5));
    // This path has its own queue, so the deletion's long delay does not hold back the charge's
    // answer.
    gateway->enqueue(path("/deleteCustomerCard"), Reply::json(R"({"code": 0})").delayed(60));
    auto screen = newCheckout();
    screen->checkoutCharge().getChargeToCustomer(kit::SensitiveString(), "HDFC Bank", "NBK", "", "N",
                                                 "OPTNBK", false);
    waitForRequests("/getchargeToCustomer", 1);
    screen->cardFlow().deleteCustomerCard("c1");
    waitForRequests("/deleteCustomerCard", 1);
    ASSERT_TRUE(LoadingOverlay::shared().isShowing);

    waitForAllButOneReply();
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);  // the deletion still waits under it
}

TEST_F(LateRepliesTest, OvertakenRepliesChangeNothing) {
    for (const auto& kind : kinds) {
        for (const auto& late : lateReplies) {
            SCOPED_TRACE(std::string(kind.name) + ", " + late.name);
            startGateway();
            gateway->enqueue(path(kind.operation), late.reply.delayed(0.5));
            gateway->enqueue(path(kind.operation), Reply::json(R"({"code": 1})").delayed(60));
            // The recorder serves all turns of the loop, so its count starts again with each.
            recorder->results = 0;
            auto screen = newCheckout();
            int answers = 0;
            kind.send(*screen, answers);
            waitForRequests(kind.operation, 1);
            kind.send(*screen, answers);
            waitForRequests(kind.operation, 2);
            // Whatever the newer request shows, an overlay is up while something waits.
            LoadingOverlay::shared().showOverlay(screen->view());
            // Taken after both requests have gone out, so changes made by the sending itself are
            // already in it and any difference later comes from the first reply.
            const Seen before = seen(*screen, answers);

            waitForAllButOneReply();
            EXPECT_EQ(seen(*screen, answers), before);

            // Ends the request still held back, so that it has settled before the counter it
            // refers to goes out of scope and before the next gateway starts.
            gateway->stop();
            testing::waitUntilSettled();
            LoadingOverlay::shared().hideOverlay();
            screen->view()->removeFromSuperview();
        }
    }
}

TEST_F(LateRepliesTest, RepliesAfterTheEndingChangeNothing) {
    for (const auto& kind : kinds) {
        for (const auto& late : lateReplies) {
            SCOPED_TRACE(std::string(kind.name) + ", " + late.name);
            startGateway();
            // No delay is needed here: the checkout ends straight after the sending, before the
            // test pumps the main queue.
            gateway->enqueue(path(kind.operation), late.reply);
            recorder->results = 0;
            auto ended = newCheckout();
            int answers = 0;
            kind.send(*ended, answers);
            ended->finishWithError(MainSBViewController::FailureKind::failedRequest, "closed");
            // A newer checkout waits under its overlay meanwhile.
            auto newer = newCheckout();
            LoadingOverlay::shared().showOverlay(newer->view());
            // The snapshot mixes the ended screen's values with the shared overlay, now shown for
            // the newer checkout. It already holds the one result of the ending, so a second
            // result would differ.
            const Seen before = seen(*ended, answers);

            ASSERT_TRUE(testing::waitUntilSettled(*gateway));
            // Shows that the request did reach the gateway despite the ending; otherwise there
            // would have been no late reply to test.
            EXPECT_EQ(gateway->requests(path(kind.operation)).size(), 1u);
            EXPECT_EQ(seen(*ended, answers), before);
            EXPECT_EQ(recorder->results, 1);
            // These belong to the newer checkout, which set them after the ending had cleared its
            // own; a late reply that reset the module again would remove them.
            EXPECT_TRUE(currentOrder().has_value());
            EXPECT_TRUE(currentMerchantSettings.has_value());
            EXPECT_FALSE(newer->hasEnded());

            LoadingOverlay::shared().hideOverlay();
            ended->view()->removeFromSuperview();
            newer->view()->removeFromSuperview();
        }
    }
}

}  // namespace
}  // namespace korvanta
