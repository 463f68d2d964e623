// WebPage: one loaded document and the JavaScript that runs in it (Duktape), with the browser's
// window around it: DOM bindings, location, forms, timers, cookies, panels, load events.
//
// Threading and re-entrancy: a page is used on the main queue only. Scripts run on a fiber of the
// page (kit::web::Fiber), one script task at a time; a task that asks for a panel (alert, confirm,
// prompt) is suspended until the host answers, and tasks that come meanwhile wait their turn. A
// script never calls the host's code that could re-enter the page: navigations a script asks for
// are handed to the host after its task, panels after the fiber has been left.
//
// Budget: every task runs under a time limit, and the page's tasks together under a total (wall
// time while a script runs, inside built-ins and regular expressions too; time spent waiting for a
// panel's answer does not count). The page's heap has a memory limit, and the nodes and text its
// scripts add to the document have one of the same size; a page shows a limited number of panels.
// A task over any of these is stopped with an error and the page stops for good: its timers and
// queued tasks are dropped, and the host hears pageStopped() once (after scriptFailed()).
//
// Ownership: the host outlives the page or closes it first; after close() the page calls the host no
// more. The page holds itself alive while a task runs.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "kit/web/WebDocument.h"

namespace korvanta::kit::web {

// A navigation a page asks for (a link, a form, a script setting its location).
struct NavigationRequest {
    enum class Kind { link, form, script, reload };
    std::string url;
    std::string method = "GET";
    std::optional<std::string> body;
    std::string contentType;  // of the body
    std::string referrer;
    bool replace = false;  // replaces the current history entry (location.replace)
    Kind kind = Kind::script;
};

enum class PanelKind { alert, confirm, prompt };

struct PanelRequest {
    PanelKind kind = PanelKind::alert;
    std::string message;
    std::string defaultText;  // prompt only
};

struct PanelAnswer {
    bool confirmed = false;           // confirm: OK pressed
    std::optional<std::string> text;  // prompt: the text, none for cancel
};

// A script's value as the host sees it: null, a Boolean, a number or text.
using ScriptValue = std::variant<std::nullptr_t, bool, double, std::string>;

struct ScriptError {
    enum class Kind {
        exception,          // the script threw (a syntax error included)
        timeLimit,          // stopped: it ran longer than its time budget
        memoryLimit,        // stopped: it needed more memory than its budget
        panelLimit,         // stopped: it asked for a panel after the page's last allowed one
        unsupportedResult,  // the value is an object, a function or another kind without a copy
        noPage,             // the page was closed before the script could run
    };
    Kind kind = Kind::exception;
    std::string message;
};

// A value, or none for `undefined`, or an error.
struct ScriptResult {
    std::optional<ScriptValue> value;
    std::optional<ScriptError> error;
};

struct PageSettings {
    std::string userAgent;
    std::string referrer;  // document.referrer
    int screenWidth = 390;
    int screenHeight = 844;
    int colorDepth = 24;
    double scriptTimeLimit = 5;             // seconds per task
    double scriptTotalTimeLimit = 10;       // seconds for all the page's tasks together
    size_t maximumPanels = 10;              // alert, confirm and prompt panels of one page
    size_t memoryLimit = size_t(64) << 20;  // bytes for the heap, and again for script-made nodes
    size_t maximumTimers = 1000;            // pending timers of one page
};

// What a page needs from the browser around it. Every call comes on the main queue.
class PageHost {
  public:
    virtual ~PageHost() = default;
    // Runs `task` on a later turn of the main queue.
    virtual void post(std::function<void()> task) = 0;
    // Runs `task` once `seconds` have passed on the platform clock; the returned function cancels.
    virtual std::function<void()> schedule(double seconds, std::function<void()> task) = 0;
    // Fetches an external script; the completion gets its text or none, on the main queue, later.
    virtual void fetchScript(const std::string& url,
                             std::function<void(std::optional<std::string>)> completion) = 0;
    // Shows a panel; `answer` may be called later, at most once, on the main queue.
    virtual void showPanel(const PanelRequest& request, std::function<void(PanelAnswer)> answer) = 0;
    virtual void navigate(NavigationRequest request) = 0;
    virtual void goBack() = 0;
    virtual std::string cookies(const std::string& url) = 0;
    virtual void setCookie(const std::string& url, const std::string& cookie) = 0;
    // The page's scripts and load events have all run.
    virtual void loadFinished() = 0;
    // A script of the page failed (uncaught, or stopped by its budget).
    virtual void scriptFailed(const ScriptError& error) = 0;
    // The page passed a bound of its budget and has stopped (it is closed: nothing more comes).
    virtual void pageStopped(const ScriptError& error) { (void)error; }
};

// The script heap (one Duktape heap) that the pages of one web view run in, one page at a time, so
// that a page does not build and free a heap of its own. Each page runs in a global environment of
// its own (fresh built-ins, window, document and stash) that no other page ran in; when the page
// closes, that environment is dropped, so nothing one page made reaches the next.
//
// Threading: used on the main queue only, like the pages.
class ScriptHeap {
  public:
    // Null when the engine cannot start.
    static std::shared_ptr<ScriptHeap> make();
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    // Readies the heap for its next page, for a time the main queue would otherwise wait (while the
    // page's request is in flight): collects what pages that left the heap left behind, and makes a
    // global environment, the window built in it, for the next page to start in. A page that finds
    // none makes its own as it starts. Does nothing while a page's script runs or waits for a panel.
    void prepare();

