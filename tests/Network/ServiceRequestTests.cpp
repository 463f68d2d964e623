// The gateway client against the local gateway over loopback TLS: bodies on the wire, the outcome of
// every kind of reply and the queue it arrives on, and the overlay hidden before a failure.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <nlohmann/json.hpp>
#include <set>
#include <variant>

#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/PercentEncoding.h"
#include "kit/Reachability.h"
#include "kit/URLSession.h"
#include "kit/Window.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using nlohmann::json;

// Sends requests through the client to a gateway that the fixture starts on this machine, and
// checks both ends. A test builds a request, hands it to send() and gets back an Outcome: how
// often the completion ran, what it was given, whether the overlay was still up and on which queue
// it came. The wire side is read from gateway.requests(). Two of the queue values part a
// main-queue completion that the session's queue is waiting for from one that leaves it free.
// Origins, CA file, reachability and overlay are process-wide, so SetUp installs them and TearDown
// puts them back.
enum class Queue { session, mainSync, mainAsync, other };

// Text for failure messages, since a scoped enum has none of its own. The return after the switch
// is reached only by a value outside the enumerators.
const char* nameOf(Queue queue) {
    switch (queue) {
        case Queue::session:
            return "the session's queue";
        case Queue::mainSync:
            return "main, session waiting";
        case Queue::mainAsync:
            return "main, session free";
        case Queue::other:
            return "another thread";
    }
    return "?";
}

// Completes on a session queue the test knows, so that a completion on the main queue can tell
// whether that queue is waiting for it.
class ObservedServiceRequest : public ServiceRequest {
  public:
    // `deadline`: a total time-out shorter than the client's, so that no test waits it out.
    explicit ObservedServiceRequest(std::shared_ptr<kit::SerialQueue> queue,
                                    std::optional<double> deadline = std::nullopt)
        : queue_(std::move(queue)), deadline_(deadline) {}

  protected:
    // Starts from the client's own configuration, so its size limit, idle time-out and CA file
    // stay in force. Only the completion queue changes and, when a deadline is given, the total
    // time-out; without one the client's 120 seconds stay.
    std::shared_ptr<kit::URLSession> makeSession() const override {
        auto configuration = sessionConfiguration();
        configuration.delegateQueue = queue_;
        if (deadline_) configuration.timeoutIntervalForResource = *deadline_;
        return kit::URLSession::make(std::move(configuration));
    }

  private:
    std::shared_ptr<kit::SerialQueue> queue_;
    std::optional<double> deadline_;
};

// What one send() observed. The queue starts as other, so a completion on a thread that is neither
// the session's queue nor main is reported that way without being set.
struct Outcome {
    int calls = 0;
    bool success = false;
    json value;
    std::optional<kit::Bytes> data;
    Queue queue = Queue::other;
    bool overlayShowingAtCall = false;  // read on main-queue calls only
};

// The value a failed call hands over when there is no JSON reply to pass on. Tests compare it with
// ==, so an extra or missing key fails them too.
json failure(std::string_view message) { return json{{"code", 104}, {"messageDesc", message}}; }

class ServiceRequestTest : public ::testing::Test {
  protected:
    // The gateway starts first because the lines after it need its origin and CA file. A failed
    // start is fatal: the assertion returns from SetUp and the test body does not run.
    void SetUp() override {
        ASSERT_TRUE(gateway.start()) << gateway.error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        ServiceRequest::configureEnvironment("production");

        kit::Application::shared().reset();
        window = std::make_shared<kit::Window>();
        screen = std::make_shared<kit::View>(window->bounds());
        window->addSubview(screen);
        window->makeKeyAndVisible();
    }

    // Undoes process-wide state that the next test in this process would otherwise start with. The
    // main queue is drained while the origins, the overlay and the window are still in place, so
    // blocks the test left behind run before those are taken away.
    void TearDown() override {
        kit::Reachability::setOverride(std::nullopt);
        kit::MainQueue::shared().runUntilIdle();
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        resetEnvironmentOrigins();
        configureEnvironment("production");
        kit::Application::shared().reset();
    }

