// The local gateway: every operation answers from the standard fixtures, replies are chosen per path,
// and scenario documents are read strictly.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/Dispatch.h"
#include "kit/URLSession.h"

using namespace korvanta::kit;
using korvanta::gateway::Gateway;
using korvanta::gateway::Reply;
using korvanta::gateway::Scenario;

namespace {

struct Answer {
    int status = 0;
    std::string contentType;
    std::string body;
};

// One request through the platform's own transport; status 0 when the transport failed.
Answer send(const Gateway& gateway, const std::string& method, const std::string& path,
            std::string_view body) {
    URLSessionConfiguration configuration;
    // The gateway is reached over TLS with a certificate of its own, so the session is told which
    // authority to accept.
    configuration.caFile = gateway.caFile().string();
    auto session = URLSession::make(configuration);
    URLRequest request(gateway.origin() + path);
    request.httpMethod = method;
    if (method != "GET") request.setHTTPBody(body);
    std::promise<Answer> done;
    session
        ->dataTask(request,
                   [&](auto data, auto response, auto) {
                       Answer answer;
                       // Without both data and response the answer keeps its status of 0, which
                       // the tests read as a failed transport.
                       if (data && response) {
                           answer.status = response->statusCode();
                           answer.contentType = response->mimeType().value_or("");
                           answer.body.assign(data->begin(), data->end());
                       }
                       done.set_value(answer);
                   })
        ->resume();
    auto future = done.get_future();
    // The wait is bounded, so a reply that does not come gives an empty answer with status 0 and
    // cannot hang the run.
    if (future.wait_for(korvanta::testing::hangBound) != std::future_status::ready) return {};
    return future.get();
}

Answer post(const Gateway& gateway, const std::string& path, std::string_view body = "a=1") {
    return send(gateway, "POST", path, body);
}

Answer get(const Gateway& gateway, const std::string& path) { return send(gateway, "GET", path, {}); }

TEST(GatewayTest, StandardScenarioAnswersEveryOperation) {
    const std::vector<std::string> api = {
        "getMerchantSetting",  "getCountryList",        "getPaymentOptions",
        "getchargeToCustomer", "checkCvvLessMid",       "getEmiPlans",
        "deleteCustomerCard",  "validateCustomer",      "verifyCustomerOneClick",
        "verifyEmail",         "verifyMobile",          "resendOtpEmail",
        "resendOtpPhone",      "deleteShippingAddress", "validateCard",
        "checkStatus",         "initiateAbort",         "verifyVPA",
        "fetchZipDetails"};
    const std::vector<std::string> bhim = {
        "createDevice",   "validateDevice", "listKeys", "fetchToken", "listBanks",       "addAccount",
        "getAllAccounts", "balanceEnquiry", "payment",  "setMPIN",    "activateAccount", "accountDelete"};
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();

    auto transaction = post(gateway, std::string(Gateway::transactionBase) + "/initTrans");
    EXPECT_EQ(transaction.status, 200);
    EXPECT_EQ(transaction.contentType, "text/html");
    // The transaction post answers with the page that submits itself to the bank.
    EXPECT_NE(transaction.body.find("action=\"/transaction/bank\""), std::string::npos);

    // The flag marks the in-app UPI operations, whose payload gets a further check below.
    std::vector<std::pair<std::string, bool>> operations;
    for (const auto& name : api) operations.emplace_back(std::string(Gateway::apiBase) + "/" + name, false);
    for (const auto& name : bhim) operations.emplace_back(std::string(Gateway::bhimBase) + "/" + name, true);
    for (const auto& [path, isBhim] : operations) {
        SCOPED_TRACE(path);
        auto answer = post(gateway, path);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.contentType, "application/json");
        // The last argument turns exceptions off: a body that is not JSON gives a discarded value,
        // which fails the next check under this path's trace and does not throw.
        auto reply = nlohmann::json::parse(answer.body, nullptr, false);
        ASSERT_TRUE(reply.is_object());
        // The default of -1 makes a reply without a code fail, where a default of 0 would let it
        // pass.
        EXPECT_EQ(reply.value("code", -1), 0);
        if (isBhim) {
            // The in-app UPI payload is a JSON document carried as text.
            const auto& payload = reply["data"]["bhimRes"]["data"];
            ASSERT_TRUE(payload.is_string());
            EXPECT_TRUE(nlohmann::json::accept(payload.get<std::string>()));
        }
    }
    // The additional one is the transaction post: 19 API operations, 12 in-app UPI ones and that
    // post make 32 requests.
    EXPECT_EQ(gateway.requests().size(), operations.size() + 1);
}

