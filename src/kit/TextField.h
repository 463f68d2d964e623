// TextField: one line of editable text, edited the way a person edits it on the phone.
//
// Every edit a person makes (type, paste, replace, deleteBackward, clear) first asks the delegate's
// textFieldShouldChangeCharacters with the range it replaces, in UTF-16 code units of the current
// text, and the replacement. Only an accepted edit changes the text, and then the editing-changed
// actions run. Setting the text from code asks nothing and sends nothing. An edit first focuses the
// field, as a finger would; a field that cannot take focus (disabled, hidden, not interactive, or the
// delegate declines) is not edited.
//
// The text may be a card number or a CVV: every buffer of it the field lets go is wiped first, and
// the field's size is measured by a stand-in of the same shape, never by the text (the measurement
// cache keeps its keys for the life of the process).
//
// Threading: main queue only; delegate calls and actions run inside the call that caused them.
// Ownership: the delegate is weak (a screen that owns the field is usually its delegate); once it is
// gone the field behaves as if it had none.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/AttributedString.h"
#include "kit/Control.h"

namespace korvanta::kit {

class TextField;

enum class KeyboardType {
    standard,
    asciiCapable,
    numbersAndPunctuation,
    url,
    numberPad,
    phonePad,
    emailAddress,
    decimalPad,
    asciiCapableNumberPad,
};

enum class ReturnKeyType { standard, go, next, done, send, search };

enum class TextFieldEndReason { committed, cancelled };

// Every method is optional: the defaults allow everything and do nothing.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidBeginEditing(TextField& /*field*/) {}
    virtual bool textFieldShouldEndEditing(TextField& /*field*/) { return true; }
    virtual void textFieldDidEndEditing(TextField& /*field*/) {}
    // Called when editing ends; the default passes on to textFieldDidEndEditing.
    virtual void textFieldDidEndEditingWithReason(TextField& field, TextFieldEndReason /*reason*/) {
        textFieldDidEndEditing(field);
    }
    // `range` is in UTF-16 code units of the text before the edit; `replacement` is UTF-8. The
    // delegate may set the field's text itself and answer false.
    virtual bool textFieldShouldChangeCharacters(TextField& /*field*/, TextRange /*range*/,
                                                 const std::string& /*replacement*/) {
        return true;
    }
    virtual bool textFieldShouldReturn(TextField& /*field*/) { return true; }
};

// Keyboard behaviours a field can switch off (all on by default).
struct TextInputTraits {
    bool autocorrection = true;
    bool spellChecking = true;
    bool smartQuotes = true;
    bool smartDashes = true;
    bool smartInsertDelete = true;
    bool operator==(const TextInputTraits&) const = default;
};

class TextField : public Control {
  public:
    TextField();
    explicit TextField(Rect frame);
    // Wipes the text.
    ~TextField() override;
    std::string kindName() const override { return "TextField"; }

    // UTF-8; "" when empty, never absent.
    std::string text() const;
    // From code: asks nothing, sends nothing.
    void setText(std::string_view text);
    const std::u16string& utf16Text() const { return text_; }

    const std::string& placeholder() const { return placeholder_; }
    // Drops any attributed placeholder.
    void setPlaceholder(std::string placeholder);
    const std::optional<AttributedString>& attributedPlaceholder() const { return attributedPlaceholder_; }
    // The placeholder text becomes the runs' text.
    void setAttributedPlaceholder(std::optional<AttributedString> placeholder);

    const Font& font() const { return font_; }
    void setFont(Font font) { font_ = std::move(font); }
    const Color& textColor() const { return textColor_; }
    void setTextColor(Color color) { textColor_ = color; }
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment) { alignment_ = alignment; }

    KeyboardType keyboardType() const { return keyboardType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    ReturnKeyType returnKeyType() const { return returnKeyType_; }
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure) { secure_ = secure; }
    // What the system may offer to fill in ("oneTimeCode", ...); empty for none.
    const std::string& textContentType() const { return textContentType_; }
    void setTextContentType(std::string type) { textContentType_ = std::move(type); }
    const TextInputTraits& inputTraits() const { return traits_; }
    void setInputTraits(TextInputTraits traits) { traits_ = traits; }

    // Shown above the keyboard while the field is first responder. Not part of the view tree.
    const std::shared_ptr<View>& inputAccessoryView() const { return inputAccessoryView_; }
    void setInputAccessoryView(std::shared_ptr<View> view) { inputAccessoryView_ = std::move(view); }

    std::shared_ptr<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<TextFieldDelegate> delegate) { delegate_ = std::move(delegate); }

    // --- Focus ---
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    // Asks textFieldShouldBeginEditing, ends the editing of the current first responder (which may
    // refuse), then reports did-begin and sends editing-did-begin.
    bool becomeFirstResponder() override;
    bool isEditing() const { return isFirstResponder(); }
    // A finger's tap on the field: focuses it when it is enabled, shown and reachable.
    bool focus();

    // --- What a person does ---
    // Types `text` one grapheme cluster at a time at the end of the text, each keystroke asked and
    // applied on its own. Returns how many keystrokes were accepted.
    size_t type(std::string_view text);
    // One change inserting all of `text` at the end.
    bool paste(std::string_view text);
    // Replaces a UTF-16 range (a selection). A range outside the text, or one that cuts a surrogate
    // pair, is refused without asking the delegate.
    bool replace(TextRange range, std::string_view replacement);
    // The backspace key: removes the last grapheme cluster (nothing to remove in an empty field).
    // Subclasses that report every press override this and call it first.
    virtual void deleteBackward();
    // Selects all and deletes, as one change. True when the field ends up empty.
    bool clear();
    // The return key: asks textFieldShouldReturn; when it agrees, sends editing-did-end-on-exit, and
    // a field with such actions then resigns. Answers the delegate's answer (false when the field is
    // not being edited).
    bool returnKey();

    Size intrinsicContentSize() const override;
    void describeAttributes(std::vector<std::string>& out) const override;

  protected:
    bool resignResponder(bool forced) override;

  private:
    bool ensureFocus();
    bool edit(TextRange range, const std::u16string& replacement);

    std::u16string text_;
    std::string placeholder_;
    std::optional<AttributedString> attributedPlaceholder_;
    Font font_;
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::natural;
    KeyboardType keyboardType_ = KeyboardType::standard;
    ReturnKeyType returnKeyType_ = ReturnKeyType::standard;
    bool secure_ = false;
    std::string textContentType_;
    TextInputTraits traits_;
    std::shared_ptr<View> inputAccessoryView_;
    std::weak_ptr<TextFieldDelegate> delegate_;
};

}  // namespace korvanta::kit
