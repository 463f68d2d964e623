// WebView against the local gateway's payment pages over loopback TLS: what reaches the gateway,
// the delegate's calls per navigation and hop, the return marker, panels, failures before and after
// a page commits, script budgets, and a web view that goes away.
#include <gtest/gtest.h>

#include <chrono>

#include "Settle.h"
#include "kit/Describe.h"
#include "kit/View.h"
#include "kit/WebViewFixture.h"

namespace korvanta::testing {

using namespace kit;
using gateway::PaymentPageSettings;
using gateway::Reply;

namespace {

// The standard pages with one variant changed.
PaymentPageSettings pages(const std::function<void(PaymentPageSettings&)>& change) {
    PaymentPageSettings settings;
    change(settings);
    return settings;
}

// For what looks at size or memory, not time: time limits long enough for an instrumented build on a
// busy machine to reach the other bounds first (under AddressSanitizer, on a core shared with three
// busier processes, the dense markup test took a quarter of an hour).
WebViewConfiguration untimed() {
    WebViewConfiguration configuration;
    configuration.pageLoadTimeLimit = configuration.scriptTimeLimit = configuration.scriptTotalTimeLimit =
        1800;
    return configuration;
}

class WebViewTest : public WebViewFixture {
  protected:
    // Posts the transaction form and follows the auto-submitting page to the bank page.
    void openBankPage(PaymentPageSettings settings = {}) {
        gateway.setPaymentPageSettings(std::move(settings));
        webView->load(transactionPost());
        // The delegate hears of the finished load on a later turn than the load ends.
        settle(
            [&] {
                return webView->url().rfind(url("/transaction/bank"), 0) == 0 && !webView->isLoading() &&
                       !recorder->events.empty() && recorder->events.back() == "finish";
            },
            "the bank page");
        endingsSeen = recorder->endings;
    }
};

TEST_F(WebViewTest, FormPostReachesTheGatewayByteForByteAndTheDelegateHearsEachStep) {
    // Every byte value, so that nothing on the way re-encodes the body.
    std::string body = "merchant_id=1&billing_address=12%2C%20MG%20Road%20%26%20Co&raw=";
    for (int c = 0; c < 256; ++c) body.push_back(char(c));
    URLRequest request(url("/merchant/return"));
    request.httpMethod = "POST";
    request.setValue("application/x-www-form-urlencoded", "content-type");
    request.setValue(url("/transaction/initTrans"), "Referer");
    request.setHTTPBody(body);
    webView->load(request);
    settleLoad();

    const auto received = gateway.requests("/merchant/return");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].method, "POST");
    EXPECT_EQ(received[0].body, body);
    EXPECT_EQ(received[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(received[0].header("Referer"), url("/transaction/initTrans"));
    EXPECT_EQ(received[0].header("User-Agent"), webView->configuration().userAgent);
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"action POST /merchant/return", "start",
                                                          "response 200 text/html", "finish"}));
    EXPECT_FALSE(recorder->offMainThread);
    EXPECT_EQ(webView->url(), url("/merchant/return"));
    EXPECT_EQ(webView->title(), "Korvanta Test Merchant");
    EXPECT_EQ(describe(*webView),
              "WebView \"" + url("/merchant/return") + "\" title=\"Korvanta Test Merchant\"\n");
    EXPECT_NE(webView->pageDescription().find("text: Thank you. Your order was received."),
              std::string::npos);
}

TEST_F(WebViewTest, RedirectChainAsksOncePerHopAndTurnsThePostIntoGet) {
    openBankPage(pages([](auto& p) { p.redirectChain = true; }));
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{
                  "action POST /transaction/initTrans", "start", "action GET /transaction/hop?txn=T1&n=1",
                  "action GET /transaction/hop?txn=T1&n=2", "action GET /transaction/bank?txn=T1",
                  "response 200 text/html", "finish"}));
    ASSERT_EQ(recorder->actions.size(), 4u);
    EXPECT_FALSE(recorder->actions[0].isRedirect);
    EXPECT_TRUE(recorder->actions[1].isRedirect);
    EXPECT_FALSE(recorder->actions[1].request.httpBody.has_value());
    EXPECT_FALSE(recorder->actions[1].request.value("Content-Type").has_value());
    std::vector<std::string> methods;
    for (const auto& r : gateway.requests()) methods.push_back(r.method + " " + r.path);
    EXPECT_EQ(methods, (std::vector<std::string>{"POST /transaction/initTrans", "GET /transaction/hop",
                                                 "GET /transaction/hop", "GET /transaction/bank"}));
}

