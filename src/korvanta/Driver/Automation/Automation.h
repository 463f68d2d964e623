// The customer's hands on the framework's screens: what the driver library (KorvantaDriver.h)
// calls. It lives in the framework, beside the views it touches, and is reached through one entry
// point, so that a shared framework exports none of its view classes. Both sides are built from
// this header; the interface only ever grows at its end.
//
// Threading: main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvanta/Public/KorvantaExport.h"
#include "korvanta/Public/KorvantaHost.h"

namespace korvanta::automation {

// What stood in the way of an action.
enum class Obstacle {
    none,
    notOnScreen,  // no such view (or row, or alert button) is shown
    covered,      // a view in front takes the touches meant for it
    disabled,     // it does not take the action now (a disabled button, a field that takes no keys)
    refused,      // it was acted on and refused (a field's rules refused to be emptied)
    invalid,      // no screen could carry it out (text typed into a button, a row that is no number)
    ended,        // the checkout in the window has ended
};

struct Refusal {
    Obstacle obstacle = Obstacle::none;
    std::string reason;
    // For a wait that ran out while the view was covered: the view in front ("the loading overlay
    // (View #loading)" when it is that).
    std::string cover;
    // The action waited its whole time-out.
    bool waitedOut = false;
};

enum class Action { tap, type, clear, select };

class Automation {
  public:
    // Each takes the window to act on; null: the key window. Each action looks at the screen laid
    // out and settled (kit::MainQueue::runUntilSettled), as a phone shows it between turns; once
    // carried out, it runs the main queue until settled (and a page it acted on until it has loaded).
    // Every wait returns at its deadline whatever a page queues: an action's time-out, the limit
    // given, or else 10 s (a request's whole time-out for letRequestsFinish).

    // tap, type, clear or select on the view `path` names, waiting up to `timeoutSeconds` (of the
    // process clock) until it is shown, not covered and takes the action. `text` is what type types;
    // `section` and `row` what select selects.
    virtual std::optional<Refusal> act(const KorvantaWindow* window, Action action, std::string_view path,
                                       std::string_view text, int section, int row,
                                       double timeoutSeconds) = 0;
    // Taps the button titled `title` of the alert in front.
    virtual std::optional<Refusal> answerAlert(const KorvantaWindow* window, std::string_view title) = 0;
    // Shows the hidden view `identifier` once the requests in flight have finished (at most
    // `limitSeconds`).
    virtual std::optional<Refusal> reveal(const KorvantaWindow* window, std::string_view identifier,
                                          double limitSeconds) = 0;
    // Lets `seconds` of the process clock pass while the main queue runs.
    virtual void letTimePass(double seconds) = 0;
    // What the window shows, front-most screen first; with an alert in front, the screen beneath
    // and then the alert; each shown page's address, title and text.
    virtual std::string describe(const KorvantaWindow* window) = 0;
    // Runs the main queue while a request is in flight, then until settled, at most `limitSeconds`.
    virtual void letRequestsFinish(std::optional<double> limitSeconds) = 0;
    // Runs the main queue until the checkout in the window shows its first step or has ended, at
    // most `timeoutSeconds`; true when it did.
    virtual bool waitForStart(const KorvantaWindow* window, double timeoutSeconds) = 0;
    // Lets the requests in flight finish and, for at most `limitSeconds`, the timers of a shown
    // page (a final page that goes on by itself), so that an ending under way is answered.
    virtual void letCheckoutFinish(const KorvantaWindow* window, double limitSeconds) = 0;
    // Whether the checkout in the window has ended.
    virtual bool hasEnded(const KorvantaWindow* window) = 0;

  protected:
    ~Automation() = default;
};

}  // namespace korvanta::automation

// The one instance; it lives as long as the process.
extern "C" KORVANTA_EXPORT korvanta::automation::Automation* korvanta_automation();
