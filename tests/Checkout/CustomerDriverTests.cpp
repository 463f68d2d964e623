// The customer's driver on a real checkout: once the checkout has ended, an action says so at once
// instead of waiting for a view that will not come; on the real clock, back-to-back actions each
// act on what the checkout shows once it has taken in the last answer, and no wait is held by a
// page that keeps the main queue busy.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <sstream>
#include <string>

#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/Dispatch.h"
#include "korvanta/Driver/KorvantaDriver.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class CustomerDriverTest : public StartFixture {};

TEST_F(CustomerDriverTest, AnActionAfterTheEndingSaysAtOnceThatTheCheckoutHasEnded) {
    startCheckout(orderWith([](KorvantaOrder& order) { order.amount = std::nullopt; }));
    // Refused before any request: the checkout has ended by itself.
    ASSERT_EQ(host->responses.size(), 1u);
    KorvantaDriver customer;
    customer.setActionTimeout(600);  // a wait for the view would say it waited out
    EXPECT_TRUE(customer.hasEnded());
    for (const auto& outcome : {customer.tap("payBtn"), customer.type("cardNumberTF", "4111"),
                                customer.select("tableView", 0), customer.answerAlert("OKAY")}) {
        EXPECT_EQ(outcome.obstacle, KorvantaDriverOutcome::Obstacle::ended) << outcome.reason;
        EXPECT_EQ(outcome.reason, "the checkout has ended");
        EXPECT_FALSE(outcome.waitedOut);
    }
}

// A host that dismisses its checkout when the result comes, as a merchant's app does.
class DismissingDriverHost : public KorvantaDelegate {
  public:
    explicit DismissingDriverHost(KorvantaWindow& window) : window_(window) {}
    void onTransactionResponse(const std::optional<nlohmann::json>&) override {
        answered = true;
        window_.dismiss();
    }
    bool answered = false;

  private:
    KorvantaWindow& window_;
};

TEST_F(CustomerDriverTest, AnActionAfterTheHostDismissedTheEndedCheckoutSaysItHasEnded) {
    KorvantaWindow window;
    auto merchant = std::make_shared<DismissingDriverHost>(window);
    auto ended = makeKorvantaViewController(
        orderWith([](KorvantaOrder& order) { order.amount = std::nullopt; }), merchant);
    ASSERT_TRUE(window.present(ended));
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return merchant->answered; }, hangSeconds));
    KorvantaDriver customer(window);
    customer.setActionTimeout(5);
    // Held by the host, then let go as the README's host does.
    for (const bool released : {false, true}) {
        SCOPED_TRACE(released ? "released" : "held");
        if (released) ended.reset();
        EXPECT_TRUE(customer.hasEnded());
        // On the manual clock a wait for the view moves the clock, however fast it runs.
        const kit::Duration before = kit::processClock().now();
        const auto outcome = customer.tap("payBtn");
        EXPECT_EQ(outcome.obstacle, KorvantaDriverOutcome::Obstacle::ended) << outcome.reason;
        EXPECT_FALSE(outcome.waitedOut);
        EXPECT_EQ(kit::processClock().now(), before) << "it waited for the view";
    }
}

// As a host's own test runs: on the real clock, replies arriving while the driver waits.
class CustomerDriverOnTheClockTest : public StartFixture {
  protected:
    void SetUp() override {
        StartFixture::SetUp();
        kit::useSystemClock();
    }

    // Opens the bank page whose interval runs each keep the main queue busy for `taskSeconds`, within
    // the per-task bound `taskLimit` and the page's `totalLimit`.
    void openBusyBankPage(KorvantaDriver& customer, double taskSeconds, double taskLimit, double totalLimit) {
        useScenario("settings/no-addresses");
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer) << "no first step";
        auto& bounds = screen->paymentWebViewConfiguration;
        bounds.scriptTimeLimit = taskLimit;
        bounds.scriptTotalTimeLimit = totalLimit;
        gateway::PaymentPageSettings settings;
        settings.hostileBankPage = gateway::PaymentPageSettings::HostileBankPage::slowInterval;
        settings.hostileTaskSeconds = taskSeconds;
        gateway.setPaymentPageSettings(settings);
        customer.setActionTimeout(hangSeconds);
        ASSERT_TRUE(customer.select("tableView", 1));
        ASSERT_TRUE(customer.select("bankCollectionView", 2));
        ASSERT_TRUE(customer.tap("payBtn"));
        ASSERT_TRUE(kit::MainQueue::shared().runUntil(
            [&] { return customer.describe().find("Korvanta Test Bank") != std::string::npos; }, hangSeconds))
            << customer.describe();
    }
};