    // Shows the overlay as a caller does, sends, and pumps the main queue until the completion has
    // come and everything it set off has settled. A main-queue call queues a probe on the session's
    // queue: when that queue is free the probe runs during the call (the call waits for it only when
    // `expected` says the queue is free); when the queue waits for the call, the probe runs after it
    // and the session's transfer is still in flight as the call returns.
    Outcome send(kit::Result<kit::URLRequest> request, Queue expected,
                 std::optional<double> deadline = std::nullopt) {
        LoadingOverlay::shared().showOverlay(screen);
        EXPECT_TRUE(LoadingOverlay::shared().isShowing);
        // Shared by the completion, the probe and this function, which can be on different
        // threads. The plain outcome is written before calls is raised and read after calls is
        // seen above zero; that order is what makes the write visible here.
        struct Record {
            Outcome outcome;
            std::atomic<int> calls{0};
            std::atomic<bool> callReturned{false};
            std::atomic<bool> probeRanDuringCall{false};
            bool inFlightAtReturn = false;
        };
        // Held by shared pointer because a completion or probe may still come after this function
        // has given up waiting; it then writes to a live record, not to a dead stack frame.
        auto record = std::make_shared<Record>();
        auto queue = sessionQueue;
        // The client is a temporary, gone at the end of this statement while the transfer goes on,
        // so the completion captures the record and the queue and nothing of the client.
        ObservedServiceRequest(queue, deadline)
            .execute(std::move(request),
                     [record, queue, expected](bool success, const json& value, auto data) {
                         Outcome* outcome = &record->outcome;
                         outcome->success = success;
                         outcome->value = value;
                         outcome->data = std::move(data);
                         // On this branch callReturned stays false, which tells the code at the
                         // end to keep the queue set here.
                         if (queue->isCurrent()) {
                             outcome->queue = Queue::session;
                         } else if (kit::MainQueue::isMainThread()) {
                             outcome->overlayShowingAtCall =
                                 LoadingOverlay::shared().isShowing ||
                                 LoadingOverlay::shared().overlayView->superview() != nullptr;
                             auto probe = std::make_shared<std::promise<void>>();
                             auto probed = probe->get_future();
                             // Queued before callReturned is set. If the session's queue is free
                             // the probe can run at once, reads false and records that it ran
                             // during the call; if that queue is blocked, the probe runs later,
                             // reads true and records that it did not.
                             queue->async([record, probe] {
                                 record->probeRanDuringCall = !record->callReturned.load();
                                 probe->set_value();
                             });
                             // On a blocked queue this wait would only stall until the bound, so
                             // it is made only where the queue should be free. If that expectation
                             // is wrong, the bound ends the wait and the test fails with the queue
                             // it saw instead of hanging.
                             if (expected == Queue::mainAsync) probed.wait_for(testing::hangBound);
                             // Read before the call returns, because a session that waits for this
                             // call may finish its task right afterwards.
                             record->inFlightAtReturn = kit::URLSession::tasksInFlight() > 0;
                             record->callReturned = true;
                         }
                         // Comes last: the loop below takes a count above zero as the sign that
                         // the record is filled in.
                         record->calls.fetch_add(1);
                     });
        EXPECT_TRUE(
            kit::MainQueue::shared().runUntil([&] { return record->calls.load() > 0; }, testing::hangSeconds))
            << "no completion";
        testing::waitUntilSettled(gateway);  // the probe has run by then
        // Copied only after things have settled, so a second completion would be counted too and
        // calls would read 2.
        Outcome outcome = record->outcome;
        outcome.calls = record->calls.load();
        // Holds for main-queue calls only. A probe that ran during the call means the session's
        // queue was free. If it did not run but a task was still in flight, the session was
        // waiting. With neither sign the result is other, which no test expects.
        if (record->callReturned) {
            outcome.queue = record->probeRanDuringCall ? Queue::mainAsync
                            : record->inFlightAtReturn ? Queue::mainSync
                                                       : Queue::other;
        }
        return outcome;
    }

    // New for each test, like the fixture itself. Within one test the recorded requests add up
    // until clearRequests().
    Gateway gateway;
    std::shared_ptr<kit::SerialQueue> sessionQueue =
        std::make_shared<kit::SerialQueue>("service-request-test");
    std::shared_ptr<kit::Window> window;
    std::shared_ptr<kit::View> screen;
};

