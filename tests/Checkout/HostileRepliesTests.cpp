// A hostile gateway against whole checkouts: replies nested too deep, too large or trickled past the
// request deadline, to the two start requests and to the two ending requests, end each checkout
// once with 104 and the overlay hidden; once more through the demo's script runner. A reply that
// trickles in after its checkout ended changes nothing of the next checkout.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Checkout/StartFixture.h"
#include "host/ScriptRunner.h"
#include "kit/URLSession.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

using nlohmann::json;

constexpr const char* abortPath = "/TransKorvanta/v4/initiateAbort";
constexpr const char* statusPath = "/TransKorvanta/v4/checkStatus";
// How long an ending request is waited for: the client's own deadline, and as long again for its
// reply to be read and reach the main queue on a slow machine. It only stops a hang.
constexpr double endingBound = 2 * ServiceRequest::totalTimeoutInterval;

std::string nested(int depth, std::string_view open, std::string_view close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "0";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
}

class HostileRepliesTest : public testing::StartFixture {
  protected:
    void TearDown() override {
        setGatewayRequestDeadline(0);
        StartFixture::TearDown();
    }

    // Presents a checkout and waits until it shows its first step, for the ending requests.
    void startToFirstStep() {
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << (host->responses.empty() ? json() : result());
    }
};

TEST_F(HostileRepliesTest, EveryStartAndEndingRequestEndsOnceWith104) {
    const std::string notJSON(notJSONMessage), noReply(noDataMessage);
    const std::string oversized =
        "\"" + std::string(ServiceRequest::maximumReplyBytes, 'x') + "\"";  // two bytes too many
    struct Kind {
        const char* name;
        gateway::Reply reply;
        const std::string& message;
        // The first request deadline tried: short only where the reply trickles, so that a slow
        // machine still moves the oversized reply whole within the client's own (0).
        double deadline;
    };
    // Two bytes a second for a minute longer than the client's own deadline, the longest a case uses.
    std::string trickledBody = R"({"code":0,"message":"SUCCESS"})";
    trickledBody.resize(size_t(2 * (ServiceRequest::totalTimeoutInterval + 60)), ' ');
    const Kind kinds[] = {
        {"deep arrays", gateway::Reply::json(nested(100000, "[", "]")), notJSON, 0},
        {"deep objects", gateway::Reply::json(nested(100000, "{\"a\":", "}")), notJSON, 0},
        {"oversized", gateway::Reply::json(oversized), notJSON, 0},
        {"trickled", gateway::Reply::json(trickledBody).trickled(2), noReply, 5.0},
    };
    struct Request {
        const char* path;
        bool ending;  // sent by a running checkout rather than at its start
    };
    const Request requests[] = {
        {testing::settingsPath, false},
        {testing::optionsPath, false},
        {abortPath, true},
        {statusPath, true},
    };
    for (const auto& request : requests) {
        for (const auto& kind : kinds) {
            SCOPED_TRACE(std::string(request.path) + ", " + kind.name);
            gateway.enqueue(request.path, kind.reply);
            // The deadline covers the connection and the request too. Where a loaded machine did not
            // get the request to the gateway within a short one (the reply then still queued), the
            // case runs again with twice the time, up to the client's own deadline.
            for (double deadline = kind.deadline;; deadline *= 2) {
                if (deadline >= ServiceRequest::totalTimeoutInterval) deadline = 0;
                host = std::make_shared<testing::RecordingHost>();
                if (request.ending) {
                    startToFirstStep();
                    if (HasFatalFailure()) return;
                    setGatewayRequestDeadline(deadline);
                    if (request.path == std::string(abortPath))
                        screen->initiateAbort();
                    else
                        screen->checkStatus();
                    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); },
                                                                  endingBound));
                } else {
                    setGatewayRequestDeadline(deadline);
                    startCheckout(baseOrder());
                }
                testing::waitUntilSettled(gateway);
                kit::MainQueue::shared().runUntilIdle();
                setGatewayRequestDeadline(0);
                // The last try: the request reached the gateway, or had the client's own deadline.
                const bool last = !gateway.requests(request.path).empty() || deadline == 0;
                if (last) {
                    EXPECT_EQ(host->responses.size(), 1u);
                    const json answer = result();
                    EXPECT_EQ(answer.value("statusCode", json()), 104) << answer;
                    EXPECT_EQ(answer.value("statusMessage", json()), kind.message) << answer;
                    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
                    // A request that never reached the gateway would leave its queued reply to the next
                    // case.
                    ASSERT_EQ(gateway.requests(request.path).size(), 1u);
                }
                merchantScreen->dismiss(false);
                checkout.reset();
                screen.reset();
                gateway.clearRequests();
                if (last) break;
            }
        }
    }
}

