// URLSession against the local gateway over loopback TLS: bodies on the wire, replies, transport
// failures, cancellation, downloads; and Reachability's override.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <thread>

#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/Reachability.h"
#include "kit/URLSession.h"

using namespace korvanta::kit;
using korvanta::gateway::Gateway;
using korvanta::gateway::Reply;

namespace {

// Sends requests through URLSession to a gateway started for the test, then compares what the
// completion received with what the gateway recorded. Most tests use run, which blocks the test
// thread until the completion, on the session's queue, has passed an Outcome through a promise.
// Tests that act during a transfer create the task themselves and later put an empty job on the
// session's queue: once it has run, a completion queued before it has returned. The last test
// checks Reachability and needs no gateway.
struct Outcome {
    std::optional<Bytes> data;
    std::optional<HTTPURLResponse> response;
    std::optional<URLError> error;
    // Both flags start at the failing value, so an Outcome that no completion has filled cannot
    // pass the thread checks.
    bool onMainThread = true;
    bool onSessionQueue = false;

    // Keeps a missing body apart from an empty one: the first reads "<absent>", the second "".
    std::string text() const { return data ? std::string(data->begin(), data->end()) : "<absent>"; }
};

// GoogleTest builds a new fixture for each test, so the gateway's record of requests starts empty
// and the exact counts in the tests hold.
class URLSessionTest : public ::testing::Test {
  protected:
    // A fatal failure here makes GoogleTest skip the test's body, so no test runs against a
    // gateway that did not start.
    void SetUp() override { ASSERT_TRUE(gateway.start()) << gateway.error(); }

    // Names the gateway's own authority as the CA file, without which its certificate would not be
    // accepted. Redirects are left at the configuration's default, which the tests expect to be
    // not following them.
    std::shared_ptr<URLSession> session(double timeout = 10) {
        URLSessionConfiguration configuration;
        configuration.caFile = gateway.caFile().string();
        configuration.timeoutIntervalForRequest = timeout;
        return URLSession::make(configuration);
    }

    std::string url(std::string_view path) const { return gateway.origin() + std::string(path); }

    // Runs one data task to its end; the completion's thread is noted.
    static Outcome run(const std::shared_ptr<URLSession>& session, URLRequest request) {
        std::promise<Outcome> done;
        // Captured by the completion so that it can ask, while it runs, whether this queue is the
        // current one; afterwards the answer would be lost.
        auto queue = session->delegateQueue();
        session
            ->dataTask(std::move(request),
                       [&done, queue](auto data, auto response, auto error) {
                           done.set_value(Outcome{std::move(data), std::move(response), std::move(error),
                                                  MainQueue::isMainThread(), queue->isCurrent()});
                       })
            ->resume();
        auto future = done.get_future();
        // Bounds the wait, so that a completion that does not come is reported as a failure of
        // this test instead of hanging the whole run.
        if (future.wait_for(korvanta::testing::hangBound) != std::future_status::ready) {
            ADD_FAILURE() << "no completion";
            return {};
        }
        return future.get();
    }

    Gateway gateway;
};

TEST_F(URLSessionTest, FormPostArrivesByteExactAndCompletesOnTheSessionQueue) {
    // Every byte value, so that nothing on the way re-encodes or trims the body.
    std::string body = "currency=INR&amount=100.00&note=%252B91 a+b/c?d:e&raw=";
    // Appends 256 bytes, among them NUL, CR and LF. The body is a std::string with its own length,
    // so the NUL does not end it.
    for (int c = 0; c < 256; ++c) body.push_back(char(c));

    URLRequest request(url("/TransKorvanta/v4/getMerchantSetting?from=app%20x"));
    request.httpMethod = "POST";
    request.setValue("application/x-www-form-urlencoded", "Content-Type");
    request.setHTTPBody(body);

    auto outcome = run(session(), request);

    ASSERT_FALSE(outcome.error) << outcome.error->message;
    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    // The escaped query has to survive as written: "%20" must come back neither decoded to a space
    // nor escaped again to "%2520".
    EXPECT_EQ(outcome.response->url(), request.url);
    EXPECT_EQ(outcome.response->mimeType(), "application/json");
    EXPECT_NE(outcome.text().find("\"MerchantSettings\""), std::string::npos);
    EXPECT_FALSE(outcome.onMainThread);
    EXPECT_TRUE(outcome.onSessionQueue);

    auto received = gateway.requests("/TransKorvanta/v4/getMerchantSetting");
    // Has to be fatal, because the lines below index the first element.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].query, "from=app%20x");
    EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received[0].body, body);
}

