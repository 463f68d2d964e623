// WebView: the navigation state machine (policy per hop, provisional and committed loads), the
// pages' host (timers, panels, cookies, script fetches) and the calls a person's actions make.
#include "kit/web/WebView.h"

#include <algorithm>
#include <chrono>
#include <deque>

#include "kit/Application.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/web/WebDocument.h"
#include "kit/web/WebPage.h"
#include "kit/web/WebURL.h"

namespace korvanta::kit {

namespace {

// Drives a page from request to finished load on the main queue. A navigation starts as
// `provisional`, gets a policy answer for every hop, is fetched, gets a policy answer for its
// reply, and is then committed and becomes `loading` until its page reports that it has finished.
// Transfer callbacks hop to the main queue and name their navigation id and step, so stale ones
// fall away. Delegate calls and page work go through later(), which drops them once the view is
// gone or `generation` has moved on. The pages call back through the PageHost methods, and
// WebView's public methods are thin entries into the same state.
constexpr size_t maximumKeptErrors = 100;

using LoadClock = std::chrono::steady_clock;

// Keeps the session's error as the underlying one. Passing the size bound gets a code of its own,
// matching the one used when Content-Length or the finished body is too large.
WebError transportError(const URLError& error) {
    if (error.code == URLError::Code::cancelled)
        return WebError{WebError::Code::cancelled, error.message, error};
    if (error.code == URLError::Code::dataLengthExceedsMaximum)
        return WebError{WebError::Code::pageTooLarge, "The page is larger than the web view takes.", error};
    return WebError{WebError::Code::transport, error.message, error};
}

WebError scriptError(const web::ScriptError& error) {
    using Kind = web::ScriptError::Kind;
    switch (error.kind) {
        case Kind::exception:
            return WebError{WebError::Code::javaScriptException, error.message, std::nullopt};
        case Kind::timeLimit:
            return WebError{WebError::Code::javaScriptTimeLimit, error.message, std::nullopt};
        case Kind::memoryLimit:
            return WebError{WebError::Code::javaScriptMemoryLimit, error.message, std::nullopt};
        case Kind::panelLimit:
            return WebError{WebError::Code::javaScriptPanelLimit, error.message, std::nullopt};
        case Kind::unsupportedResult:
            return WebError{WebError::Code::javaScriptResultTypeUnsupported, error.message, std::nullopt};
        // noPage leaves the switch and shares the return below, so the function returns a value
        // for any kind.
        case Kind::noPage:
            break;
    }
    return WebError{WebError::Code::noPage, error.message, std::nullopt};
}

// Other 3xx replies, such as 304, are not followed; headReceived treats them as pages, as it does
// a redirect status without a Location.
bool isRedirectStatus(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A blank is only remembered and gets written before the next visible character, so leading and
// trailing blanks vanish: "  Pay \n now " becomes "Pay now".
std::string collapse(const std::string& text) {
    std::string out;
    bool space = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
            space = !out.empty();
            continue;
        }
        if (space) out += ' ';
        space = false;
        out += c;
    }
    return out;
}

}  // namespace

// Held by shared_ptr so that queued work and transfer callbacks can keep weak references and
// notice that it is gone. The web view owns it, and `view` points back without owning.
struct WebView::Impl : web::PageHost, std::enable_shared_from_this<Impl> {
    WebView* view = nullptr;  // null once the web view is gone
    WebViewConfiguration configuration;
    std::shared_ptr<URLSession> session;
    WebCookieStore cookieJar;
    std::weak_ptr<WebViewNavigationDelegate> navigationDelegate;
    std::weak_ptr<WebViewUIDelegate> uiDelegate;

    // The committed page; none until something needs it after a commit (see ensurePage()).
    std::shared_ptr<web::Page> page;
    // The script heap every page of this web view runs in, one after the other; made with the first.
    std::shared_ptr<web::ScriptHeap> scriptHeap;
    std::string committedURL;
    std::string committedReferrer;
    WebNavigation pageNavigation = 0;
    std::vector<std::string> backList;
    std::vector<WebError> errors;

    // Removal from the superview: calls stop at once, the page goes on the next turn.
    bool detached = false;
    // Bumped when the page is dropped for good: work queued before then is void.
    uint64_t generation = 0;
    // Ids start at 1, which leaves 0 in pageNavigation to mean that nothing has been committed
    // yet.
    WebNavigation nextNavigation = 1;
    // One counter serves all navigations and is raised before use, so no two hops share a step and
    // a real step is never 0.
    uint64_t stepCounter = 0;
    // The pages' own navigations: when the recent ones were asked for (platform clock), and how
    // many there were since the web view was put in its superview.
    std::deque<Duration> recentPageNavigations;
    size_t pageNavigations = 0;

    // How a transfer ended, as the session's completion gave it. It is moved along as one value
    // because it may have to wait in Provisional::outcome.
    struct Outcome {
        std::optional<Bytes> data;
        std::optional<HTTPURLResponse> response;
        std::optional<URLError> error;
    };
    // A navigation before its commit. The record lives on through redirects, with a new step and
    // request for each hop, while id, startedAt, redirects and started carry over.
    struct Provisional {
        WebNavigation id = 0;
        uint64_t step = 0;  // changes with every hop, so that late callbacks of an earlier one are void
        URLRequest request;
        NavigationType type = NavigationType::other;
        bool replace = false;
        bool fromHistory = false;
        std::optional<std::string> inlineHTML;
        int redirects = 0;
        // Set when the delegate is told of the start. A navigation dropped before that ends
        // without a report, since the delegate never heard that it began.
        bool started = false;
        std::shared_ptr<URLSessionTask> task;
        LoadClock::time_point startedAt = LoadClock::now();  // the load's deadline counts from here
        std::optional<HTTPURLResponse> head;                 // the reply whose policy is being decided
        std::optional<Outcome> outcome;  // the transfer's end, when it came before the decision
    };
    std::optional<Provisional> provisional;
    // A committed navigation whose body is still arriving or whose page is still loading. It is
    // cleared exactly when the navigation finishes, fails, is stopped or is replaced.
    struct Loading {
        WebNavigation id = 0;
        uint64_t step = 0;
        std::shared_ptr<URLSessionTask> task;  // none once the body is in
        LoadClock::time_point startedAt = LoadClock::now();
    };
    std::optional<Loading> loading;