// JSON that is no object is no answer of the gateway: the host gets the client's not-JSON failure,
// never an empty status.
TEST_F(HostileRepliesTest, AnEndingAnsweredWithJSONThatIsNoObjectEndsWith104) {
    for (const char* path : {abortPath, statusPath}) {
        for (const char* body : {"null", "[1,2]", "\"ok\""}) {
            SCOPED_TRACE(std::string(path) + " answered " + body);
            host = std::make_shared<testing::RecordingHost>();
            startToFirstStep();
            if (HasFatalFailure()) return;
            gateway.enqueue(path, gateway::Reply::json(body));
            if (path == std::string(abortPath))
                screen->initiateAbort();
            else
                screen->checkStatus();
            ASSERT_TRUE(
                kit::MainQueue::shared().runUntil([&] { return !host->responses.empty(); }, endingBound));
            testing::waitUntilSettled(gateway);
            kit::MainQueue::shared().runUntilIdle();

            ASSERT_EQ(host->responses.size(), 1u);
            EXPECT_EQ(
                result(),
                (json{{"statusCode", 104}, {"statusMessage", std::string(notJSONMessage)}, {"data", ""}}));
            EXPECT_FALSE(LoadingOverlay::shared().isShowing);

            merchantScreen->dismiss(false);
            checkout.reset();
            screen.reset();
            gateway.clearRequests();
        }
    }
}

// A checkout ends while the reply to one of its requests still trickles in; the next checkout starts
// at once, and the reply reaches the client during it. Applied there, it would end that checkout (a
// refusal, or a result); it must change nothing: not its screens, its overlay, its host or the
// module-wide order and settings.
TEST_F(HostileRepliesTest, ATrickledReplyOfAnEndedCheckoutLeavesTheNextAlone) {
    // A byte a second: longer than the client's own deadline, so the reply is still on its way when
    // the checkout ends, however slow the machine, until the gateway is told to finish it.
    std::string late = R"({"code":1,"message":"from the ended checkout"})";
    late.resize(size_t(ServiceRequest::totalTimeoutInterval) + 60, ' ');
    struct LateCase {
        const char* path;
        bool ending;
    };
    const LateCase cases[] = {
        {testing::settingsPath, false},
        {testing::optionsPath, false},
        {abortPath, true},
        {statusPath, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const auto endedHost = std::make_shared<testing::RecordingHost>();
        host = endedHost;
        if (c.ending) {
            startToFirstStep();
            if (HasFatalFailure()) return;
        }
        gateway.enqueue(c.path, gateway::Reply::json(late).trickled(1));
        if (!c.ending) {
            checkout = std::make_shared<KorvantaViewController>(baseOrder(), host);
            merchantScreen->present(checkout, false);
            screen = checkout->mainSBVC;
        } else if (c.path == std::string(abortPath)) {
            screen->initiateAbort();
        } else {
            screen->checkStatus();
        }
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return gateway.requests(c.path).size() == 1u; },
                                                      testing::hangSeconds));

        // Ended by the host's closing, its objects kept (a host may hold them longer).
        const auto endedCheckout = checkout;
        const auto endedScreen = screen;
        ASSERT_TRUE(endedScreen);
        endedScreen->finishWithError(MainSBViewController::FailureKind::failedRequest, "closed");
        merchantScreen->dismiss(false);
        ASSERT_GT(kit::URLSession::tasksInFlight(), 0u) << "the reply is no longer on its way";

        // The next checkout is presented, then the late reply let go: it comes in as this one starts.
        host = std::make_shared<testing::RecordingHost>();
        checkout = std::make_shared<KorvantaViewController>(baseOrder(), host);
        merchantScreen->present(checkout, false);
        screen = checkout->mainSBVC;
        gateway.finishTrickles();
        settle();  // until the first step, and the late reply, are in

        EXPECT_TRUE(host->responses.empty()) << result();
        EXPECT_TRUE(screen && screen->timer && !screen->hasEnded());
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        EXPECT_TRUE(currentOrder().has_value());
        EXPECT_TRUE(currentMerchantSettings.has_value());
        EXPECT_EQ(endedHost->responses.size(), 1u);
        EXPECT_EQ(gateway.requests(c.path).size(), c.ending ? 1u : 2u);

        endCase();
    }
}

TEST_F(HostileRepliesTest, TheDemoGetsOne104ForADeeplyNestedAbortReply) {
    startToFirstStep();
    gateway.enqueue(abortPath, gateway::Reply::json(nested(100000, "[", "]")));
    std::ostringstream out, err;
    host::ScriptRunner runner{out, err};
    std::istringstream script("tap closeBtn\nalert Yes\n");
    EXPECT_EQ(runner.runScript(script), 0) << err.str();
    ASSERT_EQ(host->responses.size(), 1u);
    EXPECT_EQ(result().value("statusCode", json()), 104) << result();
    EXPECT_EQ(result().value("statusMessage", json()), std::string(notJSONMessage)) << result();
    EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    EXPECT_EQ(gateway.requests(abortPath).size(), 1u);
}

}  // namespace
}  // namespace korvanta
