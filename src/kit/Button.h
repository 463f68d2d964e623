// Button: titles, title colours and images per state, and tap() as a finger would give it.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Control.h"
#include "kit/Image.h"
#include "kit/Label.h"

namespace korvanta::kit {

class Button : public Control {
  public:
    Button();
    explicit Button(Rect frame);
    std::string kindName() const override { return "Button"; }

    std::optional<std::string> title(ControlState state) const;
    void setTitle(std::optional<std::string> title, ControlState state = ControlState::normal);
    std::optional<Color> titleColor(ControlState state) const;
    void setTitleColor(std::optional<Color> color, ControlState state = ControlState::normal);
    std::optional<Image> image(ControlState state) const;
    void setImage(std::optional<Image> image, ControlState state = ControlState::normal);

    // What the button shows now: the value for its state, else the normal one.
    std::optional<std::string> currentTitle() const;
    // Falls back to the tint colour, as a system button's title does.
    Color currentTitleColor() const;
    std::optional<Image> currentImage() const;

    // The label that shows the current title (not a subview: it is part of the button). Its font is
    // the button's title font.
    const std::shared_ptr<Label>& titleLabel() const { return titleLabel_; }
    const Font& font() const { return titleLabel_->font(); }
    void setFont(Font font) { titleLabel_->setFont(std::move(font)); }

    // A finger's tap: runs the touch-up-inside actions only when the button is enabled, shown and
    // reachable (no hidden, transparent or non-interactive view around it, no view in front that
    // takes the finger: View::receivesTouches()). True when they ran.
    bool tap();

    void setEnabled(bool enabled) override;
    void setSelected(bool selected) override;
    void setHighlighted(bool highlighted) override;

    Size intrinsicContentSize() const override;
    bool isSizedByText() const override;
    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    template <typename T>
    static std::optional<T> forState(const std::map<ControlState, T>& values, ControlState state);
    void syncTitleLabel();

    std::map<ControlState, std::string> titles_;
    std::map<ControlState, Color> titleColors_;
    std::map<ControlState, Image> images_;
    std::shared_ptr<Label> titleLabel_;
};

// The first shown button in `root`'s tree (depth first, back to front) whose current title is
// `title`; for scripts ("tap Pay").
std::shared_ptr<Button> findButton(View& root, std::string_view title);

}  // namespace korvanta::kit
