// PLOTPViewController: the panel's layout and its digit entry.
#include "korvanta/PaymentModes/PLOTPViewController.h"

#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Spaces and tabs only: a code offered with a new line is not trimmed into shape.
std::string trimmedOfBlanks(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    // Blank-only text has to return here, because `substr` throws when its start is `npos`.
    if (first == std::string::npos) return {};
    // The last index is inclusive, hence the + 1: " 12 " gives first 1 and last 2, so two
    // characters, "12".
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Empty text is refused explicitly, since `all_of` is true for an empty range. Comparing with '0'
// to '9' also turns away digits of other scripts, whose bytes lie outside that range.
bool isAsciiDigits(const std::string& text) {
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

PLOTPViewController::~PLOTPViewController() { removeSecuredByFooter(termsView); }

// The panel's layout: the header with the back button, the provider's icon, the message, the four
// underlined digit fields in a row, the resend button and the submitting message, and the footer.
void PLOTPViewController::loadView() {
    const auto [root, content, back, header, width] = makePanelFrame("Pay Later");
    auto icon = addStepScreenPart<kit::ImageView>(*content, "PLIconImageView");
    icon->setFrame(kit::Rect(width / 2 - 30, 56, 60, 60));
    icon->setContentMode(kit::ContentMode::scaleAspectFit);
    auto message = addStepScreenLabel(*content, "otpMessageLbl");
    message->setFrame(kit::Rect(16, 128, width - 32, 44));
    message->setNumberOfLines(0);
    message->setTextAlignment(kit::TextAlignment::center);
    message->setText("Enter the OTP sent to your registered mobile number");

    const double fieldWidth = 44, gap = 16;
    // Centres the row: four fields and three gaps take 4 * 44 + 3 * 16 = 224, so a width of 320
    // starts the first field at 48 and the others at 108, 168 and 228.
    const double firstX = (width - (4 * fieldWidth + 3 * gap)) / 2;
    const char* fieldIds[] = {"firstTF", "secondTF", "thirdTF", "fourthTF"};
    const char* borderIds[] = {"firstTFBorder", "secondTFBorder", "thirdTFBorder", "fourthTFBorder"};
    // Pointers to the outlets let one loop build the fields and store them. The ids, fields and
    // borders share an index, so the four arrays must keep the same order.
    std::weak_ptr<UITextFieldX>* fields[] = {&firstTF, &secondTF, &thirdTF, &fourthTF};
    std::weak_ptr<kit::View>* borders[] = {&firstTFBorder, &secondTFBorder, &thirdTFBorder, &fourthTFBorder};
    for (size_t i = 0; i < 4; ++i) {
        const double x = firstX + static_cast<double>(i) * (fieldWidth + gap);
        auto field = addStepScreenPart<UITextFieldX>(*content, fieldIds[i]);
        field->setFrame(kit::Rect(x, 184, fieldWidth, 44));
        field->setTextAlignment(kit::TextAlignment::center);
        field->setKeyboardType(kit::KeyboardType::numberPad);
        // fillOneTimeCode checks for this content type and ignores a field without it.
        field->setTextContentType(oneTimeCodeContentType);
        field->setCustomSetup(true);
        auto border = addStepScreenPart<kit::View>(*content, borderIds[i]);
        // The line starts where the field ends, at 184 + 44 = 228.
        border->setFrame(kit::Rect(x, 228, fieldWidth, 1));
        *fields[i] = field;
        *borders[i] = border;
    }

    auto resend = addStepScreenPart<kit::Button>(*content, "resendOTPBtn");
    resend->setFrame(kit::Rect(16, 244, width - 32, 30));
    resend->setTitle("Resend OTP");
    auto submitting = addStepScreenLabel(*content, "submittingOTPMsgLbl");
    submitting->setFrame(kit::Rect(16, 280, width - 32, 24));
    submitting->setTextAlignment(kit::TextAlignment::center);
    submitting->setText("Submitting OTP automatically");
    addFooterStack(*content, termAndConditionsStackV, termAndConHeightConstraint);

    contentView = content;
    backBtn = back;
    headerLbl = header;
    PLIconImageView = icon;
    otpMessageLbl = message;
    resendOTPBtn = resend;
    submittingOTPMsgLbl = submitting;

    // `shared_from_this` needs the panel to be owned by a `shared_ptr` already, so this cannot run
    // from the constructor.
    auto self = std::static_pointer_cast<PLOTPViewController>(shared_from_this());
    // The actions below capture a weak pointer: the panel owns its views, and a strong capture
    // held by a control would keep the panel alive through its own button.
    std::weak_ptr<PLOTPViewController> weakSelf = self;
    back->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto panel = weakSelf.lock()) panel->actionForBackBtn();
    });
    resend->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto panel = weakSelf.lock()) panel->actionForResendBtn();
    });
    for (auto* holder : fields) {
        // The outlets are weak and this lock is not checked, so the loop relies on `content` still
        // holding the fields made above.
        auto field = holder->lock();
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        // The action receives a general control, so it is cast back to a text field before
        // textFieldDidChange can move the focus.
        field->addAction(kit::ControlEvent::editingChanged, [weakSelf](kit::Control& sender) {
            auto panel = weakSelf.lock();
            auto* changed = dynamic_cast<kit::TextField*>(&sender);
            if (panel && changed) panel->textFieldDidChange(*changed);
        });
    }
    setView(root);
}