    // ---- Queue helpers ----
    void later(std::function<void(Impl&)> work) {
        std::weak_ptr<Impl> weak = weak_from_this();
        const uint64_t current = generation;
        MainQueue::shared().async([weak, current, work = std::move(work)] {
            auto self = weak.lock();
            if (!self || !self->view || self->generation != current) return;
            work(*self);
        });
    }

    // The delegate is looked up at delivery, not at the time of the event. Calling it from a fresh
    // turn also means that it may start or stop navigations without disturbing the method that
    // reported.
    void notify(std::function<void(WebViewNavigationDelegate&, WebView&)> call) {
        later([call = std::move(call)](Impl& self) {
            if (self.detached) return;
            if (auto delegate = self.navigationDelegate.lock()) call(*delegate, *self.view);
        });
    }

    // Guards every late answer and callback: the same id with an older step is a hop that has
    // since been redirected away.
    bool isCurrent(WebNavigation id, uint64_t step) const {
        return provisional && provisional->id == id && provisional->step == step;
    }

    web::PageSettings pageSettings() const {
        web::PageSettings settings;
        settings.userAgent = configuration.userAgent;
        settings.referrer = committedReferrer;
        const Size screen = Application::shared().screenSize();
        settings.screenWidth = int(screen.width);
        settings.screenHeight = int(screen.height);
        settings.scriptTimeLimit = configuration.scriptTimeLimit;
        settings.scriptTotalTimeLimit = configuration.scriptTotalTimeLimit;
        settings.memoryLimit = configuration.scriptMemoryLimit;
        settings.maximumPanels = configuration.maximumPanels;
        return settings;
    }

    // Seconds left of a load that started at `startedAt`.
    double loadTimeLeft(LoadClock::time_point startedAt) const {
        return configuration.pageLoadTimeLimit -
               std::chrono::duration<double>(LoadClock::now() - startedAt).count();
    }

    // A session whose transfers end by the load's deadline: the whole of it, every redirect hop
    // and script fetch included, not each transfer on its own.
    std::shared_ptr<URLSession> sessionWithin(double secondsLeft, size_t maximumBytes) const {
        // Copying the base configuration keeps the CA file, the request timeout and the refusal to
        // follow redirects, and changes only the two bounds. The floor of 0.001 keeps the limit
        // positive.
        URLSessionConfiguration within = session->configuration();
        within.timeoutIntervalForResource = std::max(secondsLeft, 0.001);
        within.maximumResponseBytes = maximumBytes;
        return URLSession::make(std::move(within));
    }

    static WebError loadTimedOut() {
        return WebError{WebError::Code::transport, "The page did not load in time.",
                        URLError{URLError::Code::timedOut, "The page did not load in time."}};
    }

    std::shared_ptr<web::Page> makePage(std::unique_ptr<web::Document> document) {
        // The heap may exist already, as fetch() makes it ahead of time; otherwise the first page
        // does.
        if (!scriptHeap) scriptHeap = web::ScriptHeap::make();
        return web::Page::make(std::move(document), *this, pageSettings(), scriptHeap);
    }

    // Lets scripts run before the first load, and between a commit and the arrival of its body, in
    // an empty document at the committed address. installPage() replaces that page later.
    web::Page& ensurePage() {
        if (!page)
            page = makePage(web::Document::makeEmpty(committedURL.empty() ? "about:blank" : committedURL));
        return *page;
    }

    void dropPage() {
        // Closing comes before letting go because others may still hold the page, such as a click
        // or load in progress; reset() alone would leave it running there.
        if (page) page->close();
        page.reset();
    }

    // Fills in only what the request lacks, so headers and a timeout set by the caller win.
    // fetch() passes a copy, which keeps the store's cookies out of the request that a redirect
    // carries on.
    void prepareRequest(URLRequest& request) {
        if (!request.value("Cookie")) {
            const std::string cookie = cookieJar.cookieHeader(request.url);
            if (!cookie.empty()) request.setValue(cookie, "Cookie");
        }
        if (!request.value("User-Agent")) request.setValue(configuration.userAgent, "User-Agent");
        if (!request.value("Accept")) request.setValue("text/html,application/xhtml+xml,*/*;q=0.8", "Accept");
        if (!request.timeoutInterval) request.timeoutInterval = configuration.timeoutInterval;
    }

    // A reply may carry several Set-Cookie fields, and each is handed over on its own, with the
    // address that sent it.
    void storeCookies(const HTTPURLResponse& response) {
        for (const auto& [name, value] : response.allHeaderFields())
            if (headerNameEquals(name, "Set-Cookie")) cookieJar.setCookie(response.url(), value);
    }

    // ---- Navigation ----
    WebNavigation startNavigation(URLRequest request, NavigationType type, bool replace, bool fromHistory,
                                  std::optional<std::string> inlineHTML = std::nullopt) {
        // The older navigation has to end before the new record takes its place, as only one can
        // be provisional. A committed page that is still loading is left alone until the new one
        // commits.
        cancelProvisional(true);
        Provisional next;
        next.id = nextNavigation++;
        next.step = ++stepCounter;
        next.request = std::move(request);
        next.type = type;
        next.replace = replace;
        next.fromHistory = fromHistory;
        next.inlineHTML = std::move(inlineHTML);
        provisional = std::move(next);
        askAction(false);
        // askAction() merely queues its question, so the record is still there to read, and the
        // caller has the id before the delegate hears of the navigation.
        return provisional->id;
    }