TEST_F(WebViewTest, RedirectStatusesKeepOrDropThePostAsTheRuleSays) {
    struct Case {
        int status;
        const char* method;  // at the target
        const char* body;
    };
    for (const Case& c : {Case{301, "GET", ""}, Case{302, "GET", ""}, Case{303, "GET", ""},
                          Case{307, "POST", "a=1"}, Case{308, "POST", "a=1"}}) {
        SCOPED_TRACE(c.status);
        gateway.clearRequests();
        Reply hop = Reply::html("", c.status);
        hop.headers.emplace_back("Location", "/merchant/return");
        gateway.enqueue("/moved", hop);
        URLRequest request(url("/moved"));
        request.httpMethod = "POST";
        request.setValue("application/x-www-form-urlencoded", "Content-Type");
        request.setHTTPBody("a=1");
        webView->load(request);
        settleLoad();
        const auto target = gateway.requests("/merchant/return");
        ASSERT_EQ(target.size(), 1u);
        EXPECT_EQ(target[0].method, c.method);
        EXPECT_EQ(target[0].body, c.body);
        EXPECT_EQ(target[0].header("Content-Type").has_value(), std::string(c.method) == "POST");
    }
}

TEST_F(WebViewTest, CancellingARedirectHopFailsTheStartedNavigationAndKeepsThePage) {
    recorder->actionPolicy = [](const NavigationAction& action) {
        return action.isRedirect ? NavigationActionPolicy::cancel : NavigationActionPolicy::allow;
    };
    gateway.setPaymentPageSettings(pages([](auto& p) { p.redirectChain = true; }));
    webView->load(transactionPost());
    settleLoad();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"action POST /transaction/initTrans", "start",
                                                          "action GET /transaction/hop?txn=T1&n=1",
                                                          "fail-provisional frameLoadInterrupted"}));
    EXPECT_EQ(webView->url(), "");
    EXPECT_TRUE(gateway.requests("/transaction/hop").empty());
}

TEST_F(WebViewTest, PayAtTheBankReachesTheMarkerWhichFailsProvisionallyWhileTheFieldStaysReadable) {
    openBankPage();
    recorder->events.clear();
    ASSERT_TRUE(webView->tapElement("Pay"));
    settle([&] { return recorder->count("fail-provisional") == 1; }, "the marker");
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{
                  "action POST /transaction/bankResult", "start", "response 200 text/html", "finish",
                  "action GET zorvelapp://payment?order=T1", "start", "fail-provisional unsupportedURL"}));
    // The marker loaded nothing: the final page is still the page.
    EXPECT_EQ(webView->url(), url("/transaction/bankResult"));
    const std::string encResp = gateway.transactions().at(0).encResp;
    ASSERT_FALSE(encResp.empty());
    EXPECT_EQ(evaluate("document.getElementsByName('encResp')[0].value;").text(), encResp);
    EXPECT_EQ(gateway.requests("/transaction/bankResult").back().body, "txn=T1&result=pay&answer=");
    // Then, once its timer is due, the page posts its response to the merchant's return address.
    MainQueue::shared().runFor(1);
    settle([&] { return webView->url() == url("/merchant/return") && !webView->isLoading(); },
           "the return page");
    EXPECT_EQ(gateway.requests("/merchant/return").back().body, "encResp=" + encResp + "&orderNo=T1");
}

TEST_F(WebViewTest, TheMarkerFieldReadsAsAnErrorOrAsNoTextWhenThePageLacksIt) {
    struct Case {
        PaymentPageSettings::EncResp encResp;
        const char* read;
    };
    for (const Case& c : {Case{PaymentPageSettings::EncResp::missing, "<error javaScriptException>"},
                          Case{PaymentPageSettings::EncResp::number, "42"}}) {
        SCOPED_TRACE(c.read);
        openBankPage(pages([&](auto& p) { p.encResp = c.encResp; }));
        ASSERT_TRUE(webView->tapElement("pay"));
        settle([&] { return recorder->count("fail-provisional unsupportedURL") > 0; }, "the marker");
        EXPECT_EQ(evaluate("document.getElementsByName('encResp')[0].value;").text(), c.read);
        recorder->events.clear();
    }
}

TEST_F(WebViewTest, AScriptErrorAtTheMarkerIsReportedAndTheFlowGoesOn) {
    openBankPage(pages([](auto& p) { p.scriptErrorAtMarker = true; }));
    ASSERT_TRUE(webView->tapElement("Pay"));
    settle([&] { return recorder->count("fail-provisional") == 1; }, "the marker");
    const auto errors = webView->pageErrors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, WebError::Code::javaScriptException);
    EXPECT_NE(errors[0].message.find("ReferenceError"), std::string::npos) << errors[0].message;
    EXPECT_EQ(evaluate("document.getElementsByName('encResp')[0].value;").text(),
              gateway.transactions().at(0).encResp);
}