// Walks the enumeration by number, which relies on its values running from 0 to apiEndpointCount -
// 1 without gaps. The set shows that no two operations share a path. The addresses spelled out at
// the end pin the exact spelling, such as the small c in getchargeToCustomer.
TEST_F(ServiceRequestTest, EveryOperationIsAnAddressTheLocalGatewayServes) {
    const std::string origin = gateway.origin();
    const auto pathsList = Gateway::servedPaths();
    const std::set<std::string> served(pathsList.begin(), pathsList.end());
    std::set<std::string> seen;
    for (int i = 0; i < apiEndpointCount; ++i) {
        std::string url = ServiceRequest::url(static_cast<APIEndpoint>(i));
        SCOPED_TRACE(url);
        // With position 0, rfind can match only at the start, so this is a prefix test. It is
        // fatal because substr below throws when the address is shorter than the origin.
        ASSERT_EQ(url.rfind(origin, 0), 0u);
        std::string path = url.substr(origin.size());
        EXPECT_TRUE(served.count(path));
        seen.insert(path);
    }
    EXPECT_EQ(seen.size(), size_t(apiEndpointCount));
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::getMerchantSetting),
              origin + "/TransKorvanta/v4/getMerchantSetting");
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::getChargeToCustomer),
              origin + "/TransKorvanta/v4/getchargeToCustomer");
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::initTrans), origin + "/transaction/initTrans");
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::fetchZipDetails),
              origin + "/TransKorvanta/v4/fetchZipDetails");
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::createDevice), origin + "/TransKorvanta/bhim/createDevice");
    EXPECT_EQ(ServiceRequest::url(APIEndpoint::accountDelete), origin + "/TransKorvanta/bhim/accountDelete");
}

TEST_F(ServiceRequestTest, BuildersSetMethodContentTypeAndTheIdleTimeOut) {
    ServiceRequest client;
    const std::string origin = gateway.origin();

    auto form = client.formRequest(APIEndpoint::checkStatus, "a=1");
    ASSERT_TRUE(form.ok());
    EXPECT_EQ(form->url, origin + "/TransKorvanta/v4/checkStatus");
    EXPECT_EQ(form->httpMethod, "POST");
    EXPECT_EQ(form->value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(form->timeoutInterval, 45.0);
    EXPECT_EQ(form->cachePolicy, kit::URLRequestCachePolicy::useProtocolCachePolicy);

    // An absent query leaves no question mark. In a given one the space and the bar are escaped,
    // while & and = stay as separators. A query that is not UTF-8 is dropped and the request is
    // still built, whereas a body that is not UTF-8 makes the builder fail.
    const std::pair<std::optional<std::string>, std::string> queries[] = {
        {std::nullopt, origin + "/TransKorvanta/bhim/listKeys"},
        {"deviceId=a b&os=linux|x", origin + "/TransKorvanta/bhim/listKeys?deviceId=a%20b&os=linux%7Cx"},
        {"deviceId=\xFF", origin + "/TransKorvanta/bhim/listKeys"},
    };
    for (const auto& [query, url] : queries) {
        auto request = client.jsonRequest(APIEndpoint::listKeys, query, json::object());
        ASSERT_TRUE(request.ok());
        EXPECT_EQ(request->url, url);
        EXPECT_EQ(request->httpMethod, "POST");
        EXPECT_EQ(request->value("Content-Type"), "application/json");
        EXPECT_EQ(request->timeoutInterval, 45.0);
    }

    // The idle time-out matches the one set on the requests above; the total one is separate and
    // longer. The size limit is 8 MiB, or 8,388,608 bytes.
    auto configuration = ServiceRequest::sessionConfiguration();
    EXPECT_EQ(configuration.timeoutIntervalForRequest, 45.0);
    EXPECT_EQ(configuration.timeoutIntervalForResource, 120.0);
    EXPECT_EQ(configuration.maximumResponseBytes, 8u * 1024 * 1024);
    EXPECT_EQ(configuration.caFile, gateway.caFile().string());
}

TEST_F(ServiceRequestTest, FormBodiesReachTheGatewayEncodedAsAWhole) {
    // Field by field and as a whole give the same bytes for values without "&" or "=".
    EXPECT_EQ(FormBody().add("a", "1").add("b", "x y").add("c", "+91|%2B").encoded(),
              kit::percentEncoded("a=1&b=x y&c=+91|%2B", kit::PercentEncodingSet::urlQueryAllowed()));
    EXPECT_FALSE(FormBody().add("a", "\xff").encoded());

    struct Case {
        const char* label;
        std::variant<std::string, FormBody> body;
        std::string wire;
    };
    // Ready-made text is escaped as a whole, so its & and = remain separators. FormBody escapes
    // each value by itself: A&B=C becomes A%26B%3DC and stays one field. In both, the percent sign
    // is escaped as well, so text that already looks encoded is encoded again and %2B goes out as
    // %252B. A plus sign is left as it is.
    const Case cases[] = {
        {"concatenated text", "name=Asha Rao&mobile=+91|98&key=%2B/x?y:z;@!$'()*,~",
         "name=Asha%20Rao&mobile=+91%7C98&key=%252B/x?y:z;@!$'()*,~"},
        {"values with & and = cannot add a field",
         FormBody().add("orderId", "A&B=C").add("mobile", "+91 98").add("card", "ab%2Bc"),
         "orderId=A%26B%3DC&mobile=+91%2098&card=ab%252Bc"},
        {"non-ASCII and reserved characters", "amount=\u20B9 5&memo=50%#[x]\"<>\\^`{}",
         "amount=%E2%82%B9%205&memo=50%25%23%5Bx%5D%22%3C%3E%5C%5E%60%7B%7D"},
        {"empty body", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gateway.clearRequests();
        // Picks the formRequest overload for what the case holds, text or a FormBody.
        auto request = std::visit(
            [](const auto& body) {
                return ServiceRequest().formRequest(APIEndpoint::getMerchantSetting, body);
            },
            c.body);
        // No reply is queued for this path, so the gateway answers with its default one, which has
        // to count as a success.
        auto outcome = send(request, Queue::session);
        EXPECT_TRUE(outcome.success);
        auto received = gateway.requests("/TransKorvanta/v4/getMerchantSetting");
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0].method, "POST");
        EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
        EXPECT_EQ(received[0].body, c.wire);
    }
}