    void askAction(bool isRedirect) {
        NavigationAction action{provisional->request, provisional->type, true, isRedirect};
        const WebNavigation id = provisional->id;
        const uint64_t step = provisional->step;
        later([action = std::move(action), id, step](Impl& self) {
            if (!self.isCurrent(id, step) || self.detached) return;
            std::weak_ptr<Impl> weak = self.weak_from_this();
            // The delegate may keep the handler and answer much later, or answer twice. The shared
            // flag lets the first answer alone through, and actionDecided() checks again that this
            // hop is still the current one.
            auto answered = std::make_shared<bool>(false);
            auto handler = [weak, id, step, answered](NavigationActionPolicy policy) {
                if (*answered) return;
                *answered = true;
                auto impl = weak.lock();
                if (impl && impl->view) impl->actionDecided(id, step, policy);
            };
            // Without a delegate every action is allowed; the address rules in actionDecided()
            // still apply.
            if (auto delegate = self.navigationDelegate.lock())
                delegate->decidePolicyForNavigationAction(*self.view, action, handler);
            else
                handler(NavigationActionPolicy::allow);
        });
    }

    void failProvisional(WebNavigation id, WebError error) {
        if (provisional && provisional->id == id) {
            // The address has to be read before the record is reset. After this call a reference
            // into `provisional` held by the caller is dangling, which is why callers return at
            // once.
            error.failingURL = provisional->request.url;
            if (provisional->task) provisional->task->cancel();
            provisional.reset();
        }
        notify([id, error = std::move(error)](WebViewNavigationDelegate& d, WebView& v) {
            d.didFailProvisionalNavigation(v, id, error);
        });
    }

    // A reply over the page's size bound is a page that arrived and failed to load, as one that
    // passes the bound mid-body is: the old page goes, and the navigation fails after its commit.
    void failCommitted(WebNavigation id, WebError error) {
        auto done = std::move(*provisional);
        provisional.reset();
        if (done.task) done.task->cancel();
        // Committing puts the new address in place and drops the old page, yet no document
        // follows. `loading` stays empty, so the view does not count as loading afterwards.
        commit(done, done.request.url);
        notify([id, error = std::move(error)](WebViewNavigationDelegate& d, WebView& v) {
            d.didFailNavigation(v, id, error);
        });
    }

    // Takes the record out before cancelling the task, so a late callback of that task finds no
    // current navigation. closeAll() passes false because nobody is to be told.
    void cancelProvisional(bool report) {
        if (!provisional) return;
        auto old = std::move(*provisional);
        provisional.reset();
        if (old.task) old.task->cancel();
        if (old.started && report)
            notify([id = old.id](WebViewNavigationDelegate& d, WebView& v) {
                d.didFailProvisionalNavigation(
                    v, id,
                    WebError{WebError::Code::cancelled, "The navigation was cancelled.", std::nullopt});
            });
    }

    void actionDecided(WebNavigation id, uint64_t step, NavigationActionPolicy policy) {
        if (!isCurrent(id, step)) return;
        auto& p = *provisional;
        if (policy == NavigationActionPolicy::cancel) {
            // Copied because `p` refers into `provisional`, which the next line destroys. At a
            // redirect hop this is true and the delegate gets a failure; at the first hop the
            // cancel is silent.
            const bool started = p.started;
            provisional.reset();
            if (started)
                notify([id](WebViewNavigationDelegate& d, WebView& v) {
                    d.didFailProvisionalNavigation(
                        v, id,
                        WebError{WebError::Code::frameLoadInterrupted,
                                 "The navigation's policy cancelled it.", std::nullopt});
                });
            return;
        }
        // A redirect brings the same navigation here again, and this keeps the start from being
        // reported once per hop.
        if (!p.started) {
            p.started = true;
            notify(
                [id](WebViewNavigationDelegate& d, WebView& v) { d.didStartProvisionalNavigation(v, id); });
        }
        const std::string scheme = web::schemeOf(p.request.url);
        // Needs no network, so it commits at once. It comes before the scheme checks: an inline
        // page may take any base address, even one the view would not fetch. An "about" address
        // without inline text parses as an empty page.
        if (p.inlineHTML || scheme == "about") {
            auto done = std::move(*provisional);
            provisional.reset();
            const std::string url = done.request.url.empty() ? "about:blank" : done.request.url;
            commit(done, url);
            auto failure = web::ParseFailure::tooDeep;
            auto document =
                web::Document::parseHTML(done.inlineHTML.value_or(""), url, parseLimits(), &failure);
            // The commit has already happened, so this is didFailNavigation and not the
            // provisional failure. No page is installed; the next script gets an empty one from
            // ensurePage().
            if (!document) {
                const WebError error = parseError(failure);
                notify([id, error](WebViewNavigationDelegate& d, WebView& v) {
                    d.didFailNavigation(v, id, error);
                });
                return;
            }
            installPage(id, std::move(document));
            return;
        }
        if (scheme != "http" && scheme != "https") {
            failProvisional(
                id, WebError{WebError::Code::unsupportedURL,
                             "The web view does not load \"" + scheme + "\" addresses.", std::nullopt});
            return;
        }
        // Redirect targets pass through here as well, so an https page cannot lead on to plain
        // http on another host.
        if (!web::isFetchAllowed(p.request.url)) {
            failProvisional(
                id, WebError{WebError::Code::insecureURL,
                             "Pages load over https, or over http from this machine only.", std::nullopt});
            return;
        }
        fetch();
    }

