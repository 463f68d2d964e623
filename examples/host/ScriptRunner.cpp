// ScriptRunner: parses customer actions and carries them out on the key window's screens.
#include "ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Switch.h"
#include "kit/TableView.h"
#include "kit/TextField.h"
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

// The first shown view with this identifier, depth first, back to front.
std::shared_ptr<View> findShown(const std::shared_ptr<View>& root, std::string_view id) {
    if (!root || root->isHidden() || root->alpha() <= 0) return nullptr;
    if (root->identifier() == id) return root;
    for (const auto& s : root->subviews())
        if (auto found = findShown(s, id)) return found;
    return nullptr;
}

}  // namespace

std::string ScriptRunner::snapshot() {
    auto top = topMost();
    if (!top) return "(no window on screen)\n";
    auto alert = std::dynamic_pointer_cast<AlertController>(top);
    if (!alert) return describe(top->view());
    std::string out;
    if (auto beneath = alert->presentingViewController()) out += describe(beneath->view());
    for (const auto& part : alert->view()->subviews()) out += describe(part);
    return out;
}

std::optional<std::string> ScriptRunner::perform(std::string_view line, bool& wasAction) {
    wasAction = false;
    auto [verb, rest] = splitWord(line);
    if (verb.empty() || verb.front() == '#') return std::nullopt;

    if (verb == "snapshot") {
        if (!rest.empty()) return "snapshot takes nothing after it";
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

    static const std::string_view verbs[] = {"tap", "type", "clear", "select", "alert"};
    if (std::find(std::begin(verbs), std::end(verbs), verb) == std::end(verbs))
        return "unknown action " + quoted(verb);
    if (rest.empty()) return std::string(verb) + " needs " + (verb == "alert" ? "a button title" : "a view");
    auto top = topMost();
    if (!top) return std::string("no window on screen");
    auto front = top->view();
    wasAction = true;

    if (verb == "alert") {
        auto alert = alertInFront();
        if (!alert) return std::string("no alert in front");
        if (!alert->tapButton(std::string(rest))) return "the alert has no button " + quoted(rest);
        return std::nullopt;
    }

    if (verb == "tap") {
        auto view = findShown(front, rest);
        if (!view) view = findButton(*front, rest);
        if (!view) return "no view or button " + quoted(rest) + " on screen";
        bool done;
        if (auto button = std::dynamic_pointer_cast<Button>(view))
            done = button->tap();
        else if (auto field = std::dynamic_pointer_cast<TextField>(view))
            done = field->isEditing() || field->focus();
        else if (auto toggle = std::dynamic_pointer_cast<Switch>(view))
            done = toggle->toggle();
        else
            done = simulateTap(view);
        if (!done)
            return quoted(rest) +
                   " does not respond to a tap (disabled, out of reach or without a tap action)";
        return std::nullopt;
    }

    auto [id, args] = splitWord(rest);
    auto view = findShown(front, id);
    if (!view) return "no view " + quoted(id) + " on screen";

    if (verb == "type" || verb == "clear") {
        auto field = std::dynamic_pointer_cast<TextField>(view);
        if (!field) return quoted(id) + " is not a text field";
        if (verb == "type" && args.empty()) return "type needs a text after the field";
        if (verb == "clear" && !args.empty()) return "clear takes only the field";
        if (!field->isEditing() && !field->focus()) return quoted(id) + " does not take the keyboard";
        if (verb == "type") {
            // Keystrokes the field's rules refuse are simply not entered, as on the phone.
            field->type(args);
        } else if (!field->clear()) {
            return quoted(id) + " refused to be cleared";
        }
        return std::nullopt;
    }

    // select ID row | select ID section row
    auto [first, second] = splitWord(args);
    auto a = parseIndex(first);
    std::optional<int> b;
    if (!second.empty()) b = parseIndex(second);
    if (!a || (!second.empty() && !b))
        return "select needs a row, or a section and a row, as whole numbers from 0";
    int section = b ? *a : 0;
    int row = b ? *b : *a;
    std::string where =
        "row " + std::to_string(row) + " of section " + std::to_string(section) + " of " + quoted(id);
    if (auto table = std::dynamic_pointer_cast<TableView>(view)) {
        if (!table->hasLoadedData()) table->layoutIfNeeded();
        if (section >= table->numberOfSections() || row >= table->numberOfRows(section))
            return "there is no " + where;
        if (!table->selectRow(section, row)) return where + " cannot be selected";
        return std::nullopt;
    }
    if (auto collection = std::dynamic_pointer_cast<CollectionView>(view)) {
        if (!collection->selectItem(section, row)) return "there is no selectable " + where;
        return std::nullopt;
    }
    return quoted(id) + " is not a table";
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
    if (snapshotAfterEachAction_) out_ << snapshot();
    return true;
}

int ScriptRunner::runScript(std::istream& in) {
    std::string line;
    for (int number = 1; std::getline(in, line); ++number)
        if (!runLine(line, number)) return 1;
    return 0;
}

int ScriptRunner::runInteractive(std::istream& in) {
    std::string line;
    for (int number = 1;; ++number) {
        out_ << "> " << std::flush;
        if (!std::getline(in, line)) break;
        runLine(line, number);
    }
    out_ << '\n';
    return 0;
}

std::string resultLine(const nlohmann::json& result) {
    return "RESULT " + result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace korvanta::host
