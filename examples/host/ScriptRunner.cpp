// ScriptRunner: parses customer actions and carries them out on the key window's screens.
#include "ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <functional>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>
#include <variant>

#include "kit/ActivityIndicator.h"
#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/Control.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Switch.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
#include "kit/URLSession.h"
#include "kit/WebView.h"
#include "kit/Window.h"

namespace korvanta::host {

using namespace korvanta::kit;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// The first word of `s` and what follows it (without the blanks between).
std::pair<std::string_view, std::string_view> splitWord(std::string_view s) {
    s = trimmed(s);
    size_t end = 0;
    while (end < s.size() && !isBlank(s[end])) ++end;
    return {s.substr(0, end), trimmed(s.substr(end))};
}

std::optional<int> parseIndex(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

// Plain decimal seconds: digits with an optional fraction; no sign, exponent or words.
std::optional<double> parseSeconds(std::string_view s) {
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string quoted(std::string_view s) { return "'" + std::string(s) + "'"; }

std::shared_ptr<ViewController> topMost() {
    auto window = Window::keyWindow();
    return window ? window->topMostViewController() : nullptr;
}

std::shared_ptr<AlertController> alertInFront() {
    return std::dynamic_pointer_cast<AlertController>(topMost());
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
    // The screen may still change so that the line can be carried out (its view not there yet,
    // covered or disabled); false for a line that no screen could carry out.
    bool mayPass = true;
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
    return Failure{quoted(listName) + " is not a table", false};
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
            auto row = parseIndex(part.substr(hash + 1));
            if (!row)
                return Failure{"a row of " + quoted(id) + " is a whole number from 0, not " +
                                   quoted(part.substr(hash + 1)),
                               false};
            auto cell = rowCell(container, *row, path.substr(0, consumed + hash));
            if (auto* failure = std::get_if<Failure>(&cell)) return *failure;
            container = std::get<std::shared_ptr<View>>(cell);
        }
        scope = container;
        consumed += slash + 1;
        scopePath = path.substr(0, consumed - 1);
    }
}

// The failure for a view that a view in front covers wherever a finger goes on it.
std::optional<Failure> covered(const View& view, std::string_view name) {
    auto cover = view.coveringView();
    if (!cover) return std::nullopt;
    return Failure{quoted(name) + " is covered by a view in front of it (" + nameOf(*cover) + ")"};
}

// The last view in `scope`'s tree (depth first, in subview order) with that identifier, hidden or not.
std::shared_ptr<View> lastNamed(const std::shared_ptr<View>& scope, std::string_view id) {
    std::shared_ptr<View> found;
    if (scope->identifier() == id) found = scope;
    for (const auto& child : scope->subviews())
        if (auto inner = lastNamed(child, id)) found = inner;
    return found;
}

// What `help` prints.
constexpr std::string_view actionsHelp =
    "Actions, one a line (# starts a comment):\n"
    "  tap ID-or-title         tap the front-most view with that identifier or button title\n"
    "  tap VIEW/ID             tap ID inside the view VIEW\n"
    "  tap LIST#ROW/ID         tap ID inside row ROW (from 0) of a table or collection\n"
    "  type ID text            type into a text field, key by key\n"
    "  clear ID                empty a text field\n"
    "  select ID row           tap a row of a table (section 0)\n"
    "  select ID section row\n"
    "  alert BUTTON-TITLE      tap a button of the alert in front\n"
    "  wait SECONDS            let time pass while the app runs\n"
    "  snapshot                print what the screen shows\n"
    "  reveal ID               show a hidden view once the requests in flight have ended (a test aid)\n"
    "  help                    print this list\n"
    "tap, type, clear and select wait until their view is on screen, uncovered and takes the action.\n";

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

// tap, type, clear and select: the line's view looked up and checked as a finger would find it,
// then, with `act`, acted on. None when it was carried out (without `act`: when it could be now).
std::optional<Failure> attempt(std::string_view verb, std::string_view rest, bool act,
                               std::weak_ptr<WebView>& actedPage) {
    auto top = topMost();
    if (!top) return Failure{"no window on screen"};
    auto front = top->view();

    if (verb == "tap") {
        auto found = findPath(front, rest, true);
        if (auto* failure = std::get_if<Failure>(&found)) return *failure;
        auto [view, key] = std::get<Found>(found);
        if (auto failure = covered(*view, rest)) return failure;
        const Failure unresponsive{
            quoted(rest) + " does not respond to a tap (disabled, out of reach or without a tap action)"};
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

    auto [id, args] = splitWord(rest);
    if (verb == "type" && args.empty()) return Failure{"type needs a text after the field", false};
    if (verb == "clear" && !args.empty()) return Failure{"clear takes only the field", false};
    int section = 0, row = 0;
    if (verb == "select") {
        auto [first, second] = splitWord(args);
        auto a = parseIndex(first);
        std::optional<int> b;
        if (!second.empty()) b = parseIndex(second);
        if (!a || (!second.empty() && !b))
            return Failure{"select needs a row, or a section and a row, as whole numbers from 0", false};
        section = b ? *a : 0;
        row = b ? *b : *a;
    }
    auto found = findPath(front, id, false);
    if (auto* failure = std::get_if<Failure>(&found)) return *failure;
    auto [view, key] = std::get<Found>(found);

    if (auto page = std::get<Found>(found).page(); page && verb == "type") {
        if (auto failure = covered(*page, id)) return failure;
        if (!act) return std::nullopt;
        // A page's control takes the text whole, as its value.
        if (!page->typeIntoElement(std::string(key), std::string(args)))
            return Failure{quoted(id) + " is not a text field", false};
        actedPage = page;
        return std::nullopt;
    }
    if (verb == "type" || verb == "clear") {
        auto field = std::dynamic_pointer_cast<TextField>(view);
        if (!field) return Failure{quoted(id) + " is not a text field", false};
        if (!field->isEditing()) {
            if (auto failure = covered(*field, id)) return failure;
            const Failure deaf{quoted(id) + " does not take the keyboard"};
            if (!act) return field->isEnabled() ? std::nullopt : std::optional(deaf);
            if (!field->focus()) return deaf;
        }
        if (!act) return std::nullopt;
        if (verb == "type") {
            // Keystrokes the field's rules refuse are simply not entered, as on the phone.
            field->type(args);
        } else if (!field->clear()) {
            return Failure{quoted(id) + " refused to be cleared", false};
        }
        return std::nullopt;
    }

    // select ID row | select ID section row
    const std::string where =
        "row " + std::to_string(row) + " of section " + std::to_string(section) + " of " + quoted(id);
    if (auto failure = covered(*view, id)) return failure;
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
        if (!table->hasLoadedData()) table->layoutIfNeeded();
        if (section >= table->numberOfSections() || row >= table->numberOfRows(section))
            return Failure{"there is no " + where};
        if (!act) return std::nullopt;
        if (!table->selectRow(section, row)) return Failure{where + " cannot be selected"};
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
    return Failure{quoted(id) + " is not a table", false};
}

}  // namespace

std::string ScriptRunner::snapshot() {
    auto top = topMost();
    if (!top) return "(no window on screen)\n";
    auto alert = std::dynamic_pointer_cast<AlertController>(top);
    if (!alert) return describeWithPages(top->view());
    std::string out;
    if (auto beneath = alert->presentingViewController()) out += describeWithPages(beneath->view());
    for (const auto& part : alert->view()->subviews()) out += describe(part);
    return out;
}

std::optional<std::string> ScriptRunner::perform(std::string_view line, bool& wasAction) {
    wasAction = false;
    auto [verb, rest] = splitWord(line);
    if (verb.empty() || verb.front() == '#') return std::nullopt;

    if (verb == "snapshot") {
        if (!rest.empty()) return "snapshot takes nothing after it";
        // A person looks once the app has settled: what its requests in flight bring is on screen.
        letRequestsFinish(actionTimeout_);
        out_ << snapshot();
        return std::nullopt;
    }
    if (verb == "wait") {
        auto secs = parseSeconds(rest);
        if (!secs) return "wait needs a number of seconds, not " + quoted(rest);
        wasAction = true;
        MainQueue::shared().runFor(*secs);
        return std::nullopt;
    }

    if (verb == "help") {
        out_ << actionsHelp;
        return std::nullopt;
    }
    if (verb == "reveal") {
        if (rest.empty()) return std::string("reveal needs a view");
        auto top = topMost();
        if (!top) return std::string("no window on screen");
        wasAction = true;
        // What the view would offer once shown comes from the answers still on their way: a view
        // shown before them would offer nothing yet.
        letRequestsFinish(actionTimeout_);
        auto view = lastNamed(top->view(), rest);
        if (!view) return "no view " + quoted(rest);
        view->setHidden(false);
        return std::nullopt;
    }
    static const std::string_view verbs[] = {"tap", "type", "clear", "select", "alert"};
    if (std::find(std::begin(verbs), std::end(verbs), verb) == std::end(verbs))
        return "unknown action " + quoted(verb) +
               " (the actions: tap, type, clear, select, alert, wait, snapshot, reveal, help)";
    if (rest.empty()) return std::string(verb) + " needs " + (verb == "alert" ? "a button title" : "a view");
    if (!topMost()) return std::string("no window on screen");
    wasAction = true;
    if (verb == "alert") {
        auto alert = alertInFront();
        if (!alert) return std::string("no alert in front");
        if (!alert->tapButton(std::string(rest))) return "the alert has no button " + quoted(rest);
        return std::nullopt;
    }

    // As a person would, the other actions wait until their view is on screen and within reach.
    auto& main = MainQueue::shared();
    const Duration deadline = processClock().now() + seconds(actionTimeout_);
    for (;;) {
        auto failure = attempt(verb, rest, true, page_);
        if (!failure) return std::nullopt;
        const double left = toSeconds(deadline - processClock().now());
        if (!failure->mayPass) return failure->reason;
        if (left <= 0) {
            if (!explainTimeouts_) return failure->reason;
            std::ostringstream seconds;
            seconds << actionTimeout_;
            const std::string bound = seconds.str() + " s; --action-timeout SECONDS waits longer)";
            // The cover as the customer sees it, when that is what stood in the way.
            const std::string_view path = verb == "tap" ? rest : rest.substr(0, rest.find(' '));
            if (auto top = topMost()) {
                auto found = findPath(top->view(), path, verb == "tap");
                if (auto* view = std::get_if<Found>(&found)) {
                    if (auto cover = coverName(*view->view); !cover.empty()) {
                        std::string text = quoted(path);
                        text.append(" was still covered by ").append(cover);
                        text.append(" when its wait ran out (").append(bound);
                        return text;
                    }
                }
            }
            return failure->reason + " (waited " + bound;
        }
        // A short step when the line looked possible but was refused: nothing to wait for is known.
        constexpr double step = 0.05;
        auto possible = [&, &verb = verb, &rest = rest] { return !attempt(verb, rest, false, page_); };
        if (processClock().isManual())
            main.runFor(std::min(left, step));
        else if (possible())
            main.runUntil([] { return false; }, std::min(left, step));
        else
            main.runUntil(possible, left);
    }
}

bool ScriptRunner::runLine(std::string_view line, int lineNumber) {
    bool wasAction = false;
    auto failure = perform(line, wasAction);
    if (failure) {
        err_ << "line " << lineNumber << ": " << *failure << '\n';
        return false;
    }
    if (!wasAction) return true;
    MainQueue::shared().runUntilIdle();
    if (auto page = page_.lock()) letPageLoad(*page);
    page_.reset();
    if (snapshotAfterEachAction_) out_ << snapshot();
    return true;
}

void ScriptRunner::letRequestsFinish(std::optional<double> limit) {
    // Each request ends within its own time-out; an answer's hop may start another one.
    auto& main = MainQueue::shared();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit.value_or(0));
    auto left = [&] {
        return limit ? std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count() : 1.0;
    };
    do {
        while (URLSession::tasksInFlight() > 0 && left() > 0)
            main.runUntil([] { return URLSession::tasksInFlight() == 0; }, std::min(1.0, left()));
        main.runUntilIdle();
    } while (URLSession::tasksInFlight() > 0 && left() > 0);
}