TEST_F(WebViewTest, FailAtTheBankLeadsToTheReturnAddressWithoutAMarker) {
    openBankPage();
    ASSERT_TRUE(webView->tapElement("Fail"));
    settle([&] { return webView->url() == url("/merchant/return") && !webView->isLoading(); },
           "the return page");
    EXPECT_EQ(recorder->count("action GET zorvelapp"), 0u);
    EXPECT_EQ(gateway.requests("/merchant/return").back().body, "orderNo=T1&order_status=Failure");
    EXPECT_EQ(gateway.transactions().at(0).bankResult, "fail");
}

TEST_F(WebViewTest, PanelsReachTheUIDelegateAndThePageResumesWithTheAnswer) {
    struct Case {
        PaymentPageSettings::Panel panel;
        bool confirm;
        std::optional<std::string> prompt;
        const char* shown;
        const char* posted;  // what the page wrote into its form after the panel
    };
    const Case cases[] = {
        {PaymentPageSettings::Panel::alert, true, std::nullopt,
         "alert Do not press back or refresh this page.", "alerted"},
        {PaymentPageSettings::Panel::confirm, true, std::nullopt, "confirm Pay INR 100.00 to the merchant?",
         "confirmed"},
        {PaymentPageSettings::Panel::confirm, false, std::nullopt, "confirm Pay INR 100.00 to the merchant?",
         "declined"},
        {PaymentPageSettings::Panel::prompt, true, std::nullopt,
         "prompt Enter the OTP sent to your phone [123456]", "123456"},
        {PaymentPageSettings::Panel::prompt, true, "654321",
         "prompt Enter the OTP sent to your phone [123456]", "654321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.posted);
        // A web view of its own for each case: the pages' navigations count for the web view's life.
        webView = makeWebView();
        recorder->events.clear();
        recorder->holdPanels = true;
        recorder->confirmAnswer = c.confirm;
        recorder->promptAnswer = c.prompt;
        recorder->heldAnswer = nullptr;
        gateway.setPaymentPageSettings(pages([&](auto& p) { p.bankPanel = c.panel; }));
        webView->load(transactionPost());
        settle([&] { return recorder->heldAnswer != nullptr; }, "the panel");
        EXPECT_EQ(recorder->events.back(), c.shown);
        // The page waits: its load does not finish while the panel is up, a script asked for meanwhile
        // waits its turn, and the main queue runs on until nothing is left to do.
        bool evaluated = false;
        webView->evaluateJavaScript("1 + 1", [&](auto, auto) { evaluated = true; });
        ASSERT_TRUE(waitUntilSettled(gateway));
        EXPECT_TRUE(webView->isLoading());
        EXPECT_FALSE(evaluated);
        recorder->heldAnswer();
        settle([&] { return evaluated && !webView->isLoading(); }, "the bank page");
        ASSERT_TRUE(webView->tapElement("Pay"));
        settle([&] { return gateway.transactions().back().bankResult == "pay"; }, "the pay post");
        const auto fields = gateway.transactions().back().bankFields;
        EXPECT_EQ(fields.at(2), (std::pair<std::string, std::string>("answer", c.posted)));
        // The next case's load must not race this page's own navigation to the marker.
        settle([&] { return recorder->count("fail-provisional unsupportedURL") > 0; }, "the marker");
        recorder->events.clear();
    }
}

TEST_F(WebViewTest, AppLinksOnTheBankPageAreDecidedThenFailWithoutALoad) {
    openBankPage(pages([](auto& p) { p.upiIntentLink = p.bankAppLink = true; }));
    const size_t requests = gateway.requests().size();
    for (const char* link : {"upiIntent", "bankApp"}) {
        recorder->events.clear();
        ASSERT_TRUE(webView->tapElement(link));
        settle([&] { return recorder->count("fail-provisional") == 1; }, link);
    }
    ASSERT_GE(recorder->actions.size(), 2u);
    // The link's text as the page wrote it, not rewritten into another form.
    EXPECT_EQ(recorder->actions[recorder->actions.size() - 2].request.url,
              "upi://pay?pa=merchant@korvanta&pn=Korvanta%20Merchant&am=100.00&cu=INR&tr=T1");
    EXPECT_EQ(recorder->actions.back().request.url, "nb://pay?txn=T1");
    EXPECT_EQ(recorder->actions.back().navigationType, NavigationType::linkActivated);
    EXPECT_EQ(gateway.requests().size(), requests);
    EXPECT_EQ(webView->url(), url("/transaction/bank"));
}

TEST_F(WebViewTest, AConnectionDroppedAfterThePageStartedIsACommittedFailure) {
    openBankPage(pages([](auto& p) { p.dropFinalPage = true; }));
    recorder->events.clear();
    ASSERT_TRUE(webView->tapElement("Pay"));
    settleLoad();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"action POST /transaction/bankResult", "start",
                                                          "response 200 text/html", "fail transport"}));
    ASSERT_TRUE(recorder->failures.back().transport);
    EXPECT_EQ(recorder->failures.back().transport->code, URLError::Code::networkConnectionLost);
    EXPECT_EQ(webView->url(), url("/transaction/bankResult"));
}

