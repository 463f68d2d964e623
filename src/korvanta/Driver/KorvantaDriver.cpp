// KorvantaDriver over the framework's automation entry point.
#include "korvanta/Driver/KorvantaDriver.h"

#include <utility>

#include "korvanta/Driver/Automation/Automation.h"

namespace korvanta {

namespace {

// The instance is borrowed: Automation's destructor is protected, so it cannot be deleted through
// this reference.
automation::Automation& hands() { return *korvanta_automation(); }

// Success has two forms, no refusal at all or one whose obstacle is none; both give a default
// outcome, which converts to true. The two Obstacle enums are separate types matched by name, so a
// new obstacle needs a case here too.
KorvantaDriverOutcome outcomeOf(std::optional<automation::Refusal> refusal) {
    if (!refusal) return {};
    using Obstacle = KorvantaDriverOutcome::Obstacle;
    // The switch has no default, so a value outside its cases keeps this one and is reported as
    // notOnScreen, with its reason intact.
    Obstacle obstacle = Obstacle::notOnScreen;
    switch (refusal->obstacle) {
        case automation::Obstacle::none:
            return {};
        case automation::Obstacle::notOnScreen:
            obstacle = Obstacle::notOnScreen;
            break;
        case automation::Obstacle::covered:
            obstacle = Obstacle::covered;
            break;
        case automation::Obstacle::disabled:
            obstacle = Obstacle::disabled;
            break;
        case automation::Obstacle::refused:
            obstacle = Obstacle::refused;
            break;
        case automation::Obstacle::invalid:
            obstacle = Obstacle::invalid;
            break;
        case automation::Obstacle::ended:
            obstacle = Obstacle::ended;
            break;
    }
    // Filled by position: reason and cover are both strings, so swapping them would still compile.
    return {obstacle, std::move(refusal->reason), std::move(refusal->cover), refusal->waitedOut};
}

}  // namespace

KorvantaDriverOutcome KorvantaDriver::tap(std::string_view view) {
    // The empty text and the zeros only fill act's parameters; they matter to type and select.
    return outcomeOf(hands().act(window_, automation::Action::tap, view, {}, 0, 0, actionTimeout_));
}

KorvantaDriverOutcome KorvantaDriver::type(std::string_view field, std::string_view text) {
    return outcomeOf(hands().act(window_, automation::Action::type, field, text, 0, 0, actionTimeout_));
}

KorvantaDriverOutcome KorvantaDriver::clear(std::string_view field) {
    return outcomeOf(hands().act(window_, automation::Action::clear, field, {}, 0, 0, actionTimeout_));
}

KorvantaDriverOutcome KorvantaDriver::select(std::string_view list, int section, int row) {
    // Answered before the framework is called, so nothing is waited for: select("list", -1)
    // arrives as section 0, row -1 and comes back invalid at once. Only the lower bound is checked
    // here.
    if (section < 0 || row < 0)
        return {KorvantaDriverOutcome::Obstacle::invalid,
                "a section and a row are whole numbers from 0",
                {},
                false};
    return outcomeOf(
        hands().act(window_, automation::Action::select, list, {}, section, row, actionTimeout_));
}

KorvantaDriverOutcome KorvantaDriver::answerAlert(std::string_view title) {
    return outcomeOf(hands().answerAlert(window_, title));
}

KorvantaDriverOutcome KorvantaDriver::reveal(std::string_view identifier) {
    // The action time-out serves here as the limit on waiting for requests.
    return outcomeOf(hands().reveal(window_, identifier, actionTimeout_));
}

void KorvantaDriver::wait(double seconds) { hands().letTimePass(seconds); }

std::string KorvantaDriver::describe() const { return hands().describe(window_); }

bool KorvantaDriver::waitUntilStarted(double timeoutSeconds) {
    return hands().waitForStart(window_, timeoutSeconds);
}

void KorvantaDriver::waitUntilSettled(std::optional<double> limitSeconds) {
    // An absent limit is passed on as it is, not replaced by the action time-out.
    hands().letRequestsFinish(limitSeconds);
}

// The action time-out bounds the page's timers, so the whole call can last longer than that.
void KorvantaDriver::waitUntilFinished() { hands().letCheckoutFinish(window_, actionTimeout_); }

bool KorvantaDriver::hasEnded() const { return hands().hasEnded(window_); }

}  // namespace korvanta