// These steps work through the weak outlets that loadView fills, and they skip an outlet that is
// empty, so running them earlier would leave parts unstyled without any error.
void PLOTPViewController::viewDidLoad() {
    setupView();
    applyTheme();
    applyFonts();
    addSecuredByFooter();
}

// Gives the fields their second delegate; loadView has already set the panel as the plain text
// field delegate that screens each edit.
void PLOTPViewController::setupView() {
    if (auto icon = PLIconImageView.lock()) icon->setImage(KRVUtilities::image("paytm-icon", std::nullopt));
    auto self = std::static_pointer_cast<PLOTPViewController>(shared_from_this());
    for (const auto& holder : {firstTF, secondTF, thirdTF, fourthTF})
        if (auto field = holder.lock())
            field->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(self));
}

void PLOTPViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    // The theme must have a text colour by now, as it is dereferenced without a check.
    const kit::Color text = *theme.textColor;
    if (auto content = contentView.lock()) content->setBackgroundColor(kit::Color::white());
    for (const auto& holder : {headerLbl, otpMessageLbl, submittingOTPMsgLbl})
        if (auto label = holder.lock()) label->setTextColor(text);
    for (const auto& holder : {firstTF, secondTF, thirdTF, fourthTF})
        if (auto field = holder.lock()) field->setTextColor(text);
    if (auto back = backBtn.lock()) back->titleLabel()->setTintColor(text);
    for (const auto& holder : {firstTFBorder, secondTFBorder, thirdTFBorder, fourthTFBorder})
        if (auto border = holder.lock()) border->setBackgroundColor(theme.borderColor);
    if (auto resend = resendOTPBtn.lock()) resend->titleLabel()->setTintColor(theme.appColor());
}

void PLOTPViewController::applyFonts() {
    if (auto message = otpMessageLbl.lock()) message->setFont(openSansFont(AppFontWeight::regular, 16));
    if (auto resend = resendOTPBtn.lock()) resend->setFont(openSansFont(AppFontWeight::regular, 14));
    if (auto submitting = submittingOTPMsgLbl.lock())
        submitting->setFont(openSansFont(AppFontWeight::regular, 14));
}

void PLOTPViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    // The qualified name is required: inside this method the plain name finds the member, which
    // takes no arguments. The result is kept because the destructor hands it to
    // removeSecuredByFooter.
    termsView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