    void fetch() {
        auto& p = *provisional;
        URLRequest request = p.request;
        prepareRequest(request);
        const WebNavigation id = p.id;
        const uint64_t step = p.step;
        // Redirect hops share one startedAt: with a limit of 60 seconds and 45 spent on earlier
        // hops, this transfer gets 15.
        const double left = loadTimeLeft(p.startedAt);
        if (left <= 0) {
            failProvisional(id, loadTimedOut());
            return;
        }
        std::weak_ptr<Impl> weak = weak_from_this();
        // The completion may come on another thread, so it captures only a weak pointer and the
        // two numbers, and the state is touched after the hop to the main queue.
        p.task = sessionWithin(left, configuration.maximumPageBytes)
                     ->dataTask(std::move(request), [weak, id, step](auto data, auto response, auto error) {
                         onMain([weak, id, step,
                                 outcome = Outcome{std::move(data), std::move(response),
                                                   std::move(error)}]() mutable {
                             auto self = weak.lock();
                             if (self && self->view) self->transferEnded(id, step, std::move(outcome));
                         });
                     });
        // Set before resume(), so the head cannot arrive while no handler is there to take it.
        p.task->setResponseHandler([weak, id, step](const HTTPURLResponse& response) {
            onMain([weak, id, step, response] {
                auto self = weak.lock();
                if (self && self->view) self->headReceived(id, step, response);
            });
        });
        p.task->resume();
        // The main queue waits for the reply now: the heap readies the next page's environment.
        later([](Impl& self) {
            if (!self.scriptHeap) self.scriptHeap = web::ScriptHeap::make();
            if (self.scriptHeap) self.scriptHeap->prepare();
        });
    }

    void headReceived(WebNavigation id, uint64_t step, const HTTPURLResponse& response) {
        if (!isCurrent(id, step)) return;
        // Stored before the redirect is followed, so a cookie set by a redirecting reply is
        // already sent with the next hop, as a login usually needs.
        storeCookies(response);
        auto& p = *provisional;
        const int status = response.statusCode();
        const auto location = response.value("Location");
        if (isRedirectStatus(status) && location) {
            // The body of a redirect is not wanted. The late completion of the cancelled task
            // carries the old step and is ignored once the step changes below.
            p.task->cancel();
            p.task.reset();
            auto target = web::resolveURL(p.request.url, *location);
            if (!target) {
                failProvisional(id, WebError{WebError::Code::insecureURL,
                                             "The redirect's address does not parse.", std::nullopt});
                return;
            }
            // With a maximum of 3, three redirects are followed and the fourth fails.
            if (++p.redirects > configuration.maximumRedirects) {
                failProvisional(
                    id, WebError{WebError::Code::tooManyRedirects, "Too many redirects.", std::nullopt});
                return;
            }
            // Starts from the current request, so headers such as Referer carry over; 307 and 308
            // keep method and body too.
            URLRequest next = p.request;
            next.url = *target;
            // A POST followed by 301 or 302, and anything but HEAD followed by 303, goes on as GET.
            const bool toGet = ((status == 301 || status == 302) && next.httpMethod == "POST") ||
                               (status == 303 && next.httpMethod != "HEAD");
            if (toGet) {
                // The body and the two headers that describe it go together, as a GET that
                // announced a length without sending a body would confuse the server.
                next.httpMethod = "GET";
                next.httpBody.reset();
                next.removeValue("Content-Type");
                next.removeValue("Content-Length");
            }
            // The store answers for the new address.
            next.removeValue("Cookie");
            p.request = std::move(next);
            // The new step must be set before askAction(), which captures it for the answer. The
            // delegate decides on each target anew and can stop a chain halfway.
            p.step = ++stepCounter;
            askAction(true);
            return;
        }
        if (auto length = response.value("Content-Length")) {
            char* end = nullptr;
            const unsigned long long bytes = std::strtoull(length->c_str(), &end, 10);
            // Only a value that is a number to its end counts. One that is missing or malformed
            // passes here, and the session's byte limit and the check in bodyEnded() still hold.
            if (end && !*end && bytes > configuration.maximumPageBytes) {
                failCommitted(id, WebError{WebError::Code::pageTooLarge,
                                           "The page is larger than the web view takes.", std::nullopt});
                return;
            }
        }
        // Set before the question is asked: a head without a decision tells transferEnded() to
        // park the outcome instead of handling it.
        p.head = response;
        NavigationResponse answer{response, response.url(), status, response.mimeType().value_or(""), true};
        later([answer = std::move(answer), id, step](Impl& self) {
            if (!self.isCurrent(id, step) || self.detached) return;
            std::weak_ptr<Impl> weak = self.weak_from_this();
            auto answered = std::make_shared<bool>(false);
            auto handler = [weak, id, step, answered](NavigationResponsePolicy policy) {
                if (*answered) return;
                *answered = true;
                auto impl = weak.lock();
                if (impl && impl->view) impl->responseDecided(id, step, policy);
            };
            if (auto delegate = self.navigationDelegate.lock())
                delegate->decidePolicyForNavigationResponse(*self.view, answer, handler);
            else
                handler(NavigationResponsePolicy::allow);
        });
    }

    void responseDecided(WebNavigation id, uint64_t step, NavigationResponsePolicy policy) {
        if (!isCurrent(id, step)) return;
        if (policy == NavigationResponsePolicy::cancel) {
            failProvisional(
                id, WebError{WebError::Code::frameLoadInterrupted, "Frame load interrupted.", std::nullopt});
            return;
        }
        auto done = std::move(*provisional);
        provisional.reset();
        // commit() has to run before `loading` is set. It ends whatever load it finds there, and
        // would otherwise report this very navigation as replaced.
        commit(done, done.head->url());
        loading = Loading{id, done.step, done.task, done.startedAt};
        // A short page is often complete before the delegate answers. Its parked outcome is
        // handled now that `loading`, which bodyEnded() reads, is in place.
        if (done.outcome) bodyEnded(std::move(*done.outcome));
    }

    // The reply replaces the page: the address changes, the old page stops.
    void commit(const Provisional& navigation, const std::string& url) {
        // Only a page being left by an ordinary navigation goes on the back list. A reload or
        // replacement takes its place, and a step back must not list the page it leaves.
        if (!committedURL.empty() && !navigation.replace && !navigation.fromHistory)
            backList.push_back(committedURL);
        if (loading) {
            // The page still arriving or loading is given up: its navigation ends too.
            if (loading->task) loading->task->cancel();
            notify([id = loading->id](WebViewNavigationDelegate& d, WebView& v) {
                d.didFailNavigation(
                    v, id, WebError{WebError::Code::cancelled, "A newer page replaced it.", std::nullopt});
            });
            loading.reset();
        }
        dropPage();
        committedURL = url;
        // The Referer header of the request becomes the referrer the page's scripts see, by way of
        // pageSettings().
        committedReferrer = navigation.request.value("Referer").value_or("");
        // Errors belong to the committed page, so pageErrors() starts empty with each new one.
        errors.clear();
        pageNavigation = navigation.id;
    }

