// WebViewFixture: the recording delegate and the settling helpers.
#include "kit/WebViewFixture.h"

#include <sstream>

namespace korvanta::testing {

using namespace kit;

// Turns what a web view does into text a test can compare. Each delegate call passes through
// note(), which appends one line to the recorder's events and counts the navigations that ended;
// settle() and settleLoad() then pump the main queue until those records, or the view's state,
// match what the test awaits. SetUp() starts the gateway before it builds the view, since
// makeWebView() needs the gateway's CA file. All views made by one fixture report to the same
// recorder, so their events mix unless a test clears them.
std::string webErrorName(WebError::Code code) {
    switch (code) {
        case WebError::Code::cancelled:
            return "cancelled";
        case WebError::Code::unsupportedURL:
            return "unsupportedURL";
        case WebError::Code::insecureURL:
            return "insecureURL";
        case WebError::Code::frameLoadInterrupted:
            return "frameLoadInterrupted";
        case WebError::Code::transport:
            return "transport";
        case WebError::Code::tooManyRedirects:
            return "tooManyRedirects";
        case WebError::Code::pageTooLarge:
            return "pageTooLarge";
        case WebError::Code::pageTooComplex:
            return "pageTooComplex";
        case WebError::Code::javaScriptException:
            return "javaScriptException";
        case WebError::Code::javaScriptTimeLimit:
            return "javaScriptTimeLimit";
        case WebError::Code::javaScriptMemoryLimit:
            return "javaScriptMemoryLimit";
        case WebError::Code::javaScriptPanelLimit:
            return "javaScriptPanelLimit";
        case WebError::Code::javaScriptResultTypeUnsupported:
            return "javaScriptResultTypeUnsupported";
        case WebError::Code::noPage:
            return "noPage";
        case WebError::Code::tooManyNavigations:
            return "tooManyNavigations";
    }
    // Reached only by a value that none of the cases names; with no default label, a compiler can
    // warn about an enumerator left out.
    return "?";
}

std::string WebRecorder::shortURL(const std::string& url) const {
    if (!origin.empty() && url.rfind(origin, 0) == 0) return url.substr(origin.size());
    return url;
}

void WebRecorder::note(std::string event) {
    if (!MainQueue::isMainThread()) offMainThread = true;
    // The prefix test takes in "fail-provisional" as well as "fail". The count is separate from
    // events, so a test may clear events without upsetting settleLoad().
    if (event == "finish" || event.rfind("fail", 0) == 0) ++endings;
    events.push_back(std::move(event));
}

// Matches by prefix, so count("fail") includes provisional failures and count("action") takes in
// every method and address.
size_t WebRecorder::count(const std::string& prefix) const {
    size_t n = 0;
    for (const auto& e : events)
        if (e.rfind(prefix, 0) == 0) ++n;
    return n;
}

void WebRecorder::decidePolicyForNavigationAction(WebView&, const NavigationAction& action,
                                                  std::function<void(NavigationActionPolicy)> handler) {
    note("action " + action.request.httpMethod + " " + shortURL(action.request.url));
    actions.push_back(action);
    // The action is recorded by now, so a held or cancelled one still shows in events. While
    // holding, actionPolicy is not consulted; the test must call the stored handler itself.
    if (holdActions) {
        heldActions.push_back(std::move(handler));
        return;
    }
    handler(actionPolicy ? actionPolicy(action) : NavigationActionPolicy::allow);
}

void WebRecorder::decidePolicyForNavigationResponse(WebView&, const NavigationResponse& response,
                                                    std::function<void(NavigationResponsePolicy)> handler) {
    note("response " + std::to_string(response.statusCode) + " " + response.mimeType);
    handler(NavigationResponsePolicy::allow);
}

void WebRecorder::didFailNavigation(WebView&, WebNavigation, const WebError& error) {
    note("fail " + webErrorName(error.code));
    failures.push_back(error);
}

void WebRecorder::didFailProvisionalNavigation(WebView&, WebNavigation, const WebError& error) {
    note("fail-provisional " + webErrorName(error.code));
    failures.push_back(error);
}

void WebRecorder::runJavaScriptAlertPanel(WebView&, const std::string& message, std::function<void()> done) {
    note("alert " + message);
    // There is room for one held answer: a second panel held before the first is answered replaces
    // it.
    if (holdPanels)
        heldAnswer = done;
    else
        done();
}

void WebRecorder::runJavaScriptConfirmPanel(WebView&, const std::string& message,
                                            std::function<void(bool)> done) {
    note("confirm " + message);
    // Copied when the panel opens, so changing confirmAnswer later does not alter an answer
    // already held.
    const bool answer = confirmAnswer;
    if (holdPanels)
        heldAnswer = [done, answer] { done(answer); };
    else
        done(answer);
}

void WebRecorder::runJavaScriptTextInputPanel(WebView&, const std::string& prompt,
                                              const std::string& defaultText,
                                              std::function<void(std::optional<std::string>)> done) {
    note("prompt " + prompt + " [" + defaultText + "]");
    // The checkout's rule: an untouched field gives the default text.
    const std::optional<std::string> answer =
        promptAnswer ? promptAnswer : std::optional<std::string>(defaultText);
    // The answer always has a value by here: an empty promptAnswer string is sent as typed, and
    // only an unset one gives way to the default.
    if (holdPanels)
        heldAnswer = [done, answer] { done(answer); };
    else
        done(answer);
}

std::string Evaluation::text() const {
    if (!done) return "<not done>";
    if (error) return "<error " + webErrorName(error->code) + ">";
    if (!value) return "<none>";
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::nullptr_t>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? "true" : "false";
            } else if constexpr (std::is_same_v<T, double>) {
                // Default stream formatting prints 2.0 as "2", but keeps six significant digits:
                // 1234567 becomes "1.23457e+06".
                std::ostringstream s;
                s << v;
                return s.str();
            } else {
                return v;
            }
        },
        *value);
}