TEST_F(WebViewTest, FailuresBeforeAnyPageAreProvisional) {
    struct Case {
        std::string address;
        const char* error;
    };
    const Case cases[] = {
        {"zorvelapp://x", "unsupportedURL"},
        {"upi://pay?pa=a@b&am=1", "unsupportedURL"},
        {"http://example.com/pay", "insecureURL"},
        {"https://127.0.0.1:1/closed", "transport"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        recorder->events.clear();
        webView->load(URLRequest(c.address));
        settleLoad();
        EXPECT_EQ(recorder->events, (std::vector<std::string>{"action GET " + c.address, "start",
                                                              std::string("fail-provisional ") + c.error}));
    }
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_EQ(webView->url(), "");
}

TEST_F(WebViewTest, ADecisionMayComeLaterAndOnlyItsFirstAnswerCounts) {
    recorder->holdActions = true;
    webView->load(URLRequest(url("/merchant/return")));
    settle([&] { return recorder->heldActions.size() == 1; }, "the decision");
    ASSERT_TRUE(waitUntilSettled(gateway));
    EXPECT_TRUE(gateway.requests().empty());
    EXPECT_TRUE(webView->isLoading());
    recorder->heldActions[0](NavigationActionPolicy::allow);
    recorder->heldActions[0](NavigationActionPolicy::cancel);
    recorder->heldActions[0](NavigationActionPolicy::allow);
    settleLoad();
    EXPECT_EQ(recorder->count("finish"), 1u);
    EXPECT_EQ(gateway.requests().size(), 1u);

    // Cancelled at the first hop, a navigation ends without a word.
    recorder->events.clear();
    webView->load(URLRequest(url("/transaction/bank")));
    settle([&] { return recorder->heldActions.size() == 2; }, "the second decision");
    recorder->heldActions[1](NavigationActionPolicy::cancel);
    MainQueue::shared().runUntilIdle();
    EXPECT_FALSE(webView->isLoading());
    EXPECT_EQ(recorder->events, std::vector<std::string>{"action GET /transaction/bank"});
}

TEST_F(WebViewTest, ARemovedOrReleasedWebViewCallsNothingMore) {
    auto window = std::make_shared<View>();
    window->addSubview(webView);
    // Moving it to another superview is not a removal.
    auto other = std::make_shared<View>();
    other->addSubview(webView);
    webView->loadHTMLString(
        "<title>Here</title><script>setTimeout(function(){ location.href = '/x'; }, 50)</script>",
        url("/start"));
    settleLoad();
    EXPECT_EQ(webView->title(), "Here");
    recorder->events.clear();

    bool completed = false;
    webView->evaluateJavaScript("alert('late')", [&](auto, auto) { completed = true; });
    webView->removeFromSuperview();
    // Past the page's timer, and until whatever it could have set off has come to rest.
    MainQueue::shared().runFor(0.1);
    ASSERT_TRUE(waitUntilSettled(gateway));
    EXPECT_TRUE(recorder->events.empty());
    EXPECT_FALSE(completed);
    EXPECT_EQ(webView->url(), "");

    // Released with a load and a panel under way.
    auto second = makeWebView();
    recorder->holdPanels = true;
    second->loadHTMLString("<script>alert('wait'); location.href = '/after';</script>", url("/panel"));
    settle([&] { return recorder->heldAnswer != nullptr; }, "the panel");
    second->load(URLRequest(url("/merchant/return")));
    second.reset();
    recorder->events.clear();
    recorder->heldAnswer();
    ASSERT_TRUE(waitUntilSettled(gateway));
    EXPECT_TRUE(recorder->events.empty());
}

TEST_F(WebViewTest, EvaluateJavaScriptHandsOverValuesAndErrorsAfterTheCurrentTask) {
    struct Case {
        const char* script;
        const char* expected;
    };
    // The browser facts the checkout reads on a web view that has loaded nothing yet.
    auto facts = evaluate(
        "var date9 = new Date();window.screen.colorDepth + \":\" + date9.getTimezoneOffset() + \":\" + "
        "navigator.userAgent");
    ASSERT_TRUE(facts.value && std::holds_alternative<std::string>(*facts.value)) << facts.text();
    const auto parts = std::get<std::string>(*facts.value);
    EXPECT_EQ(std::count(parts.begin(), parts.end(), ':'), 2) << parts;
    EXPECT_EQ(parts.substr(0, 3), "24:");

    webView->loadHTMLString("<input name=encResp value='abc'><p id=p>x</p>", url("/page"));
    settleLoad();
    const Case cases[] = {
        {"1 + 1", "2"},
        {"'a' + 'b'", "ab"},
        {"document.getElementsByName('encResp')[0].value;", "abc"},
        {"document.getElementById('p').value", "<none>"},
        {"null", "null"},
        {"3 > 2", "true"},
        {"undefined", "<none>"},
        {"'\\u20b9 \\ud83d\\ude00'", "\u20b9 \U0001F600"},
        {"({a: 1})", "<error javaScriptResultTypeUnsupported>"},
        {"throw new Error('x')", "<error javaScriptException>"},
        {"document.getElementsByName('missing')[0].value;", "<error javaScriptException>"},
        {"var = ;", "<error javaScriptException>"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate(c.script).text(), c.expected) << c.script;

    bool ran = false;
    webView->evaluateJavaScript("1", [&](auto, auto) { ran = true; });
    EXPECT_FALSE(ran);
}

TEST_F(WebViewTest, WindowOpenStartsNoNavigation) {
    webView->loadHTMLString("<script>var w = window.open('" + url("/merchant/return") +
                                "', '_blank'); document.title = String(w);</script>",
                            url("/opener"));
    settleLoad();
    ASSERT_TRUE(waitUntilSettled(gateway));
    EXPECT_EQ(webView->title(), "null");
    EXPECT_EQ(recorder->count("action"), 1u);
    EXPECT_TRUE(gateway.requests().empty());
}

TEST_F(WebViewTest, AHostilePageStopsAsAFailedLoadAtItsBound) {
    using Hostile = PaymentPageSettings::HostileBankPage;
    struct Case {
        Hostile page;
        const char* failure;
    };
    const Case cases[] = {
        {Hostile::joinLoop, "fail javaScriptTimeLimit"},
        {Hostile::regexLoop, "fail javaScriptTimeLimit"},
        {Hostile::slowInterval, "fail javaScriptTimeLimit"},
        {Hostile::zeroTimeoutChain, "fail javaScriptTimeLimit"},
        {Hostile::deepNesting, "fail pageTooComplex"},
        {Hostile::denseMarkup, "fail pageTooComplex"},
        {Hostile::endless, "fail pageTooLarge"},
        {Hostile::oversized, "fail pageTooLarge"},
        {Hostile::trickled, "fail transport"},
        {Hostile::endlessAlerts, "fail javaScriptPanelLimit"},
    };
    // Small bounds, so that each page reaches its own quickly on a loaded machine too.
    WebViewConfiguration small;
    small.scriptTimeLimit = 0.4;
    small.scriptTotalTimeLimit = 0.8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure + std::string(" for page ") + std::to_string(int(c.page)));
        // Only the trickled page is meant to meet the load bound, late enough for its first bytes to
        // arrive on a loaded machine; nor may the bound overtake the endless and oversized pages'.
        small.pageLoadTimeLimit = c.page == Hostile::trickled ? 30 : 600;
        webView = makeWebView(small);
        recorder->events.clear();
        gateway.setPaymentPageSettings(pages([&](auto& p) {
            p.hostileBankPage = c.page;
            p.hostileTaskSeconds = 0.15;  // each run within the task's bound; the total stops them
        }));
        webView->load(transactionPost());
        // Page timers wait for the manual clock, so it moves on while the page runs.
        const auto failed = [&] { return recorder->count("fail") > 0; };
        const auto giveUp = settleDeadline();
        while (!failed() && std::chrono::steady_clock::now() < giveUp) {
            MainQueue::shared().runFor(0.1);
            MainQueue::shared().runUntil(failed, 0.01);
        }
        ASSERT_TRUE(failed()) << "the hostile page never failed";
        EXPECT_EQ(recorder->events.back(), c.failure);
        EXPECT_EQ(recorder->count("fail"), 1u);
        EXPECT_FALSE(webView->isLoading());
        EXPECT_EQ(webView->url(), url("/transaction/bank")) << recorder->events.size();
        if (c.page == Hostile::endlessAlerts) {
            EXPECT_EQ(recorder->count("alert"), 10u);
        }
        // A stopped page runs nothing more: no timer, no script.
        MainQueue::shared().runFor(1);
        EXPECT_EQ(recorder->count("fail"), 1u);
        if (c.page != Hostile::deepNesting && c.page != Hostile::denseMarkup && c.page != Hostile::endless &&
            c.page != Hostile::oversized && c.page != Hostile::trickled) {
            EXPECT_EQ(evaluate("1 + 1").text(), "<error noPage>");
        }
        // The web view itself goes on to the next page.
        webView->load(URLRequest(url("/merchant/return")));
        settle([&] { return recorder->events.back() == "finish"; }, "the next page");
    }
}