// A one-time password goes out whole, and the request the transport kept holds none of it once the
// transfer is over, also when its fields follow a plain body's (the common fields); a body with no
// secret in it is left as it was.
TEST_F(ServiceRequestTest, AOneTimePasswordIsWipedFromTheSentRequest) {
    const std::string otp = "735194";
    const std::string wire = "email=asha.rao@example.com&otp=" + otp + "&mobNumber=9820054321";
    // The three bodies give the same bytes on the wire and differ only in how the password was
    // added, so a difference in what is kept comes from addSecret alone.
    const struct {
        const char* name;
        bool secret;
        std::function<FormBody()> body;
    } cases[] = {
        {"the password given as a secret", true,
         [&] {
             FormBody body;
             body.add("email", "asha.rao@example.com").addSecret("otp", otp).add("mobNumber", "9820054321");
             return body;
         }},
        {"a secret's fields after a plain body's", true,
         [&] {
             FormBody fields;
             fields.addSecret("otp", otp).add("mobNumber", "9820054321");
             FormBody body;
             body.add("email", "asha.rao@example.com").add(fields);
             return body;
         }},
        {"the same text as a plain field", false,
         [&] {
             FormBody body;
             body.add("email", "asha.rao@example.com").add("otp", otp).add("mobNumber", "9820054321");
             return body;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool secret = c.secret;
        gateway.clearRequests();
        auto request = ServiceRequest().formRequest(APIEndpoint::verifyCustomerOneClick, c.body());
        ASSERT_TRUE(request.ok());

        // The task is held here, past its completion, so that what it kept can be read.
        std::promise<void> completed;
        auto task = kit::URLSession::make(ServiceRequest::sessionConfiguration())
                        ->dataTask(std::move(*request), [&](auto, auto, auto) { completed.set_value(); });
        task->resume();
        // This thread blocks without pumping the main queue, so the completion has to come on
        // another one. Nothing further is waited for: the wipe must be done by the time the
        // completion runs.
        ASSERT_EQ(completed.get_future().wait_for(testing::hangBound), std::future_status::ready);

        const auto received = gateway.requests("/TransKorvanta/v4/verifyCustomerOneClick");
        ASSERT_EQ(received.size(), 1u);
        // The gateway must have received the full text, so a wipe that came before the body was
        // sent would fail here.
        EXPECT_EQ(received[0].body, wire);
        const auto& kept = task->originalRequest().httpBody;
        ASSERT_TRUE(kept);
        if (secret)
            EXPECT_EQ(kit::textOf(*kept).find(otp), std::string::npos) << kit::textOf(*kept);
        else
            EXPECT_EQ(kit::textOf(*kept), wire);
    }
}

// Compares parsed values, so key order and spacing do not matter, while types, nesting, null and
// non-ASCII text do. The parse is told not to throw: a malformed body gives a discarded value,
// which differs from the parameters and fails the expectation.
TEST_F(ServiceRequestTest, JSONBodiesArriveAsTheParameters) {
    const json parameters = {
        {"deviceId", "a/b+c"}, {"count", 2}, {"nested", {{"list", {1, "\u20B9", nullptr}}}}};
    auto outcome =
        send(ServiceRequest().jsonRequest(APIEndpoint::listKeys, "deviceId=a b", parameters), Queue::session);
    EXPECT_TRUE(outcome.success);
    auto received = gateway.requests("/TransKorvanta/bhim/listKeys");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].query, "deviceId=a%20b");
    EXPECT_EQ(received[0].header("Content-Type"), "application/json");
    EXPECT_EQ(json::parse(received[0].body, nullptr, false), parameters);
}

