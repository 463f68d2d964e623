// The checkout screen's own gateway requests against the local gateway over loopback TLS: the
// common prefix on the wire, VPA verification, zip lookup, abort and status check, the countdown's
// abort, and endings that race.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using gateway::Gateway;
using gateway::Reply;
using nlohmann::json;
using testing::CheckoutFixture;

const std::string prefix =
    "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=f3a1c2&trackingId=310009876543";
const std::string abortSuffix = "&orderBankResponse=Wish%20to%20pay%20through%20another%20payment%20mode";

class ResultRecorder : public MainSBViewControllerDelegate {
  public:
    void transactionDidFinish(const std::optional<json>& response) override { results.push_back(response); }
    std::vector<std::optional<json>> results;
};

// Records every countdown text it is told.
class CountingScreen : public MainSBViewController {
  public:
    void timerDidUpdate(const std::string& text) override {
        texts.push_back(text);
        MainSBViewController::timerDidUpdate(text);
    }
    std::vector<std::string> texts;
};

class RequestsTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        ASSERT_TRUE(gateway.start()) << gateway.error();
        for (auto environment :
             {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
            setEnvironmentOrigin(environment, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        setGatewayCAFile("");
        CheckoutFixture::TearDown();
    }

    template <class Screen = MainSBViewController>
    std::shared_ptr<Screen> screenFor(const KorvantaOrder& order) {
        setCurrentOrder(order);
        auto screen = std::make_shared<Screen>();
        screen->delegate = recorder;
        window->addSubview(screen->view());
        return screen;
    }
    static std::string path(std::string_view operation) {
        return std::string(Gateway::apiBase) + std::string(operation);
    }
    std::vector<std::string> bodies(std::string_view operation) const {
        std::vector<std::string> out;
        for (const auto& request : gateway.requests(path(operation))) out.push_back(request.body);
        return out;
    }
    // Pumps the main queue until `done` holds, then until the traffic has come to rest.
    void waitFor(const std::function<bool()>& done) {
        EXPECT_TRUE(kit::MainQueue::shared().runUntil(done, testing::hangSeconds)) << "timed out";
        testing::waitUntilSettled(gateway);
    }
    void waitForResult() {
        waitFor([this] { return !recorder->results.empty(); });
    }
    Gateway gateway;
    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<ResultRecorder> recorder = std::make_shared<ResultRecorder>();
};

TEST_F(RequestsTest, EveryRequestStartsWithTheFiveOrderFieldsInOrder) {
    KorvantaOrder order = sampleOrder();
    order.requestHash = "h&a=sh";  // a value cannot add or change a field
    order.paymentType = "all";     // open to every mode, so the checkout goes on to its first step
    const std::string escapedPrefix =
        "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=h%26a%3Dsh&trackingId="
        "310009876543";
    // The merchant's settings reply, which gives the checkout its merchant id.
    MerchantSettings settings;
    settings.regId = "M42";
    settings.minTransactionAmt = "1";
    settings.maxTransactionAmt = "100000";
    settings.settingAllowVpa = "Y";
    settings.allowVerifyVPAs = "N";

    struct Case {
        std::string operation;
        std::function<void(MainSBViewController&)> send;
        std::string fields;
    };
    const Case cases[] = {
        {"/checkStatus", [](auto& s) { s.checkStatus(); }, ""},
        {"/initiateAbort", [](auto& s) { s.initiateAbort(); }, abortSuffix},
        {"/fetchZipDetails", [](auto& s) { s.customerDetailsFlow().fetchZipDetails("400001", nullptr); },
         "&zipCode=400001"},
        {"/verifyVPA", [](auto& s) { s.upiFlow().verifyVPA("rahul.s@okbank", "GW7"); },
         "&merchantId=M42&cardType=UPI&gatewayId=GW7&paymentOption=OPTUPI&netAmt=100.00&cardName=UPI"
         "&settingAllowvpa=Y&grossAmt=100.00&allowVPA=N&virtualAddress=rahul.s@okbank"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        auto screen = screenFor(order);
        screen->checkoutStart().handleMerchantSettings(true, settings, "");
        // The payment-options request it sets off is answered before the case's own request.
        testing::waitUntilSettled(gateway);
        ASSERT_EQ(screen->session().order().merchantId, "M42");
        ASSERT_FALSE(screen->hasEnded());
        c.send(*screen);
        waitFor([&] { return !gateway.requests(path(c.operation)).empty(); });
        EXPECT_EQ(bodies(c.operation), std::vector<std::string>{escapedPrefix + c.fields});
    }

    // Without an order or merchant settings the keys are all there, with empty values. The screen's
    // view is not loaded, so it has read the order's values but made no order summary yet.
    setCurrentOrder(sampleOrder());
    auto screen = std::make_shared<MainSBViewController>();
    screen->delegate = recorder;
    screen->loadOrderValues();
    clearCurrentOrder();
    currentMerchantSettings.reset();
    ASSERT_FALSE(screen->session().viewDetailsDict());
    EXPECT_EQ(screen->commonRequestParameters().encoded(),
              "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=&trackingId=");
    screen->upiFlow().verifyVPA("a@b", "");
    waitFor([&] { return gateway.requests(path("/verifyVPA")).size() == 2; });
    EXPECT_EQ(bodies("/verifyVPA").back(),
              "currency=INR&amount=100.00&accessCode=AVAB00KC00AA11ABAA&request_hash=&trackingId="
              "&merchantId=&cardType=UPI&gatewayId=&paymentOption=OPTUPI&netAmt=100.00&cardName=UPI"
              "&settingAllowvpa=&grossAmt=&allowVPA=&virtualAddress=a@b");
}

TEST_F(RequestsTest, VerifyingAVPA) {
    struct Case {
        const char* name;
        std::optional<Reply> reply;  // the local gateway's own fixture when absent
        bool verified;
        std::string message;
    };
    const Case cases[] = {
        {"the customer's name", std::nullopt, true, "Verified: RAHUL SHARMA"},
        {"code 0 without a name", Reply::json(R"({"code": 0, "data": {"verifyVPAResponse": 7}})"), true,
         "Verified: Valid Customer VPA"},
        {"code 1", Reply::json(R"({"code": 1, "messageDesc": "VPA not found"})"), false, "VPA not found"},
        {"code as text", Reply::json(R"({"code": "0", "messageDesc": 3})"), false, "Invalid VPA"},
        {"not an object", Reply::json("[0]"), false, "Invalid VPA"},
        {"HTTP 500 with code 0", Reply::json(R"({"code": 0, "data": {"verifyVPAResponse": "X"}})", 500),
         false, "Invalid VPA"},
        {"no reply", Reply::dropped(), false, std::string(noDataMessage)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) gateway.enqueue(path("/verifyVPA"), *c.reply);
        auto screen = screenFor(sampleOrder());
        auto upi = std::make_shared<UPIViewController>();
        upi->loadViewIfNeeded();
        upi->upiIDTF.lock()->setText("rahul@okbank");  // an answer applies to the ID still typed
        screen->upiFlow().upiVC = upi;
        screen->upiFlow().verifyVPA("rahul@okbank", "GW7");
        // The UPI screen shows the answer: the verified row, or the message under the field.
        auto verifiedRow = upi->verifyVPAMsgV.lock();
        auto error = upi->upiIdErrorLbl.lock();
        waitFor([&] { return !verifiedRow->isHidden() || !error->text().empty(); });
        const bool verified = !verifiedRow->isHidden();
        EXPECT_EQ(verified, c.verified);
        EXPECT_EQ(verified ? upi->verifyVPAMsgLbl.lock()->text() : error->text(), c.message);
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        EXPECT_FALSE(screen->hasEnded());
    }

    // The overlay is up while the answer is on its way. (A prompt reply can come back before a task
    // queued behind the call runs, so the answer is held back here instead.)
    {
        gateway.enqueue(path("/verifyVPA"), Reply::json(R"({"code": 1, "messageDesc": "late"})").delayed(1));
        auto screen = screenFor(sampleOrder());
        auto upi = std::make_shared<UPIViewController>();
        upi->loadViewIfNeeded();
        upi->upiIDTF.lock()->setText("rahul@okbank");  // an answer applies to the ID still typed
        screen->upiFlow().upiVC = upi;
        screen->upiFlow().verifyVPA("rahul@okbank", "GW7");
        EXPECT_TRUE(kit::MainQueue::shared().runUntil([] { return LoadingOverlay::shared().isShowing; }, 1));
        waitFor([&] { return upi->upiIdErrorLbl.lock()->text() == "late"; });
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
    }

    // With no UPI screen held any more, the answer is dropped once the overlay is gone.
    auto screen = screenFor(sampleOrder());
    auto upi = std::make_shared<UPIViewController>();
    upi->loadViewIfNeeded();
    screen->upiFlow().upiVC = upi;
    screen->upiFlow().verifyVPA("rahul@okbank", "GW7");
    screen->upiFlow().upiVC.reset();
    kit::MainQueue::shared().runUntilIdle();
    waitFor([&] { return !LoadingOverlay::shared().isShowing; });
    EXPECT_TRUE(upi->verifyVPAMsgV.lock()->isHidden());
    EXPECT_EQ(upi->upiIdErrorLbl.lock()->text(), "");
}

TEST_F(RequestsTest, LookingAZipCodeUp) {
    struct Case {
        const char* name;
        std::optional<Reply> reply;
        std::optional<std::string> city;  // absent: the lookup fails
    };
    const Case cases[] = {
        {"a place", std::nullopt, "Mumbai"},
        {"code 1 still has a place",
         Reply::json(R"({"code": 1, "data": {"zipCodeDetails": {"city": "Pune", "state": "MH"}}})"), "Pune"},
        {"empty data", Reply::json(R"({"code": 0, "data": {}})"), std::nullopt},
        {"a city of the wrong type", Reply::json(R"({"data": {"zipCodeDetails": {"city": 5}}})"),
         std::nullopt},
        {"HTTP 500", Reply::json(R"({"data": {"zipCodeDetails": {"city": "Pune"}}})", 500), std::nullopt},
        {"not JSON", Reply::html("<html></html>"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.reply) gateway.enqueue(path("/fetchZipDetails"), *c.reply);
        auto screen = screenFor(sampleOrder());
        std::vector<std::optional<ZipCodeDetails>> answers;
        screen->customerDetailsFlow().fetchZipDetails(
            "400001", [&](bool success, const std::optional<ZipCodeDetails>& details) {
                EXPECT_EQ(success, details.has_value());
                answers.push_back(details);
            });
        waitFor([&] { return !answers.empty(); });
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0] ? answers[0]->city : std::nullopt, c.city);
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);  // the lookup shows no overlay
    }

    // Only six ASCII digits are looked up; anything else fails without a request.
    gateway.clearRequests();
    auto screen = screenFor(sampleOrder());
    for (const std::string code :
         {"40001", "4000011", "40000a", "40 001", "\xef\xbc\x94\x30\x30\x30\x30\x31", ""}) {
        std::vector<bool> answers;
        screen->customerDetailsFlow().fetchZipDetails(
            code, [&](bool success, const auto&) { answers.push_back(success); });
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(answers, std::vector<bool>{false}) << code;
    }
    EXPECT_TRUE(gateway.requests(path("/fetchZipDetails")).empty());
}

