// KorvantaDriver: acts as a customer would on what a KorvantaWindow shows, for a host's own
// integration tests (library korvanta-driver, target Korvanta::driver), as a phone's UI-test
// framework drives an SDK's screens. It is a test tool: an app does not ship it.
//
// Views are named as the screens name them:
//   ID-or-title     the front-most shown view with that accessibility identifier (for tap, also a
//                   button by its title); or an element of a page in a web view: by id, by name or,
//                   for tap, a button's text (a link is followed, a form submitted)
//   VIEW/ID         ID inside the front-most view VIEW
//   LIST#ROW/ID     ID inside row ROW (section 0, from 0) of a table or collection, scrolled into view
//                   first
// Views are looked up in the front-most screen (the alert's box when an alert is in front). A view
// that a view in front covers wherever a finger goes on it (the loading overlay) is out of reach.
//
// tap, type, clear and select wait, as a person would, while the app runs: until their view is
// shown, not covered and takes the action (a button enabled, a table's row there), at most the
// action time-out; then they answer what stood in the way. One that no screen could carry out (text
// typed into a button) answers at once, as does any action once the checkout has ended (also after
// the host dismissed it and let it go). An action looks at the screen as a phone shows it between
// turns: laid out, once the work already set going has run (the next request's loading overlay
// shown, a list updated). Once carried out, it runs the main queue until that work has run (and a
// page it acted on until it has loaded), at most the action time-out. No wait is held by a page's
// timers.
//
// Threading: the main thread only (korvanta/Public/KorvantaHost.h says which that is); the driver
// pumps the main queue itself while it waits.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvanta/Public/KorvantaExport.h"
#include "korvanta/Public/KorvantaHost.h"

namespace korvanta {

// What an action of the driver came to: carried out, or why not.
struct KorvantaDriverOutcome {
    enum class Obstacle {
        none,         // carried out
        notOnScreen,  // no such view, row or alert button is shown (or no window, or no alert)
        covered,      // a view in front (the loading overlay) takes the touches meant for it
        disabled,     // it does not take the action now: a disabled button, a field that takes no keys
        refused,      // it was acted on and refused: a field's rules refused to be emptied
        invalid,      // no screen could carry it out: text typed into a button, a list that is no table
        ended,        // the checkout in the window has ended
    };
    Obstacle obstacle = Obstacle::none;
    // Why, in words ("'payBtn' is covered by a view in front of it (View #loader)"); empty when
    // carried out.
    std::string reason;
    // When the wait ran out while the view was covered: the view in front, "the loading overlay
    // (...)" when it is that.
    std::string cover;
    // The action waited its whole time-out.
    bool waitedOut = false;

    explicit operator bool() const { return obstacle == Obstacle::none; }
};

class KORVANTA_EXPORT KorvantaDriver {
  public:
    // Acts on what the key window shows (the KorvantaWindow made last).
    KorvantaDriver() = default;
    // Acts on what `window` shows; the window must outlive the driver.
    explicit KorvantaDriver(const KorvantaWindow& window) : window_(&window) {}

    // How long tap, type, clear and select wait for their view, in seconds (10 unless set).
    void setActionTimeout(double seconds) { actionTimeout_ = seconds; }
    double actionTimeout() const { return actionTimeout_; }

    // Taps a view: a button is tapped, a text field focused, a switch toggled, any other view gets a
    // tap through its gesture recognisers; a page's element is clicked.
    KorvantaDriverOutcome tap(std::string_view view);
    // Types `text` into a text field key by key, each key through the field's rules (keys they
    // refuse are not entered, as on the phone); a page's input takes the text as its value.
    KorvantaDriverOutcome type(std::string_view field, std::string_view text);
    // Empties a text field, in one edit the field's rules may refuse.
    KorvantaDriverOutcome clear(std::string_view field);
    // Chooses row `row` of section `section` of a table (or an item of a collection).
    KorvantaDriverOutcome select(std::string_view list, int row) { return select(list, 0, row); }
    KorvantaDriverOutcome select(std::string_view list, int section, int row);
    // Taps the button titled `title` of the alert in front (a page's alert, confirm or prompt panel
    // when the checkout shows it as an alert). Does not wait for an alert.
    KorvantaDriverOutcome answerAlert(std::string_view title);
    // A test aid: shows the hidden view `identifier` (such as quivoUPIHolderView) once the requests
    // in flight have finished, at most the action time-out.
    KorvantaDriverOutcome reveal(std::string_view identifier);

    // Lets `seconds` pass while the main queue runs.
    void wait(double seconds);
    // What the window shows, front-most screen first; with an alert in front, the screen beneath
    // and then the alert; then each shown page's address, title and visible text.
    std::string describe() const;
    // Runs the main queue until the presented checkout shows its first step (its countdown starts
    // with it) or has ended, at most `timeoutSeconds`; true when it did.
    bool waitUntilStarted(double timeoutSeconds);
    // Runs the main queue until the requests in flight have finished and their work has run, at most
    // `limitSeconds` (without it, as long as one request may take): what the customer would see once
    // the app has settled.
    void waitUntilSettled(std::optional<double> limitSeconds = std::nullopt);
    // At the end of a run: lets the requests in flight finish and, for at most the action time-out,
    // the timers of a shown page (a final page that goes on to the merchant by itself), so that an
    // ending under way is answered.
    void waitUntilFinished();
    // Whether the checkout presented in the window has ended (its result handed over or on its way).
    bool hasEnded() const;

  private:
    const KorvantaWindow* window_ = nullptr;
    double actionTimeout_ = 10;
};

}  // namespace korvanta
