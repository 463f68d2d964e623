// Control: state and target-actions.
#include "kit/Control.h"

#include <algorithm>

namespace korvanta::kit {

Control::ActionId Control::addAction(ControlEvent event, Handler handler) {
    // Ids count up from 1 and a removed one is not handed out again, so a stale id cannot remove a
    // later action.
    ActionId id = nextId_++;
    actions_.push_back(Action{id, event, std::move(handler)});
    return id;
}

// The wrapper drops the sender. It is itself never empty, so the null check in sendActions()
// passes even for an empty function; the test inside the lambda is what stops that call from
// throwing.
Control::ActionId Control::addAction(ControlEvent event, std::function<void()> handler) {
    return addAction(event, Handler([h = std::move(handler)](Control&) {
                         if (h) h();
                     }));
}

void Control::removeAction(ActionId id) {
    std::erase_if(actions_, [id](const Action& a) { return a.id == id; });
}

void Control::removeAllActions() { actions_.clear(); }

size_t Control::actionCount(ControlEvent event) const {
    return static_cast<size_t>(std::count_if(actions_.begin(), actions_.end(),
                                             [event](const Action& a) { return a.event == event; }));
}

void Control::sendActions(ControlEvent event) {
    // Handlers may add or remove actions, or drop the last outside reference to this control.
    auto keep = shared_from_this();
    // Copied before the first call, because a handler that changes actions_ would invalidate the
    // loop's iterators. A handler removed by an earlier one therefore still runs this time, and
    // one added now waits for the next event.
    std::vector<Handler> handlers;
    for (const auto& a : actions_)
        if (a.event == event && a.handler) handlers.push_back(a.handler);
    for (auto& h : handlers) h(*this);
}

ControlState Control::state() const {
    if (!enabled_) return ControlState::disabled;
    if (highlighted_) return ControlState::highlighted;
    if (selected_) return ControlState::selected;
    return ControlState::normal;
}

void Control::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (!enabled_) out.push_back("disabled");
    if (selected_) out.push_back("selected");
}

}  // namespace korvanta::kit