    // The end of a transfer meets one of three states: provisional with its head waiting for a
    // policy, provisional without a head, or already committed. An id and step that fit none of
    // them are stale and do nothing.
    void transferEnded(WebNavigation id, uint64_t step, Outcome outcome) {
        if (isCurrent(id, step)) {
            auto& p = *provisional;
            if (p.head) {
                p.outcome = std::move(outcome);  // handled once the response policy answers
                return;
            }
            if (outcome.error) {
                if (outcome.error->code == URLError::Code::dataLengthExceedsMaximum)
                    failCommitted(id, transportError(*outcome.error));
                else
                    failProvisional(id, transportError(*outcome.error));
                return;
            }
            // A head always comes before its completion; without one, read it from the reply.
            if (outcome.response) {
                headReceived(id, step, *outcome.response);
                // headReceived() may have followed a redirect or failed the navigation, so the
                // record is checked again before the outcome is parked in it.
                if (isCurrent(id, step) && provisional->head) provisional->outcome = std::move(outcome);
            }
            return;
        }
        if (loading && loading->id == id && loading->step == step && loading->task)
            bodyEnded(std::move(outcome));
    }

    void bodyEnded(Outcome outcome) {
        const WebNavigation id = loading->id;
        // Marks the transfer as over while the load goes on: the page may still wait for scripts,
        // and transferEnded() takes no second end for it.
        loading->task.reset();
        if (outcome.error || !outcome.data || !outcome.response) {
            loading.reset();
            WebError error =
                outcome.error ? transportError(*outcome.error)
                              : WebError{WebError::Code::transport, "The page did not arrive.", std::nullopt};
            error.failingURL = committedURL;
            notify(
                [id, error](WebViewNavigationDelegate& d, WebView& v) { d.didFailNavigation(v, id, error); });
            return;
        }
        // Checks the finished body itself, whatever the session's own limit did with it.
        if (outcome.data->size() > configuration.maximumPageBytes) {
            loading.reset();
            notify([id, url = committedURL](WebViewNavigationDelegate& d, WebView& v) {
                d.didFailNavigation(
                    v, id,
                    WebError{WebError::Code::pageTooLarge, "The page is larger than the web view takes.",
                             std::nullopt, url});
            });
            return;
        }
        // A reply without a content type is read as HTML.
        const std::string mime = outcome.response->mimeType().value_or("text/html");
        const std::string text(outcome.data->begin(), outcome.data->end());
        // Frees the raw bytes before parsing, so a large page is not held twice beside its
        // document.
        outcome.data.reset();
        std::unique_ptr<web::Document> document;
        if (mime == "text/html" || mime == "application/xhtml+xml") {
            auto failure = web::ParseFailure::tooDeep;
            document = web::Document::parseHTML(text, committedURL, parseLimits(), &failure);
            if (!document) {
                loading.reset();
                // A script evaluated while the body was arriving may have made an empty page
                // through ensurePage(); it goes too.
                dropPage();
                const WebError error = parseError(failure);
                notify([id, error](WebViewNavigationDelegate& d, WebView& v) {
                    d.didFailNavigation(v, id, error);
                });
                return;
            }
        } else if (mime.rfind("text/", 0) == 0 || mime == "application/json" || mime == "application/xml" ||
                   mime == "application/javascript")
            document = web::Document::makeText(text, committedURL);
        else
            document = web::Document::makeEmpty(committedURL);
        installPage(id, std::move(document));
    }

    // The deadline is an absolute time counted from this call, so the limits must be made right
    // before the parse and not kept for a later one.
    web::ParseLimits parseLimits() const {
        web::ParseLimits limits;
        limits.maximumDepth = configuration.maximumPageDepth;
        limits.maximumMemory = configuration.scriptMemoryLimit;
        limits.deadline =
            LoadClock::now() + std::chrono::duration_cast<LoadClock::duration>(
                                   std::chrono::duration<double>(configuration.scriptTimeLimit));
        return limits;
    }

    static WebError parseError(web::ParseFailure failure) {
        switch (failure) {
            case web::ParseFailure::tooDeep:
                return WebError{WebError::Code::pageTooComplex, "The page nests its elements too deeply.",
                                std::nullopt};
            case web::ParseFailure::tooLarge:
                return WebError{WebError::Code::pageTooComplex, "The page needs too much memory to parse.",
                                std::nullopt};
            case web::ParseFailure::tooSlow:
                break;
        }
        return WebError{WebError::Code::pageTooComplex, "The page takes too long to parse.", std::nullopt};
    }

    void installPage(WebNavigation id, std::unique_ptr<web::Document> document) {
        // Drops the empty page that ensurePage() may have made since the commit.
        dropPage();
        // A fetched page already has its record from responseDecided(). An inline page gets one
        // here, with no task, and its time for script fetches counts from now.
        if (!loading || loading->id != id) loading = Loading{id, 0, nullptr};
        pageNavigation = id;
        page = makePage(std::move(document));
        // Loading can call back into this object, and `page` may be dropped on the way. The extra
        // reference keeps the object alive until load() returns.
        auto keep = page;
        keep->load();
    }

    void closeAll() {
        // Raised first, so the callbacks and reports queued so far are void before anything is
        // torn down. Cookies, delegates and the id counter survive, and the view can be loaded
        // again after it returns to a superview.
        ++generation;
        recentPageNavigations.clear();
        pageNavigations = 0;
        cancelProvisional(false);
        if (loading && loading->task) loading->task->cancel();
        loading.reset();
        dropPage();
        committedURL.clear();
        committedReferrer.clear();
        backList.clear();
        errors.clear();
    }

