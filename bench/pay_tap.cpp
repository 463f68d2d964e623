// The pay tap: from the customer's tap on the pay button to the transaction form in the gateway's
// hands (the web view set up, the browser facts read, the card fields encrypted, the form posted),
// against a bare libcurl POST of the same form from its start to the same point, on the process's
// one multi handle and with its TLS sessions resumed, as the checkout's transfers run. Net banking (a bank of
// the grid) and a new card typed in. Each iteration pays one checkout to its end and times both while
// the checkout is open and idle, the floor first in every other iteration (before the tap), else once
// the bank page has loaded; the counters give the medians and their ratio. The moment the form is in is the
// gateway's own timestamp, so polling the main queue adds nothing to either side.
#include <optional>
#include <sstream>

#include "BenchSupport.h"
#include "host/ScriptRunner.h"
#include "kit/Button.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/PaymentWebViewHost.h"

namespace korvanta::bench {
namespace {

constexpr const char* kFormPath = "/transaction/initTrans";
constexpr const char* kBankPath = "/transaction/bank";

struct Payment {
    const char* scenario;
    const char* choose;  // the lines of the customer's script before the tap
};

const Payment kNetBanking{"settings/no-addresses", "select tableView 1\nselect bankCollectionView 2\n"};
const Payment kNewCard{"cards/new-card",
                       "select tableView 0\ntype cardNumberTF 4111111111111111\ntype monthAndYearTF 1239\n"
                       "type cvvTF 123\ntype nameOnCardTF Rahul Sharma\n"};

void runLines(const std::string& lines) {
    std::ostringstream out, err;
    host::ScriptRunner runner(out, err);
    std::istringstream in(lines);
    if (runner.runScript(in) != 0) throw std::runtime_error("script failed: " + err.str());
}

size_t formsReceived(const gateway::Gateway& gateway) { return gateway.requests(kFormPath).size(); }

void payTap(benchmark::State& state, const Payment& payment) {
    auto scenario = gateway::Scenario::standard();
    std::string error;
    if (!scenario.applyFile(gateway::scenarioDocument(payment.scenario), &error))
        throw std::runtime_error(error);
    gateway::Gateway gateway(std::move(scenario));
    if (!gateway.start()) throw std::runtime_error(gateway.error());
    // Card fields the gateway can read: it refuses a card encrypted with any other key.
    setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");
    const std::string origin = gateway.origin(), ca = gateway.caFile().string();
    CheckoutDriver driver(origin, ca);
    auto& main = kit::MainQueue::shared();

    std::vector<double> tap, floor;
    // The same form, bare: its start to the gateway's timestamp of it. It is posted while the checkout
    // is open and idle, as the tap is: after a checkout has closed it runs slower. It goes just before
    // the tap (the form of the checkout before) in every other iteration, and in the others once the
    // bank page has loaded and the checkout is idle again, so neither side always runs right after
    // the other. Posted as soon as the form is in, it would compete with the gateway serving the bank
    // page and the transfer thread receiving it.
    std::optional<RecordedPost> form;
    auto postFloor = [&] {
        const auto start = Clock::now();
        barePosts(origin, ca, {*form});
        floor.push_back(
            std::chrono::duration<double>(gateway.requests(kFormPath).back().received - start).count());
    };
    bool floorFirst = false;
    for (auto _ : state) {
        driver.startToFirstStep();
        runLines(payment.choose);
        auto screen = driver.screen();
        auto pay = screen ? screen->payBtn.lock() : nullptr;
        main.runUntil([&] { return kit::URLSession::tasksInFlight() == 0 && pay && pay->isEnabled(); }, 30);
        main.runUntilIdle();
        if (!pay || !pay->isEnabled()) throw std::runtime_error("the pay button is not enabled");
        if (floorFirst) postFloor();

        const size_t before = formsReceived(gateway);
        const auto tapped = Clock::now();
        pay->sendActions(kit::ControlEvent::touchUpInside);
        if (!main.runUntil([&] { return formsReceived(gateway) > before; }, 30))
            throw std::runtime_error("the transaction form was not posted");
        const auto received = gateway.requests(kFormPath).back();
        tap.push_back(std::chrono::duration<double>(received.received - tapped).count());
        form = RecordedPost{received.path, received.headers, received.body};
        if (!floorFirst) {
            const auto& web = screen->paymentWebViewHost().webView();
            const bool bankPageIn = main.runUntil(
                [&] {
                    return web && !web->isLoading() && web->url().find(kBankPath) != std::string::npos &&
                           kit::URLSession::tasksInFlight() == 0;
                },
                30);
            if (!bankPageIn) throw std::runtime_error("the bank page did not load");
            main.runUntilIdle();
            postFloor();
        }
        floorFirst = !floorFirst;

        // The bank page's "Pay" ends the checkout, as the customer would.
        runLines("tap pay\n");
        if (!main.runUntil([&] { return driver.answered(); }, 30))
            throw std::runtime_error("the checkout did not end");
        driver.close();
        state.SetIterationTime(tap.back());
    }
    reportAgainstFloor(state, tap, floor);
}

void BM_PayTapNetBanking(benchmark::State& state) { payTap(state, kNetBanking); }
void BM_PayTapNewCard(benchmark::State& state) { payTap(state, kNewCard); }

BENCHMARK(BM_PayTapNetBanking)->UseManualTime()->Iterations(iterations(20))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PayTapNewCard)->UseManualTime()->Iterations(iterations(20))->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
