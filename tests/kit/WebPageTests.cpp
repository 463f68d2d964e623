// What page scripts see and do: the DOM, forms and their encodings at the gateway, cookies, timers,
// scripts in document order, history; and the address and cookie rules underneath.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "kit/WebViewFixture.h"
#include "kit/web/WebCookieStore.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPage.h"
#include "kit/web/WebURL.h"

namespace korvanta::testing {

using namespace kit;
using gateway::Reply;

namespace {

const char* formPage = R"(<html><head><title>  Bank
  page </title></head><body>
<form id="f" name="pay" action="/merchant/return" method="post">
  <input type="text" name="card" id="card" value="4111">
  <input type="checkbox" name="save" value="Y" checked>
  <input type="checkbox" name="other">
  <input type="radio" name="r" value="a"><input type="radio" name="r" value="b" checked>
  <select name="bank"><option value="hdfc">HDFC</option><option value="sbi" selected>SBI</option></select>
  <textarea name="note">line1
line2</textarea>
  <input type="hidden" name="enc" value="a&amp;b=c d+&#xe9;">
  <input type="text" name="off" value="x" disabled>
  <input type="file" name="upload">
  <button type="submit" name="go" value="pay">Pay now</button>
</form>
<p id="p" class="x y">Hello <b>world</b> &amp; you</p>
<ul><li>1</li><li>2</li></ul>
</body></html>)";

class WebPageTest : public WebViewFixture {
  protected:
    void show(const std::string& html, const std::string& path = "/page") {
        webView->loadHTMLString(html, url(path));
        settleLoad();
    }
};

TEST_F(WebPageTest, ScriptsReadAndChangeTheDocument) {
    show(formPage);
    struct Case {
        const char* script;
        std::string expected;
    };
    // The C library's idea of the local offset in June 2024, as Date must have it.
    std::tm june{};
    june.tm_year = 124, june.tm_mon = 5, june.tm_mday = 1, june.tm_hour = 12, june.tm_isdst = -1;
    std::mktime(&june);
    const Case cases[] = {
        {"document.title", "Bank page"},
        {"document.getElementById('p').textContent", "Hello world & you"},
        {"document.getElementById('p').innerHTML", "Hello <b>world</b> &amp; you"},
        {"document.getElementsByTagName('li').length", "2"},
        {"document.getElementsByName('card')[0].value", "4111"},
        {"document.forms['pay'].card.value + document.pay.bank.value", "4111sbi"},
        {"document.forms[0].elements.length", "11"},
        {"document.forms[0].bank.selectedIndex", "1"},
        {"document.querySelector('#p.x b').textContent", "world"},
        {"document.querySelectorAll('form > input[type=radio]').length", "2"},
        {"document.getElementById('p').getAttribute('class')", "x y"},
        {"document.getElementById('card').form === document.forms.pay", "true"},
        {"var e = document.createElement('input'); e.name = 'added'; e.value = '1';"
         "document.forms[0].appendChild(e); document.forms[0].elements.length",
         "12"},
        {"var p = document.getElementById('p'); p.innerHTML = '<i>new</i> text'; p.firstChild.tagName + "
         "p.textContent",
         "Inew text"},
        {"navigator.userAgent.indexOf(':')", "-1"},
        {"[screen.width, screen.height, screen.colorDepth].join(',')", "390,844,24"},
        {"String(new Date(2024, 5, 1, 12, 0, 0).getTimezoneOffset())", std::to_string(-june.tm_gmtoff / 60)},
        {"document.readyState + ' ' + document.cookie.length", "complete 0"},
        {"btoa('Pay') + atob('UGF5')", "UGF5Pay"},
        {"document.querySelector('p:first-child')", "<error javaScriptException>"},
    };
    for (const Case& c : cases) EXPECT_EQ(evaluate(c.script).text(), c.expected) << c.script;
    // A change of the fragment alone stays on the page.
    EXPECT_EQ(evaluate("location.hash = 'top'; location.href").text(), url("/page#top"));
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(recorder->count("action"), 1u);
    EXPECT_EQ(webView->url(), url("/page#top"));
}

TEST_F(WebPageTest, FormsReachTheGatewayInTheBrowsersEncodings) {
    show(formPage);
    ASSERT_TRUE(webView->typeIntoElement("card", "5555 4444"));
    ASSERT_TRUE(webView->tapElement("Pay now"));
    settleLoad();
    auto post = gateway.requests("/merchant/return").back();
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(
        post.body,
        "card=5555+4444&save=Y&r=b&bank=sbi&note=line1%0D%0Aline2&enc=a%26b%3Dc+d%2B%C3%A9&upload=&go=pay");
    EXPECT_EQ(post.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(post.header("Referer"), url("/page"));
    EXPECT_EQ(recorder->actions.back().navigationType, NavigationType::formSubmitted);

    // GET puts the entries in the query; submit() from a script sends no submitter and fires no
    // submit event; a submit handler that returns false keeps a tap from sending anything.
    show(R"(<form id="g" action="/merchant/return?old=1#frag" onsubmit="return window.allowed === true">
              <input name="q" value="a b"><button name="b" value="1">Go</button></form>)");
    ASSERT_TRUE(webView->tapElement("Go"));
    MainQueue::shared().runUntilIdle();
    EXPECT_EQ(gateway.requests("/merchant/return").size(), 1u);
    evaluate("document.getElementById('g').submit()");
    settleLoad();
    EXPECT_EQ(gateway.requests("/merchant/return").back().query, "q=a+b");
    EXPECT_EQ(gateway.requests("/merchant/return").back().method, "GET");
    EXPECT_EQ(webView->url(), url("/merchant/return?q=a+b#frag"));

    show(
        R"(<form id="m" method="post" enctype="text/plain" action="/merchant/return"><input name="a" value="1 2"></form>
            <script>document.forms[0].submit();</script>)");
    // (show() waited for the page and for the post it made.)
    EXPECT_EQ(gateway.requests("/merchant/return").back().body, "a=1 2\r\n");
    EXPECT_EQ(gateway.requests("/merchant/return").back().header("Content-Type"), "text/plain");
}

TEST_F(WebPageTest, CookiesComeBackOnLaterRequestsAndScriptsSeeAllButHttpOnlyOnes) {
    Reply setting = Reply::html("<title>set</title>");
    setting.headers = {{"Set-Cookie", "sid=abc; Path=/; HttpOnly"},
                       {"Set-Cookie", "pref=1; Path=/"},
                       {"Set-Cookie", "scoped=2; Path=/transaction"},
                       {"Set-Cookie", "gone=3; Max-Age=0"}};
    gateway.enqueue("/login", setting);
    webView->load(URLRequest(url("/login")));
    settleLoad();
    EXPECT_EQ(evaluate("document.cookie").text(), "pref=1");
    evaluate("document.cookie = 'js=4; path=/'; document.cookie = 'sid=forged; path=/'");

    webView->load(URLRequest(url("/merchant/return")));
    settleLoad();
    EXPECT_EQ(gateway.requests("/merchant/return").back().header("Cookie"), "sid=abc; pref=1; js=4");
    webView->load(URLRequest(url("/transaction/bank")));
    settleLoad();
    EXPECT_EQ(gateway.requests("/transaction/bank").back().header("Cookie"),
              "scoped=2; sid=abc; pref=1; js=4");

    // Each web view has a store of its own.
    webView = makeWebView();
    webView->load(URLRequest(url("/merchant/return")));
    settleLoad();
    EXPECT_FALSE(gateway.requests("/merchant/return").back().header("Cookie").has_value());
}

TEST_F(WebPageTest, ScriptsRunInDocumentOrderThenTheLoadEventsThenTimersOnTheClock) {
    // Timers read the platform clock: on the manual one they wait for it to move, however long the
    // page's script fetches take.
    Reply script = Reply::html("order.push('src:' + document.getElementById('late').id);");
    script.contentType = "application/javascript";
    gateway.enqueue("/static/b.js", script);
    show(R"html(<body onload="order.push('load')"><script>var order = ['inline'];
              document.addEventListener('DOMContentLoaded', function () { order.push('ready'); });
              setTimeout(function () { order.push('timer'); }, 30);
              var dropped = setTimeout(function () { order.push('cleared'); }, 10); clearTimeout(dropped);</script>
            <script src="/static/b.js"></script><script src="/static/missing.js"></script>
            <script>order.push('after');</script><p id="late"></p></body>)html");
    EXPECT_EQ(evaluate("order.join()").text(), "inline,src:late,after,ready,load");
    MainQueue::shared().runFor(0.029);
    EXPECT_EQ(evaluate("order.length").text(), "5");
    MainQueue::shared().runFor(0.001);
    EXPECT_EQ(evaluate("order.join()").text(), "inline,src:late,after,ready,load,timer");
}

TEST_F(WebPageTest, HistoryBackAndStopLoading) {
    webView->load(URLRequest(url("/merchant/return")));
    settleLoad();
    webView->load(URLRequest(url("/transaction/bank")));
    settleLoad();
    EXPECT_TRUE(webView->canGoBack());
    evaluate("history.back()");
    settleLoad();
    EXPECT_EQ(webView->url(), url("/merchant/return"));
    EXPECT_EQ(recorder->actions.back().navigationType, NavigationType::backForward);
    EXPECT_FALSE(webView->canGoBack());

    gateway.enqueue("/slow", Reply::html("<p>late</p>").delayed(5));
    recorder->events.clear();
    webView->load(URLRequest(url("/slow")));
    settle([&] { return recorder->count("start") == 1; }, "the start");
    webView->stopLoading();
    settleLoad();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"action GET /slow", "start", "fail-provisional cancelled"}));
    EXPECT_EQ(webView->url(), url("/merchant/return"));
}