// A page that navigates itself stops at the navigation bounds: ten of its own navigations in any ten
// seconds of the clock, thirty in all. The transaction post's page submitting its form to the bank
// page is the first of them; the one past the bound fails the page, which runs nothing more.
TEST_F(WebViewTest, APageThatNavigatesItselfStopsAtTheNavigationBounds) {
    struct Case {
        const char* name;
        double every;
        size_t bankRequests;
    };
    const Case cases[] = {
        {"every 0.2 s: ten in ten seconds", 0.2, 10},
        {"every second: thirty in all", 1.0, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        webView = makeWebView();
        recorder->events.clear();
        gateway.clearRequests();
        gateway.setPaymentPageSettings(pages([&](auto& p) {
            p.selfNavigation = PaymentPageSettings::SelfNavigation::location;
            p.selfNavigationSeconds = c.every;
        }));
        webView->load(transactionPost());
        const auto failed = [&] { return recorder->count("fail") > 0; };
        const auto giveUp = settleDeadline();
        while (!failed() && std::chrono::steady_clock::now() < giveUp) {
            MainQueue::shared().runFor(0.1);
            MainQueue::shared().runUntil(failed, 0.01);
        }
        ASSERT_TRUE(failed()) << "the page never stopped";
        EXPECT_EQ(recorder->events.back(), "fail tooManyNavigations");
        EXPECT_EQ(gateway.requests("/transaction/bank").size(), c.bankRequests);
        MainQueue::shared().runFor(20);
        ASSERT_TRUE(waitUntilSettled(gateway));
        EXPECT_EQ(gateway.requests("/transaction/bank").size(), c.bankRequests);
        EXPECT_EQ(recorder->count("fail"), 1u);
        EXPECT_FALSE(webView->hasPendingTimers());
    }
}

// The caller's loads are not the page's navigations, and a navigation's redirect hops are part of
// it: with one navigation allowed, the page's one through two redirects arrives; the next fails.
TEST_F(WebViewTest, TheCallersLoadsAndRedirectHopsDoNotCountAsThePagesNavigations) {
    WebViewConfiguration one;
    one.maximumNavigationsPerWindow = 1;
    webView = makeWebView(one);
    for (int i = 0; i < 3; ++i) {
        webView->load(URLRequest(url("/merchant/return")));
        settleLoad();
    }
    webView->loadHTMLString("<script>location.href = '/transaction/hop?txn=T9&n=1';</script>", url("/start"));
    settle([&] { return webView->url() == url("/transaction/bank?txn=T9") && !webView->isLoading(); },
           "the bank page");
    EXPECT_EQ(recorder->count("fail"), 0u);
    ASSERT_TRUE(webView->tapElement("pay"));
    settle([&] { return recorder->count("fail") > 0; }, "the page's failure");
    EXPECT_EQ(recorder->events.back(), "fail tooManyNavigations");
    ASSERT_TRUE(waitUntilSettled(gateway));
    EXPECT_TRUE(gateway.requests("/transaction/bankResult").empty());
}

// A page's parse keeps to the page's memory bound, its nodes included: markup that needs more fails
// the page as too complex, at once; the same markup within a larger bound loads.
TEST_F(WebViewTest, APagesParseKeepsToThePagesMemoryBound) {
    std::string paragraphs;
    for (int i = 0; i < 50000; ++i) paragraphs += "<p>a";
    WebViewConfiguration small;
    small.scriptMemoryLimit = size_t(4) << 20;
    webView = makeWebView(small);
    webView->loadHTMLString(paragraphs, url("/paragraphs"));
    settleLoad();
    EXPECT_EQ(recorder->events.back(), "fail pageTooComplex");

    webView = makeWebView(untimed());
    recorder->events.clear();
    webView->loadHTMLString(paragraphs, url("/paragraphs"));
    settleLoad();
    EXPECT_EQ(recorder->events.back(), "finish");
}

// A bank page of about 300 KB as banks write them: inline scripts in its head and body, a bank list,
// a form, a table of charges and long terms.
std::string ordinaryBankPage() {
    std::string head = "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>Bank</title>\n";
    head += "<style>body { font-family: sans-serif; } .row td { padding: 4px; }</style>\n";
    for (int block = 0; block < 3; ++block) {
        head += "<script>\n";
        for (int i = 0; i < 230; ++i) {
            const std::string n = std::to_string(block * 1000 + i);
            head += "function check" + n + "(form) {\n  var value = form.elements['field" + n +
                    "'] ? form.elements['field" + n +
                    "'].value : '';\n  if (value.length > 32) { return false; }\n" +
                    "  return /^[0-9A-Za-z ]*$/.test(value);\n}\n";
        }
        head += "</script>\n";
    }
    std::string body =
        "</head><body>\n<div id=\"header\"><a href=\"/home\">Home</a> <a href=\"/help\">Help</a></div>\n";
    body +=
        "<form id=\"login\" method=\"post\" action=\"/transaction/bankResult\">\n<select name=\"branch\">\n";
    for (int i = 0; i < 500; ++i)
        body += "<option value=\"BR" + std::to_string(i) + "\">Branch number " + std::to_string(i) +
                "</option>\n";
    body +=
        "</select>\n<input type=\"text\" name=\"user\"><input type=\"password\" name=\"pin\">\n"
        "<button id=\"pay\" type=\"submit\">Pay</button>\n</form>\n<table id=\"charges\">\n";
    for (int i = 0; i < 600; ++i)
        body += "<tr class=\"row\"><td>Charge " + std::to_string(i) + "</td><td>Rs. " +
                std::to_string(i * 3) + ".00</td><td><a href=\"/charges/" + std::to_string(i) +
                "\">details</a></td></tr>\n";
    body += "</table>\n<div id=\"terms\">\n";
    for (int i = 0; i < 480; ++i)
        body += "<p>Clause " + std::to_string(i) +
                ". The customer agrees that payments made through this service are subject to the bank's "
                "rules on net banking, as amended from time to time, and to the law in force.</p>\n";
    body +=
        "</div>\n<script>\nvar rows = document.getElementById('charges').getElementsByTagName('tr');\n"
        "document.title = 'Bank ' + rows.length + ' ' + check1(document.getElementById('login'));\n"
        "</script>\n</body></html>\n";
    return head + body;
}

// The page's size bound leaves room for ordinary pages of any likely size; markup whose parse needs
// more than the page's memory stops by the parse's own bound, as too complex, within the size bound.
TEST_F(WebViewTest, AnOrdinaryLargePageLoadsAndDenseMarkupStopsAtTheParsesMemory) {
    const std::string bankPage = ordinaryBankPage();
    ASSERT_GT(bankPage.size(), size_t(290) << 10);
    ASSERT_LT(bankPage.size(), size_t(340) << 10);
    gateway.setDefault("/bank", Reply::html(bankPage));
    webView = makeWebView(untimed());
    webView->load(URLRequest(url("/bank")));
    settleLoad();
    EXPECT_EQ(recorder->events.back(), "finish");
    EXPECT_EQ(webView->title(), "Bank 600 true");

    for (const std::string shape : {"<p>a", "<a href=\"/pay?n=1\">Pay</a><br>\n"}) {
        SCOPED_TRACE(shape);
        std::string page;
        while (page.size() < (size_t(2) << 20)) page += shape;
        gateway.setDefault("/dense", Reply::html(page));
        webView = makeWebView(untimed());
        recorder->events.clear();
        recorder->failures.clear();
        webView->load(URLRequest(url("/dense")));
        settleLoad();
        EXPECT_EQ(recorder->events.back(), "fail pageTooComplex");
        ASSERT_FALSE(recorder->failures.empty());
        EXPECT_EQ(recorder->failures.back().message, "The page needs too much memory to parse.");
    }
}

// A script the page fetches is not parsed into elements: it keeps to its own bound, not the page's.
TEST_F(WebViewTest, AScriptLargerThanThePageBoundStillRunsWithinItsOwn) {
    WebViewConfiguration bounds;
    bounds.maximumPageBytes = size_t(64) << 10;
    std::string script = "document.title = 'ran';\n";
    script.resize(bounds.maximumPageBytes * 2, ' ');
    gateway.setDefault("/static/large.js", Reply::html(script));
    webView = makeWebView(bounds);
    webView->loadHTMLString("<title>before</title><script src=\"/static/large.js\"></script>", url("/page"));
    settleLoad();
    EXPECT_EQ(recorder->events.back(), "finish");
    EXPECT_EQ(webView->title(), "ran");
}

TEST_F(WebViewTest, AScriptOverItsBudgetStopsAFinishedPageAndItsEvaluationHearsWhy) {
    WebViewConfiguration quick;
    quick.scriptTimeLimit = 0.3;
    webView = makeWebView(quick);
    webView->loadHTMLString("<title>T</title>", url("/loop"));
    settleLoad();
    // A script that swallows its time-out still passed it.
    EXPECT_EQ(evaluate("for (;;) { try { while (true) {} } catch (e) {} }").text(),
              "<error javaScriptTimeLimit>");
    settle([&] { return recorder->count("fail") > 0; }, "the page's failure");
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"action GET /loop", "start", "finish", "fail javaScriptTimeLimit"}));
    ASSERT_EQ(webView->pageErrors().size(), 0u);
    EXPECT_EQ(webView->title(), "T");

    WebViewConfiguration small = untimed();
    small.scriptMemoryLimit = size_t(4) << 20;
    for (const char* script : {"var a = []; while (true) a.push('xxxxxxxxxxxxxxxx' + a.length);",
                               "while (true) document.body.appendChild(document.createElement('p'));",
                               "for (;;) { var s = new Array(1e6).join('x'); var t = s + s + s + s + s; }"}) {
        SCOPED_TRACE(script);
        recorder->events.clear();
        webView = makeWebView(small);
        webView->loadHTMLString("<p>x</p>", url("/memory"));
        settleLoad();
        EXPECT_EQ(evaluate(script).text(), "<error javaScriptMemoryLimit>");
        settle([&] { return recorder->count("fail") > 0; }, "the page's failure");
        EXPECT_EQ(recorder->events.back(), "fail javaScriptMemoryLimit");
    }
}