TEST_F(URLSessionTest, RepliesOfEveryShapeArriveAsResponsesWithTheirBody) {
    struct Case {
        const char* name;
        Reply reply;
        int status;
        std::string body;
    };
    Reply redirect = Reply::html("<a href=\"/elsewhere\">moved</a>", 302);
    // Assigning replaces the whole header list, whereas the emplace_back used elsewhere would add
    // to it.
    redirect.headers = {{"Location", "/elsewhere"}};
    const std::vector<Case> cases = {
        {"empty 200 is present and empty", Reply::json("", 200), 200, ""},
        {"500 keeps its body", Reply::json(R"({"code":1,"messageDesc":"Internal"})", 500), 500,
         R"({"code":1,"messageDesc":"Internal"})"},
        {"HTML where JSON was expected", Reply::html("<html><body>Service down</body></html>"), 200,
         "<html><body>Service down</body></html>"},
        {"redirect is not followed", redirect, 302, "<a href=\"/elsewhere\">moved</a>"},
    };
    // One session serves all the cases, so a reply such as the 500 must also leave it fit for the
    // next request.
    auto s = session();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        gateway.enqueue("/shape", c.reply);
        URLRequest request(url("/shape"));
        request.httpMethod = "POST";
        request.setHTTPBody("a=1");
        auto outcome = run(s, request);
        ASSERT_FALSE(outcome.error) << outcome.error->message;
        ASSERT_TRUE(outcome.data);
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->statusCode(), c.status);
        EXPECT_EQ(outcome.text(), c.body);
        if (c.status == 302) {
            // Asked for in lower case though the gateway was given "Location": header names are
            // matched without regard to case.
            EXPECT_EQ(outcome.response->value("location"), "/elsewhere");
        }
    }
    // The status alone would not show that the session stayed put; the gateway's record does.
    EXPECT_TRUE(gateway.requests("/elsewhere").empty());
}

TEST_F(URLSessionTest, TransportFailuresGiveAnErrorAndNoData) {
    // A port bound but not listening: connections are refused, and no other process can take the
    // port over while the test holds it (a port closed a moment ago could be reused at once).
    const int closedSocket = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(closedSocket, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The port is still zero from the initialisation above, so the system picks a free one.
    // getsockname then writes the chosen port back into address, in network byte order, hence the
    // ntohs below.
    ASSERT_EQ(bind(closedSocket, reinterpret_cast<sockaddr*>(&address), length), 0);
    ASSERT_EQ(getsockname(closedSocket, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string closedOrigin = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port));

    // A server whose authority this session does not trust.
    Gateway stranger;
    ASSERT_TRUE(stranger.start()) << stranger.error();

    gateway.setDefault("/truncated",
                       Reply::json(R"({"code":0,"message":"a reply cut in half"})").truncated());
    gateway.setDefault("/dropped", Reply::dropped());
    // Far longer than the request's idle time-out; stopping the gateway cuts the wait short.
    gateway.setDefault("/slow", Reply::json(R"({"code":0})").delayed(60));

    struct Case {
        const char* name;
        std::string url;
        URLError::Code expected;
        double timeout = 0;  // the request's own idle time-out; 0: the session's
    };
    const std::vector<Case> cases = {
        {"unreachable port", closedOrigin + "/TransKorvanta/v4/checkStatus",
         URLError::Code::cannotConnectToHost},
        {"truncated body", url("/truncated"), URLError::Code::networkConnectionLost},
        {"dropped connection", url("/dropped"), URLError::Code::networkConnectionLost},
        {"silent past the idle time-out", url("/slow"), URLError::Code::timedOut, 1},
        {"untrusted certificate", stranger.origin() + "/TransKorvanta/v4/checkStatus",
         URLError::Code::serverCertificateUntrusted},
        {"ftp scheme", "ftp://127.0.0.1:" + std::to_string(gateway.port()) + "/x",
         URLError::Code::unsupportedURL},
        {"file scheme", "file:///etc/hostname", URLError::Code::unsupportedURL},
        {"no scheme", "127.0.0.1/x", URLError::Code::badURL},
    };
    // Every other case must end for its own reason, however slow a loaded machine is.
    auto s = session(60);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        URLRequest request(c.url);
        // Applies to the "silent" case alone, whose limit of 1 second is far below both the
        // session's 60 and the gateway's delay of 60. The rest keep the session's limit.
        if (c.timeout > 0) request.timeoutInterval = c.timeout;
        request.httpMethod = "POST";
        request.setHTTPBody("currency=INR");
        auto outcome = run(s, request);
        EXPECT_FALSE(outcome.data) << outcome.text();
        // Holds for the truncated body too: its head did arrive, but the completion gets the error
        // alone, not half a reply.
        EXPECT_FALSE(outcome.response);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, c.expected) << outcome.error->message;
        EXPECT_FALSE(outcome.error->message.empty());
        EXPECT_FALSE(outcome.onMainThread);
    }
    // The certificate is checked during the TLS handshake, before any HTTP is sent, so the other
    // gateway must have recorded no request.
    EXPECT_TRUE(stranger.requests().empty());
    // Closed only after the loop, as holding the socket is what keeps the port refusing
    // connections.
    close(closedSocket);
}