    // Whether a page runs in the heap now.
    bool isInUse() const;
    // The bytes the heap holds now (what a page's memory budget is measured against), the
    // environment made ahead for the next page left out.
    size_t bytesInUse() const;

    struct State;

  private:
    ScriptHeap();
    friend class Page;
    std::unique_ptr<State> state_;
};

class Page : public std::enable_shared_from_this<Page> {
  public:
    // The page runs in `heap` when it is given and no other page runs there, else in a heap of its
    // own; either way it starts from a fresh global environment.
    static std::shared_ptr<Page> make(std::unique_ptr<Document> document, PageHost& host,
                                      PageSettings settings, std::shared_ptr<ScriptHeap> heap = nullptr);
    ~Page();
    Page(const Page&) = delete;
    Page& operator=(const Page&) = delete;

    Document& document() { return *document_; }
    const Document& document() const { return *document_; }

    // Runs the document's scripts in document order (fetching those with src), then
    // DOMContentLoaded and load; then calls the host's loadFinished() and hands over the navigation
    // the scripts asked for last.
    void load();
    bool isLoaded() const { return loaded_; }

    // Runs `source` as a script of the page; `completion` gets its last expression's value, on the
    // main queue, once the task has run (at once, inside this call, when the page is idle).
    void evaluate(std::string source, std::function<void(ScriptResult)> completion);
    // A person's click on `element`: the click event, then its default action (a link followed, a
    // form submitted with its submit event, a box checked).
    void click(Node* element);
    // A person typed `value` into a control: the value is set and the input and change events fire.
    void typeInto(Node* element, std::string value);
    // Submits `form` as a submit button would (with its submit event).
    void requestSubmit(Node* form);

    // Stops everything: pending timers are dropped, a suspended script is unwound, queued tasks are
    // dropped, the page's global environment leaves the heap, and the host is called no more.
    void close();
    bool isClosed() const { return closed_; }
    // True while a task waits for a panel's answer.
    bool isWaitingForPanel() const;
    // True while a timer of the page is set and not yet fired.
    bool hasPendingTimers() const;

    struct Impl;

  private:
    Page() = default;
    friend struct Impl;
    std::unique_ptr<Document> document_;
    std::unique_ptr<Impl> impl_;
    bool loaded_ = false;
    bool closed_ = false;
};

}  // namespace korvanta::kit::web
