// WebView: a browser view for the pages a payment runs through (a gateway's and a bank's): it loads
// pages over the platform's HTTPS, keeps their cookies, lets a navigation delegate decide every
// navigation and every redirect hop, parses pages (gumbo) and runs their scripts (Duktape) over a
// DOM, and shows their alert, confirm and prompt panels through a UI delegate.
//
// Threading: every method is called on the main queue, and every delegate call and completion runs
// there too, on a later turn of the queue than the event that caused it.
//
// Ownership: the delegates are held weakly. A web view that is released, or taken out of its
// superview (and not put back in the same turn), makes no further call to a delegate or a
// completion; removal also drops its page, so a later load() starts afresh.
//
// Navigation, in the order a delegate hears of it:
// 1. decidePolicyForNavigationAction, for every navigation (load(), a link, a form, a script setting
//    location) and again for every redirect hop. The decision handler may be kept and called later;
//    only its first call counts. Cancel on the first hop ends the navigation silently.
// 2. didStartProvisionalNavigation, once the first hop is allowed.
// 3. For http and https, after each reply head: a redirect (301, 302, 303 with POST turned into GET,
//    307 and 308 keeping method and body) goes back to step 1; any other reply is offered to
//    decidePolicyForNavigationResponse. An address whose scheme the web view does not load (an
//    app's link such as "zorvelapp://..." or "upi://pay?...") fails provisionally once allowed,
//    loading nothing, and the current page stays.
// 4. Allowed, the reply commits: the new page replaces the old (url() changes). Its scripts run,
//    then its load events, then didFinishNavigation. A failure after the commit (the connection
//    drops mid-page) is didFailNavigation; one before it is didFailProvisionalNavigation. Every
//    didFailProvisionalNavigation follows a didStartProvisionalNavigation of the same navigation.
// A newer navigation cancels one still provisional (didFailProvisionalNavigation, cancelled).
//
// Scripts: the web view's pages run one after the other in one script heap of its own
// (web::ScriptHeap), each in a fresh global environment: nothing one page's scripts made (globals,
// changed built-ins, timers) reaches the next page.
//
// Transport: the rules of URLSession (TLS always verified, the configuration's CA file); pages
// and scripts are fetched over https, or plain http from this machine only.
//
// Bounds: a page's reply is at most maximumPageBytes (a longer one fails as soon as it passes, with
// pageTooLarge), a script it fetches at most maximumScriptBytes (a longer one is not run), and its
// load, redirects and scripts fetched included, ends within pageLoadTimeLimit (transport, timedOut); its
// elements nest at most maximumPageDepth deep and its parse keeps to the script time limit and a memory limit
// (else pageTooComplex). Each script task (a page script, a timer, an event, evaluateJavaScript) runs under
// the configuration's time and memory budget, and the page's tasks together under scriptTotalTimeLimit; a
// page shows at most maximumPanels panels. The pages' own navigations keep to the navigation bounds (a
// redirect hop is part of its navigation, and load() is the caller's, not the page's); the one past them is
// not started. A page that passes any of these stops for good (its timers and scripts dropped) and its
// navigation fails: didFailNavigation with the bound's code, even when it had finished loading. The error is
// also in pageErrors() (or the evaluation's completion). A panel's page waits for the answer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "kit/HTTPURLResponse.h"
#include "kit/URLRequest.h"
#include "kit/URLSession.h"
#include "kit/View.h"
#include "kit/web/WebCookieStore.h"

namespace korvanta::kit {

class WebView;

struct WebError {
    enum class Code {
        cancelled,             // stopLoading(), a newer navigation, a closed web view
        unsupportedURL,        // a scheme the web view does not load (an app's link)
        insecureURL,           // plain http to another machine, or an address that does not parse
        frameLoadInterrupted,  // the response policy said cancel, or a redirect hop was cancelled
        transport,             // the network failed; see `transport`
        tooManyRedirects,
        pageTooLarge,
        pageTooComplex,  // nested too deeply, or too slow or too big for the parser
        javaScriptException,
        javaScriptTimeLimit,
        javaScriptMemoryLimit,
        javaScriptPanelLimit,
        javaScriptResultTypeUnsupported,
        noPage,              // the page closed (or never had a script engine) before the script ran
        tooManyNavigations,  // the page started more navigations of its own than the web view allows
    };
    WebError() = default;
    WebError(Code code, std::string message, std::optional<URLError> transport = std::nullopt,
             std::string failingURL = {})
        : code(code),
          message(std::move(message)),
          transport(std::move(transport)),
          failingURL(std::move(failingURL)) {}