// The pages of one web view run one after the other in one script heap. Nothing a page's scripts
// made reaches the next page: not its globals, not the built-ins it changed, not its timers; and a
// page over its memory bound in that heap still stops there, without costing the next page any of
// its budget.
TEST_F(WebViewTest, NothingOfOnePageReachesTheNextAndEachPageKeepsItsBounds) {
    WebViewConfiguration small = untimed();
    small.scriptMemoryLimit = size_t(4) << 20;
    webView = makeWebView(small);
    const std::string firstPage =
        "<title>one</title><script>var leaked = 'one'; window.named = 'one';"
        "Array.prototype.extra = 'one'; Object.prototype.inherited = 'one';"
        "String.prototype.trim = function () { return 'one'; }; Math.max = function () { return -1; };"
        "setTimeout(function () { document.title = 'late'; }, 1000);</script>";
    const char* const traces =
        "[typeof leaked, typeof named, typeof [].extra, typeof ({}).inherited, ' two '.trim(),"
        " Math.max(1, 2), document.title].join()";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        webView->loadHTMLString(firstPage, url("/one"));
        settleLoad();
        ASSERT_EQ(evaluate(traces).text(), "string,string,string,string,one,-1,one");
        webView->loadHTMLString("<title>two</title>", url("/two"));
        settleLoad();
        MainQueue::shared().runFor(2);  // the first page's timer would have fired by now
        EXPECT_EQ(evaluate(traces).text(), "undefined,undefined,undefined,undefined,two,2,two");
        EXPECT_EQ(webView->title(), "two");

        // A page that fills its memory stops at its bound; the next starts with all of its own.
        recorder->events.clear();
        webView->loadHTMLString("<p>x</p>", url("/memory"));
        settleLoad();
        EXPECT_EQ(evaluate("var a = []; while (true) a.push('xxxxxxxxxxxxxxxx' + a.length);").text(),
                  "<error javaScriptMemoryLimit>");
        settle([&] { return recorder->count("fail") > 0; }, "the page's failure");
        EXPECT_EQ(recorder->events.back(), "fail javaScriptMemoryLimit");
        webView->loadHTMLString("<title>three</title>", url("/three"));
        settleLoad();
        EXPECT_EQ(evaluate("typeof a + ':' + new Array(100000).join('y').length").text(), "undefined:99999");
    }
}

}  // namespace

}  // namespace korvanta::testing
