// AlertController: a system alert or action sheet with a title, a message, text fields and buttons.
//
// Its view is a full-screen backdrop holding the alert's box: Label #title, Label #message (each only
// when there is text), the text fields, then one Button per action in order. The box follows every
// change, so a snapshot shows what the customer sees and tapping one of its buttons is the same as
// tapButton().
//
// Threading: main queue only. Action handlers run on the main queue inside tapButton().
// Ownership: the alert owns its actions, their handlers and its text fields; a handler that refers
// back to the screen that showed the alert should hold it weakly unless the screen must outlive the
// answer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/AttributedString.h"
#include "kit/TextField.h"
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
    AlertController(std::string title, std::string message,
                    AlertControllerStyle style = AlertControllerStyle::alert);

    // Use these rather than ViewController::setTitle, so that the box follows.
    void setAlertTitle(std::string title);
    const std::string& message() const { return message_; }
    void setMessage(std::string message);
    // Shown in place of the plain message while set.
    const std::optional<AttributedString>& attributedMessage() const { return attributedMessage_; }
    void setAttributedMessage(std::optional<AttributedString> message);
    AlertControllerStyle preferredStyle() const { return style_; }

    // Buttons in the order they were added.
    void addAction(AlertAction action);
    const std::vector<AlertAction>& actions() const { return actions_; }
    // The title colour of one button (its "titleTextColor"), in place of its style's colour.
    void setActionTitleTextColor(size_t index, Color color);
    std::optional<Color> actionTitleTextColor(size_t index) const;

    // Adds a text field below the message and lets `configure` set it up. Only alerts take text
    // fields: an action sheet answers null and adds nothing.
    std::shared_ptr<TextField> addTextField(const std::function<void(TextField&)>& configure = {});
    const std::vector<std::shared_ptr<TextField>>& textFields() const { return textFields_; }

    // The customer taps the button titled `title` (the first one, should two share it): the alert is
    // dismissed at once (not animated), then the handler runs, so a handler that presents another
    // alert finds this one gone. False, with nothing done, when no button has that title.
    bool tapButton(const std::string& title);

    void loadView() override;

  private:
    void tapAction(size_t index);
    void rebuildBox();

    std::string message_;
    std::optional<AttributedString> attributedMessage_;
    AlertControllerStyle style_;
    std::vector<AlertAction> actions_;
    std::map<size_t, Color> actionTitleColors_;
    std::vector<std::shared_ptr<TextField>> textFields_;
    std::shared_ptr<View> box_;
};

}  // namespace korvanta::kit
