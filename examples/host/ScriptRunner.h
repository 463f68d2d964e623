// ScriptRunner: drives what is on screen in the key window from a script of customer actions, each
// line a call of the customer's driver (korvanta/Driver/KorvantaDriver.h).
//
// One action a line (of at most 64 KB); blank lines and lines starting with "#" are skipped:
//   tap ID-or-title           the front-most shown view with that identifier or button title (a
//                             button is tapped, a text field focused, a switch toggled, any other view
//                             gets a tap through its gesture recognisers), or an element of a page in
//                             a web view: by id, by name or a button's text (a link is followed, a
//                             form submitted)
//   tap VIEW/ID               ID inside the front-most view VIEW
//   tap LIST#ROW/ID           ID inside row ROW (section 0, numbered from 0 as select numbers it) of
//                             a table or collection, scrolled into view first
//   type ID text              keystroke by keystroke into a text field, each through the field's rules;
//                             a page's input (by id or name) takes the text as its value
//   clear ID                  empties a text field (one edit, which the field's rules may refuse)
//   select ID row             taps a row of section 0 of a table (or an item of a collection)
//   select ID section row
//   alert BUTTON-TITLE        taps a button of the alert in front (a page's alert, confirm or prompt
//                             panel, when the web view's UI delegate shows it as an alert)
//   wait SECONDS              lets the clock move on while the main queue runs
//   help                      prints the actions this runner takes
//   quit, exit                ends the session (the lines after it are not read)
//   snapshot                  once the requests in flight have finished (at most the action
//                             time-out), prints what the screen shows, then each shown web view's
//                             page: its address, title and visible text
// Views are looked up in the top-most controller's view (the alert's box when an alert is in front);
// type, clear and select take the same VIEW/ and LIST#ROW/ paths. A view that a view in front covers
// wherever a finger goes on it (a loading overlay) is refused, as a finger could not reach it.
// tap, type, clear and select wait, as a person would, while the app runs: until their view is shown,
// not covered and takes the action (a button enabled, a table's row there), at most the action
// time-out (10 s unless set); then the line fails with what stood in the way. A line that no screen
// could carry out (a text typed into a button) fails at once, as does any action once the checkout
// has ended.
// After every action the main queue runs until the work it set going has run, at most the action
// time-out (after an action on a page, also until the page it started has loaded, unless it waits on
// a panel); at the end of the script it runs on while a request is in flight, so that an ending that
// was started is answered.
//
// Threading: main thread only.
#pragma once

#include <iosfwd>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta::host {

class ScriptRunner {
  public:
    // Snapshots and prompts go to `out`, failures ("line N: reason") to `err`.
    ScriptRunner(std::ostream& out, std::ostream& err) : out_(out), err_(err) {}

    // Prints a snapshot after every action, not only on "snapshot".
    void setSnapshotAfterEachAction(bool on) { snapshotAfterEachAction_ = on; }
    // How long tap, type, clear and select wait for their view, in seconds of the process clock.
    void setActionTimeout(double seconds) { actionTimeout_ = seconds; }
    // For a person reading the failures: a line that waited out the action time-out says so, names
    // the loading overlay when that is what covered its view, and how to wait longer.
    void setExplainTimeouts(bool on) { explainTimeouts_ = on; }

    // Carries out one line; on failure reports "line N: reason" and answers false.
    bool runLine(std::string_view line, int lineNumber);
    // Every line of `in` in order, stopping at the first that cannot be carried out or at quit, then
    // lets the requests in flight finish. Answers the process exit status: 0 when every line was carried
    // out, 1 otherwise (a read of `in` that fails is a line that cannot be carried out, not the end).
    int runScript(std::istream& in);
    // A person at a terminal: a prompt before each line; a failed line is reported and the session
    // goes on. At quit, the end of input or a read that fails (reported) the requests in flight
    // finish; answers 0.
    int runInteractive(std::istream& in);

    // What the screen shows: kit::describe of the top-most controller's view and, when an alert is
    // in front, of the controller beneath it and then the alert.
    static std::string snapshot();

  private:
    // Carries out one line; the reason when it cannot.
    std::optional<std::string> perform(std::string_view line, bool& wasAction);

    std::ostream& out_;
    std::ostream& err_;
    bool snapshotAfterEachAction_ = false;
    double actionTimeout_ = 10;
    bool explainTimeouts_ = false;
    // A quit line was read: no further line is.
    bool quit_ = false;
};

// The line for a URL handed to the system to open: "OPEN " and the URL, its control characters
// percent-encoded so that it stays one line.
std::string openLine(std::string_view url);

// The one line that ends a checkout: "RESULT " followed by the compact JSON of the result.
std::string resultLine(const nlohmann::json& result);

}  // namespace korvanta::host