void ScriptRunner::letPageLoad(const WebView& page) {
    // A page waiting on a panel's answer loads nothing meanwhile, so only a load with a request in
    // flight is waited for; each ends within its own time-out, and a hop may start the next one.
    auto& main = MainQueue::shared();
    auto fetching = [&page] { return page.isLoading() && URLSession::tasksInFlight() > 0; };
    do {
        while (fetching()) main.runUntil([&] { return !fetching(); }, 1);
        main.runUntilIdle();
    } while (fetching());
}

void ScriptRunner::letCheckoutFinish() {
    letRequestsFinish();
    auto timersPending = [] {
        auto top = topMost();
        if (!top) return false;
        std::vector<std::shared_ptr<WebView>> pages;
        collectPages(top->view(), pages);
        return std::any_of(pages.begin(), pages.end(),
                           [](const auto& web) { return web->hasPendingTimers(); });
    };
    // On the manual clock, time moves only as the wait moves it, in small steps.
    auto& main = MainQueue::shared();
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(actionTimeout_);
    for (double waited = 0; timersPending() && waited < actionTimeout_;) {
        if (processClock().isManual()) {
            main.runFor(0.05);
            waited += 0.05;
        } else {
            main.runUntil([&] { return !timersPending() || URLSession::tasksInFlight() > 0; },
                          std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count());
            waited = actionTimeout_ -
                     std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
        }
        letRequestsFinish();
    }
}

int ScriptRunner::runScript(std::istream& in) {
    std::string line;
    int status = 0;
    for (int number = 1; std::getline(in, line); ++number)
        if (!runLine(line, number)) {
            status = 1;
            break;
        }
    letCheckoutFinish();
    return status;
}

int ScriptRunner::runInteractive(std::istream& in) {
    std::string line;
    for (int number = 1;; ++number) {
        out_ << "> " << std::flush;
        if (!std::getline(in, line)) break;
        runLine(line, number);
    }
    out_ << '\n';
    letRequestsFinish();
    return 0;
}

std::string openLine(std::string_view url) {
    // A control character would end the line early or forge one: it goes percent-encoded.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string line = "OPEN ";
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            line += '%';
            line += hex[c >> 4];
            line += hex[c & 15];
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

std::string resultLine(const nlohmann::json& result) {
    return "RESULT " + result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace korvanta::host
