// Fuzz target: the web view's page pipeline on arbitrary bytes: gumbo's parse, the DOM built from
// it, its scripts (inline ones, and one answer for every src) under a small time and memory budget,
// its load events, its timers, a click on its first elements, and a read of the whole document.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "kit/web/WebPage.h"

using namespace korvanta::kit::web;

namespace {

struct Host final : PageHost {
    std::deque<std::function<void()>> queue;
    std::shared_ptr<Page> page;
    int budgetStops = 0;

    void post(std::function<void()> task) override { queue.push_back(std::move(task)); }
    std::function<void()> schedule(double, std::function<void()> task) override {
        auto live = std::make_shared<bool>(true);
        queue.push_back([live, task = std::move(task)] {
            if (*live) task();
        });
        return [live] { *live = false; };
    }
    void fetchScript(const std::string&,
                     std::function<void(std::optional<std::string>)> completion) override {
        queue.push_back([completion = std::move(completion)] { completion("document.title = 'fetched';"); });
    }
    void showPanel(const PanelRequest& request, std::function<void(PanelAnswer)> answer) override {
        queue.push_back([request, answer = std::move(answer)] {
            answer(PanelAnswer{true, request.kind == PanelKind::prompt
                                         ? std::optional<std::string>(request.defaultText)
                                         : std::nullopt});
        });
    }
    void navigate(NavigationRequest) override {}
    void goBack() override {}
    std::string cookies(const std::string&) override { return "sid=1"; }
    void setCookie(const std::string&, const std::string&) override {}
    void loadFinished() override {}
    void scriptFailed(const ScriptError& error) override {
        // A page of endless loops would take its budget once per script: a few are enough.
        if (error.kind != ScriptError::Kind::exception && ++budgetStops >= 8 && page) page->close();
    }

    // Runs what the page queued, timers included, a bounded number of steps.
    void drain(int steps) {
        while (!queue.empty() && steps-- > 0) {
            auto task = std::move(queue.front());
            queue.pop_front();
            task();
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Host host;
    PageSettings settings;
    settings.userAgent = "Fuzz";
    settings.scriptTimeLimit = 0.01;
    settings.memoryLimit = size_t(8) << 20;
    settings.maximumTimers = 20;
    const std::string_view html(reinterpret_cast<const char*>(data), size);
    host.page = Page::make(Document::parseHTML(html, "https://bank.example/pay/page?x=1"), host, settings);
    auto page = host.page;
    page->load();
    host.drain(200);
    int clicks = 0;
    for (Node* node : page->document().elementsByTag("*")) {
        if (clicks++ == 8 || page->isClosed()) break;
        page->click(node);
        host.drain(20);
    }
    page->evaluate("document.documentElement && document.documentElement.outerHTML.length",
                   [](ScriptResult) {});
    host.drain(50);
    (void)page->document().visibleTextLines();
    (void)page->document().title();
    host.page.reset();
    page->close();
    return 0;
}
