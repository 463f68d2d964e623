// The envelope of the UPI service's answers read by the two handlers: what each kind of reply gives
// the continuation, the key-list answer travelling from the local gateway to the kept key list, and
// an answer read by the common handler reaching its continuation on the main queue through the
// checkout's gateway.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "Settle.h"
#include "State/InAppUPIStoreFixture.h"
#include "gateway/Gateway.h"
#include "kit/Dispatch.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/InAppUPIStore.h"

namespace korvanta {
namespace {

using nlohmann::json;

// Drives the two UPI reply handlers of ServiceInterface, first with hand-made replies and then
// with answers fetched from a local gateway. The table test calls the common handler directly and
// sees its continuation before the call returns. The other tests send requests to the gateway,
// which the fixture installs as the production origin, and run the main queue until an answer has
// arrived or the time is up. One follows a key list into ListKeysModel off the main thread; the
// other goes through CheckoutGateway, which delivers on the main queue and drops answers once the
// checkout has ended.
constexpr std::string_view kEnvelopeWrongFormat =
    "The data couldn\u2019t be read because it isn\u2019t in the correct format.";

TEST(InAppUPIEnvelopeTest, EachKindOfReplyGivesItsFlagPayloadAndMessageOnce) {
    // The payload and the JSON that must decode into it. The inner "data" is itself JSON but stays
    // text, so it has to come out character for character.
    const BhimRes payload{"K1", std::nullopt, R"({"error":false})"};
    const json carried{{"bhimRes", {{"keyId", "K1"}, {"data", R"({"error":false})"}}}};
    // The withData flag decides whether the raw bytes go along with the parsed reply, since the
    // handler's outcome depends on both.
    struct Case {
        const char* name;
        bool transport;
        json reply;
        bool withData;
        bool success;
        std::optional<BhimRes> payload;
        std::string message;
    };
    // A failed transport can only give the reply's messageDesc, or "Invalid Response" when that is
    // no text, even if bytes came along. A good transport without bytes is invalid too, code 0 or
    // not. Otherwise code 0 alone means success, with an empty message. A payload is handed over
    // even with code 1 or no code, so a continuation must look at the flag and not at the payload.
    const std::vector<Case> cases = {
        {"failed transport with the client's text", false,
         json{{"code", 104}, {"messageDesc", "Please make sure that you are connected to the internet"}},
         false, false, std::nullopt, "Please make sure that you are connected to the internet"},
        {"failed transport whose JSON is a list", false, json::array({1}), true, false, std::nullopt,
         "Invalid Response"},
        {"failed transport without a text messageDesc", false, json{{"messageDesc", 5}}, true, false,
         std::nullopt, "Invalid Response"},
        {"no reply data", true, json{{"code", 0}}, false, false, std::nullopt, "Invalid Response"},
        {"code given as text", true, json{{"code", "0"}, {"data", carried}}, true, false, std::nullopt,
         std::string(kEnvelopeWrongFormat) + " (code)"},
        {"code 0 without data", true, json{{"code", 0}}, true, true, std::nullopt, ""},
        {"code 0 as 0.0 with a payload", true, json{{"code", 0.0}, {"data", carried}}, true, true, payload,
         ""},
        {"code 1 with a payload and no messageDesc", true, json{{"code", 1}, {"data", carried}}, true, false,
         payload, "something went wrong"},
        {"code 7 with its messageDesc", true, json{{"code", 7}, {"messageDesc", "Device blocked"}}, true,
         false, std::nullopt, "Device blocked"},
        {"no code", true, json{{"message", "SUCCESS"}, {"data", carried}}, true, false, payload,
         "something went wrong"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at zero for each case, so a continuation that is never called is caught as well
        // as one called twice.
        int calls = 0;
        const std::string text = c.reply.dump();
        ServiceInterface::shared()->handleInAppUPIResponse(
            c.transport, c.reply,
            c.withData ? std::optional<kit::Bytes>(kit::Bytes(text.begin(), text.end())) : std::nullopt,
            [&](bool success, std::optional<BhimRes> reply, std::string message) {
                ++calls;
                EXPECT_EQ(success, c.success);
                EXPECT_EQ(reply, c.payload);
                EXPECT_EQ(message, c.message);
            });
        EXPECT_EQ(calls, 1);
    }
}

class InAppUPIThroughTheGatewayTest : public testing::InAppUPIStoreFixture {
  protected:
    // The gateway has to run before its origin is read, and the origin and the CA file must be in
    // place before a test sends its first request. If the start fails, the assertion keeps the
    // test body from running.
    void SetUp() override {
        InAppUPIStoreFixture::SetUp();
        ASSERT_TRUE(gateway.start()) << gateway.error();
        setEnvironmentOrigin(PaymentEnvironment::production, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        ServiceRequest::configureEnvironment("production");
    }
    // Waits for outstanding requests first, so that none is still running while the origin and the
    // CA file are put back. The base class comes last, the reverse of SetUp.
    void TearDown() override {
        testing::waitUntilSettled(gateway);
        setGatewayCAFile("");
        resetEnvironmentOrigins();
        configureEnvironment("production");
        InAppUPIStoreFixture::TearDown();
    }
    // GoogleTest builds a new fixture object for each test, so the gateway's list of requests
    // starts empty and can be counted exactly.
    gateway::Gateway gateway;
};

TEST_F(InAppUPIThroughTheGatewayTest, TheKeyListAnswerReachesItsContinuationOnceOnTheGatewaysQueue) {
    struct Seen {
        // Atomic because the continuation raises it on another thread while the test polls it
        // here. The plain fields rely on it: they are written before the increment and read after
        // the count has been seen.
        std::atomic<int> calls{0};
        bool onGatewayQueue = false;
        bool success = false;
        std::optional<BhimRes> reply;
    };
    // Shared with the continuation, so an answer that arrives after the test has given up waiting
    // still finds its target alive.
    auto seen = std::make_shared<Seen>();
    ServiceRequest request;
    request.execute(
        request.jsonRequest(APIEndpoint::listKeys, "registrationDeviceId=RID-1", json{{"clVersion", ""}}),
        [seen](bool success, const json& reply, std::optional<kit::Bytes> data) {
            ServiceInterface::shared()->handleBHIMResponse(
                success, reply, data, [seen](bool ok, std::optional<BhimRes> payload) {
                    // This handler makes no hop of its own, so the continuation runs on the thread
                    // that delivered the answer.
                    seen->onGatewayQueue = !kit::MainQueue::isMainThread();
                    seen->success = ok;
                    seen->reply = std::move(payload);
                    // Must stay the last statement, because a count above zero tells the waiting
                    // test that the other fields are ready.
                    ++seen->calls;
                });
        });
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return seen->calls > 0; }, testing::hangSeconds));
    EXPECT_EQ(seen->calls, 1);
    EXPECT_TRUE(seen->onGatewayQueue);  // the checkout gateway's hop takes it to the main queue
    EXPECT_TRUE(seen->success);
    const auto keys = ListKeysModel::decode(seen->reply);
    ASSERT_TRUE(keys.ok());
    // Both levels are optional and are checked before the next line reads through them.
    ASSERT_TRUE(keys->npciKeys && keys->npciKeys->data);
    EXPECT_TRUE(keys->npciKeys->data->starts_with("PHhtbD48a2V5cz4"));
    ASSERT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(gateway.requests()[0].query, "registrationDeviceId=RID-1");
}

TEST_F(InAppUPIThroughTheGatewayTest, TheCommonHandlersContinuationRunsOnceOnTheMainQueue) {
    // Plain fields suffice here because the continuation is expected on the main thread, where the
    // test reads them too.
    struct Owner {
        int answers = 0;
        bool success = false;
        std::optional<FetchTokenModel> token;
        std::string message;
    };
    auto owner = std::make_shared<Owner>();
    // Captured by reference, so the test can end the checkout at any moment; it is declared before
    // the gateway that asks for it and so outlives it.
    bool ended = false;
    CheckoutGateway checkoutGateway([&] { return ended; }, [] { return FormBody(); }, [] { return nullptr; });
    auto send = [&] {
        ServiceRequest request;
        // The continuation receives the owner as an argument instead of capturing it.
        checkoutGateway.send(
            owner,
            request.jsonRequest(APIEndpoint::fetchToken, "registrationDeviceId=RID-1",
                                json{{"type", "initial"}, {"newDeviceId", "D1"}, {"clVersion", ""}}),
            &ServiceInterface::handleInAppUPIResponse, {},
            [](Owner& answered, bool success, std::optional<BhimRes> reply, std::string message) {
                EXPECT_TRUE(kit::MainQueue::isMainThread());
                ++answered.answers;
                answered.success = success;
                answered.message = std::move(message);
                // A reply that does not decode leaves the token unset, which the assertion after
                // the wait catches.
                if (auto token = FetchTokenModel::decode(reply); token.ok()) answered.token = *token;
            });
    };
    send();
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return owner->answers > 0; }, testing::hangSeconds));
    EXPECT_TRUE(owner->success);
    EXPECT_EQ(owner->message, "");
    ASSERT_TRUE(owner->token && owner->token->npciToken);
    EXPECT_TRUE(owner->token->npciToken->token.has_value());

    // The answer of a checkout that ends while its request is out is dropped on the main queue.
    send();
    // Set on the main thread before the queue runs again, so the answer cannot be delivered in
    // between, however fast the gateway is.
    ended = true;
    ASSERT_TRUE(testing::waitUntilSettled(gateway));
    // The second request did reach the gateway. One answer for two requests therefore means that
    // the answer was dropped, not that nothing was sent.
    EXPECT_EQ(gateway.requests().size(), 2u);
    EXPECT_EQ(owner->answers, 1);

    // Once it has ended, nothing more is sent.
    send();
    ASSERT_TRUE(testing::waitUntilSettled(gateway));
    EXPECT_EQ(gateway.requests().size(), 2u);
    EXPECT_EQ(owner->answers, 1);
}

}  // namespace
}  // namespace korvanta
