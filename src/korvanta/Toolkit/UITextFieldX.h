// UITextFieldX: the text field of every form, with the framework's look, a keyboard bar holding a
// localized Done button, and Done and backspace reports to an optional delegate.
//
// Threading: main queue only. Delegate calls run inside the call that caused them (the Done button's
// tap, the backspace key).
// Ownership: the custom delegate is held weakly (usually the screen that owns the field); once it is
// gone the field reports to nobody. The field owns its Done bar; the bar's button refers back to the
// field weakly.
#pragma once

#include <memory>

#include "kit/TextField.h"

namespace korvanta {

class UITextFieldX;

// Both reports are optional: a delegate overrides only those it wants; the others do nothing.
class UITextFieldXDelegate {
  public:
    virtual ~UITextFieldXDelegate() = default;
    // The Done button was pressed; the field has already resigned the keyboard.
    virtual void textFieldDidSelectDoneButton(UITextFieldX& /*field*/) {}
    // The backspace key was pressed, after its deletion; also when the field was already empty.
    virtual void onBackspace(UITextFieldX& /*field*/) {}
};

class UITextFieldX : public kit::TextField {
  public:
    using kit::TextField::TextField;

    std::shared_ptr<UITextFieldXDelegate> customDelegate() const { return customDelegate_.lock(); }
    void setCustomDelegate(std::weak_ptr<UITextFieldXDelegate> delegate) {
        customDelegate_ = std::move(delegate);
    }

    bool customSetup() const { return customSetup_; }
    // True applies the framework look now: the Done bar, a light-grey placeholder, the palette's text
    // colour, OpenSans 14 (or the system font of that size) and no autocorrection, spell checking or
    // smart punctuation. Colours, font and the Done title are taken at this moment; setting true again
    // applies everything afresh. False only records the value: nothing applied is undone.
    void setCustomSetup(bool customSetup);

    // Makes a new keyboard bar (the screen's width, 44 high) with the Done button and gives it to the
    // field as its input accessory view, replacing any earlier one.
    virtual void addDoneToolbar();

    // The Done button's action: resigns the keyboard, then reports to the delegate.
    void doneButtonPressed();

    // The backspace key: the normal deletion, then the report. A field that cannot take the keyboard
    // (disabled, hidden) gets no key press and so reports nothing.
    void deleteBackward() override;

  private:
    std::weak_ptr<UITextFieldXDelegate> customDelegate_;
    bool customSetup_ = false;
};

}  // namespace korvanta