    // ---- PageHost ----
    void post(std::function<void()> task) override {
        later([task = std::move(task)](Impl&) { task(); });
    }

    // The task is bound to the current generation and checked when the time comes, so a timer of a
    // closed page does not fire even if nobody cancels it. The returned function cancels it early.
    std::function<void()> schedule(double seconds, std::function<void()> task) override {
        std::weak_ptr<Impl> weak = weak_from_this();
        const uint64_t current = generation;
        auto handle = MainQueue::shared().asyncAfter(seconds, [weak, current, task = std::move(task)] {
            auto self = weak.lock();
            if (self && self->view && !self->detached && self->generation == current) task();
        });
        return [handle] { handle.cancel(); };
    }

    void fetchScript(const std::string& url,
                     std::function<void(std::optional<std::string>)> completion) override {
        if (!web::isFetchAllowed(url)) {
            // A refusal is answered on a later turn, like a real fetch, so the page is not called
            // back from inside its own request.
            later([completion = std::move(completion)](Impl&) { completion(std::nullopt); });
            return;
        }
        URLRequest request(url);
        prepareRequest(request);
        // prepareRequest() has just filled in the Accept value meant for pages, so the order of
        // these two calls matters.
        request.setValue("*/*", "Accept");
        std::weak_ptr<Impl> weak = weak_from_this();
        const uint64_t current = generation;
        // A script the page waits for is part of its load and keeps to the load's deadline.
        const double left = loading ? loadTimeLeft(loading->startedAt) : configuration.pageLoadTimeLimit;
        if (left <= 0) {
            later([completion = std::move(completion)](Impl&) { completion(std::nullopt); });
            return;
        }
        sessionWithin(left, configuration.maximumScriptBytes)
            ->dataTask(
                std::move(request),
                [weak, current, completion = std::move(completion)](auto data, auto response,
                                                                    auto error) mutable {
                    onMain([weak, current, completion = std::move(completion), data = std::move(data),
                            response = std::move(response), error = std::move(error)] {
                        auto self = weak.lock();
                        // A completion of an earlier generation is dropped without an answer: the
                        // page that waited for it is closed.
                        if (!self || !self->view || self->generation != current) return;
                        if (response) self->storeCookies(*response);
                        // The session follows no redirects, so a script that answers with one
                        // counts as failed, though its cookies are kept.
                        const bool ok = !error && data && response && response->statusCode() >= 200 &&
                                        response->statusCode() < 300 &&
                                        data->size() <= self->configuration.maximumScriptBytes;
                        completion(ok ? std::optional<std::string>(std::string(data->begin(), data->end()))
                                      : std::nullopt);
                    });
                })
            ->resume();
    }

    void showPanel(const web::PanelRequest& request, std::function<void(web::PanelAnswer)> answer) override {
        later([request, answer = std::move(answer)](Impl& self) {
            if (self.detached) return;
            auto delegate = self.uiDelegate.lock();
            // Shared by all copies of the answer function handed to the delegate. The first call
            // answers the page and later ones do nothing.
            auto once = std::make_shared<bool>(false);
            switch (request.kind) {
                case web::PanelKind::alert: {
                    auto done = [answer, once] {
                        if (std::exchange(*once, true)) return;
                        answer(web::PanelAnswer{});
                    };
                    // With no delegate the page is answered at once and does not hang: an alert
                    // counts as closed, a confirm as declined and a prompt as dismissed without
                    // text.
                    if (delegate)
                        delegate->runJavaScriptAlertPanel(*self.view, request.message, done);
                    else
                        done();
                    break;
                }
                case web::PanelKind::confirm: {
                    auto done = [answer, once](bool confirmed) {
                        if (std::exchange(*once, true)) return;
                        answer(web::PanelAnswer{confirmed, std::nullopt});
                    };
                    if (delegate)
                        delegate->runJavaScriptConfirmPanel(*self.view, request.message, done);
                    else
                        done(false);
                    break;
                }
                case web::PanelKind::prompt: {
                    auto done = [answer, once](std::optional<std::string> text) {
                        if (std::exchange(*once, true)) return;
                        answer(web::PanelAnswer{false, std::move(text)});
                    };
                    if (delegate)
                        delegate->runJavaScriptTextInputPanel(*self.view, request.message,
                                                              request.defaultText, done);
                    else
                        done(std::nullopt);
                    break;
                }
            }
        });
    }

    // Whether the page may start one more navigation of its own. Past the bounds it stops instead:
    // a page that reloads or submits itself without end would otherwise keep loading for good.
    bool admitPageNavigation() {
        const Duration now = processClock().now();
        const Duration window = seconds(configuration.navigationWindow);
        // Entries leave as soon as they are a full window old. With a window of 10 seconds and
        // requests at 0 and 4, a request at 10 drops the first and counts one recent.
        while (!recentPageNavigations.empty() && now - recentPageNavigations.front() >= window)
            recentPageNavigations.pop_front();
        // The total catches a slow endless loop that stays under the rate bound. closeAll() resets
        // it, and loads started through the public methods are not counted.
        if (pageNavigations >= configuration.maximumPageNavigations ||
            recentPageNavigations.size() >= configuration.maximumNavigationsPerWindow) {
            stopPage(WebError{WebError::Code::tooManyNavigations,
                              "The page started more navigations than the web view allows.", std::nullopt});
            return false;
        }
        ++pageNavigations;
        recentPageNavigations.push_back(now);
        return true;
    }

    // Stops the current page for good, as a bound it passed does: the navigation it started earlier
    // and its load are given up, and its navigation fails. The page stays on show, running nothing.
    void stopPage(const WebError& error) {
        cancelProvisional(true);
        // Closed but not reset, so the document can still be read for its address, title and text.
        if (page) page->close();
        if (loading && loading->id == pageNavigation) {
            if (loading->task) loading->task->cancel();
            loading.reset();
        }
        // The list is bounded by dropping the oldest entry, so a page that fails again and again
        // keeps its latest errors without growing memory.
        if (errors.size() >= maximumKeptErrors) errors.erase(errors.begin());
        errors.push_back(error);
        const WebNavigation id = pageNavigation;
        notify([id, error](WebViewNavigationDelegate& d, WebView& v) { d.didFailNavigation(v, id, error); });
    }