// The gateway keeps the first connection open, then drops the post that comes on it: libcurl would
// send the post again on a new connection, so a post must never go out on a kept one.
TEST_F(URLSessionTest, APostWhoseConnectionDropsIsSentOnceAndFails) {
    korvanta::gateway::PaymentPageSettings pages;
    pages.dropFirstPost = true;
    gateway.setPaymentPageSettings(pages);
    auto s = session();
    // A plain GET comes first so that there is an open connection which the post could be tempted
    // to reuse.
    const auto page = run(s, URLRequest(url("/merchant/return")));
    ASSERT_TRUE(page.response);
    // A Connection header here could announce a close. The post would then need a new connection
    // anyway, and the test would prove nothing.
    EXPECT_EQ(page.response->value("Connection"), std::nullopt) << "the connection was not kept";

    URLRequest post(url("/transaction/initTrans"));
    post.httpMethod = "POST";
    post.setHTTPBody("merchant_id=2148853");
    const auto dropped = run(s, post);
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->code, URLError::Code::networkConnectionLost) << dropped.error->message;
    // Failing is not enough: a silent second sending could carry out a payment twice. One recorded
    // request shows there was none.
    EXPECT_EQ(gateway.requests("/transaction/initTrans").size(), 1u);

    // Sending again is the caller's decision, and it works because just the first post is dropped.
    // The total goes from 1 to 2.
    const auto again = run(s, post);
    ASSERT_TRUE(again.response);
    EXPECT_EQ(again.response->statusCode(), 200);
    EXPECT_EQ(gateway.requests("/transaction/initTrans").size(), 2u);
}

TEST_F(URLSessionTest, ASessionFromATrustedConnectionNeverLetsAnUntrustingOneIn) {
    URLRequest request(url("/TransKorvanta/v4/checkStatus"));
    request.httpMethod = "POST";
    request.setHTTPBody("currency=INR");
    auto trusting = session();
    // Has to succeed and come first, as it is this connection that leaves a TLS session behind to
    // be resumed.
    auto first = run(trusting, request);
    ASSERT_FALSE(first.error) << first.error->message;

    // Another session trusts only another authority: the TLS session the first connection left
    // behind must not carry it past the certificate check.
    Gateway stranger;
    ASSERT_TRUE(stranger.start()) << stranger.error();
    URLSessionConfiguration configuration;
    // The address and the request stay the same as before; the authority is the one thing that
    // differs, so a failure can only come from the trust check.
    configuration.caFile = stranger.caFile().string();
    auto outcome = run(URLSession::make(configuration), request);
    ASSERT_TRUE(outcome.error);
    EXPECT_EQ(outcome.error->code, URLError::Code::serverCertificateUntrusted) << outcome.error->message;

    auto again = run(trusting, request);
    EXPECT_FALSE(again.error);
    // Both belong to the trusting session, one before and one after. A third would mean that the
    // other session had sent its request.
    EXPECT_EQ(gateway.requests().size(), 2u);
}