TEST_F(CustomerDriverOnTheClockTest, BackToBackDeletionsEachTakeTheCardTheListShowsThen) {
    useScenario("settings/no-addresses");
    useScenario("saved-cards/cvv-less");
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer) << "no first step";
    KorvantaDriver customer;
    customer.setActionTimeout(hangSeconds);
    ASSERT_TRUE(customer.select("tableView", 0));
    const size_t cards = screen->session().optionLists().saveCardArray.size();
    ASSERT_GE(cards, 2u);
    // One tap on the first row's delete button after another, as fast as the driver goes: each waits
    // for the last deletion's overlay to lift and the list to follow it.
    for (size_t tap = 0; tap < cards; ++tap) {
        const auto outcome = customer.tap("tableView#0/deleteBtn");
        ASSERT_TRUE(outcome) << "tap " << tap << ": " << outcome.reason;
    }
    customer.waitUntilSettled(hangSeconds);
    std::vector<std::string> deleted;
    std::set<std::string> distinct;
    for (const auto& request :
         gateway.requests(std::string(gateway::Gateway::apiBase) + "/deleteCustomerCard")) {
        const size_t at = request.body.find("&customerCardId=");
        ASSERT_NE(at, std::string::npos) << request.body;
        const size_t start = at + 16;
        deleted.push_back(request.body.substr(start, request.body.find('&', start) - start));
        distinct.insert(deleted.back());
    }
    EXPECT_EQ(deleted.size(), cards);
    EXPECT_EQ(distinct.size(), deleted.size()) << ::testing::PrintToString(deleted);
    EXPECT_TRUE(screen->session().optionLists().saveCardArray.empty());
}

// A bank page whose every interval run keeps the main queue busy for longer than its interval. A
// wait held by it would last until the page's total bound stops it; the per-task bound is far from
// each run, however often a busy machine interrupts one.
TEST_F(CustomerDriverOnTheClockTest, NoWaitIsHeldByAPageThatKeepsTheMainQueueBusy) {
    KorvantaDriver customer;
    constexpr double totalLimit = 60;
    ASSERT_NO_FATAL_FAILURE(openBusyBankPage(customer, 0.05, 30, totalLimit));
    const double held = totalLimit / 2;

    auto start = std::chrono::steady_clock::now();
    customer.wait(0.2);
    EXPECT_LT(secondsSince(start), held) << "wait 0.2";
    // The close button asks whether to cancel; answering "No" goes back to the page.
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(customer.tap("webViewCloseBtn"));
    EXPECT_LT(secondsSince(start), held) << "the tap's settling";
    start = std::chrono::steady_clock::now();
    ASSERT_TRUE(customer.answerAlert(localized("NO")));
    EXPECT_LT(secondsSince(start), held) << "the answer's settling";
    EXPECT_NE(customer.describe().find("Korvanta Test Bank"), std::string::npos);
    screen->paymentWebViewHost().closePaymentWebView();
}

// A wait runs the page task due as it begins and no other: the timers that come due meanwhile wait
// for the next action, so that the wait ends within one task of its time. Each task outlasts the
// wait, so the sound wait starts exactly one; counted by the runs the page began between the wait's
// start and its end (its own clock's milliseconds), which no machine's speed moves.
TEST_F(CustomerDriverOnTheClockTest, AWaitEndsWithinOnePageTaskOfItsTime) {
    KorvantaDriver customer;
    // Each run stays well below the per-task bound and the page runs on for longer than the test.
    constexpr double task = 2;
    ASSERT_NO_FATAL_FAILURE(openBusyBankPage(customer, task, 30, 60));

    const auto pageNow = [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    };
    const long long begun = pageNow();
    customer.wait(0.2);
    const long long ended = pageNow();
    // Read after the wait: runs the reading itself lets start begin at its end or later.
    const std::string starts = pageValue("runStarts.join(' ')");
    int during = 0;
    std::istringstream read(starts);
    for (long long start; read >> start;) during += start >= begun && start < ended;
    EXPECT_EQ(during, 1) << "page runs started in the wait of 0.2 s, with tasks of " << task << " s; starts "
                         << starts << ", wait " << begun << " to " << ended;
    screen->paymentWebViewHost().closePaymentWebView();
}

}  // namespace
}  // namespace korvanta::testing
