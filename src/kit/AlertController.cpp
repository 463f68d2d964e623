// AlertController: actions in order, tap by title, and the box that shows them.
#include "kit/AlertController.h"

#include <algorithm>

#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/Font.h"
#include "kit/Label.h"

namespace korvanta::kit {

namespace {
// Turns a stored title, message, text fields and actions into a column of views inside one box.
// The setters store their value and call rebuildBox(), which does nothing until loadView() has
// made the box, so content added earlier is laid out then. Taps by title and taps on a built
// button meet in tapAction().
constexpr double boxWidth = 270;
constexpr double rowHeight = 44;
constexpr double margin = 16;
}  // namespace

AlertController::AlertController(std::string title, std::string message, AlertControllerStyle style)
    : message_(std::move(message)), style_(style) {
    setTitle(std::move(title));
    setModalPresentationStyle(ModalPresentationStyle::custom);
}

void AlertController::setAlertTitle(std::string title) {
    setTitle(std::move(title));
    rebuildBox();
}

void AlertController::setMessage(std::string message) {
    message_ = std::move(message);
    rebuildBox();
}

void AlertController::setAttributedMessage(std::optional<AttributedString> message) {
    attributedMessage_ = std::move(message);
    rebuildBox();
}

void AlertController::addAction(AlertAction action) {
    actions_.push_back(std::move(action));
    rebuildBox();
}

std::shared_ptr<TextField> AlertController::addTextField(const std::function<void(TextField&)>& configure) {
    if (style_ != AlertControllerStyle::alert) return nullptr;
    // The y of 0 is provisional, since rebuildBox() places the field; the width is 270 - 2 * 16 =
    // 238.
    auto field = std::make_shared<TextField>(Rect(margin, 0, boxWidth - 2 * margin, 30));
    if (configure) configure(*field);
    textFields_.push_back(field);
    rebuildBox();
    return field;
}

void AlertController::setActionTitleTextColor(size_t index, Color color) {
    // The index may name an action not added yet: the colour waits in the map until rebuildBox()
    // makes that button.
    actionTitleColors_[index] = color;
    rebuildBox();
}

std::optional<Color> AlertController::actionTitleTextColor(size_t index) const {
    auto it = actionTitleColors_.find(index);
    if (it == actionTitleColors_.end()) return std::nullopt;
    return it->second;
}

bool AlertController::tapButton(const std::string& title) {
    auto it = std::find_if(actions_.begin(), actions_.end(),
                           [&](const AlertAction& a) { return a.title == title; });
    if (it == actions_.end()) return false;
    tapAction(static_cast<size_t>(it - actions_.begin()));
    return true;
}

void AlertController::tapAction(size_t index) {
    if (index >= actions_.size()) return;
    auto handler = actions_[index].handler;  // the handler may add actions or drop the last reference
    auto keep = shared_from_this();
    // An alert that nobody presents has nothing to dismiss, but its handler still runs.
    if (presentingViewController()) dismiss(false);
    if (handler) handler();
}

void AlertController::loadView() {
    auto backdrop = std::make_shared<View>(Application::shared().screenBounds());
    backdrop->setBackgroundColor(Color::black().withAlphaComponent(0.2));
    box_ = std::make_shared<View>(Rect(0, 0, boxWidth, 0));
    box_->setIdentifier(style_ == AlertControllerStyle::alert ? "alert" : "actionSheet");
    box_->setBackgroundColor(Color::white());
    box_->setCornerRadius(14);
    backdrop->addSubview(box_);
    // Must come before rebuildBox(), which reads view() for the screen's bounds.
    setView(backdrop);
    rebuildBox();
}

// Rebuilt whole on every change: an alert has a handful of rows and changes only while being set up.
void AlertController::rebuildBox() {
    if (!box_) return;
    while (!box_->subviews().empty()) box_->subviews().back()->removeFromSuperview();

    // The top of the next row; once all rows are placed it is the height of the box.
    double y = margin;
    auto addLabel = [&](const std::string& id, const Font& font, auto setText) {
        auto label = std::make_shared<Label>(Rect(margin, y, boxWidth - 2 * margin, 0));
        label->setIdentifier(id);
        label->setFont(font);
        label->setNumberOfLines(0);
        label->setTextAlignment(TextAlignment::center);
        setText(*label);
        // The text and font have to be set by now, because the measured height comes from them.
        label->setFrame(Rect(margin, y, boxWidth - 2 * margin,
                             label->sizeThatFits(Size{boxWidth - 2 * margin, 0}).height));
        box_->addSubview(label);
        y += label->frame().height() + 4;
    };
    if (!title().empty())
        addLabel("title", Font::system(17, FontWeight::semibold), [&](Label& l) { l.setText(title()); });
    // An attributed message that is set but empty falls back to the plain one.
    if (attributedMessage_ && !attributedMessage_->empty())
        addLabel("message", Font::system(13), [&](Label& l) { l.setAttributedText(*attributedMessage_); });
    else if (!message_.empty())
        addLabel("message", Font::system(13), [&](Label& l) { l.setText(message_); });
    // The same field objects go back in on each rebuild, so references handed out by
    // addTextField() stay good.
    for (auto& field : textFields_) {
        field->setFrame(Rect(margin, y + 4, boxWidth - 2 * margin, 30));
        box_->addSubview(field);
        y += 38;
    }
    // Each row leaves 4 points below itself, so 12 more complete the 16-point margin. With one
    // field and no text, y goes from 16 to 54 and then 66, and the field ends at 50.
    y += margin - 4;

    // The alert owns the box and the box its buttons, so a strong capture would form a cycle and
    // keep the alert alive. shared_from_this() needs the alert to be held by a shared_ptr.
    std::weak_ptr<AlertController> weakSelf = std::static_pointer_cast<AlertController>(shared_from_this());
    for (size_t i = 0; i < actions_.size(); ++i) {
        const auto& action = actions_[i];
        auto button = std::make_shared<Button>(Rect(0, y, boxWidth, rowHeight));
        button->setTitle(action.title);
        switch (action.style) {
            case AlertActionStyle::defaultStyle:
                button->setFont(Font::system(17));
                break;
            case AlertActionStyle::cancel:
                button->setFont(Font::system(17, FontWeight::semibold));
                break;
            case AlertActionStyle::destructive:
                button->setFont(Font::system(17));
                button->setTitleColor(Color::systemRed());
                break;
        }
        // After the switch, so that a colour set for this button wins over the destructive red.
        if (auto colour = actionTitleTextColor(i)) button->setTitleColor(*colour);
        // The index stays right because actions are only appended and every rebuild makes new
        // buttons.
        button->addAction(ControlEvent::touchUpInside, [weakSelf, i] {
            if (auto self = weakSelf.lock()) self->tapAction(i);
        });
        box_->addSubview(button);
        y += rowHeight;
    }

    auto screen = view()->bounds();
    // On a screen 844 high, a box 200 high starts at 322 as an alert (centred) and at 610 as an
    // action sheet, 34 points above the bottom edge.
    double boxY =
        style_ == AlertControllerStyle::alert ? (screen.height() - y) / 2 : screen.height() - y - 34;
    // A box taller than the room it has starts at the top edge instead of above it.
    box_->setFrame(Rect((screen.width() - boxWidth) / 2, std::max(0.0, boxY), boxWidth, y));
}

}  // namespace korvanta::kit