// The builders return the error in their Result, and the failed Result is sent all the same:
// execute() has to turn it into one ordinary completion on the main queue, with the session's
// queue free and no request made.
TEST_F(ServiceRequestTest, BodiesThatCannotBeWrittenEndWith104AndSendNothing) {
    auto jsonBody = [](const json& parameters) {
        return ServiceRequest().jsonRequest(APIEndpoint::createDevice, std::nullopt, parameters);
    };
    auto formBody = [](const auto& body) {
        return ServiceRequest().formRequest(APIEndpoint::checkStatus, body);
    };
    // The bad texts break UTF-8 in different ways: C3 opens a two-byte character but a bracket
    // follows, FF cannot occur at all, and C0 80 is an overlong form of zero. NaN has no JSON form
    // and the library would write null for it, so the builder has to look for it, nested values
    // included.
    const std::pair<const char*, kit::Result<kit::URLRequest>> cases[] = {
        {"JSON text that is not UTF-8", jsonBody({{"deviceId", "\xC3("}})},
        {"a JSON key that is not UTF-8", jsonBody({{"k\xFF", 1}})},
        {"a nested number that is not finite",
         jsonBody({{"list", {1.5, std::numeric_limits<double>::quiet_NaN()}}})},
        {"JSON that is not an object", jsonBody(json::array({1, 2}))},
        {"form text that is not UTF-8", formBody("a=\xC3(")},
        {"a form value that is not UTF-8", formBody(FormBody().add("a", "1").add("trackingId", "\xFF"))},
        {"a form name that is not UTF-8", formBody(FormBody().add("\xC0\x80", "1"))},
    };
    for (const auto& [label, request] : cases) {
        SCOPED_TRACE(label);
        ASSERT_FALSE(request.ok());
        EXPECT_EQ(request.error().code, 104);
        auto outcome = send(request, Queue::mainAsync);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.value, failure(noDataMessage));
        EXPECT_FALSE(outcome.data.has_value());
        EXPECT_EQ(outcome.queue, Queue::mainAsync) << nameOf(outcome.queue);
        EXPECT_TRUE(outcome.overlayShowingAtCall);
    }
    // The loop does not clear the recorded requests, so this covers all the cases at once.
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(ServiceRequestTest, EachKindOfReplyEndsWithItsOutcomeOnItsQueue) {
    const std::string envelope = R"({"code":0,"message":"SUCCESS","data":{"x":[1,2]}})";
    const std::string declined = R"({"code":1,"message":"FAILED","messageDesc":"Declined"})";
    const std::string html = "<html><body>Busy</body></html>";
    struct Case {
        const char* label;
        std::optional<Reply> reply;  // none: the network is off
        bool success;
        json value;
        std::optional<std::string> data;
        Queue queue;
    };
    // Without a JSON body the client makes up the value: noDataMessage when the transfer failed,
    // notJSONMessage when a whole body came, which is then handed over as data whatever its
    // status. With JSON the reply itself is the value and the status decides: 500 and 404 fail,
    // 200 succeeds even when the envelope says code 1, so judging the envelope is left to the
    // caller.
    const Case cases[] = {
        {"network unreachable", std::nullopt, false, failure(notConnectedMessage), std::nullopt,
         Queue::mainAsync},
        {"connection dropped", Reply::dropped(), false, failure(noDataMessage), std::nullopt,
         Queue::mainSync},
        {"body cut short", Reply::json(envelope).truncated(), false, failure(noDataMessage), std::nullopt,
         Queue::mainSync},
        {"HTML body", Reply::html(html), false, failure(notJSONMessage), html, Queue::mainSync},
        {"HTML body with 500", Reply::html(html, 500), false, failure(notJSONMessage), html, Queue::mainSync},
        {"empty body", Reply::json(""), false, failure(notJSONMessage), "", Queue::mainSync},
        {"JSON with 500", Reply::json(declined, 500), false, json::parse(declined), declined,
         Queue::mainAsync},
        {"JSON with 404", Reply::json(declined, 404), false, json::parse(declined), declined,
         Queue::mainAsync},
        {"JSON with 200", Reply::json(envelope), true, json::parse(envelope), envelope, Queue::session},
        {"failing envelope with 200", Reply::json(declined), true, json::parse(declined), declined,
         Queue::session},
    };
    const std::string path = "/TransKorvanta/v4/checkStatus";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gateway.clearRequests();
        // Set afresh for each case: false forces the network off where there is no reply, and
        // nullopt lifts that again so it does not carry over to the next case.
        kit::Reachability::setOverride(c.reply ? std::nullopt : std::optional<bool>(false));
        if (c.reply) gateway.enqueue(path, *c.reply);

        auto outcome = send(ServiceRequest().formRequest(APIEndpoint::checkStatus, "a=1"), c.queue);

        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.success, c.success);
        EXPECT_EQ(outcome.value, c.value);
        // Tells empty data from none: the empty body hands over zero bytes, the dropped connection
        // nothing. It is fatal because the optional is read next.
        ASSERT_EQ(outcome.data.has_value(), c.data.has_value());
        if (c.data) {
            EXPECT_EQ(kit::textOf(*outcome.data), *c.data);
        }
        EXPECT_EQ(outcome.queue, c.queue) << nameOf(outcome.queue);
        // The overlay is the caller's, after a success and a failure alike: only the caller knows
        // whether the reply still counts.
        if (!c.success) {
            EXPECT_TRUE(outcome.overlayShowingAtCall);
        }
        EXPECT_TRUE(LoadingOverlay::shared().isShowing);
        // Exactly one request shows that a failed call is not sent again; with the network off
        // none may go out.
        EXPECT_EQ(gateway.requests(path).size(), c.reply ? 1u : 0u);
        LoadingOverlay::shared().hideOverlay();
    }
}

