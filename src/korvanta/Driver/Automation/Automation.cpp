// The customer's hands: views found as a finger finds them, and the actions a customer takes on
// them, each refused with the reason when it cannot be carried out now.
#include "korvanta/Driver/Automation/Automation.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <variant>
#include <vector>

#include "kit/ActivityIndicator.h"
#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/Control.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/ScrollView.h"
#include "kit/Switch.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/URLSession.h"
#include "kit/Window.h"
#include "kit/web/WebView.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Public/Internal/PlatformWindow.h"

namespace korvanta::automation {

using namespace korvanta::kit;

namespace {

std::string quoted(std::string_view s) {
    std::string text(1, '\'');
    text.append(s).push_back('\'');
    return text;
}

std::optional<int> parseIndexFromText(std::string_view s) {
    int value = 0;
    if (s.empty()) return std::nullopt;
    for (char c : s) {
        if (c < '0' || c > '9' || value > 100000000) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::shared_ptr<Window> windowOf(const KorvantaWindow* window) {
    return window ? platformWindowOf(*window) : Window::keyWindow();
}

std::shared_ptr<ViewController> topMost(const KorvantaWindow* window) {
    auto shown = windowOf(window);
    return shown ? shown->topMostViewController() : nullptr;
}

// Real time for the driver's waits.
using Deadline = std::chrono::steady_clock::time_point;

Deadline after(double limitSeconds) {
    return std::chrono::steady_clock::now() +
           std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds(limitSeconds));
}

double secondsLeft(Deadline end) {
    return std::max(0.0, std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
}

// A wait given no limit of its own lasts at most the driver's default action time-out.
constexpr double defaultLimit = 10;

// Runs what the last turns set going (a reply's next request and its overlay, a list's update) as
// a phone has run it by the time it draws and takes the next touch, until `end` at most. Timers that
// come due meanwhile (a busy page's) wait for the next pump.
void settle(Deadline end) { MainQueue::shared().runUntilSettled(secondsLeft(end)); }

// The checkout presented in the window or, when none is, the one it presented last (a host
// dismisses its checkout once the result has come), if any.
std::shared_ptr<KorvantaViewController> checkoutIn(const KorvantaWindow* window) {
    auto shown = windowOf(window);
    if (!shown) return nullptr;
    for (auto controller = shown->rootViewController(); controller;
         controller = controller->presentedViewController())
        if (auto checkout = std::dynamic_pointer_cast<KorvantaViewController>(controller)) return checkout;
    return lastCheckoutIn(*shown);
}

bool isShown(const View& view) { return !view.isHidden() && view.alpha() >= 0.01; }

// The front-most shown view inside `root` (not `root` itself) that `matches`: a later subview and
// everything inside it lie in front of an earlier one, and a view in front of its superview.
std::shared_ptr<View> frontMost(const std::shared_ptr<View>& root,
                                const std::function<bool(const View&)>& matches) {
    for (auto it = root->subviews().rbegin(); it != root->subviews().rend(); ++it) {
        if (!isShown(**it)) continue;
        if (auto found = frontMost(*it, matches)) return found;
        if (matches(**it)) return *it;
    }
    return nullptr;
}

std::function<bool(const View&)> byIdentifier(std::string_view id) {
    return [id](const View& v) { return v.identifier() == id; };
}

// A web view whose page holds an element with that id, name or button text.
bool pageHas(const View& view, std::string_view key) {
    auto* web = dynamic_cast<const WebView*>(&view);
    return web && web->hasElement(std::string(key));
}

// What a script's last path part names: a view by identifier (or, with `titles`, a button by its
// title), or an element of a page.
std::function<bool(const View&)> leafNamed(std::string_view name, bool titles) {
    return [name, titles](const View& v) {
        if (v.identifier() == name || pageHas(v, name)) return true;
        auto* button = dynamic_cast<const Button*>(&v);
        return titles && button && button->currentTitle() == name;
    };
}

// How a failure names a view: its kind and identifier, as snapshots show them.
std::string nameOf(const View& view) {
    return view.identifier().empty() ? view.kindName() : view.kindName() + " #" + view.identifier();
}

// Where a lookup happens, for failures: "on screen" or "in 'VIEW'".
std::string where(std::string_view scopePath) {
    return scopePath.empty() ? "on screen" : "in " + quoted(scopePath);
}

// Why a line cannot be carried out.
struct Failure {
    std::string reason;
    // The screen may still change so that the action can be carried out (its view not there yet,
    // covered or disabled); false for an action that no screen could carry out.
    bool mayPass = true;
    Obstacle obstacle = Obstacle::notOnScreen;
};

// The cell of row `row` of section 0 of a table or collection, scrolled into view as a person
// would before touching it; or why there is none.
std::variant<std::shared_ptr<View>, Failure> rowCell(const std::shared_ptr<View>& list, int row,
                                                     std::string_view listName) {
    Failure missing{"there is no row " + std::to_string(row) + " of section 0 of " + quoted(listName)};
    if (auto table = std::dynamic_pointer_cast<TableView>(list)) {
        if (!table->hasLoadedData()) table->layoutIfNeeded();
        if (table->numberOfSections() < 1 || row >= table->numberOfRows(0)) return missing;
        if (!table->cellForRow({0, row})) table->scrollRectToVisible(table->rectForRow({0, row}), false);
        if (auto cell = table->cellForRow({0, row})) return std::shared_ptr<View>(cell);
        return missing;
    }
    if (auto collection = std::dynamic_pointer_cast<CollectionView>(list)) {
        if (!collection->hasLoadedData()) collection->layoutIfNeeded();
        if (collection->numberOfSections() < 1 || row >= collection->numberOfItems(0)) return missing;
        if (!collection->cellForItem({0, row}))
            collection->scrollRectToVisible(collection->frameForItem({0, row}), false);
        if (auto cell = collection->cellForItem({0, row})) return std::shared_ptr<View>(cell);
        return missing;
    }
    return Failure{quoted(listName) + " is not a table", false, Obstacle::invalid};
}

// A view a script named, and the name its last part matched (for a web view: the page's element).
struct Found {
    std::shared_ptr<View> view;
    std::string_view key;
    // The element `key` of the web view's page, rather than the web view itself.
    std::shared_ptr<WebView> page() const {
        auto web = std::dynamic_pointer_cast<WebView>(view);
        return web && web->hasElement(std::string(key)) ? web : nullptr;
    }
};

// The view a script names inside `scope`: "ID" (or, when `titles`, a button's title), "VIEW/ID"
// for ID inside VIEW, "LIST#ROW/ID" for ID inside row ROW of a table or collection; each part
// front-most. A title holding "/" is taken whole before it is read as a path. An ID may also name an
// element of a web view's page, inside that web view.
std::variant<Found, Failure> findPath(std::shared_ptr<View> scope, std::string_view path, bool titles) {
    std::string_view scopePath;
    size_t consumed = 0;
    for (;;) {
        std::string_view rest = path.substr(consumed);
        if (consumed > 0 && pageHas(*scope, rest)) return Found{scope, rest};
        auto leaf = frontMost(scope, leafNamed(rest, titles));
        if (leaf) return Found{leaf, rest};
        auto slash = rest.find('/');
        if (slash == std::string_view::npos || slash == 0 || slash + 1 == rest.size())
            return Failure{std::string("no view") + (titles ? " or button " : " ") + quoted(rest) + " " +
                           where(scopePath)};
        std::string_view part = rest.substr(0, slash);
        auto hash = part.find('#');
        std::string_view id = part.substr(0, hash);
        auto container = frontMost(scope, byIdentifier(id));
        if (!container) return Failure{"no view " + quoted(id) + " " + where(scopePath)};
        if (hash != std::string_view::npos) {
            auto row = parseIndexFromText(part.substr(hash + 1));
            if (!row)
                return Failure{"a row of " + quoted(id) + " is a whole number from 0, not " +
                                   quoted(part.substr(hash + 1)),
                               false, Obstacle::invalid};
            auto cell = rowCell(container, *row, path.substr(0, consumed + hash));
            if (auto* failure = std::get_if<Failure>(&cell)) return *failure;
            container = std::get<std::shared_ptr<View>>(cell);
        }
        scope = container;
        consumed += slash + 1;
        scopePath = path.substr(0, consumed - 1);
    }
}

// The failure for a view that lies wholly outside its screen once scrolled towards, as a person
// scrolls before touching, or that a view in front covers wherever a finger goes on it. A view
// without area was never laid out and is judged by its cover alone.
std::optional<Failure> covered(const View& view, std::string_view name) {
    scrollIntoReach(view);
    const Rect reach = view.reachableBounds();
    if (view.frame().width() > 0 && view.frame().height() > 0 && (reach.width() <= 0 || reach.height() <= 0))
        return Failure{quoted(name) + " lies outside its screen, out of a finger's reach", true,
                       Obstacle::covered};
    auto cover = view.coveringView();
    if (!cover) return std::nullopt;
    return Failure{quoted(name) + " is covered by a view in front of it (" + nameOf(*cover) + ")", true,
                   Obstacle::covered};
}

// The last view in `scope`'s tree (depth first, in subview order) with that identifier, hidden or not.
std::shared_ptr<View> lastNamed(const std::shared_ptr<View>& scope, std::string_view id) {
    std::shared_ptr<View> found;
    if (scope->identifier() == id) found = scope;
    for (const auto& child : scope->subviews())
        if (auto inner = lastNamed(child, id)) found = inner;
    return found;
}

// The view that covers `view`, in the customer's words when it is the loading overlay (a cover with a
// spinning activity indicator).
std::string coverName(const View& view) {
    auto cover = view.coveringView();
    if (!cover) return {};
    std::function<bool(const View&)> spins = [&](const View& v) {
        if (auto indicator = dynamic_cast<const ActivityIndicator*>(&v);
            indicator && indicator->isAnimating())
            return true;
        return std::any_of(v.subviews().begin(), v.subviews().end(),
                           [&](const auto& sub) { return spins(*sub); });
    };
    return spins(*cover) ? "the loading overlay (" + nameOf(*cover) + ")" : nameOf(*cover);
}

// The shown web views inside `view` (itself included), in tree order.
void collectPages(const std::shared_ptr<View>& view, std::vector<std::shared_ptr<WebView>>& out) {
    if (!isShown(*view)) return;
    if (auto web = std::dynamic_pointer_cast<WebView>(view)) out.push_back(web);
    for (const auto& sub : view->subviews()) collectPages(sub, out);
}

// kit::describe of `view`, then what each web view in it shows, indented under its name.
std::string describeWithPages(const std::shared_ptr<View>& view) {
    std::string out = describe(view);
    std::vector<std::shared_ptr<WebView>> pages;
    collectPages(view, pages);
    for (const auto& web : pages) {
        out += "page of " + nameOf(*web) + ":\n";
        std::istringstream text(web->pageDescription());
        for (std::string line; std::getline(text, line);) out += "  " + line + "\n";
    }
    return out;
}

// Whether a tap on `view` would do something now (a page's element always takes one).
bool takesTapNow(const View& view) {
    if (auto* field = dynamic_cast<const TextField*>(&view)) return field->isEditing() || field->isEnabled();
    if (auto* control = dynamic_cast<const Control*>(&view)) return control->isEnabled();
    return true;
}

// The shown web views of what `window` shows, in tree order.
std::vector<std::shared_ptr<WebView>> shownPages(const KorvantaWindow* window) {
    std::vector<std::shared_ptr<WebView>> pages;
    if (auto top = topMost(window)) collectPages(top->view(), pages);
    return pages;
}

// tap, type, clear and select: the view looked up and checked as a finger would find it, then, with
// `act`, acted on. None when it was carried out (without `act`: when it could be now).
std::optional<Failure> attempt(const KorvantaWindow* window, Action verb, std::string_view path,
                               std::string_view text, int section, int row, bool act,
                               std::weak_ptr<WebView>& actedPage) {
    auto top = topMost(window);
    if (!top) return Failure{"no window on screen"};
    auto front = top->view();

    if (verb == Action::tap) {
        auto found = findPath(front, path, true);
        if (auto* failure = std::get_if<Failure>(&found)) return *failure;
        auto [view, key] = std::get<Found>(found);
        if (auto failure = covered(*view, path)) return failure;
        const Failure unresponsive{
            quoted(path) + " does not respond to a tap (disabled, out of reach or without a tap action)",
            true, Obstacle::disabled};
        auto page = std::get<Found>(found).page();
        if (!act) return page || takesTapNow(*view) ? std::nullopt : std::optional(unresponsive);
        bool done;
        if (page) {
            done = page->tapElement(std::string(key));
            actedPage = page;
        } else if (auto button = std::dynamic_pointer_cast<Button>(view))
            done = button->tap();
        else if (auto field = std::dynamic_pointer_cast<TextField>(view))
            done = field->isEditing() || field->focus();
        else if (auto toggle = std::dynamic_pointer_cast<Switch>(view))
            done = toggle->toggle();
        else
            done = simulateTap(view);
        if (!done) return unresponsive;
        return std::nullopt;
    }

    auto found = findPath(front, path, false);
    if (auto* failure = std::get_if<Failure>(&found)) return *failure;
    auto [view, key] = std::get<Found>(found);

    if (auto page = std::get<Found>(found).page(); page && verb == Action::type) {
        if (auto failure = covered(*page, path)) return failure;
        if (!act) return std::nullopt;
        // A page's control takes the text whole, as its value.
        if (!page->typeIntoElement(std::string(key), std::string(text)))
            return Failure{quoted(path) + " is not a text field", false, Obstacle::invalid};
        actedPage = page;
        return std::nullopt;
    }
    if (verb == Action::type || verb == Action::clear) {
        auto field = std::dynamic_pointer_cast<TextField>(view);
        if (!field) return Failure{quoted(path) + " is not a text field", false, Obstacle::invalid};
        if (!field->isEditing()) {
            if (auto failure = covered(*field, path)) return failure;
            const Failure deaf{quoted(path) + " does not take the keyboard", true, Obstacle::disabled};
            if (!act) return field->isEnabled() ? std::nullopt : std::optional(deaf);
            if (!field->focus()) return deaf;
        }
        if (!act) return std::nullopt;
        if (verb == Action::type) {
            // Keystrokes the field's rules refuse are simply not entered, as on the phone.
            field->type(text);
        } else if (!field->clear()) {
            return Failure{quoted(path) + " refused to be cleared", false, Obstacle::refused};
        }
        return std::nullopt;
    }

    // select
    const std::string where =
        "row " + std::to_string(row) + " of section " + std::to_string(section) + " of " + quoted(path);
    if (auto failure = covered(*view, path)) return failure;
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
        if (!table->hasLoadedData()) table->layoutIfNeeded();
        if (section >= table->numberOfSections() || row >= table->numberOfRows(section))
            return Failure{"there is no " + where};
        if (!act) return std::nullopt;
        if (!table->selectRow(section, row))
            return Failure{where + " cannot be selected", true, Obstacle::refused};
        return std::nullopt;
    }
    if (auto collection = std::dynamic_pointer_cast<CollectionView>(view)) {
        const Failure missing{"there is no selectable " + where};
        if (!collection->hasLoadedData()) collection->layoutIfNeeded();
        if (section >= collection->numberOfSections() || row >= collection->numberOfItems(section))
            return missing;
        if (!act) return std::nullopt;
        if (!collection->selectItem(section, row)) return missing;
        return std::nullopt;
    }
    return Failure{quoted(path) + " is not a table", false, Obstacle::invalid};
}

Refusal refusal(Failure failure) { return Refusal{failure.obstacle, std::move(failure.reason), {}, false}; }

const Refusal checkoutEnded{Obstacle::ended, "the checkout has ended", {}, false};

// Runs the main queue while `page` is loading with a request in flight, and then until settled, until
// `end` at most. A page waiting on a panel's answer loads nothing meanwhile, so only a load with a
// request in flight is waited for; a hop may start the next one.
void letPageLoad(const WebView& page, Deadline end) {
    auto& main = MainQueue::shared();
    auto fetching = [&page] { return page.isLoading() && URLSession::tasksInFlight() > 0; };
    do {
        while (fetching() && secondsLeft(end) > 0)
            main.runUntil([&] { return !fetching(); }, std::min(1.0, secondsLeft(end)));
        settle(end);
    } while (fetching() && secondsLeft(end) > 0);
}

// After an action: the main queue until settled, and the page it acted on until it has loaded, until
// `end` at most.
void afterAction(std::weak_ptr<WebView>& actedPage, Deadline end) {
    settle(end);
    if (auto page = actedPage.lock()) letPageLoad(*page, end);
    actedPage.reset();
}

class Hands final : public Automation {
  public:
    std::optional<Refusal> act(const KorvantaWindow* window, Action action, std::string_view path,
                               std::string_view text, int section, int row, double timeoutSeconds) override {
        if (!topMost(window)) return Refusal{Obstacle::notOnScreen, "no window on screen", {}, false};
        if (hasEnded(window)) return checkoutEnded;
        // As a person would, the action waits until its view is on screen and within reach.
        auto& main = MainQueue::shared();
        std::weak_ptr<WebView> actedPage;
        const Duration deadline = processClock().now() + seconds(timeoutSeconds);
        for (;;) {
            // A person acts between turns, on what the app shows once it has taken in what came: a
            // wait may end in the middle of a chain of work (an answer that lifts the overlay before
            // the next request's overlay is shown).
            settle(after(toSeconds(deadline - processClock().now())));
            // Laid out, as the phone lays a screen out before it draws it: a finger finds views where
            // the customer sees them (the rows of a list placed since the last layout have their
            // buttons in place, under whatever covers them).
            if (auto top = topMost(window)) top->view()->layoutIfNeeded();
            auto failure = attempt(window, action, path, text, section, row, true, actedPage);
            if (!failure) {
                afterAction(actedPage, after(timeoutSeconds));
                return std::nullopt;
            }
            if (!failure->mayPass) return refusal(std::move(*failure));
            if (hasEnded(window)) return checkoutEnded;
            const double left = toSeconds(deadline - processClock().now());
            if (left <= 0) {
                Refusal out = refusal(std::move(*failure));
                out.waitedOut = true;
                // The cover as the customer sees it, when that is what stood in the way.
                if (auto top = topMost(window)) {
                    auto found = findPath(top->view(), path, action == Action::tap);
                    if (auto* view = std::get_if<Found>(&found)) out.cover = coverName(*view->view);
                }
                return out;
            }
            // A short step when the action looked possible but was refused: nothing to wait for is known.
            constexpr double step = 0.05;
            // Judged on the screen laid out, as the attempt judges it: a list placed or resized since
            // the last look (its height fitted a turn after it showed) is seen where it now stands.
            auto possible = [&] {
                if (hasEnded(window)) return true;
                if (auto top = topMost(window)) top->view()->layoutIfNeeded();
                return !attempt(window, action, path, text, section, row, false, actedPage);
            };
            if (processClock().isManual())
                main.runFor(std::min(left, step));
            else if (possible())
                main.runUntil([] { return false; }, std::min(left, step));
            else
                main.runUntil(possible, left);
        }
    }

    std::optional<Refusal> answerAlert(const KorvantaWindow* window, std::string_view title) override {
        if (!topMost(window)) return Refusal{Obstacle::notOnScreen, "no window on screen", {}, false};
        if (hasEnded(window)) return checkoutEnded;
        auto alert = std::dynamic_pointer_cast<AlertController>(topMost(window));
        if (!alert) return Refusal{Obstacle::notOnScreen, "no alert in front", {}, false};
        if (!alert->tapButton(std::string(title)))
            return Refusal{Obstacle::notOnScreen, "the alert has no button " + quoted(title), {}, false};
        settle(after(defaultLimit));
        return std::nullopt;
    }

    std::optional<Refusal> reveal(const KorvantaWindow* window, std::string_view identifier,
                                  double limitSeconds) override {
        if (!topMost(window)) return Refusal{Obstacle::notOnScreen, "no window on screen", {}, false};
        if (hasEnded(window)) return checkoutEnded;
        // What the view would offer once shown comes from the answers still on their way: a view
        // shown before them would offer nothing yet.
        const Deadline end = after(limitSeconds);
        letRequestsFinish(limitSeconds);
        auto top = topMost(window);
        auto view = top ? lastNamed(top->view(), identifier) : nullptr;
        if (!view) return Refusal{Obstacle::notOnScreen, "no view " + quoted(identifier), {}, false};
        view->setHidden(false);
        settle(end);
        return std::nullopt;
    }

    void letTimePass(double secs) override {
        MainQueue::shared().runFor(secs);
        // What the wait's turns set going, without timers: those due in its time have had theirs,
        // and those that came due since (a busy page's next run among them) wait for the next
        // action, so that the wait ends within one task of its time.
        MainQueue::shared().runUntilSettled(defaultLimit, false);
    }

    std::string describe(const KorvantaWindow* window) override {
        auto top = topMost(window);
        if (!top) return "(no window on screen)\n";
        auto alert = std::dynamic_pointer_cast<AlertController>(top);
        if (!alert) return describeWithPages(top->view());
        std::string out;
        if (auto beneath = alert->presentingViewController()) out += describeWithPages(beneath->view());
        const auto alertView = alert->view();
        for (const auto& part : alertView->subviews()) out += kit::describe(part);
        return out;
    }

    void letRequestsFinish(std::optional<double> limit) override {
        // Without a limit, as long as one request may take: an answer's hop may start another one.
        auto& main = MainQueue::shared();
        const Deadline end = after(limit.value_or(ServiceRequest::totalTimeoutInterval));
        do {
            while (URLSession::tasksInFlight() > 0 && secondsLeft(end) > 0)
                main.runUntil([] { return URLSession::tasksInFlight() == 0; },
                              std::min(1.0, secondsLeft(end)));
            settle(end);
        } while (URLSession::tasksInFlight() > 0 && secondsLeft(end) > 0);
    }

    bool waitForStart(const KorvantaWindow* window, double timeoutSeconds) override {
        auto started = [&] {
            auto checkout = checkoutIn(window);
            return checkout && (checkout->hasFinished() || (checkout->mainSBVC && checkout->mainSBVC->timer));
        };
        const Deadline end = after(timeoutSeconds);
        const bool done = MainQueue::shared().runUntil(started, timeoutSeconds);
        settle(end);
        return done;
    }

    void letCheckoutFinish(const KorvantaWindow* window, double limitSeconds) override {
        letRequestsFinish(std::nullopt);
        auto timersPending = [&] {
            auto pages = shownPages(window);
            return std::any_of(pages.begin(), pages.end(),
                               [](const auto& web) { return web->hasPendingTimers(); });
        };
        // On the manual clock, time moves only as the wait moves it, in small steps.
        auto& main = MainQueue::shared();
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
        for (double waited = 0; timersPending() && waited < limitSeconds;) {
            if (processClock().isManual()) {
                main.runFor(0.05);
                waited += 0.05;
            } else {
                main.runUntil([&] { return !timersPending() || URLSession::tasksInFlight() > 0; },
                              std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
                waited = limitSeconds -
                         std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
            }
            letRequestsFinish(std::nullopt);
        }
    }

    bool hasEnded(const KorvantaWindow* window) override {
        if (auto checkout = checkoutIn(window)) return checkout->hasFinished();
        // The host dismissed its checkout and let it go.
        auto shown = windowOf(window);
        return shown && lastCheckoutEndedIn(*shown);
    }
};

}  // namespace

}  // namespace korvanta::automation

korvanta::automation::Automation* korvanta_automation() {
    static auto* hands = new korvanta::automation::Hands();
    return hands;
}