    // Turns a navigation the page asked for into an ordinary one. The bounds are checked first,
    // and a refusal has already stopped the page and reported the failure.
    void navigate(web::NavigationRequest request) override {
        if (!admitPageNavigation()) return;
        URLRequest next(request.url);
        next.httpMethod = request.method;
        if (request.body) {
            next.setHTTPBody(*request.body);
            if (!request.contentType.empty()) next.setValue(request.contentType, "Content-Type");
        }
        const std::string scheme = web::schemeOf(request.referrer);
        // Only web addresses are passed on as Referer, and without the fragment, which is not
        // meant to leave the browser.
        if (!request.referrer.empty() && (scheme == "http" || scheme == "https"))
            next.setValue(web::withoutFragment(request.referrer), "Referer");
        NavigationType type = NavigationType::other;
        switch (request.kind) {
            case web::NavigationRequest::Kind::link:
                type = NavigationType::linkActivated;
                break;
            case web::NavigationRequest::Kind::form:
                type = NavigationType::formSubmitted;
                break;
            case web::NavigationRequest::Kind::reload:
                type = NavigationType::reload;
                break;
            case web::NavigationRequest::Kind::script:
                break;
        }
        startNavigation(std::move(next), type,
                        request.replace || request.kind == web::NavigationRequest::Kind::reload, false);
    }

    void goBack() override {
        // The empty list is checked first, so a page calling back with nowhere to go does not use
        // up one of its navigations.
        if (backList.empty() || !admitPageNavigation()) return;
        goBackInHistory();
    }

    // The entry is taken off as the navigation starts. The page being left is not recorded, so
    // there is no way forward again.
    void goBackInHistory() {
        if (backList.empty()) return;
        const std::string url = backList.back();
        backList.pop_back();
        startNavigation(URLRequest(url), NavigationType::backForward, false, true);
    }

    // The `true` here and in setCookie() marks a request from a page's script; the network paths
    // call the store without it.
    std::string cookies(const std::string& url) override { return cookieJar.cookieHeader(url, true); }
    void setCookie(const std::string& url, const std::string& cookie) override {
        cookieJar.setCookie(url, cookie, true);
    }

    void loadFinished() override {
        // Clearing the record below makes a second report, or one that comes after a stop or
        // failure, do nothing, so a load finishes at most once.
        if (!loading || loading->id != pageNavigation) return;
        const WebNavigation id = loading->id;
        loading.reset();
        notify([id](WebViewNavigationDelegate& d, WebView& v) { d.didFinishNavigation(v, id); });
    }

    // Only recorded for pageErrors(): a script that fails does not fail the navigation.
    void scriptFailed(const web::ScriptError& error) override {
        if (errors.size() >= maximumKeptErrors) errors.erase(errors.begin());
        errors.push_back(scriptError(error));
    }

    // The page passed a bound: its navigation fails, whether or not it had finished loading. The
    // stopped page stays on show (its address and text), running nothing.
    void pageStopped(const web::ScriptError& error) override {
        // Dropping the record first means that a loadFinished() still to come cannot report
        // success for a navigation that has failed.
        if (loading && loading->id == pageNavigation) {
            if (loading->task) loading->task->cancel();
            loading.reset();
        }
        const WebNavigation id = pageNavigation;
        const WebError failure = scriptError(error);
        notify(
            [id, failure](WebViewNavigationDelegate& d, WebView& v) { d.didFailNavigation(v, id, failure); });
    }

    // ---- Elements ----
    web::Node* findElement(const std::string& key) const {
        // Tries id, then name, then the visible label of buttons, and the first match in that
        // order wins. Labels are collapsed and the key is not, so it must be given with single
        // blanks: "Pay now". The node belongs to the page's document and must not outlive it.
        if (!page || key.empty()) return nullptr;
        auto& document = page->document();
        if (auto* node = document.elementById(key)) return node;
        auto named = document.elementsByName(key);
        if (!named.empty()) return named.front();
        for (auto* node : document.elementsByTag("*")) {
            if (node->is("button") && collapse(node->textContent()) == key) return node;
            if (node->is("input")) {
                const auto type = node->controlType();
                if ((type == "submit" || type == "button") && node->value() == key) return node;
            }
        }
        return nullptr;
    }
};

// make_shared is required here, as later() and the callbacks depend on weak_from_this().
WebView::WebView(WebViewConfiguration configuration) : impl_(std::make_shared<Impl>()) {
    impl_->view = this;
    impl_->configuration = std::move(configuration);
    URLSessionConfiguration session;
    session.caFile = impl_->configuration.caFile;
    session.timeoutIntervalForRequest = impl_->configuration.timeoutInterval;
    // Every redirect has to come back to headReceived(), where the cookies, the policy question
    // and the address rule are applied to each hop.
    session.followsRedirects = false;
    // A page over its size fails as soon as it passes it, none of the rest kept.
    session.maximumResponseBytes = impl_->configuration.maximumPageBytes;
    // Serves as the starting value; sessionWithin() replaces it with the time that is left for
    // each transfer.
    session.timeoutIntervalForResource = impl_->configuration.pageLoadTimeLimit;
    impl_->session = URLSession::make(std::move(session));
}

WebView::~WebView() {
    // Cleared before closing, so callbacks that still manage to lock the Impl see that the view is
    // gone and do not touch it.
    impl_->view = nullptr;
    impl_->closeAll();
}

void WebView::describeAttributes(std::vector<std::string>& out) const {
    out.push_back(quotedText(url()));
    const std::string shownTitle = title();
    if (!shownTitle.empty()) out.push_back("title=" + quotedText(shownTitle));
    if (isLoading()) out.push_back("loading");
    View::describeAttributes(out);
}