    Code code = Code::cancelled;
    std::string message;
    std::optional<URLError> transport;
    // The address whose load failed (the navigation's current hop, or the page that was arriving);
    // empty for script errors and for navigations cancelled by a newer one or by stopLoading().
    std::string failingURL;
};

enum class NavigationActionPolicy { cancel, allow };
enum class NavigationResponsePolicy { cancel, allow };
enum class NavigationType { linkActivated, formSubmitted, backForward, reload, other };

// Identifies one navigation across its delegate calls.
using WebNavigation = uint64_t;

struct NavigationAction {
    URLRequest request;
    NavigationType navigationType = NavigationType::other;
    // Frames are not loaded, so every navigation is the main frame's.
    bool targetsMainFrame = true;
    // A hop of a server redirect.
    bool isRedirect = false;
};

struct NavigationResponse {
    HTTPURLResponse response;
    std::string url;
    int statusCode = 0;
    std::string mimeType;  // lower case, without parameters
    bool forMainFrame = true;
};

// A script's value: null, a Boolean, a number or text. `undefined` is no value.
using JavaScriptValue = std::variant<std::nullptr_t, bool, double, std::string>;

class WebViewNavigationDelegate {
  public:
    virtual ~WebViewNavigationDelegate() = default;
    virtual void decidePolicyForNavigationAction(
        WebView& webView, const NavigationAction& action,
        // NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps it to answer later.
        std::function<void(NavigationActionPolicy)> decisionHandler) {
        (void)webView, (void)action;
        decisionHandler(NavigationActionPolicy::allow);
    }
    virtual void decidePolicyForNavigationResponse(
        WebView& webView, const NavigationResponse& response,
        // NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps it to answer later.
        std::function<void(NavigationResponsePolicy)> decisionHandler) {
        (void)webView, (void)response;
        decisionHandler(NavigationResponsePolicy::allow);
    }
    virtual void didStartProvisionalNavigation(WebView&, WebNavigation) {}
    virtual void didFinishNavigation(WebView&, WebNavigation) {}
    virtual void didFailNavigation(WebView&, WebNavigation, const WebError&) {}
    virtual void didFailProvisionalNavigation(WebView&, WebNavigation, const WebError&) {}
};

// Panels of the page. Each completion handler is to be called once, on the main queue, whenever the
// person answers; the page's script waits until then. Without a UI delegate an alert returns at
// once, a confirm answers false and a prompt null.
class WebViewUIDelegate {
  public:
    virtual ~WebViewUIDelegate() = default;
    virtual void runJavaScriptAlertPanel(
        WebView& webView, const std::string& message,
        // NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps it to answer later.
        std::function<void()> completionHandler) {
        (void)webView, (void)message;
        completionHandler();
    }
    virtual void runJavaScriptConfirmPanel(
        WebView& webView, const std::string& message,
        // NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps it to answer later.
        std::function<void(bool)> completionHandler) {
        (void)webView, (void)message;
        completionHandler(false);
    }
    // `defaultText` is the page's default answer ("" when it gave none); none answers cancel.
    virtual void runJavaScriptTextInputPanel(
        WebView& webView, const std::string& prompt, const std::string& defaultText,
        // NOLINTNEXTLINE(performance-unnecessary-value-param): an override keeps it to answer later.
        std::function<void(std::optional<std::string>)> completionHandler) {
        (void)webView, (void)prompt, (void)defaultText;
        completionHandler(std::nullopt);
    }
};

struct WebViewConfiguration {
    // The certificates to trust instead of the system's (the local gateway's CA); empty: the system's.
    std::string caFile;
    // Without ":" on purpose: pages pass it on in colon-separated facts.
    std::string userAgent =
        "Mozilla/5.0 (Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Mobile/15E148 "
        "KorvantaWebView/1.0";
    // Idle time-out of a page load, used when the request names none.
    double timeoutInterval = 60;
    double scriptTimeLimit = 5;                   // seconds per script task, and for a page's parse
    double scriptTotalTimeLimit = 10;             // seconds for all the script tasks of a page
    size_t scriptMemoryLimit = size_t(64) << 20;  // bytes per page, and for its parse
    size_t maximumPanels = 10;                    // alert, confirm and prompt panels per page
    // Room for a page of ordinary markup of any likely size. Dense markup can need more parse memory
    // than this admits (one-letter paragraphs take about 256 bytes of it a byte): the parse's own
    // memory and time bounds stop such a page.
    size_t maximumPageBytes = size_t(16) << 20;
    // A script the page fetches is not parsed into elements, so it keeps to a bound of its own.
    size_t maximumScriptBytes = size_t(16) << 20;
    size_t maximumPageDepth = 512;   // elements nested in a page
    double pageLoadTimeLimit = 120;  // seconds from the request to the page's last script
    int maximumRedirects = 20;
    // Navigations the pages start by themselves (a link or form, a reload, an address set by
    // script, a step back): at most maximumNavigationsPerWindow in any navigationWindow seconds of
    // the platform clock, and maximumPageNavigations until the web view leaves its superview.
    size_t maximumNavigationsPerWindow = 10;
    double navigationWindow = 10;
    size_t maximumPageNavigations = 30;
};

class WebView : public View {
  public:
    explicit WebView(WebViewConfiguration configuration = {});
    ~WebView() override;