TEST_F(RequestsTest, OnlyTheLatestZipAnswerApplies) {
    gateway.enqueue(path("/fetchZipDetails"),
                    Reply::json(R"({"data": {"zipCodeDetails": {"city": "Old"}}})").delayed(0.5));
    gateway.enqueue(path("/fetchZipDetails"),
                    Reply::json(R"({"data": {"zipCodeDetails": {"city": "New"}}})"));
    auto screen = screenFor(sampleOrder());
    std::vector<std::string> applied;
    auto apply = [&](bool, const std::optional<ZipCodeDetails>& details) {
        applied.push_back(details ? details->city.value_or("-") : "failed");
    };
    screen->customerDetailsFlow().fetchZipDetails("400001", apply);
    // The second lookup goes out while the first waits for its answer.
    ASSERT_TRUE(kit::MainQueue::shared().runUntil(
        [&] { return gateway.requests(path("/fetchZipDetails")).size() == 1; }, testing::hangSeconds));
    screen->customerDetailsFlow().fetchZipDetails("411001", apply);
    // The older answer arrives later and is dropped.
    waitFor([&] { return gateway.repliesSent() == 2; });
    EXPECT_EQ(applied, std::vector<std::string>{"New"});
}

TEST_F(RequestsTest, AbortAndStatusEndTheCheckoutWithTheGatewaysAnswer) {
    const json statusFixture = json::parse(R"({
        "code": 0, "message": "SUCCESS", "messageDesc": "Transaction successful",
        "data": {"order_id": "ORD-20260114-0042", "tracking_id": "1736812345678", "order_status": "Success",
                 "amount": "10000.00", "currency": "INR", "payment_mode": "Credit Card",
                 "bank_ref_no": "HDF4471209"}})");
    struct Case {
        const char* name;
        std::optional<Reply> reply;
        json result;
    };
    const Case cases[] = {
        // No transaction of this order reached the gateway's pages.
        {"code 0",
         std::nullopt,
         {{"statusCode", 0},
          {"data",
           {{"tracking_id", "310009876543"},
            {"order_status", "Aborted"},
            {"amount", "100.00"},
            {"currency", "INR"}}}}},
        {"code 1",
         Reply::json(R"({"code": 1, "messageDesc": "Declined", "data": "x"})"),
         {{"statusCode", 1}, {"data", "x"}, {"statusMessage", "Declined"}}},
        {"not an object",
         Reply::json("[1, 2]"),
         {{"statusCode", 104}, {"data", ""}, {"statusMessage", notJSONMessage}}},
        {"HTTP 500 with code 0",
         Reply::json(R"({"code": 0, "messageDesc": "Gateway down"})", 500),
         {{"statusCode", 104}, {"data", ""}, {"statusMessage", "Gateway down"}}},
        {"no reply", Reply::dropped(), {{"statusCode", 104}, {"data", ""}, {"statusMessage", noDataMessage}}},
        {"not JSON",
         Reply::html("<p>busy</p>"),
         {{"statusCode", 104}, {"data", ""}, {"statusMessage", notJSONMessage}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        recorder->results.clear();
        if (c.reply) gateway.enqueue(path("/checkStatus"), *c.reply);
        auto screen = screenFor(sampleOrder());
        screen->checkStatus();
        EXPECT_TRUE(screen->isEndingRequestInFlight());
        waitForResult();
        ASSERT_EQ(recorder->results.size(), 1u);
        EXPECT_EQ(recorder->results[0], c.result);
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        EXPECT_FALSE(currentOrder());
    }
}

TEST_F(RequestsTest, TheCountdownsEndAbortsOnceAndEndsTheCheckout) {
    auto screen = screenFor<CountingScreen>(sampleOrder());
    MerchantSettings settings;
    settings.timer = 0.05;  // three seconds
    currentMerchantSettings = settings;
    screen->startSessionTimer();
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(screen->texts, (std::vector<std::string>{"00:03 mins", "00:02 mins"}));

    kit::MainQueue::shared().runFor(2.5);
    EXPECT_EQ(screen->texts,
              (std::vector<std::string>{"00:03 mins", "00:02 mins", "00:01 mins", "00:00 mins"}));
    EXPECT_TRUE(gateway.requests().empty());

    kit::MainQueue::shared().runFor(1);
    waitForResult();
    EXPECT_EQ(bodies("/initiateAbort"), std::vector<std::string>{prefix + abortSuffix});
    ASSERT_EQ(recorder->results.size(), 1u);
    const json& result = *recorder->results[0];
    EXPECT_EQ(result["statusCode"], 0);
    EXPECT_EQ(result["data"]["order_status"], "Aborted");
    EXPECT_FALSE(result.contains("statusMessage"));
    EXPECT_EQ(screen->timerLbl.lock()->text(), "00:00 mins");

    kit::MainQueue::shared().runFor(60);
    testing::waitUntilSettled(gateway);
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(recorder->results.size(), 1u);
}

TEST_F(RequestsTest, EndingsThatRaceGiveOneResultAndAtMostOneAbort) {
    // The countdown runs out while the customer closes the checkout: the abort is on its way when
    // the close asks for another, and the web view's close asks for the status.
    gateway.enqueue(path("/initiateAbort"), Reply::json(R"({"code": 0, "data": "first"})").delayed(0.3));
    auto screen = screenFor(sampleOrder());
    screen->timerDidFinish();
    screen->initiateAbort();
    screen->checkStatus();
    waitForResult();
    EXPECT_EQ(gateway.requests().size(), 1u);
    EXPECT_EQ(recorder->results,
              (std::vector<std::optional<json>>{json{{"statusCode", 0}, {"data", "first"}}}));

    // Once ended, nothing more is sent.
    screen->initiateAbort();
    screen->checkStatus();
    screen->upiFlow().verifyVPA("a@b", "");
    screen->customerDetailsFlow().fetchZipDetails("400001", nullptr);
    testing::waitUntilSettled(gateway);
    EXPECT_EQ(gateway.requests().size(), 1u);

    // Two replies: the payment page's return marker ends the checkout while the status check is
    // on its way; a newer checkout has started by the time the late status answer arrives.
    recorder->results.clear();
    gateway.enqueue(path("/checkStatus"), Reply::json(R"({"code": 0})").delayed(0.3));
    auto racing = screenFor(sampleOrder());
    racing->checkStatus();
    racing->finishWithResult(json{{"encResp", "c0ffee"}});
    KorvantaOrder newer = sampleOrder();
    newer.trackingId = "newer";
    auto current = screenFor(newer);
    LoadingOverlay::shared().showOverlay(current->view());
    waitFor([&] { return gateway.requests(path("/checkStatus")).size() == 1; });
    EXPECT_FALSE(racing->isEndingRequestInFlight());
    EXPECT_EQ(recorder->results, (std::vector<std::optional<json>>{json{{"encResp", "c0ffee"}}}));
    ASSERT_TRUE(currentOrder());
    EXPECT_EQ(currentOrder()->trackingId, "newer");
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);
}

}  // namespace
}  // namespace korvanta
