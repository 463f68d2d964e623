// The web view against a bare libcurl fetch: loading and running the local gateway's transaction
// page (the page that submits itself to the bank) next to fetching the same page, over the same
// connection settings (verified TLS with the gateway's CA, a new connection per request), and the
// ratio of the two. The fair floor resumes TLS sessions across the connections of the process as
// kit::URLSession does; the full handshake's floor is the one earlier figures were measured against.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>

#include "BarePosts.h"
#include "gateway/Gateway.h"
#include "kit/Curl.h"
#include "kit/Dispatch.h"
#include "kit/WebPage.h"
#include "kit/WebView.h"

using namespace korvanta;

namespace {

const char* const formBody =
    "merchant_id=2148853&redirect_url=&amount=100.00&currency=INR&card_number=&cvv_number=";

gateway::Gateway& localGateway() {
    static gateway::Gateway* instance = [] {
        auto* g = new gateway::Gateway();
        if (!g->start())
            std::fprintf(stderr, "bench: the local gateway does not start: %s\n", g->error().c_str());
        return g;
    }();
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

void BM_WebViewLoadsAndRunsTheTransactionPage(benchmark::State& state) {
    auto& gateway = localGateway();
    kit::WebViewConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    auto webView = std::make_shared<kit::WebView>(configuration);
    auto delegate = std::make_shared<StopAtTheBank>();
    webView->setNavigationDelegate(delegate);
    for (auto _ : state) {
        *delegate = StopAtTheBank();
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
    }
}
BENCHMARK(BM_WebViewLoadsAndRunsTheTransactionPage)->UseRealTime()->Unit(benchmark::kMillisecond);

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
}
BENCHMARK(BM_PageRunsTheTransactionPageWithoutTheNetwork)->Unit(benchmark::kMillisecond);

size_t discard(char*, size_t size, size_t count, void* body) {
    static_cast<std::string*>(body)->append(size * count, '\0');
    return size * count;
}

void curlFetchesTheTransactionPage(benchmark::State& state, bool resumeSessions) {
    auto& gateway = localGateway();
    const std::string url = gateway.origin() + "/transaction/initTrans";
    const std::string caFile = gateway.caFile().string();
    for (auto _ : state) {
        std::string body;
        CURL* curl = curl_easy_init();
        if (resumeSessions) curl_easy_setopt(curl, CURLOPT_SHARE, bench::bareTLSSessions());
        curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/x-www-form-urlencoded");
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(curl, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, formBody);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &discard);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
        const CURLcode result = curl_easy_perform(curl);
        curl_slist_free_all(headers);
        curl_easy_cleanup(curl);
        if (result != CURLE_OK || body.empty()) {
            state.SkipWithError(curl_easy_strerror(result));
            break;
        }
    }
}
void BM_CurlFetchesTheTransactionPage(benchmark::State& state) { curlFetchesTheTransactionPage(state, true); }
void BM_CurlFetchesTheTransactionPageWithFullHandshakes(benchmark::State& state) {
    curlFetchesTheTransactionPage(state, false);
}
BENCHMARK(BM_CurlFetchesTheTransactionPage)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CurlFetchesTheTransactionPageWithFullHandshakes)->UseRealTime()->Unit(benchmark::kMillisecond);

// The console report, keeping each benchmark's real time per iteration for the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    std::map<std::string, double> realTime;
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                realTime[run.benchmark_name()] = run.GetAdjustedRealTime();
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

int main(int argc, char** argv) {
    curl_global_init(CURL_GLOBAL_ALL);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto web = reporter.realTime.find("BM_WebViewLoadsAndRunsTheTransactionPage/real_time");
    for (const auto& [floor, name] :
         {std::pair{"BM_CurlFetchesTheTransactionPage/real_time", "bare libcurl fetch"},
          std::pair{"BM_CurlFetchesTheTransactionPageWithFullHandshakes/real_time",
                    "bare libcurl fetch with full handshakes"}}) {
        const auto bare = reporter.realTime.find(floor);
        if (web != reporter.realTime.end() && bare != reporter.realTime.end() && bare->second > 0)
            std::printf("web view / %s: %.2f\n", name, web->second / bare->second);
    }
    benchmark::Shutdown();
    return 0;
}
