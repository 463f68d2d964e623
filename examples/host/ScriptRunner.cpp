// ScriptRunner: parses customer actions and carries them out through the customer's driver.
#include "ScriptRunner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <istream>
#include <nlohmann/json.hpp>
#include <ostream>
#include <sstream>

#include "korvanta/Driver/KorvantaDriver.h"

namespace korvanta::host {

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
    // Only the first word is split off and blanks inside the remainder stay: " type cardNumberTF
    // 4111 1111 " gives "type" and "cardNumberTF 4111 1111". Both views point into the caller's
    // text, which must outlive them.
    return {s.substr(0, end), trimmed(s.substr(end))};
}

// A line's bound, far above any action's: a line without an end must not grow the run.
constexpr size_t maximumLineBytes = size_t{64} * 1024;

enum class LineRead { line, tooLong, end, failed };

// The next line of `in`, without its end, as std::getline reads it, up to maximumLineBytes; a longer
// one is left unread past that (tooLong). A read that fails (the stream turns bad) is no end of the
// script: the line it cut short is not carried out.
LineRead readLine(std::istream& in, std::string& line) {
    line.clear();
    for (;;) {
        const int c = in.get();
        // get() returns the same eof value for a failed read and for a real end, so badbit has to
        // be tested first.
        if (c == std::char_traits<char>::eof() && in.bad()) return LineRead::failed;
        // A last line without a newline still counts as a line; the end is reported only when
        // nothing was read before it.
        if (c == std::char_traits<char>::eof()) return line.empty() ? LineRead::end : LineRead::line;
        if (c == '\n') return LineRead::line;
        // Tested after the newline, so a line of exactly 65536 bytes still fits. The byte that
        // goes over is consumed and dropped, and it is never the newline, so the line's remainder
        // still runs up to the next one.
        if (line.size() == maximumLineBytes) return LineRead::tooLong;
        line.push_back(char(c));
    }
}

std::string tooLongLine() { return "longer than " + std::to_string(maximumLineBytes / 1024) + " KB"; }

constexpr std::string_view unreadableLine = "the script cannot be read";

std::optional<int> parseIndex(std::string_view s) {
    int value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    // from_chars stops at the first character it cannot use, so "3x" is caught by the end check;
    // it accepts a minus sign, hence the test for a negative value. A number too large for int
    // sets ec.
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || value < 0) return std::nullopt;
    return value;
}

// Plain decimal seconds: digits with an optional fraction; no sign, exponent or words.
std::optional<double> parseSeconds(std::string_view s) {
    if (s.empty() || s.find_first_not_of("0123456789.") != std::string_view::npos) return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::fixed);
    // "1.2.3" passes the character filter above, but parsing stops at the second dot and the end
    // check refuses it.
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string quoted(std::string_view s) {
    std::string text(1, '\'');
    text.append(s).push_back('\'');
    return text;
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
    "  quit, exit              end the session\n"
    "tap, type, clear and select wait until their view is on screen, uncovered and takes the action.\n";

}  // namespace

// Describes the screen as it is now, without the wait for it to settle that the snapshot action
// makes.
std::string ScriptRunner::snapshot() { return KorvantaDriver().describe(); }

// Carries out one line and returns the reason it failed, or nothing on success. wasAction tells
// runLine() whether a snapshot may follow; it stays false for blank lines, comments, snapshot,
// help and quit.
std::optional<std::string> ScriptRunner::perform(std::string_view line, bool& wasAction) {
    wasAction = false;
    auto [verb, rest] = splitWord(line);
    // A # starts a comment only at the front of a line: "type ID #1" types "#1".
    if (verb.empty() || verb.front() == '#') return std::nullopt;

    KorvantaDriver driver;
    driver.setActionTimeout(actionTimeout_);
    if (verb == "snapshot") {
        if (!rest.empty()) return "snapshot takes nothing after it";
        // A person looks once the app has settled: what its requests in flight bring is on screen.
        driver.waitUntilSettled(actionTimeout_);
        out_ << driver.describe();
        return std::nullopt;
    }
    if (verb == "wait") {
        auto secs = parseSeconds(rest);
        if (!secs) return "wait needs a number of seconds, not " + quoted(rest);
        wasAction = true;
        driver.wait(*secs);
        return std::nullopt;
    }
    if (verb == "help") {
        out_ << actionsHelp;
        return std::nullopt;
    }
    if (verb == "quit" || verb == "exit") {
        if (!rest.empty()) return std::string(verb) + " takes nothing after it";
        // Only sets a flag: the loops in runScript() and runInteractive() test it before they read
        // another line.
        quit_ = true;
        return std::nullopt;
    }
    if (verb == "reveal") {
        if (rest.empty()) return std::string("reveal needs a view");
        wasAction = true;
        if (auto done = driver.reveal(rest); !done) return done.reason;
        return std::nullopt;
    }
    static const std::string_view verbs[] = {"tap", "type", "clear", "select", "alert"};
    // Tested before the check for a missing argument, so a mistyped verb standing alone is
    // reported as unknown, not as lacking a view.
    if (std::find(std::begin(verbs), std::end(verbs), verb) == std::end(verbs))
        return "unknown action " + quoted(verb) +
               " (the actions: tap, type, clear, select, alert, wait, snapshot, reveal, help)";
    if (rest.empty()) return std::string(verb) + " needs " + (verb == "alert" ? "a button title" : "a view");
    wasAction = true;
    if (verb == "alert") {
        if (auto done = driver.answerAlert(rest); !done) return done.reason;
        return std::nullopt;
    }

    // The path a line names, and what follows it.
    std::string_view path = rest;
    KorvantaDriverOutcome done;
    if (verb == "tap") {
        // tap gets the whole remainder because a button title may contain blanks, as in "tap Pay
        // now"; the verbs below take just the first word as their view.
        done = driver.tap(rest);
    } else {
        auto [id, args] = splitWord(rest);
        path = id;
        if (verb == "type") {
            if (args.empty()) return std::string("type needs a text after the field");
            done = driver.type(id, args);
        } else if (verb == "clear") {
            if (!args.empty()) return std::string("clear takes only the field");
            done = driver.clear(id);
        } else {
            auto [first, second] = splitWord(args);
            auto a = parseIndex(first);
            std::optional<int> b;
            // A lone number is a row, while with two the section comes first: "select ID 2" picks
            // row 2, "select ID 1 2" row 2 of section 1. A third number stays in `second` and
            // makes parseIndex() refuse it.
            if (!second.empty()) b = parseIndex(second);
            if (!a || (!second.empty() && !b))
                return std::string("select needs a row, or a section and a row, as whole numbers from 0");
            done = b ? driver.select(id, *a, *b) : driver.select(id, *a);
        }
    }
    if (done) return std::nullopt;
    // The advice about a longer wait is added only where waiting ran out and explainTimeouts_ is
    // set; other failures keep the driver's own reason.
    if (!done.waitedOut || !explainTimeouts_) return done.reason;
    // A stream writes 2.5 as "2.5", where std::to_string() would give "2.500000".
    std::ostringstream seconds;
    seconds << actionTimeout_;
    // Ends with the bracket that each of the two messages below opens.
    const std::string bound = seconds.str() + " s; --action-timeout SECONDS waits longer)";
    // The cover as the customer sees it, when that is what stood in the way.
    if (!done.cover.empty())
        return quoted(path) + " was still covered by " + done.cover + " when its wait ran out (" + bound;
    return done.reason + " (waited " + bound;
}