TEST_F(URLSessionTest, FollowsRedirectsOnlyWhenConfiguredAndPostBecomesGet) {
    Reply hop = Reply::html("moved", 302);
    hop.headers = {{"Location", "/target"}};
    gateway.setDefault("/hop", hop);
    gateway.setDefault("/target", Reply::json(R"({"code":0})"));

    URLSessionConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    configuration.followsRedirects = true;
    URLRequest request(url("/hop"));
    request.httpMethod = "POST";
    request.setHTTPBody("a=1");
    auto outcome = run(URLSession::make(configuration), request);

    ASSERT_TRUE(outcome.response);
    EXPECT_EQ(outcome.response->statusCode(), 200);
    // The response carries the address it finally came from, not the one the task was created
    // with.
    EXPECT_EQ(outcome.response->url(), url("/target"));
    EXPECT_EQ(outcome.text(), R"({"code":0})");
    auto target = gateway.requests("/target");
    ASSERT_EQ(target.size(), 1u);
    // The request that reaches the target after the 302 is a GET, and the form body "a=1" must not
    // travel with it.
    EXPECT_EQ(target[0].method, "GET");
    EXPECT_EQ(target[0].body, "");
}

// A hop leaves https for plain http neither on its own nor when the configuration allows the
// address; one the configuration refuses fails the same way, before anything is sent to it.
TEST_F(URLSessionTest, ARedirectToPlainHttpOrARefusedAddressFailsTheTask) {
    const std::string plain = "http://127.0.0.1:" + std::to_string(gateway.port()) + "/target";
    // An empty allows leaves the decision to the session. In the second case the callback says yes
    // and the hop must still fail, so permission cannot override the rule on plain http; in the
    // third, the scheme is fine and the callback alone refuses.
    const struct {
        const char* name;
        std::string location;
        std::function<bool(const std::string&)> allows;
    } cases[] = {
        {"https to http", plain, nullptr},
        {"https to http, the address allowed", plain, [](const std::string&) { return true; }},
        {"an address refused", "/target",
         [](const std::string& url) { return url.find("/target") == url.npos; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The gateway is shared by the cases, so without this the count of 1 below would hold for
        // the first case only.
        gateway.clearRequests();
        Reply hop = Reply::html("moved", 307);
        hop.headers = {{"Location", c.location}};
        gateway.setDefault("/hop", hop);
        URLSessionConfiguration configuration;
        configuration.caFile = gateway.caFile().string();
        configuration.followsRedirects = true;
        configuration.allowsRedirect = c.allows;
        auto outcome = run(URLSession::make(configuration), URLRequest(url("/hop")));

        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.error->code, URLError::Code::redirectRefused) << outcome.error->message;
        EXPECT_FALSE(outcome.response);
        // The one request is the hop itself; a second would mean the refused address had been
        // contacted.
        EXPECT_EQ(gateway.requests().size(), 1u);
    }
}

TEST_F(URLSessionTest, CancelCompletesOnceWithCancelled) {
    gateway.setDefault("/slow", Reply::json("{}").delayed(5));
    auto s = session();
    // Atomic because the completion counts on the session's queue while the test reads from its
    // own thread.
    std::atomic<int> calls{0};
    std::promise<std::optional<URLError>> done;
    auto task = s->dataTask(URLRequest(url("/slow")), [&](auto data, auto, auto error) {
        // A promise can be set once and throws the second time, so a repeated completion is merely
        // counted and caught by the check at the end. If data came, no error is passed on, and the
        // test fails at ASSERT_TRUE(error).
        if (calls.fetch_add(1) == 0) done.set_value(data ? std::nullopt : error);
    });
    task->resume();
    // Wait until the request is on the server, so the cancel hits a transfer in flight.
    const auto giveUp = std::chrono::steady_clock::now() + korvanta::testing::hangBound;
    while (gateway.requests("/slow").empty() && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    task->cancel();
    // Neither a second cancel nor a resume after it may start the task again or bring another
    // completion.
    task->cancel();
    task->resume();

    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(korvanta::testing::hangBound), std::future_status::ready);
    auto error = future.get();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, URLError::Code::cancelled);
    EXPECT_EQ(task->state(), URLSessionTask::State::completed);
    // Nothing more arrives: flush the session's queue once.
    std::promise<void> flushed;
    s->delegateQueue()->async([&] { flushed.set_value(); });
    flushed.get_future().wait();
    EXPECT_EQ(calls.load(), 1);
}

