// Control: the base of views a person operates (buttons, switches, text fields): enabled, selected
// and highlighted state, and the actions run for its events.
//
// Actions run synchronously, in the order they were added, on the main queue, inside the call that
// caused the event (tap(), toggle(), a keystroke). A handler that needs its owner should capture it
// weakly: the control keeps its handlers for as long as it lives.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "kit/View.h"

namespace korvanta::kit {

enum class ControlEvent {
    touchUpInside,
    valueChanged,
    editingDidBegin,
    editingChanged,
    editingDidEnd,
    editingDidEndOnExit,
};

enum class ControlState { normal, highlighted, disabled, selected };

class Control : public View {
  public:
    using Handler = std::function<void(Control& sender)>;
    using ActionId = uint64_t;

    using View::View;

    ActionId addAction(ControlEvent event, Handler handler);
    ActionId addAction(ControlEvent event, std::function<void()> handler);
    void removeAction(ActionId id);
    void removeAllActions();
    size_t actionCount(ControlEvent event) const;
    // Runs the actions of `event` now.
    void sendActions(ControlEvent event);

    bool isEnabled() const { return enabled_; }
    virtual void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    bool isHighlighted() const { return highlighted_; }
    virtual void setHighlighted(bool highlighted) { highlighted_ = highlighted; }
    // disabled, else highlighted, else selected, else normal.
    ControlState state() const;

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    struct Action {
        ActionId id;
        ControlEvent event;
        Handler handler;
    };
    std::vector<Action> actions_;
    ActionId nextId_ = 1;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

}  // namespace korvanta::kit