std::string repeated(const std::string& part, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += part;
    return out;
}

// The markup is a prefix, a part repeated, and a suffix, built when the case runs: the large
// documents built at registration would be built again in every process the program starts.
struct NestingCase {
    std::string prefix;
    std::string part;
    int times;
    std::string suffix;
    bool parses;
    std::string markup() const { return prefix + repeated(part, times) + suffix; }
};

// The test's name shows the markup's start, not the whole string.
void PrintTo(const NestingCase& c, std::ostream* out) { *out << (c.prefix + c.part).substr(0, 40); }

// Each group of the table is a suite of its own, so the large documents parse side by side.
class MarkupNestingTest : public ::testing::TestWithParam<NestingCase> {};

TEST_P(MarkupNestingTest, MarkupNestedPastTheCapIsRefusedAndOrdinaryMarkupIsNot) {
    const std::string markup = GetParam().markup();
    SCOPED_TRACE(markup.substr(0, 40));
    web::ParseFailure failure = web::ParseFailure::tooSlow;
    // Room enough that the depth alone decides: the memory bound has a test of its own.
    web::ParseLimits roomy;
    roomy.maximumMemory = size_t(512) << 20;
    auto document = web::Document::parseHTML(markup, "https://bank.example/", roomy, &failure);
    EXPECT_EQ(document != nullptr, GetParam().parses);
    if (!document) {
        EXPECT_EQ(failure, web::ParseFailure::tooDeep);
    }
}