TEST_F(URLSessionTest, CancelRacingResumeFromAnotherThreadCompletesOnce) {
    gateway.setDefault("/slow", Reply::json("{}").delayed(60));
    auto s = session();
    std::atomic<int> calls{0};
    std::vector<std::shared_ptr<URLSessionTask>> tasks;
    // Which thread gets there first is left to chance, so twenty rounds give both orders an
    // opportunity: cancel before resume, and cancel of a task already started.
    for (int i = 0; i < 20; ++i) {
        auto task = s->dataTask(URLRequest(url("/slow")), [&](auto, auto, auto) { calls.fetch_add(1); });
        std::thread resumer([task] { task->resume(); });
        task->cancel();
        // Joined before the task is stored and checked, so both calls have returned by the time
        // the queue is flushed.
        resumer.join();
        tasks.push_back(task);
    }
    // This flush is the only wait. The count of 20 thus also requires that each completion is on
    // the queue once cancel and resume have returned.
    std::promise<void> flushed;
    s->delegateQueue()->async([&] { flushed.set_value(); });
    flushed.get_future().wait();
    EXPECT_EQ(calls.load(), 20);
    for (const auto& task : tasks) EXPECT_EQ(task->state(), URLSessionTask::State::completed);
}

TEST_F(URLSessionTest, DownloadWritesTheBodyToAFileThatGoesAwayAfterTheCompletion) {
    // The length is given because the bytes contain a NUL: built from the literal alone, the
    // string would stop after 8 of the 11.
    Reply image = Reply::json(std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11));
    image.contentType = "image/png";
    gateway.setDefault("/logo.png", image);
    auto s = session();
    std::promise<std::pair<std::string, std::filesystem::path>> done;
    s->downloadTask(URLRequest(url("/logo.png")), [&](std::optional<std::filesystem::path> location,
                                                      auto response, auto error) {
         if (!location || error || !response) {
             done.set_value({"<failed>", {}});
             return;
         }
         // Read here, inside the completion, since the file is gone once the completion has
         // returned. Binary mode keeps the bytes from being translated.
         std::ifstream in(*location, std::ios::binary);
         std::stringstream content;
         content << in.rdbuf();
         done.set_value({content.str(), *location});
     })->resume();
    auto future = done.get_future();
    ASSERT_EQ(future.wait_for(korvanta::testing::hangBound), std::future_status::ready);
    auto [content, location] = future.get();
    EXPECT_EQ(content, std::string("\x89PNG\r\n\x1a\n\0\x01\x02", 11));
    // The completion has returned once the queue runs the next task.
    std::promise<void> flushed;
    s->delegateQueue()->async([&] { flushed.set_value(); });
    flushed.get_future().wait();
    EXPECT_FALSE(std::filesystem::exists(location));
}