TEST(GatewayTest, QueuedRepliesComeFirstThenTheDefaultAndUnknownPathsGet404) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    const std::string path = std::string(Gateway::apiBase) + "/checkStatus";
    // Queued replies are used up in the order they were added, so the 500 is expected first and
    // the HTML page second.
    gateway.enqueue(path, Reply::json(R"({"code":1})", 500));
    gateway.enqueue(path, Reply::html("<p>maintenance</p>"));

    EXPECT_EQ(post(gateway, path).status, 500);
    EXPECT_EQ(post(gateway, path).contentType, "text/html");
    auto standard = post(gateway, path);
    EXPECT_EQ(standard.status, 200);
    EXPECT_NE(standard.body.find("order_status"), std::string::npos);
    // Asked once more because the default, unlike a queued reply, is not used up by being sent.
    EXPECT_EQ(post(gateway, path).status, 200);

    auto unknown = post(gateway, "/TransKorvanta/v4/noSuchOperation");
    EXPECT_EQ(unknown.status, 404);
    EXPECT_TRUE(nlohmann::json::parse(unknown.body, nullptr, false).is_object());
    // Filtered by path: the four posts to checkStatus count, the one to the unknown operation does
    // not.
    EXPECT_EQ(gateway.requests(path).size(), 4u);
}

TEST(GatewayTest, ARequestIsBeingAnsweredUntilItsReplyIsHandedOverAndEveryReplyCounts) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    gateway.enqueue("/a", Reply::dropped());
    gateway.enqueue("/a", Reply::json("{}").truncated());
    gateway.enqueue("/a", Reply::json("{}").delayed(3600));  // until the gateway stops
    // The dropped and the truncated reply look the same to the client: the transport fails and no
    // status arrives.
    EXPECT_EQ(post(gateway, "/a").status, 0);
    EXPECT_EQ(post(gateway, "/a").status, 0);
    EXPECT_EQ(post(gateway, "/unknown").status, 404);
    EXPECT_EQ(gateway.requestsBeingAnswered(), 0u);
    // The dropped reply, the truncated one and the 404 for an unknown path count alike, so a test
    // can wait for this number whatever became of the replies.
    EXPECT_EQ(gateway.repliesSent(), 3u);

    // Runs on a thread of its own, because the post blocks until its reply comes and that one is
    // held back for an hour.
    auto held = std::async(std::launch::async, [&] { return post(gateway, "/a"); });
    const auto giveUp = std::chrono::steady_clock::now() + korvanta::testing::hangBound;
    // The request arrives at a moment this thread cannot know, so the count is polled, with a time
    // limit that lets the check below fail where the loop might otherwise spin for good.
    while (gateway.requestsBeingAnswered() == 0 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(gateway.requestsBeingAnswered(), 1u);
    EXPECT_EQ(gateway.repliesSent(), 3u);

    // Stopping cuts the held reply short; it still counts as sent.
    gateway.stop();
    // Waits for the client thread to finish; its request was cut short, so it reports the
    // transport failure, status 0.
    EXPECT_EQ(held.get().status, 0);
    EXPECT_EQ(gateway.requestsBeingAnswered(), 0u);
    EXPECT_EQ(gateway.repliesSent(), 4u);
}

