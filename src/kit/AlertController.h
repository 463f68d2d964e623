// AlertController: a system alert or action sheet with a title, a message and buttons.
//
// Threading: main queue only. Action handlers run on the main queue inside tapButton().
// Ownership: the alert owns its actions and their handlers; a handler that refers back to the screen
// that showed the alert should hold it weakly unless the screen must outlive the answer.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "kit/ViewController.h"

namespace korvanta::kit {

enum class AlertControllerStyle { alert, actionSheet };
enum class AlertActionStyle { defaultStyle, cancel, destructive };

struct AlertAction {
    std::string title;
    AlertActionStyle style = AlertActionStyle::defaultStyle;
    std::function<void()> handler;  // may be empty: the button only closes the alert
};

class AlertController : public ViewController {
public:
    // An empty title or message means none. Presented as a custom presentation: what is behind stays.
    AlertController(std::string title, std::string message, AlertControllerStyle style = AlertControllerStyle::alert);

    const std::string& message() const { return message_; }
    void setMessage(std::string message) { message_ = std::move(message); }
    AlertControllerStyle preferredStyle() const { return style_; }

    // Buttons in the order they were added.
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }

    // The customer taps the button titled `title` (the first one, should two share it): the alert is
    // dismissed at once (not animated), then the handler runs, so a handler that presents another
    // alert finds this one gone. False, with nothing done, when no button has that title.
    bool tapButton(const std::string& title);

private:
    std::string message_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
};

}  // namespace korvanta::kit