void WebViewFixture::SetUp() {
    // Page timers wait for the test to move the clock (runFor), however slow the machine.
    useManualClock();
    // A failed start returns from here with webView still null; GoogleTest then skips the test
    // body but still runs TearDown().
    ASSERT_TRUE(gateway.start()) << gateway.error();
    recorder->origin = gateway.origin();
    webView = makeWebView();
}

void WebViewFixture::TearDown() {
    // The view goes first, so that work it left on the queue is drained while the gateway and the
    // manual clock are still in place.
    webView.reset();
    MainQueue::shared().runUntilIdle();
    gateway.stop();
    useSystemClock();
}

std::shared_ptr<WebView> WebViewFixture::makeWebView(WebViewConfiguration configuration) {
    // Replaces any caFile the caller set; the other settings pass through unchanged.
    configuration.caFile = gateway.caFile().string();
    auto view = std::make_shared<WebView>(configuration);
    view->setNavigationDelegate(recorder);
    view->setUIDelegate(recorder);
    return view;
}

double WebViewFixture::settleBound() const {
    // Follows the current webView, so a test that swaps in longer limits also waits longer: three
    // limits of 1800 s give 5430 s.
    const WebViewConfiguration limits = webView ? webView->configuration() : WebViewConfiguration{};
    return limits.pageLoadTimeLimit + limits.scriptTimeLimit + limits.scriptTotalTimeLimit + 30;
}

std::chrono::steady_clock::time_point WebViewFixture::settleDeadline() const {
    // Real time, which the manual clock does not move. The cast is needed because a duration in
    // fractional seconds does not convert implicitly to the clock's own ticks.
    return std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                                  std::chrono::duration<double>(settleBound()));
}

void WebViewFixture::settle(const std::function<bool()>& predicate, const char* what) {
    if (MainQueue::shared().runUntil(predicate, settleBound())) return;
    std::string trail;
    for (const auto& event : recorder->events) trail += "\n  " + event;
    if (webView)
        for (const auto& error : webView->pageErrors()) trail += "\n  page error: " + error.message;
    // A non-fatal failure: the caller carries on after a timeout, so its later checks may fail
    // too.
    ADD_FAILURE() << "timed out waiting for " << what << "; the delegate heard:" << trail;
}

void WebViewFixture::settleLoad(size_t endings) {
    // Counted from the last settled load, so an ending that came before this call still counts:
    // with 3 seen and 1 asked for, it waits for a total of 4. A navigation cancelled at its first
    // hop reports no ending and would time out here.
    const size_t wanted = endingsSeen + endings;
    settle([&] { return recorder->endings >= wanted && !webView->isLoading(); }, "the page load");
    // Takes the actual count, not the wanted one, so surplus endings are not credited to the next
    // load.
    endingsSeen = recorder->endings;
}

Evaluation WebViewFixture::evaluate(const std::string& script) {
    // Shared with the callback, so a completion arriving after settle() has given up still writes
    // to live memory. The copy returned in that case reads "<not done>".
    auto result = std::make_shared<Evaluation>();
    webView->evaluateJavaScript(script, [result](auto value, auto error) {
        result->done = true;
        result->value = std::move(value);
        result->error = std::move(error);
    });
    settle([&] { return result->done; }, "an evaluation");
    return *result;
}

URLRequest WebViewFixture::transactionPost(const std::string& extra) const {
    URLRequest request(url("/transaction/initTrans"), URLRequestCachePolicy::reloadIgnoringLocalCacheData,
                       60);
    request.httpMethod = "POST";
    request.setValue("application/x-www-form-urlencoded", "content-type");
    request.setValue(url("/transaction/initTrans"), "Referer");
    // The extra text directly follows "cvv_number=": "123" would become that field's value, while
    // "&a=1" adds a new field. Nothing is percent-encoded here, so callers must pass form-encoded
    // text.
    request.setHTTPBody("merchant_id=2148853&redirect_url=" + url("/merchant/return") +
                        "&amount=100.00&currency=INR&card_number=&cvv_number=" + extra);
    return request;
}

}  // namespace korvanta::testing