bool ScriptRunner::runLine(std::string_view line, int lineNumber) {
    bool wasAction = false;
    auto failure = perform(line, wasAction);
    if (failure) {
        err_ << "line " << lineNumber << ": " << *failure << '\n';
        return false;
    }
    // Reached only on success, so a failed action prints its error and no snapshot.
    if (wasAction && snapshotAfterEachAction_) out_ << snapshot();
    return true;
}

// Stops at the first line that fails or cannot be read and returns 1; otherwise returns 0 at the
// end of input or after quit.
int ScriptRunner::runScript(std::istream& in) {
    std::string line;
    int status = 0;
    // Blank and comment lines are counted too, so the number in a message matches the line in the
    // script.
    for (int number = 1; !quit_; ++number) {
        const LineRead read = readLine(in, line);
        if (read == LineRead::end) break;
        if (read == LineRead::tooLong) err_ << "line " << number << ": " << tooLongLine() << '\n';
        if (read == LineRead::failed) err_ << "line " << number << ": " << unreadableLine << '\n';
        if (read != LineRead::line || !runLine(line, number)) {
            status = 1;
            break;
        }
    }
    KorvantaDriver driver;
    driver.setActionTimeout(actionTimeout_);
    // Runs however the loop ended, so even after a failed line the driver waits before the status
    // is returned.
    driver.waitUntilFinished();
    return status;
}

// Unlike runScript(), goes on after a line that fails and returns 0 however the session ends.
int ScriptRunner::runInteractive(std::istream& in) {
    std::string line;
    for (int number = 1; !quit_; ++number) {
        out_ << "> " << std::flush;
        const LineRead read = readLine(in, line);
        if (read == LineRead::end) break;
        if (read == LineRead::line) {
            runLine(line, number);
            continue;
        }
        if (read == LineRead::failed) {
            err_ << "line " << number << ": " << unreadableLine << '\n';
            // A bad stream stays bad, so reading on would report the same failure without end.
            break;
        }
        // The rest of the long line is passed over, kept nowhere.
        err_ << "line " << number << ": " << tooLongLine() << '\n';
        // Ends at the newline of the long line, so the next prompt starts on a fresh one; testing
        // `in` stops it when the input ends first.
        while (in && in.get() != '\n') {
        }
    }
    // Closes the line on which the last prompt may still stand.
    out_ << '\n';
    KorvantaDriver().waitUntilSettled();
    return 0;
}

std::string openLine(std::string_view url) {
    // A control character would end the line early or forge one: it goes percent-encoded.
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string line = "OPEN ";
    // Read as unsigned, since a UTF-8 byte above 0x7F could otherwise be negative, count as a
    // control character and index outside hex.
    for (unsigned char c : url) {
        if (c < 0x20 || c == 0x7f) {
            line += '%';
            // High half first, then the low: a newline, 0x0A, becomes "%0A".
            line += hex[c >> 4];
            line += hex[c & 15];
        } else {
            line += static_cast<char>(c);
        }
    }
    return line;
}

std::string resultLine(const nlohmann::json& result) {
    // An indent of -1 keeps the JSON on one line, and line breaks inside strings are escaped. The
    // replace handler puts U+FFFD for invalid UTF-8, where the default would throw.
    return "RESULT " + result.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace korvanta::host