TEST_F(ServiceRequestTest, HostileRepliesEndWithOne104AndLeaveTheOverlayToTheCaller) {
    // Depth 2 with brackets gives [[0]]. The result is valid JSON, so the deep cases are refused
    // for their depth alone. At 100,000 levels, code that recurses once per level could run out of
    // stack.
    auto nested = [](int depth, std::string_view open, std::string_view close) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += open;
        text += "0";
        for (int i = 0; i < depth; ++i) text += close;
        return text;
    };
    const std::string deepArray = nested(100000, "[", "]");
    const std::string deepObject = nested(100000, "{\"a\":", "}");
    const std::string justTooDeep = nested(65, "[", "]");
    // Valid JSON of exactly the largest size read; one byte more is too large.
    const std::string largest = "\"" + std::string(ServiceRequest::maximumReplyBytes - 2, 'x') + "\"";
    struct Case {
        const char* label;
        Reply reply;
        json value;
        std::optional<size_t> dataSize;  // none: no data
        std::optional<double> deadline = std::nullopt;
    };
    // Replies that are too deep are still handed over as data: 200,001 bytes for the arrays,
    // 600,001 for the objects. Those over the size limit give none. The added space keeps the JSON
    // valid, so size alone refuses it, and with no length given the limit has to be applied as the
    // bytes arrive. The last case gets a total time-out of 1 second and ends as a failed transfer,
    // hence its other message.
    const Case cases[] = {
        {"deep arrays", Reply::json(deepArray), failure(notJSONMessage), deepArray.size()},
        {"deep objects", Reply::json(deepObject), failure(notJSONMessage), deepObject.size()},
        {"one level too deep", Reply::json(justTooDeep), failure(notJSONMessage), justTooDeep.size()},
        {"larger than the limit", Reply::json(largest + " "), failure(notJSONMessage), std::nullopt},
        {"larger than the limit, no length given", Reply::json(largest + " ").trickled(64e6),
         failure(notJSONMessage), std::nullopt},
        {"trickled past the deadline", Reply::json(R"({"code":0,"message":"SUCCESS"})").trickled(2),
         failure(noDataMessage), std::nullopt, 1.0},
    };
    const std::string path = "/TransKorvanta/v4/initiateAbort";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        gateway.enqueue(path, c.reply);
        auto outcome = send(ServiceRequest().formRequest(APIEndpoint::initiateAbort, "a=1"), Queue::mainSync,
                            c.deadline);
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_FALSE(outcome.success);
        EXPECT_EQ(outcome.value, c.value);
        EXPECT_EQ(outcome.data ? std::optional<size_t>(outcome.data->size()) : std::nullopt, c.dataSize);
        EXPECT_EQ(outcome.queue, Queue::mainSync) << nameOf(outcome.queue);
        EXPECT_TRUE(outcome.overlayShowingAtCall);
        EXPECT_TRUE(LoadingOverlay::shared().isShowing);
        LoadingOverlay::shared().hideOverlay();
    }

    // The accepted side of the limit: two quotes and maximumReplyBytes - 2 letters make exactly
    // the largest size. A bare string succeeds, so a reply has to be JSON but not an object.
    gateway.enqueue(path, Reply::json(largest));
    auto outcome = send(ServiceRequest().formRequest(APIEndpoint::initiateAbort, "a=1"), Queue::session);
    EXPECT_TRUE(outcome.success);
    EXPECT_TRUE(outcome.value.is_string());
    LoadingOverlay::shared().hideOverlay();
}