    std::string kindName() const override { return "WebView"; }
    // The current address and the page's title.
    void describeAttributes(std::vector<std::string>& out) const override;

    void setNavigationDelegate(std::weak_ptr<WebViewNavigationDelegate> delegate);
    void setUIDelegate(std::weak_ptr<WebViewUIDelegate> delegate);
    const WebViewConfiguration& configuration() const;

    // Starts a navigation to `request` (method, headers and body sent as they are; a Cookie header
    // from the web view's store and a User-Agent are added when the request has none).
    WebNavigation load(URLRequest request);
    // Shows `html` as a page whose address is `baseURL` (relative links resolve against it).
    WebNavigation loadHTMLString(std::string html, std::string baseURL);
    // Cancels the navigation under way (provisional: didFailProvisionalNavigation; a page still
    // arriving: didFailNavigation), both with `cancelled`.
    void stopLoading();
    // Goes to the previous page with a new GET of its address.
    void goBack();
    bool canGoBack() const;

    // The committed page's address (empty before the first commit), its title, and whether a
    // navigation is under way (from load() until it finishes or fails).
    std::string url() const;
    std::string title() const;
    bool isLoading() const;

    // Runs `script` in the current page, after the current turn of the main queue; the completion
    // gets the last expression's value (none for undefined) or an error, on the main queue.
    void evaluateJavaScript(
        std::string script,
        std::function<void(std::optional<JavaScriptValue>, std::optional<WebError>)> completion);

    // ---- What a person does on the page (the demo's script runner, tests) ----
    // An element is found by its id, else by its name, else as a button (a button element, or an
    // input of type submit or button) showing that text.
    bool hasElement(const std::string& key) const;
    // Clicks it as a finger would: its click handlers, then a link followed or a form submitted.
    bool tapElement(const std::string& key);
    // Sets a control's value as typing would (input and change events follow).
    bool typeIntoElement(const std::string& key, const std::string& text);
    // Submits the form that is, or that holds, the element (with the form's submit event).
    bool submitForm(const std::string& key);
    // A few lines for a snapshot: the address, the title, then the page's visible text (controls
    // shown as "[value]").
    std::string pageDescription() const;
    // True while the page shown has a timer set that has not fired yet.
    bool hasPendingTimers() const;
    // The script failures of the current page (uncaught errors, scripts stopped by their budget).
    std::vector<WebError> pageErrors() const;

    WebCookieStore& cookieStore();

    struct Impl;

  protected:
    void didMoveToSuperview() override;

  private:
    std::shared_ptr<Impl> impl_;
};

}  // namespace korvanta::kit
