// Button: per-state values and the tap rule.
#include "kit/Button.h"

#include "kit/Describe.h"

namespace korvanta::kit {

// Keeps a map from control state to value for titles, title colours and images, and resolves what
// shows now as the entry for the current state, else the normal one. The label holds its own copy
// of the resolved title and colour, so the setters for these and for the button's state end in
// syncTitleLabel(); images are resolved each time they are asked for. tap() and findButton() let a
// script find a button by its shown title and press it under the rules of a finger.
Button::Button() : Button(Rect()) {}

Button::Button(Rect frame) : Control(frame), titleLabel_(std::make_shared<Label>()) {
    titleLabel_->setFont(Font::system(15));
}

template <typename T>
std::optional<T> Button::forState(const std::map<ControlState, T>& values, ControlState state) {
    // An entry for the whole state wins. With only a normal title "Pay", a highlighted button
    // still shows "Pay".
    if (auto it = values.find(state); it != values.end()) return it->second;
    if (auto it = values.find(ControlState::normal); it != values.end()) return it->second;
    return std::nullopt;
}

namespace {
// The getters that take a state report only what was set for it, without the fallback of
// forState(): with just a normal title, title(highlighted) is empty.
template <typename T>
std::optional<T> exact(const std::map<ControlState, T>& values, ControlState state) {
    if (auto it = values.find(state); it != values.end()) return it->second;
    return std::nullopt;
}
template <typename T>
void store(std::map<ControlState, T>& values, std::optional<T> value, ControlState state) {
    // No value erases the entry, so forState() falls back to normal again. An empty string is a
    // value: it is stored and hides the normal title.
    if (value)
        values.insert_or_assign(state, std::move(*value));
    else
        values.erase(state);
}
}  // namespace

std::optional<std::string> Button::title(ControlState state) const { return exact(titles_, state); }
void Button::setTitle(std::optional<std::string> title, ControlState state) {
    store(titles_, std::move(title), state);
    syncTitleLabel();
}
std::optional<Color> Button::titleColor(ControlState state) const { return exact(titleColors_, state); }
void Button::setTitleColor(std::optional<Color> color, ControlState state) {
    store(titleColors_, color, state);
    syncTitleLabel();
}
std::optional<Image> Button::image(ControlState state) const { return exact(images_, state); }
void Button::setImage(std::optional<Image> image, ControlState state) {
    store(images_, std::move(image), state);
}

std::optional<std::string> Button::currentTitle() const { return forState(titles_, state()); }
Color Button::currentTitleColor() const { return forState(titleColors_, state()).value_or(tintColor()); }
std::optional<Image> Button::currentImage() const { return forState(images_, state()); }

void Button::syncTitleLabel() {
    titleLabel_->setText(currentTitle().value_or(""));
    titleLabel_->setTextColor(currentTitleColor());
}

void Button::setEnabled(bool enabled) {
    // The base class must take the new state first, since syncTitleLabel() resolves the title and
    // colour from state().
    Control::setEnabled(enabled);
    syncTitleLabel();
}
void Button::setSelected(bool selected) {
    Control::setSelected(selected);
    syncTitleLabel();
}
void Button::setHighlighted(bool highlighted) {
    Control::setHighlighted(highlighted);
    syncTitleLabel();
}

bool Button::tap() {
    if (!isEnabled() || !receivesTouches()) return false;
    sendActions(ControlEvent::touchUpInside);
    return true;
}

Size Button::intrinsicContentSize() const {
    Size title = titleLabel_->intrinsicContentSize();
    Size image = currentImage() ? currentImage()->size() : Size{};
    // Image and title stand side by side: a 40 by 18 title with a 20 by 24 image needs 60 by 24.
    return Size{title.width + image.width, std::max(title.height, image.height)};
}

bool Button::isSizedByText() const {
    auto title = currentTitle();
    return title && !title->empty();
}

void Button::describeAttributes(std::vector<std::string>& out) const {
    if (auto t = currentTitle()) out.push_back(quotedText(*t));
    if (auto i = currentImage()) {
        out.push_back("image=" + i->snapshotName());
        if (i->renderingMode() == RenderingMode::alwaysTemplate) out.push_back("template");
    }
    Control::describeAttributes(out);
}

std::shared_ptr<Button> findButton(View& root, std::string_view title) {
    // A hidden or nearly transparent view ends the search for its whole subtree.
    if (root.isHidden() || root.alpha() < 0.01) return nullptr;
    if (auto* button = dynamic_cast<Button*>(&root)) {
        // A button without a title matches nothing, not even an empty `title`.
        if (button->currentTitle() == title)
            return std::static_pointer_cast<Button>(button->shared_from_this());
    }
    for (const auto& s : root.subviews())
        if (auto found = findButton(*s, title)) return found;
    return nullptr;
}

}  // namespace korvanta::kit