// html and body are the first two levels.
INSTANTIATE_TEST_SUITE_P(Deep, MarkupNestingTest,
                         ::testing::Values(NestingCase{"", "<div>", 510, "", true},
                                           NestingCase{"", "<div>", 511, "", false},
                                           NestingCase{"", "<span><i>", 100000, "", false},
                                           NestingCase{"", "<b>", 100000, "", false}));
// Elements whose start closes the open one, end tags and void elements stay shallow.
INSTANTIATE_TEST_SUITE_P(SelfClosing, MarkupNestingTest,
                         ::testing::Values(NestingCase{"", "<p>a", 100000, "", true},
                                           NestingCase{"<ul>", "<li>a", 100000, "</ul>", true},
                                           NestingCase{"<select>", "<option>a", 100000, "</select>", true}));
INSTANTIATE_TEST_SUITE_P(Closed, MarkupNestingTest,
                         ::testing::Values(NestingCase{"<table>", "<tr><td>a", 50000, "</table>", true},
                                           NestingCase{"", "<div><br><img src=x></div>", 100000, "", true},
                                           NestingCase{repeated("<div title='<div>'>", 100) + "<script>",
                                                       "<div>", 1000, "</script>", true}));

TEST(WebDocumentTest, TheParsesMemoryAndDeadlineBoundItToo) {
    using Clock = std::chrono::steady_clock;
    // A clock the test moves: each read is a second later than the one before.
    size_t reads = 0;
    auto ticking = [&reads] { return Clock::time_point{} + std::chrono::seconds(++reads); };
    std::string attributes;
    for (int i = 0; i < 2000; ++i) attributes += " a" + std::to_string(i) + "=x";
    const std::string oneElement = "<table><tr><td" + attributes + ">";
    // Gumbo's own reads of that clock, on a parse that stops as its copy reaches the element: the
    // cell lies deeper than this parse allows (html, body, table, the tbody gumbo adds, tr, td), which
    // only the copy finds out, the pass before gumbo not counting the tbody.
    web::ParseLimits shallow;
    shallow.maximumDepth = 5;
    shallow.deadline = Clock::time_point{} + std::chrono::hours(24);
    shallow.now = ticking;
    web::ParseFailure failure = web::ParseFailure::tooSlow;
    EXPECT_EQ(web::Document::parseHTML(oneElement, "https://bank.example/", shallow, &failure), nullptr);
    EXPECT_EQ(failure, web::ParseFailure::tooDeep);
    const size_t gumbosReads = reads;
    ASSERT_GT(gumbosReads, 0u) << "refused before gumbo ran";

    struct Case {
        const char* name;
        std::string markup;
        web::ParseLimits limits;
        web::ParseFailure failure;
        std::optional<size_t> reads;  // of the test's clock, when it runs on it
    };
    web::ParseLimits tight;
    tight.maximumMemory = 1 << 20;
    web::ParseLimits late;
    late.deadline = Clock::now();
    // The deadline passes on the first read after gumbo's: in the middle of copying the attributes.
    web::ParseLimits duringTheCopy;
    duringTheCopy.deadline = Clock::time_point{} + std::chrono::seconds(gumbosReads + 1);
    duringTheCopy.now = ticking;
    const Case cases[] = {
        {"past the memory", repeated("<p>a", 100000), tight, web::ParseFailure::tooLarge, std::nullopt},
        {"past the deadline", repeated("<p>a", 100000), late, web::ParseFailure::tooSlow, std::nullopt},
        {"past the deadline inside one element", oneElement, duringTheCopy, web::ParseFailure::tooSlow,
         gumbosReads + 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        reads = 0;
        failure = web::ParseFailure::tooDeep;
        EXPECT_EQ(web::Document::parseHTML(c.markup, "https://bank.example/", c.limits, &failure), nullptr);
        EXPECT_EQ(failure, c.failure);
        if (c.reads) {
            EXPECT_EQ(reads, *c.reads);
        }
    }
}

// Gumbo keeps the first of a repeated attribute name; a foreign attribute whose local name another
// attribute has (xlink:href beside href) is dropped too, so each element holds each name once.
TEST(WebDocumentTest, AnElementHoldsEachAttributeNameOnceTheFirstWritten) {
    using Attributes = std::vector<std::pair<std::string, std::string>>;
    const struct {
        const char* markup;
        const char* tag;
        Attributes attributes;
    } cases[] = {
        {"<div a=1 A=2 b=3 a=4 B=5>", "div", {{"a", "1"}, {"b", "3"}}},
        {"<p><body c=1><body c=2 d=3>", "body", {{"c", "1"}, {"d", "3"}}},
        {"<svg><a href=x xlink:href=y XLINK:HREF=z></a></svg>", "a", {{"href", "x"}}},
        {"<svg><a xlink:title=t title=u xml:lang=a lang=b></a></svg>", "a", {{"title", "t"}, {"lang", "a"}}},
        {"<svg viewBox='0 0 1 1' viewbox=x></svg>", "svg", {{"viewbox", "0 0 1 1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.markup);
        auto document = web::Document::parseHTML(c.markup, "https://bank.example/");
        const auto found = document->elementsByTag(c.tag);
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found.front()->attributes(), c.attributes);
    }
}

TEST(WebURLTest, ReferencesResolveAsBrowsersDoAndAbsoluteOnesStayAsWritten) {
    struct Case {
        const char* base;
        const char* reference;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"https://a.example/b/c/d;p?q", "g", "https://a.example/b/c/g"},
        {"https://a.example/b/c/d;p?q", "./g/", "https://a.example/b/c/g/"},
        {"https://a.example/b/c/d;p?q", "/g", "https://a.example/g"},
        {"https://a.example/b/c/d;p?q", "//g", "https://g"},
        {"https://a.example/b/c/d;p?q", "?y", "https://a.example/b/c/d;p?y"},
        {"https://a.example/b/c/d;p?q", "#s", "https://a.example/b/c/d;p?q#s"},
        {"https://a.example/b/c/d;p?q", "", "https://a.example/b/c/d;p?q"},
        {"https://a.example/b/c/d;p?q", "../../../g", "https://a.example/g"},
        {"https://a.example/b/c/d;p?q", "  /x\n/y\t ", "https://a.example/x/y"},
        {"https://a.example", "g", "https://a.example/g"},
        {"https://a.example/", "upi://pay?pa=a@b&am=1", "upi://pay?pa=a@b&am=1"},
        {"https://a.example/", "ZorvelApp://x", "ZorvelApp://x"},
        {"about:blank", "g", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(web::resolveURL(c.base, c.reference), c.expected) << c.reference;

    for (const auto& [address, allowed] :
         std::vector<std::pair<std::string, bool>>{{"https://bank.example/pay", true},
                                                   {"http://127.0.0.1:8080/x", true},
                                                   {"http://127.1.2.3/x", true},
                                                   {"http://localhost/x", true},
                                                   {"http://[::1]:80/x", true},
                                                   {"http://bank.example/x", false},
                                                   {"http://127.0.0.1.bank.example/x", false},
                                                   {"http://user@127.0.0.1/x", false},
                                                   {"ftp://127.0.0.1/x", false},
                                                   {"https:///x", false}})
        EXPECT_EQ(web::isFetchAllowed(address), allowed) << address;
}

TEST(WebCookieStoreTest, CookiesMatchByDomainPathSchemeAndExpiry) {
    WebCookieStore store;
    struct Set {
        const char* url;
        const char* header;
        bool stored;
    };
    const Set sets[] = {
        {"https://pay.bank.example/a/b", "host=1", true},
        {"https://pay.bank.example/a/b", "dom=2; Domain=.bank.example; Path=/", true},
        {"https://pay.bank.example/", "other=3; Domain=evil.example", false},
        {"http://127.0.0.1/", "ip=4; Domain=0.0.1", false},
        {"http://127.0.0.1/", "insecure=5; Secure", false},
        {"https://pay.bank.example/", "old=6; Expires=Wed, 21 Oct 2015 07:28:00 GMT", true},
        {"https://pay.bank.example/", "later=7; Expires=Wed, 21 Oct 2099 07:28:00 GMT; Secure", true},
        {"https://pay.bank.example/", "noequals", false},
    };
    for (const Set& s : sets) EXPECT_EQ(store.setCookie(s.url, s.header), s.stored) << s.header;
    EXPECT_EQ(store.cookieHeader("https://pay.bank.example/a/c"), "host=1; dom=2; later=7");
    EXPECT_EQ(store.cookieHeader("https://pay.bank.example/"), "dom=2; later=7");
    EXPECT_EQ(store.cookieHeader("https://www.bank.example/a/x"), "dom=2");
    EXPECT_EQ(store.cookieHeader("https://notbank.example/"), "");
    EXPECT_EQ(store.cookieHeader("https://pay.bank.example/ab"), "dom=2; later=7");
    ASSERT_TRUE(parseCookieDate("Sun, 06 Nov 1994 08:49:37 GMT"));
    EXPECT_EQ(std::chrono::system_clock::to_time_t(*parseCookieDate("Sun, 06 Nov 1994 08:49:37 GMT")),
              784111777);
    EXPECT_FALSE(parseCookieDate("yesterday"));
}

// A page host without a network: panels wait until the test answers them.
struct QuietHost : web::PageHost {
    std::function<void(web::PanelAnswer)> heldPanel;
    void post(std::function<void()> task) override { task(); }
    std::function<void()> schedule(double, std::function<void()>) override {
        return [] {};
    }
    void fetchScript(const std::string&, std::function<void(std::optional<std::string>)> done) override {
        done(std::nullopt);
    }
    void showPanel(const web::PanelRequest&, std::function<void(web::PanelAnswer)> answer) override {
        heldPanel = std::move(answer);
    }
    void navigate(web::NavigationRequest) override {}
    void goBack() override {}
    std::string cookies(const std::string&) override { return {}; }
    void setCookie(const std::string&, const std::string&) override {}
    void loadFinished() override {}
    void scriptFailed(const web::ScriptError&) override {}
};

std::string evaluated(web::Page& page, const std::string& script) {
    std::string text = "<not run>";
    page.evaluate(script, [&](web::ScriptResult result) {
        if (result.error)
            text = "<error " + result.error->message + ">";
        else if (result.value && std::holds_alternative<std::string>(*result.value))
            text = std::get<std::string>(*result.value);
        else
            text = "<other>";
    });
    return text;
}

std::shared_ptr<web::Page> pageIn(const std::shared_ptr<web::ScriptHeap>& heap, web::PageHost& host,
                                  const std::string& html, const std::string& name) {
    web::PageSettings settings;
    settings.userAgent = "Agent " + name;
    settings.referrer = "https://" + name + ".example/";
    settings.screenWidth = name == "one" ? 100 : 300;
    auto page =
        web::Page::make(web::Document::parseHTML(html, "https://bank.example/" + name), host, settings, heap);
    page->load();
    return page;
}

// The environment a heap makes ahead, while a page still runs in it, is the next page's as a fresh
// one would be: nothing of the page that was in the heap, the next page's own document and facts;
// and making it costs the page in the heap none of its memory budget.
TEST(ScriptHeapTest, ThePageAfterTheHeapsPreparationStartsAfreshWithItsOwnDocumentAndFacts) {
    auto heap = web::ScriptHeap::make();
    ASSERT_TRUE(heap);
    QuietHost host;
    auto one = pageIn(heap, host,
                      "<title>one</title><script>var leaked = 'one'; Array.prototype.extra = 'one';"
                      "String.prototype.trim = function () { return 'one'; };"
                      "Math.max = function () { return -1; };</script>",
                      "one");
    const char* const traces =
        "[typeof leaked, typeof [].extra, ' x '.trim(), Math.max(1, 2), navigator.userAgent,"
        " document.referrer, screen.width, innerWidth, document.title, window.document === document,"
        " document.getElementsByTagName('title').length].join()";
    const std::string oneSees = "string,string,one,-1,Agent one,https://one.example/,100,100,one,true,1";
    ASSERT_EQ(evaluated(*one, traces), oneSees);

    const size_t before = heap->bytesInUse();
    heap->prepare();
    EXPECT_LT(heap->bytesInUse(), before + (size_t(16) << 10));
    EXPECT_EQ(evaluated(*one, traces), oneSees);
    one->close();

    auto two = pageIn(heap, host, "<title>two</title>", "two");
    EXPECT_EQ(evaluated(*two, traces),
              "undefined,undefined,x,2,Agent two,https://two.example/,300,300,two,true,1");
    two->close();
    auto three = pageIn(heap, host, "<title>three</title>", "three");
    EXPECT_EQ(evaluated(*three, "document.title + ',' + typeof leaked"), "three,undefined");
}

// Every environment of a heap runs the window's prelude from the one copy the heap loaded: what the
// prelude made is the page's own (its functions and their prototypes, the element and event
// prototypes, the history, the errors it throws, which come from the page's built-ins), and what a
// page changes there stays with that page, whether the next environment was made ahead or not.
TEST(ScriptHeapTest, WhatAPageChangesOnTheWindowsPreludeStaysWithThatPage) {
    auto heap = web::ScriptHeap::make();
    ASSERT_TRUE(heap);
    QuietHost host;
    const char* const traces =
        "[typeof document.getElementById.mark, typeof alert.prototype.mark, typeof "
        "HTMLElement.prototype.mark,"
        " typeof Event.prototype.preventDefault, typeof history.back, typeof document.body.mark,"
        " (function () { try { HTMLElement(); } catch (e) { return (e instanceof TypeError) + ':' + typeof "
        "e.mark; } })()].join()";
    const std::string fresh = "undefined,undefined,undefined,function,function,undefined,true:undefined";
    auto page =
        pageIn(heap, host,
               "<body><script>document.getElementById.mark = 1; alert.prototype.mark = 1;"
               "HTMLElement.prototype.mark = 1; Event.prototype.preventDefault = null;"
               "delete history.back; try { HTMLElement(); } catch (e) { Object.getPrototypeOf(e).mark = 1; }"
               "</script></body>",
               "one");
    ASSERT_EQ(evaluated(*page, traces), "number,number,number,object,undefined,number,true:number");
    for (const bool madeAhead : {true, false}) {
        SCOPED_TRACE(madeAhead);
        if (madeAhead) heap->prepare();
        page->close();
        page = pageIn(heap, host, "<body></body>", "two");
        EXPECT_EQ(evaluated(*page, traces), fresh);
        EXPECT_EQ(evaluated(*page, "alert.prototype.mark = 2; typeof document.getElementById.mark"),
                  "undefined");
    }
}

// The engine is not entered from outside while a page's script waits for a panel's answer.
TEST(ScriptHeapTest, APreparationWhileAScriptWaitsForAPanelWaitsItself) {
    auto heap = web::ScriptHeap::make();
    ASSERT_TRUE(heap);
    QuietHost host;
    auto page = pageIn(heap, host, "<script>var answer = confirm('go?') ? 'yes' : 'no';</script>", "one");
    ASSERT_TRUE(host.heldPanel);
    heap->prepare();
    host.heldPanel(web::PanelAnswer{true, std::nullopt});
    EXPECT_EQ(evaluated(*page, "answer"), "yes");
    page->close();
    heap->prepare();
    auto next = pageIn(heap, host, "<title>next</title>", "two");
    EXPECT_EQ(evaluated(*next, "document.title + ',' + typeof answer"), "next,undefined");
}

}  // namespace

}  // namespace korvanta::testing
