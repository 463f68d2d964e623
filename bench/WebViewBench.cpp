// The web view against a bare libcurl fetch: loading and running the local gateway's transaction
// page (the page that submits itself to the bank) next to fetching the same page, over the same
// connection settings (verified TLS with the gateway's CA, a new connection per request). Each
// iteration does one load and one fetch of each floor, one after the other, so load that changes
// during the run weighs on both; the counters give the medians and their ratios. The fair floor
// resumes TLS sessions across the connections of the process as kit::URLSession does; the full
// handshake's floor is the one earlier figures were measured against.
#include <benchmark/benchmark.h>
#include <time.h>

#include <cstdio>
#include <memory>
#include <numeric>
#include <vector>

#include "BenchSupport.h"
#include "gateway/Gateway.h"
#include "kit/Curl.h"
#include "kit/Dispatch.h"
#include "kit/web/WebPage.h"
#include "kit/web/WebView.h"

using namespace korvanta;

namespace {

const char* const formBody =
    "merchant_id=2148853&redirect_url=&amount=100.00&currency=INR&card_number=&cvv_number=";

// Started by the first benchmark that needs it; main() stops it, and its folder of keys goes with it.
std::unique_ptr<gateway::Gateway>& startedGateway() {
    static std::unique_ptr<gateway::Gateway> instance;
    return instance;
}

gateway::Gateway& localGateway() {
    auto& instance = startedGateway();
    if (!instance) {
        instance = std::make_unique<gateway::Gateway>();
        if (!instance->start())
            std::fprintf(stderr, "bench: the local gateway does not start: %s\n", instance->error().c_str());
    }
    return *instance;
}

// Ends a run when the page has loaded, run its scripts and asked to go to the bank; the bank
// navigation itself is cancelled, so only the transaction page is measured.
struct StopAtTheBank : kit::WebViewNavigationDelegate {
    bool finished = false;
    bool submitted = false;
    void decidePolicyForNavigationAction(kit::WebView&, const kit::NavigationAction& action,
                                         std::function<void(kit::NavigationActionPolicy)> handler) override {
        const bool toBank = action.request.url.find("/transaction/bank") != std::string::npos;
        submitted = submitted || toBank;
        handler(toBank ? kit::NavigationActionPolicy::cancel : kit::NavigationActionPolicy::allow);
    }
    void didFinishNavigation(kit::WebView&, kit::WebNavigation) override { finished = true; }
};

// The same page without the network: parse, script engine, scripts and load events only.
struct OfflineHost : kit::web::PageHost {
    bool navigated = false;
    void post(std::function<void()> task) override { task(); }
    std::function<void()> schedule(double, std::function<void()>) override {
        return [] {};
    }
    void fetchScript(const std::string&, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    void showPanel(const kit::web::PanelRequest&,
                   std::function<void(kit::web::PanelAnswer)> answer) override {
        answer({});
    }
    void navigate(kit::web::NavigationRequest) override { navigated = true; }
    void goBack() override {}
    std::string cookies(const std::string&) override { return {}; }
    void setCookie(const std::string&, const std::string&) override {}
    void loadFinished() override {}
    void scriptFailed(const kit::web::ScriptError&) override {}
};

void BM_PageRunsTheTransactionPageWithoutTheNetwork(benchmark::State& state) {
    auto& gateway = localGateway();
    // The page as the gateway serves it.
    std::string html;
    {
        kit::WebViewConfiguration configuration;
        configuration.caFile = gateway.caFile().string();
        auto webView = std::make_shared<kit::WebView>(configuration);
        auto delegate = std::make_shared<StopAtTheBank>();
        webView->setNavigationDelegate(delegate);
        kit::URLRequest request(gateway.origin() + "/transaction/initTrans");
        request.httpMethod = "POST";
        request.setHTTPBody(formBody);
        webView->load(request);
        kit::MainQueue::shared().runUntil([&] { return delegate->submitted && !webView->isLoading(); }, 30);
        bool done = false;
        webView->evaluateJavaScript("document.documentElement.outerHTML", [&](auto value, auto) {
            if (value) html = std::get<std::string>(*value);
            done = true;
        });
        kit::MainQueue::shared().runUntil([&] { return done; }, 30);
    }
    for (auto _ : state) {
        OfflineHost host;
        auto page = kit::web::Page::make(
            kit::web::Document::parseHTML(html, gateway.origin() + "/transaction/initTrans"), host,
            kit::web::PageSettings{});
        page->load();
        if (!host.navigated) {
            state.SkipWithError("the page did not submit itself");
            break;
        }
    }
    // No floor: the figure is the library's time of an iteration.
    state.SetLabel("parse, scripts and load events of the page; no network, no local gateway");
}
BENCHMARK(BM_PageRunsTheTransactionPageWithoutTheNetwork)
    ->Apply(bench::onceWhenQuick)
    ->Unit(benchmark::kMillisecond);

// One bare fetch of the page on a new easy handle, on the process's one multi handle as the web
// view's transfers run (so the CA file is read once per process), the reply's header lines and
// body kept; the seconds it took, or a negative number when it failed.
double curlFetchesTheTransactionPage(bool resumeSessions) {
    auto& gateway = localGateway();
    const std::string url = gateway.origin() + "/transaction/initTrans";
    const std::string caFile = gateway.caFile().string();
    const auto start = bench::Clock::now();
    bench::BareReply reply;
    CURL* curl = curl_easy_init();
    if (resumeSessions) curl_easy_setopt(curl, CURLOPT_SHARE, bench::bareTLSSessions());
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
    curl_easy_setopt(curl, CURLOPT_FRESH_CONNECT, 1L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formBody);
    bench::keepReply(curl, reply);
    const CURLcode result = bench::performBare(curl);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    const double took = bench::secondsSince(start);
    return result == CURLE_OK && !reply.body.empty() ? took : -1;
}

double threadCPUSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// Each iteration: a new web view (as each payment opens one: a page's own navigations are bounded
// per web view, and the page's submission to the bank is one of them), which loads the page, runs
// it and asks for the bank, then the fair floor fetches it, then the full-handshake floor. Making
// the web view is not timed; its median is a counter of its own. The local gateway runs in this
// process: its share of the work (TLS, serving the page) counts on both sides. Counters: the medians
// in milliseconds, the main thread's CPU time of a load (the mean: work that comes every few loads
// counts in full), and the ratios to each floor.
void BM_WebViewLoadsAndRunsTheTransactionPage(benchmark::State& state) {
    auto& gateway = localGateway();
    kit::WebViewConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    std::vector<double> web, webCPU, fair, full, making;
    for (auto _ : state) {
        const auto madeFrom = bench::Clock::now();
        auto webView = std::make_shared<kit::WebView>(configuration);
        auto delegate = std::make_shared<StopAtTheBank>();
        webView->setNavigationDelegate(delegate);
        making.push_back(bench::secondsSince(madeFrom));
        const auto start = bench::Clock::now();
        const double cpuStart = threadCPUSeconds();
        kit::URLRequest request(gateway.origin() + "/transaction/initTrans");
        request.httpMethod = "POST";
        request.setValue("application/x-www-form-urlencoded", "content-type");
        request.setHTTPBody(formBody);
        webView->load(request);
        if (!kit::MainQueue::shared().runUntil([&] { return delegate->finished && delegate->submitted; },
                                               30)) {
            state.SkipWithError("the page did not load");
            break;
        }
        const double took = bench::secondsSince(start);
        webCPU.push_back(threadCPUSeconds() - cpuStart);
        const double fairTook = curlFetchesTheTransactionPage(true);
        const double fullTook = curlFetchesTheTransactionPage(false);
        if (fairTook < 0 || fullTook < 0) {
            state.SkipWithError("a bare fetch failed");
            break;
        }
        web.push_back(took);
        fair.push_back(fairTook);
        full.push_back(fullTook);
        state.SetIterationTime(took);
    }
    bench::reportAgainstFloor(state, web, fair);
    state.counters["cpu_ms"] =
        webCPU.empty() ? 0 : std::accumulate(webCPU.begin(), webCPU.end(), 0.0) / double(webCPU.size()) * 1e3;
    state.counters["full_handshake_floor_ms"] = bench::median(full) * 1e3;
    state.counters["ratio_to_full_handshake"] =
        bench::median(full) > 0 ? bench::median(web) / bench::median(full) : 0;
    state.counters["making_untimed_ms"] = bench::median(making) * 1e3;
}
BENCHMARK(BM_WebViewLoadsAndRunsTheTransactionPage)
    ->UseManualTime()
    ->Apply(bench::onceWhenQuick)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    startedGateway().reset();
    return 0;
}