TEST_F(ServiceRequestTest, OnlyHttpsOrPlainHttpToThisMachineIsContacted) {
    const std::pair<const char*, bool> addresses[] = {
        {"https://secure.korvanta.example/TransKorvanta/v4/checkStatus", true},
        {"HTTPS://uat.korvanta.example:8443", true},
        {"http://127.0.0.1:8080/x", true},
        {"http://127.1.2.3/x", true},
        {"http://LOCALHOST:99/x", true},
        {"http://[::1]:99/x", true},
        {"http://gateway.example/x", false},
        {"http://127.0.0.1@gateway.example/x", false},
        {"http://127.0.0.1.gateway.example/x", false},
        {"ftp://127.0.0.1/x", false},
        {"/TransKorvanta/v4/checkStatus", false},
        {"https:///x", false},
    };
    for (const auto& [url, allowed] : addresses) {
        EXPECT_EQ(isGatewayURLAllowed(url), allowed) << url;
    }

    setEnvironmentOrigin(PaymentEnvironment::production, "http://gateway.example");
    ServiceRequest::configureEnvironment("production");
    // Forced on, so that being offline cannot be the cause of the failure. A connection that is
    // tried and dropped completes with the session waiting, so mainAsync below shows that the
    // address was turned down before a transfer began.
    kit::Reachability::setOverride(true);
    auto outcome = send(ServiceRequest().formRequest(APIEndpoint::checkStatus, "a=1"), Queue::mainAsync);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_EQ(outcome.value, failure(noDataMessage));
    EXPECT_EQ(outcome.queue, Queue::mainAsync) << nameOf(outcome.queue);
    EXPECT_TRUE(outcome.overlayShowingAtCall);
}

}  // namespace
}  // namespace korvanta