// A request whose bytes have reached the gateway but which is not yet read is still to come: a test
// settling on the gateway waits for it, though the client that sent it has stopped waiting.
TEST(GatewayTest, AConnectionIsArrivingUntilItsRequestIsReadOrItCloses) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    const std::string origin = gateway.origin();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port is whatever follows the last colon of the origin; searching from the end skips the
    // colon after the scheme. The socket interface wants port and address in network byte order.
    address.sin_port = htons(static_cast<uint16_t>(std::stoi(origin.substr(origin.rfind(':') + 1))));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A bare socket is used since URLSession would send its request straight away, while this
    // connection must stay open without sending a byte.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    // The gateway's threads move the count; the main queue's wait asks again as it waits.
    auto& main = MainQueue::shared();
    // connect can return before the gateway has accepted the connection, so the count is waited
    // for and not read at once.
    ASSERT_TRUE(
        main.runUntil([&] { return gateway.requestsArriving() > 0; }, korvanta::testing::hangSeconds));
    EXPECT_EQ(gateway.requestsArriving(), 1u);
    EXPECT_EQ(gateway.requestsBeingAnswered(), 0u);
    // Closing with nothing sent ends the arrival: the count must fall back to 0 without a request
    // having been read.
    close(fd);
    ASSERT_TRUE(
        main.runUntil([&] { return gateway.requestsArriving() == 0; }, korvanta::testing::hangSeconds));

    EXPECT_EQ(post(gateway, "/unknown").status, 404);
    EXPECT_EQ(gateway.requestsArriving(), 0u);
    // The post is the single request on record; the connection that closed without sending one
    // left no entry.
    EXPECT_EQ(gateway.requests().size(), 1u);
}

TEST(GatewayTest, ServesMerchantLogosAndTheAppIconSearchOfTheAskedApp) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    // The eight bytes that open a PNG file. A hexadecimal escape runs on for as long as
    // hexadecimal digits follow; the P and the backslash end the two here.
    const std::string pngSignature = "\x89PNG\r\n\x1a\n";

    auto logo = get(gateway, "/ImgStore/Images/ramesh-general-stores.png");
    EXPECT_EQ(logo.status, 200);
    EXPECT_EQ(logo.contentType, "image/png");
    EXPECT_TRUE(logo.body.starts_with(pngSignature));
    // Covers a name with no picture, a name whose encoded "../" steps would lead out of the
    // picture folder, and an empty name.
    for (const char* missing :
         {"/ImgStore/Images/nologo.png", "/ImgStore/Images/..%2F..%2Fmerchant%2Fterms.html", "/AppIcons/"})
        EXPECT_EQ(get(gateway, missing).status, 404) << missing;

    // The search names an icon only for an app it has one of, the term matched without blanks or case.
    struct Case {
        const char* query;
        const char* icon;  // the artwork's path, or none
    };
    for (const Case& c : {Case{"term=GooglePay&entity=software&country=IN", "/AppIcons/GooglePay.png"},
                          Case{"term=google%20pay&entity=software&country=IN", "/AppIcons/GooglePay.png"},
                          Case{"entity=software&term=PhonePe", "/AppIcons/PhonePe.png"},
                          Case{"term=Paytm&entity=software&country=IN", nullptr},
                          Case{"term=&entity=software", nullptr}, Case{"entity=software", nullptr}}) {
        SCOPED_TRACE(c.query);
        auto answer = get(gateway, std::string("/search?") + c.query);
        // The search answers 200 even when it finds nothing; "no icon" is told by an empty result
        // list and a count of 0, not by the status.
        ASSERT_EQ(answer.status, 200);
        auto reply = nlohmann::json::parse(answer.body, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << answer.body;
        if (!c.icon) {
            EXPECT_EQ(reply["results"], nlohmann::json::array());
            EXPECT_EQ(reply["resultCount"], 0);
            continue;
        }
        ASSERT_EQ(reply["results"].size(), 1u);
        // The artwork address must be absolute and on this gateway, so a client can load it as it
        // stands, which the next request does by path.
        EXPECT_EQ(reply["results"][0]["artworkUrl100"], gateway.origin() + c.icon);
        auto icon = get(gateway, c.icon);
        EXPECT_EQ(icon.status, 200);
        EXPECT_TRUE(icon.body.starts_with(pngSignature));
    }
    // A form post to these paths is no picture request.
    EXPECT_EQ(post(gateway, "/search").status, 404);
}