// Fields are matched by address, not by content; an outlet whose field is gone yields null and
// matches nothing.
bool PLOTPViewController::isCodeField(const kit::TextField& field) const {
    for (const auto& holder : {firstTF, secondTF, thirdTF, fourthTF})
        if (holder.lock().get() == &field) return true;
    return false;
}

// Decides whether an edit goes into the field; false keeps the edit out. The four-character case
// comes first because the single-digit rules below would refuse a whole code.
bool PLOTPViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                          const std::string& replacement) {
    // A code the keyboard offers arrives as one four-character change; it is spread over the fields.
    if (kit::characterCount(replacement) == static_cast<size_t>(otpLength)) {
        // The edit is refused whether or not the code is accepted. For example, " 123" trims to
        // three characters, so fillOneTimeCode returns without touching the fields.
        fillOneTimeCode(field, trimmedOfBlanks(replacement));
        return false;
    }
    if (replacement == " " && range.location == 0) return false;
    if (!isCodeField(field)) return true;
    // An empty replacement is a deletion and must pass, although isAsciiDigits is false for it.
    if (!replacement.empty() && !isAsciiDigits(replacement)) return false;

    const std::string before = field.text();
    auto after = kit::replaceUtf16Range(before, range.location, range.length, replacement);
    if (!after) return false;
    // A digit typed over a digit replaces it outright; the typed change itself is then too long.
    if (!before.empty() && !replacement.empty()) field.setText(replacement);
    // Typing 7 into an empty field gives "7" and is allowed. Typing 7 after 5 gives "57", which is
    // refused, but the field already shows 7 from the line above. Deleting leaves an empty text,
    // also allowed.
    return kit::characterCount(*after) < 2;
}

void PLOTPViewController::fillOneTimeCode(kit::TextField& textField, const std::string& code) {
    if (textField.textContentType() != oneTimeCodeContentType) return;
    // Once the text is known to be ASCII digits, a byte is a character, so the one-byte `substr`
    // calls below cut it correctly.
    if (kit::characterCount(code) != static_cast<size_t>(otpLength) || !isAsciiDigits(code)) return;
    auto first = firstTF.lock();
    if (!first) return;
    first->becomeFirstResponder();
    size_t index = 0;
    for (const auto& holder : {firstTF, secondTF, thirdTF, fourthTF}) {
        if (auto field = holder.lock()) field->setText(code.substr(index, 1));
        // Advances even when a field is gone, so each digit stays with its own position.
        ++index;
    }
    // The field that took the focus above gives it up here, whichever field the code arrived in.
    first->resignFirstResponder();
}

void PLOTPViewController::textFieldDidChange(kit::TextField& textField) { moveFocus(textField); }

// Moves on only when the field holds exactly one character, so clearing a field leaves the focus
// there. A digit in `secondTF` (index 1) passes the focus to `thirdTF`; one in `fourthTF` ends the
// entry by giving up the focus.
void PLOTPViewController::moveFocus(kit::TextField& after) {
    if (kit::characterCount(after.text()) != 1) return;
    const std::weak_ptr<UITextFieldX> order[] = {firstTF, secondTF, thirdTF, fourthTF};
    for (size_t i = 0; i < 4; ++i) {
        if (order[i].lock().get() != &after) continue;
        if (i + 1 < 4) {
            if (auto next = order[i + 1].lock()) next->becomeFirstResponder();
        } else {
            after.resignFirstResponder();
        }
        return;
    }
}

void PLOTPViewController::actionForBackBtn() {
    // The panel does not close itself; it only reports the tap, and nothing happens once the
    // delegate is gone.
    if (auto d = delegate.lock()) d->didClosePLOTPViewController();
}

void PLOTPViewController::actionForResendBtn() {}

void PLOTPViewController::textFieldDidEndEditing(kit::TextField&) {}

void PLOTPViewController::textFieldDidSelectDoneButton(UITextFieldX&) {}

}  // namespace korvanta