// Most of the checks compare with the count taken at the start, as tasksInFlight is static and not
// tied to this session.
TEST_F(URLSessionTest, ATaskIsInFlightFromResumeUntilItsCompletionHasReturned) {
    gateway.setDefault("/target", Reply::json(R"({"code":0})"));
    gateway.setDefault("/held", Reply::json("{}").delayed(3600));  // answered when the gateway stops
    auto s = session();
    auto flush = [&] {
        std::promise<void> flushed;
        s->delegateQueue()->async([&] { flushed.set_value(); });
        flushed.get_future().wait();
    };
    const size_t base = URLSession::tasksInFlight();

    // Never resumed: not counted, even while its cancelled completion runs.
    std::optional<size_t> seen;
    // The completion writes seen on the session's queue; the flush after the cancel makes sure it
    // has done so before the test reads it.
    auto never = s->dataTask(URLRequest(url("/target")),
                             [&](auto, auto, auto) { seen = URLSession::tasksInFlight(); });
    EXPECT_EQ(URLSession::tasksInFlight(), base);
    never->cancel();
    flush();
    EXPECT_EQ(seen, base);

    // Each completion is held until the count has been read while it runs.
    struct Gate {
        std::promise<size_t> entered;
        std::promise<void> release;
        // Runs inside the completion and blocks the session's queue until the test releases it.
        // That keeps the task in the state "completion running" for as long as the test looks at
        // it.
        void enter() {
            entered.set_value(URLSession::tasksInFlight());
            release.get_future().wait();
        }
    };
    struct Case {
        const char* name;
        std::function<std::shared_ptr<URLSessionTask>(std::shared_ptr<Gate>)> make;
        bool held;  // cancelled while the gateway holds its reply
    };
    const Case cases[] = {
        {"a reply",
         [&](auto gate) {
             return s->dataTask(URLRequest(url("/target")), [gate](auto, auto, auto) { gate->enter(); });
         },
         false},
        {"a download",
         [&](auto gate) {
             return s->downloadTask(URLRequest(url("/target")), [gate](auto, auto, auto) { gate->enter(); });
         },
         false},
        {"an address it cannot send to",
         [&](auto gate) {
             // Without a scheme nothing can be sent, yet the resumed task must be counted until
             // its error completion returns, just like a real transfer.
             return s->dataTask(URLRequest("127.0.0.1/x"), [gate](auto, auto, auto) { gate->enter(); });
         },
         false},
        {"a cancelled transfer",
         [&](auto gate) {
             return s->dataTask(URLRequest(url("/held")), [gate](auto, auto, auto) { gate->enter(); });
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new gate for each case, because its two promises can be used once. The completion
        // shares ownership, so the gate lasts as long as either side needs it.
        auto gate = std::make_shared<Gate>();
        auto entered = gate->entered.get_future();
        auto task = c.make(gate);
        task->resume();
        if (c.held) {
            const auto giveUp = std::chrono::steady_clock::now() + korvanta::testing::hangBound;
            // Cancelling before the gateway has the request would test a task that had hardly
            // started; this waits until the reply is being held.
            while (gateway.requestsBeingAnswered() == 0 && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_EQ(gateway.requestsBeingAnswered(), 1u);
            EXPECT_EQ(URLSession::tasksInFlight(), base + 1);
            task->cancel();
        }
        ASSERT_EQ(entered.wait_for(korvanta::testing::hangBound), std::future_status::ready);
        EXPECT_EQ(entered.get(), base + 1);  // its own completion has not returned yet
        // Must come before the flush: the queue is still blocked in the completion, so the empty
        // job would not run and the test would wait forever.
        gate->release.set_value();
        flush();
        EXPECT_EQ(URLSession::tasksInFlight(), base);
    }
}

TEST(ReachabilityTest, OverrideWinsAndLoopbackNeedsOnlyTheLoopbackInterface) {
    // The override is static and would outlast this test. The destructor clears it however the
    // test is left, so later tests see the real state.
    struct Reset {
        ~Reset() { Reachability::setOverride(std::nullopt); }
    } reset;
    // Every machine that runs these tests has its loopback interface up.
    EXPECT_TRUE(Reachability::isReachable("https://127.0.0.1:8443/TransKorvanta/v4/getMerchantSetting"));
    EXPECT_TRUE(Reachability::isReachable("https://localhost/"));
    // An IPv6 address stands in brackets in a URL, so the host has to be told apart from the port
    // without stopping at its first colon.
    EXPECT_TRUE(Reachability::isReachable("https://[::1]:443/"));

    // The same loopback host was reachable a moment ago, so a false answer now can come only from
    // the override. It also governs the call without an address.
    Reachability::setOverride(false);
    EXPECT_FALSE(Reachability::isReachable());
    EXPECT_FALSE(Reachability::isReachable("https://127.0.0.1:8443/"));
    Reachability::setOverride(true);
    EXPECT_TRUE(Reachability::isReachable("https://gateway.korvanta.example/"));
}

}  // namespace
