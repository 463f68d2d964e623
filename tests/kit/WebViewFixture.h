// WebViewFixture: a web view on the manual clock against the in-process local gateway, with a
// delegate that records every navigation and panel call (and can hold decisions and answers back).
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gateway/Gateway.h"
#include "kit/Dispatch.h"
#include "kit/web/WebView.h"

namespace korvanta::testing {

std::string webErrorName(kit::WebError::Code code);

struct WebRecorder : kit::WebViewNavigationDelegate, kit::WebViewUIDelegate {
    // One line per call: "action POST /transaction/initTrans", "start", "response 200 text/html",
    // "finish", "fail <code>", "fail-provisional <code>", "alert <message>"...
    std::vector<std::string> events;
    std::vector<kit::NavigationAction> actions;
    std::vector<kit::WebError> failures;
    std::string origin;  // stripped from addresses in events
    bool offMainThread = false;
    size_t endings = 0;  // finishes and failures, never cleared

    // Decisions: allowed at once unless a policy says otherwise or `holdActions` keeps them.
    std::function<kit::NavigationActionPolicy(const kit::NavigationAction&)> actionPolicy;
    bool holdActions = false;
    std::vector<std::function<void(kit::NavigationActionPolicy)>> heldActions;

    // Panels: answered at once with these unless `holdPanels`.
    bool holdPanels = false;
    bool confirmAnswer = true;
    std::optional<std::string> promptAnswer;  // none: the default text, untouched
    std::function<void()> heldAnswer;

    std::string shortURL(const std::string& url) const;
    void note(std::string event);
    size_t count(const std::string& prefix) const;

    void decidePolicyForNavigationAction(kit::WebView&, const kit::NavigationAction& action,
                                         std::function<void(kit::NavigationActionPolicy)> handler) override;
    void decidePolicyForNavigationResponse(
        kit::WebView&, const kit::NavigationResponse& response,
        std::function<void(kit::NavigationResponsePolicy)> handler) override;
    void didStartProvisionalNavigation(kit::WebView&, kit::WebNavigation) override { note("start"); }
    void didFinishNavigation(kit::WebView&, kit::WebNavigation) override { note("finish"); }
    void didFailNavigation(kit::WebView&, kit::WebNavigation, const kit::WebError& error) override;
    void didFailProvisionalNavigation(kit::WebView&, kit::WebNavigation, const kit::WebError& error) override;

    void runJavaScriptAlertPanel(kit::WebView&, const std::string& message,
                                 std::function<void()> done) override;
    void runJavaScriptConfirmPanel(kit::WebView&, const std::string& message,
                                   std::function<void(bool)> done) override;
    void runJavaScriptTextInputPanel(kit::WebView&, const std::string& prompt, const std::string& defaultText,
                                     std::function<void(std::optional<std::string>)> done) override;
};

struct Evaluation {
    bool done = false;
    std::optional<kit::JavaScriptValue> value;
    std::optional<kit::WebError> error;
    std::string text() const;  // the value as text ("<none>", "<error CODE>", "null", "true", "2", "abc")
};

class WebViewFixture : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    std::shared_ptr<kit::WebView> makeWebView(kit::WebViewConfiguration configuration = {});
    // Pumps the main queue until `predicate` holds; fails the test after settleBound() seconds.
    void settle(const std::function<bool()>& predicate, const char* what);
    // Past what the web view's own bounds allow a load (its transfer, its parse and its scripts, each
    // to its limit), with 30 s more for the hops that report it: a slow machine meets the web view's
    // bounds before the test's.
    double settleBound() const;
    // settleBound() from now.
    std::chrono::steady_clock::time_point settleDeadline() const;
    // Until no navigation is under way and the delegate has heard `endings` more finishes or failures.
    void settleLoad(size_t endings = 1);
    Evaluation evaluate(const std::string& script);
    std::string url(const std::string& path) const { return gateway.origin() + path; }
    // A transaction form post to the gateway's payment pages, as the checkout makes it.
    kit::URLRequest transactionPost(const std::string& extra = "") const;

    gateway::Gateway gateway;
    std::shared_ptr<WebRecorder> recorder = std::make_shared<WebRecorder>();
    std::shared_ptr<kit::WebView> webView;
    size_t endingsSeen = 0;  // of recorder->endings, up to the last settleLoad()
};

}  // namespace korvanta::testing