TEST(GatewayTest, ScenarioDocumentSetsDefaultsAndQueues) {
    Scenario scenario;
    std::string error;
    // An object sets the path's default reply, an array fills its queue. Fields left out keep
    // their defaults, as in the queue's last entry, which gives just a rate.
    ASSERT_TRUE(scenario.apply(R"({
        "/a": {"status": 201, "body": {"code": 0}, "headers": {"X-Trace": "1"}},
        "/b": [{"body": "first", "contentType": "text/plain"}, {"delivery": "dropped"}, {"delay": 0.5, "delivery": "truncated"}, {"bytesPerSecond": 2}]
    })",
                               &error))
        << error;

    auto a = scenario.take("/a");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->status, 201);
    // A body given as JSON is written out again in compact form, so the blank after the colon is
    // gone; a body given as text, like "first" below, is taken unchanged.
    EXPECT_EQ(a->body, R"({"code":0})");
    EXPECT_EQ(a->headers, (std::vector<std::pair<std::string, std::string>>{{"X-Trace", "1"}}));
    EXPECT_TRUE(scenario.take("/a"));  // a default stays

    auto first = scenario.take("/b");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->body, "first");
    EXPECT_EQ(first->contentType, "text/plain");
    // Each take removes the front of the queue, so these calls must follow the document's order:
    // text, dropped, truncated, slow.
    EXPECT_EQ(scenario.take("/b")->delivery, Reply::Delivery::dropped);
    auto third = scenario.take("/b");
    EXPECT_EQ(third->delivery, Reply::Delivery::truncated);
    EXPECT_DOUBLE_EQ(third->delaySeconds, 0.5);
    EXPECT_DOUBLE_EQ(scenario.take("/b")->bytesPerSecond, 2);
    EXPECT_FALSE(scenario.take("/b"));  // queue used up, no default
}

TEST(GatewayTest, InvalidScenarioDocumentsAreRefusedWithAReasonAndChangeNothing) {
    // One broken rule per row. The misspelt "stauts" is deliberate: a mistyped key has to be
    // reported and not passed over.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"not JSON", "{"},
        {"not an object", "[]"},
        {"relative path", R"({"a": {}})"},
        {"status as text", R"({"/a": {"status": "200"}})"},
        {"status out of range", R"({"/a": {"status": 99}})"},
        {"unknown key", R"({"/a": {"stauts": 200}})"},
        {"negative delay", R"({"/a": {"delay": -1}})"},
        {"unknown delivery", R"({"/a": {"delivery": "slow"}})"},
        {"no rate", R"({"/a": {"bytesPerSecond": 0}})"},
        {"header not text", R"({"/a": {"headers": {"X": 1}}})"},
        {"bad element in a queue", R"({"/ok": {}, "/a": [{}, {"contentType": 3}]})"},
    };
    for (const auto& [name, document] : cases) {
        SCOPED_TRACE(name);
        Scenario scenario;
        std::string error;
        EXPECT_FALSE(scenario.apply(document, &error));
        EXPECT_FALSE(error.empty());
        // Matters most for the last document, where "/ok" is valid: one bad queue element must
        // keep the whole document from being applied.
        EXPECT_TRUE(scenario.paths().empty());
    }
}

TEST(GatewayTest, BrokenFixtureStopsTheStart) {
    std::string pattern = (std::filesystem::temp_directory_path() / "korvanta-fixtures-XXXXXX").string();
    // mkdtemp replaces the X characters in the string itself, so it needs writable storage, and
    // the folder's name can be read from the string just after this call.
    ASSERT_TRUE(mkdtemp(pattern.data()));
    const std::filesystem::path folder = pattern;
    std::filesystem::create_directories(folder / "TransKorvanta/v4");
    // JSON cut off in the middle. The stream is a temporary, so the file is written and closed by
    // the end of the statement, before the folder is read.
    std::ofstream(folder / "TransKorvanta/v4/getMerchantSetting.json") << R"({"code": 0,)";
    std::ofstream(folder / "TransKorvanta/v4/checkStatus.json") << R"({"code": 0})";

    // Reading the folder does not fail as a whole: the scenario keeps the good file and carries
    // the error along. The folder is already deleted when the gateway starts, so the refusal must
    // come from what was read here.
    auto scenario = Scenario::fromDirectory(folder);
    std::filesystem::remove_all(folder);
    // The path comes from the file's place below the folder, without the ".json" ending; the
    // broken file gets no path.
    EXPECT_EQ(scenario.paths(), std::vector<std::string>{"/TransKorvanta/v4/checkStatus"});
    Gateway gateway(scenario);
    EXPECT_FALSE(gateway.start());
    // The error must name the file, so that whoever edits the fixtures knows which one to mend.
    EXPECT_NE(gateway.error().find("getMerchantSetting.json"), std::string::npos);
}

}  // namespace