void WebView::setNavigationDelegate(std::weak_ptr<WebViewNavigationDelegate> delegate) {
    impl_->navigationDelegate = std::move(delegate);
}

void WebView::setUIDelegate(std::weak_ptr<WebViewUIDelegate> delegate) {
    impl_->uiDelegate = std::move(delegate);
}

const WebViewConfiguration& WebView::configuration() const { return impl_->configuration; }

WebNavigation WebView::load(URLRequest request) {
    return impl_->startNavigation(std::move(request), NavigationType::other, false, false);
}

// The base address is only what the page's links resolve against and what url() shows; nothing is
// fetched from it.
WebNavigation WebView::loadHTMLString(std::string html, std::string baseURL) {
    return impl_->startNavigation(URLRequest(baseURL.empty() ? "about:blank" : std::move(baseURL)),
                                  NavigationType::other, false, false, std::move(html));
}

void WebView::stopLoading() {
    // Both stages may be active at once: a new navigation under way while the committed page is
    // still loading. Each ends with its own report, and the page shown is not closed.
    impl_->cancelProvisional(true);
    if (impl_->loading) {
        const WebNavigation id = impl_->loading->id;
        if (impl_->loading->task) impl_->loading->task->cancel();
        impl_->loading.reset();
        impl_->notify([id](WebViewNavigationDelegate& d, WebView& v) {
            d.didFailNavigation(
                v, id, WebError{WebError::Code::cancelled, "The page load was stopped.", std::nullopt});
        });
    }
}

void WebView::goBack() { impl_->goBackInHistory(); }
bool WebView::canGoBack() const { return !impl_->backList.empty(); }

std::string WebView::url() const {
    // Between a commit and the arrival of its document there is no page yet, and the committed
    // address answers. An empty page made only for a script before the first load leaves the
    // address empty.
    if (impl_->page && !impl_->committedURL.empty()) return impl_->page->document().url();
    return impl_->committedURL;
}

std::string WebView::title() const { return impl_->page ? impl_->page->document().title() : std::string(); }

// True from the moment a navigation is asked for, including the wait for a policy answer.
bool WebView::isLoading() const { return impl_->provisional.has_value() || impl_->loading.has_value(); }

void WebView::evaluateJavaScript(
    std::string script,
    std::function<void(std::optional<JavaScriptValue>, std::optional<WebError>)> completion) {
    impl_->later([script = std::move(script), completion = std::move(completion)](Impl& self) mutable {
        // The script runs on a later turn, in whatever page is committed by then. Its result takes
        // one more turn before the completion is called, which does not happen if the view is
        // gone, detached or closed in between.
        std::weak_ptr<Impl> weak = self.weak_from_this();
        self.ensurePage().evaluate(std::move(script), [weak, completion](web::ScriptResult result) {
            auto impl = weak.lock();
            if (!impl || !impl->view) return;
            impl->later([completion, result = std::move(result)](Impl& owner) {
                if (owner.detached) return;
                std::optional<JavaScriptValue> value;
                if (result.value)
                    value = std::visit([](auto v) { return JavaScriptValue(v); }, *result.value);
                completion(std::move(value),
                           result.error ? std::optional<WebError>(scriptError(*result.error)) : std::nullopt);
            });
        });
    });
}

bool WebView::hasElement(const std::string& key) const { return impl_->findElement(key) != nullptr; }

bool WebView::tapElement(const std::string& key) {
    auto* node = impl_->findElement(key);
    if (!node) return false;
    // The copy keeps the page alive while the click runs its handlers, which may lead to its being
    // dropped. A node was found, so there is a page. The result says that the element exists, not
    // that the click had an effect.
    auto page = impl_->page;
    page->click(node);
    return true;
}

bool WebView::typeIntoElement(const std::string& key, const std::string& text) {
    auto* node = impl_->findElement(key);
    // Keys may also match buttons or plain elements, which take no text; these give false and are
    // left untouched.
    if (!node || !(node->is("input") || node->is("textarea") || node->is("select"))) return false;
    auto page = impl_->page;
    page->typeInto(node, text);
    return true;
}

bool WebView::submitForm(const std::string& key) {
    auto* node = impl_->findElement(key);
    // The key may name the form or any control in it, such as its submit button; formOwner() leads
    // from the control to the form.
    auto* form = node ? (node->is("form") ? node : node->formOwner()) : nullptr;
    if (!form) return false;
    auto page = impl_->page;
    page->requestSubmit(form);
    return true;
}

bool WebView::hasPendingTimers() const { return impl_->page && impl_->page->hasPendingTimers(); }

std::string WebView::pageDescription() const {
    std::string out = "url: " + url() + "\n";
    if (!title().empty()) out += "title: " + title() + "\n";
    if (!impl_->page) return out;
    const auto lines = impl_->page->document().visibleTextLines();
    constexpr size_t shown = 24;
    for (size_t i = 0; i < lines.size() && i < shown; ++i) out += "text: " + lines[i] + "\n";
    if (lines.size() > shown) out += "text: ... (" + std::to_string(lines.size() - shown) + " more lines)\n";
    return out;
}

std::vector<WebError> WebView::pageErrors() const { return impl_->errors; }

WebCookieStore& WebView::cookieStore() { return impl_->cookieJar; }

void WebView::didMoveToSuperview() {
    if (superview()) {
        impl_->detached = false;
        return;
    }
    // Takes effect at once, so no delegate call, timer or panel comes through while the view has
    // no superview, though nothing is torn down yet.
    impl_->detached = true;
    // A move to another superview re-attaches within this turn; only a real removal closes.
    std::weak_ptr<Impl> weak = impl_;
    MainQueue::shared().async([weak] {
        auto self = weak.lock();
        // Checked again on the next turn: if the view has found a new superview by then,
        // `detached` is false and the page lives on.
        if (self && self->view && self->detached) self->closeAll();
    });
}

}  // namespace korvanta::kit
