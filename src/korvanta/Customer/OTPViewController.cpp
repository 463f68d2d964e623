// OTPViewController: the OTP boxes, their focus and the resend countdown.
#include "korvanta/Customer/OTPViewController.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// The countdown: the merchant's minutes × 60 with the fraction dropped, saturating where it does
// not fit; five minutes without them.
int64_t resendSeconds(std::optional<double> minutes) {
    // Without a value the countdown is 300 seconds; zero is a value of its own and gives 0.
    if (!minutes) return 300;
    // 1.5 minutes give 90 seconds; 0.51 minutes give 30.6, which the cast at the end cuts to 30.
    const double seconds = *minutes * 60;
    // NaN compares false with both bounds below and would reach the cast, whose result is then
    // undefined, so it is caught first.
    if (std::isnan(seconds)) return 0;
    // The bound lies just under the largest int64_t (about 9.223e18), so whatever passes both
    // checks fits the cast.
    if (seconds >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (seconds <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

// Empty text counts as digits, which lets a deletion, whose replacement is empty, pass this check
// in textFieldShouldChangeCharacters. The test goes byte by byte; in UTF-8 no byte of a multi-byte
// character falls between '0' and '9', so digits of other scripts fail.
bool isAsciiDigits(std::string_view text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

// A countdown still running is stopped here, so that it does not tick on after its screen.
OTPViewController::~OTPViewController() {
    removeSecuredByFooter(termsView);
    if (timer) timer->invalidateTimer();
}

// Builds the parts with their starting frames. The outlets are weak, so it is the view tree that
// keeps the parts alive, and the local `root` keeps the tree until setView takes it.
void OTPViewController::loadView() {
    auto root = makeStepScreenView();
    contentView = root;
    otpIconImageV = addStepScreenPart<kit::ImageView>(*root, "otpIconImageV", kit::Rect(157, 16, 60, 60));
    auto message = addStepScreenPart<kit::Label>(*root, "enterOTPMsgLbl", kit::Rect(16, 84, 343, 40));
    message->setNumberOfLines(0);
    enterOTPMsgLbl = message;
    for (int i = 0; i < otpBoxes; ++i) {
        static const char* const names[] = {"first", "second", "third", "fourth", "fifth", "sixth"};
        // Each holder is 48 wide on a step of 58, leaving gaps of 10: the first starts at 16, the
        // sixth at 16 + 58 × 5 = 306 and ends at 354.
        auto holder = addStepScreenPart<kit::View>(*root, std::string(names[i]) + "TFView",
                                                   kit::Rect(16 + 58 * i, 136, 48, 48));
        holder->setBorderWidth(1);
        holder->setCornerRadius(6);
        // The box fills its holder, and the visible border belongs to the holder; that is why the
        // colour changes elsewhere go to allTFViewArr and not to the box.
        auto box =
            addStepScreenPart<UITextFieldX>(*holder, std::string(names[i]) + "TF", kit::Rect(0, 0, 48, 48));
        allTFViewArr[i] = holder;
        allTFArr[i] = box;
    }
    errorLbl = addStepScreenPart<kit::Label>(*root, "errorLbl", kit::Rect(16, 190, 343, 16));
    // The countdown has a line of its own above the two buttons: its text runs wider than the room
    // beside "Skip OTP". Resend only shows once the countdown is hidden.
    submittingOTPLbl = addStepScreenPart<kit::Label>(*root, "submittingOTPLbl", kit::Rect(16, 214, 343, 20));
    resentOtpBtn = addStepScreenPart<kit::Button>(*root, "resentOtpBtn", kit::Rect(16, 242, 160, 32));
    skipBtn = addStepScreenPart<kit::Button>(*root, "skipBtn", kit::Rect(199, 242, 160, 32));
    // Sentences take the lines they need; viewWillLayoutSubviews moves what follows them down.
    for (const auto& label : {errorLbl, submittingOTPLbl})
        if (auto l = label.lock()) l->setNumberOfLines(0);
    addFooterStack(*root, termAndConditionsStackV, termAndConHeight);
    setView(root);
}

void OTPViewController::viewWillLayoutSubviews() {
    // The column below the icon, each part at the gap it keeps when every text holds one line (the
    // destination sentence two); a text that needs more lines makes its part taller.
    auto icon = otpIconImageV.lock();
    // With the icon's starting frame this is 16 + 60 + 8 = 84, the same as the fallback. When the
    // three texts measure 40, 16 and 20, the column runs 84, 136, 190, 214 and 242, the positions
    // given in loadView.
    double y = icon ? icon->frame().maxY() + 8 : 84;
    const double message = wrappedLabelHeight(enterOTPMsgLbl, 40);
    placeInColumn(enterOTPMsgLbl, y, message);
    y += message + 12;
    for (const auto& holder : allTFViewArr) placeInColumn(holder, y, 48);
    y += 48 + 6;
    const double error = wrappedLabelHeight(errorLbl, 16);
    placeInColumn(errorLbl, y, error);
    y += error + 8;
    const double countdown = wrappedLabelHeight(submittingOTPLbl, 20);
    placeInColumn(submittingOTPLbl, y, countdown);
    y += countdown + 8;
    // The buttons come last because their top depends on every height measured above them.
    layOutButtons(y);
}

void OTPViewController::layOutButtons(double y) {
    // Resend at the row's start and Skip at its end, each as wide as its title and at least its usual
    // width while the row holds that; else as wide as the titles with the room left shared; past
    // that each takes half the row and its title the lines it needs. Both may show at once, so the
    // row is laid out for both.
    auto resend = resentOtpBtn.lock();
    auto skip = skipBtn.lock();
    // The widths depend on each other, so with one button gone the other keeps its frame.
    if (!resend || !skip) return;
    constexpr double rowStart = 16, rowWidth = 343, leastWidth = 160, gap = 8, leastHeight = 32;
    const double resendTitle = resend->titleLabel()->intrinsicContentSize().width;
    const double skipTitle = skip->titleLabel()->intrinsicContentSize().width;
    double resendWidth = std::max(leastWidth, resendTitle), skipWidth = std::max(leastWidth, skipTitle);
    // Two short titles need 160 + 8 + 160 = 328 and fit. Titles of 200 and 100 ask for 368, so the
    // spare 343 - 8 - 300 = 35 is split into widths of 217.5 and 117.5. Titles of 200 and 180
    // leave a spare of -45, and each button gets 167.5.
    if (resendWidth + gap + skipWidth > rowWidth) {
        const double spare = rowWidth - gap - resendTitle - skipTitle;
        resendWidth = spare >= 0 ? resendTitle + spare / 2 : (rowWidth - gap) / 2;
        skipWidth = spare >= 0 ? skipTitle + spare / 2 : (rowWidth - gap) / 2;
    }
    const auto high = [&](const kit::Button& b, double width) {
        return std::max(leastHeight, b.titleLabel()->sizeThatFits(kit::Size{width, 0}).height);
    };
    // Both buttons take the taller height, so the row stays level when only one title wraps.
    const double height = std::max(high(*resend, resendWidth), high(*skip, skipWidth));
    resend->setFrame(kit::Rect(rowStart, y, resendWidth, height));
    skip->setFrame(kit::Rect(rowStart + rowWidth - skipWidth, y, skipWidth, height));
}

void OTPViewController::setupImages() {
    auto self = std::static_pointer_cast<OTPViewController>(shared_from_this());
    // The actions hold the screen weakly: the screen's view tree holds the boxes and their
    // actions, and a strong pointer there would close a cycle.
    std::weak_ptr<OTPViewController> weak = self;
    if (auto icon = otpIconImageV.lock())
        icon->setImage(KRVUtilities::image("otp-icon", std::nullopt, kit::RenderingMode::alwaysTemplate));
    if (auto b = resentOtpBtn.lock()) b->setHidden(true);
    for (int i = 0; i < otpBoxes; ++i) {
        auto box = allTFArr[i].lock();
        if (!box) continue;
        // Two delegates with separate work: this one hears the backspace key, the one below
        // decides on each change of text and hears the end of editing.
        box->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(self));
        box->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        box->setKeyboardType(kit::KeyboardType::numberPad);
        box->setCornerRadius(6);
        box->setFont(openSansFont(AppFontWeight::semibold, 12));
        // `i` is captured by value, so each action keeps the index of its own box.
        box->addAction(kit::ControlEvent::editingChanged, [weak, i] {
            if (auto s = weak.lock()) s->handleDigitEntered(i);
        });
    }
}

void OTPViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<OTPViewController>(shared_from_this());
    std::weak_ptr<OTPViewController> weak = self;

    // Must run before the countdown starts below: it hides the resend button, and a countdown that
    // ends at once shows that button again.
    setupImages();

    // Theme and fonts.
    const kit::Color app = ThemeManager::shared().appColor();
    for (const auto& holder : allTFViewArr)
        if (auto v = holder.lock()) v->setBorderColor(paletteBorderColor());
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    if (auto l = errorLbl.lock()) {
        l->setTextColor(kit::Color::red());
        l->setFont(openSansFont(AppFontWeight::regular, 12));
    }
    if (auto l = enterOTPMsgLbl.lock()) {
        l->setTextColor(paletteTextColor());
        l->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    if (auto l = submittingOTPLbl.lock()) {
        l->setTextColor(paletteTextColor());
        l->setFont(openSansFont(AppFontWeight::regular, 14));
    }
    const std::pair<std::weak_ptr<kit::Button>, const char*> buttons[] = {{resentOtpBtn, "RESEND_OTP"},
                                                                          {skipBtn, "SKIP_OTP"}};
    for (const auto& [weakButton, key] : buttons) {
        auto b = weakButton.lock();
        if (!b) continue;
        b->setTitle(localized(key));
        b->titleLabel()->setTintColor(app);
        b->setTitleColor(app);
        b->setFont(openSansFont(AppFontWeight::semibold, 14));
        // Lets a long title wrap, which layOutButtons relies on when each button gets half the
        // row.
        b->titleLabel()->setNumberOfLines(0);
    }
    if (auto b = resentOtpBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak] {
            if (auto s = weak.lock()) s->resendOTP();
        });
    if (auto b = skipBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak] {
            if (auto s = weak.lock()) s->skip();
        });

    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeight.lock());
    // Brings the pay button in line with the boxes as they stand on loading, before anything is
    // typed.
    updateVerifyButton();
    startResendTimer();
}

void OTPViewController::setOTPDestination(const std::string& destination) {
    // The outlets are empty until the view is loaded, and the text would be lost. Loading also
    // runs viewDidLoad and with it the countdown, so oneClickTimerMinutes has to be set before
    // this call.
    loadViewIfNeeded();
    if (auto label = enterOTPMsgLbl.lock())
        label->setText(localized("ENTER_OTP_SENT") + " " + destination + " " +
                       localized("ACCESS_SAVED_CARD"));
}

// An empty box adds nothing and leaves no gap: "1", "" and "3" give "13". Only the length shows
// that a digit is missing, not which one.
std::string OTPViewController::enteredOTP() const {
    std::string otp;
    for (const auto& box : allTFArr)
        if (auto b = box.lock()) otp += b->text();
    return otp;
}

void OTPViewController::clearOTPFields() {
    for (const auto& box : allTFArr)
        if (auto b = box.lock()) b->setText("");
    for (const auto& holder : allTFViewArr)
        if (auto v = holder.lock()) v->setBorderColor(paletteBorderColor());
}

void OTPViewController::showError(const std::string& message) {
    if (auto l = errorLbl.lock()) l->setText(message);
}

// Only the length is tested here; that the characters are digits is the work of
// textFieldShouldChangeCharacters.
void OTPViewController::updateVerifyButton() {
    if (auto owner = commonDelegate.lock())
        owner->setPayButtonEnabled(kit::utf16Length(enteredOTP()) == otpBoxes);
}

void OTPViewController::startResendTimer() {
    // The earlier countdown is stopped first, or two would report to the same label.
    if (timer) timer->invalidateTimer();
    timer = std::make_shared<KRTimerModel>();
    timer->totalSeconds = resendSeconds(oneClickTimerMinutes);
    timer->delegate = std::static_pointer_cast<OTPViewController>(shared_from_this());
    // Shown before the start, because a count that ends during startTimer hides the line again in
    // timerDidFinish; the other order would leave a finished countdown on show.
    if (auto l = submittingOTPLbl.lock()) l->setHidden(false);
    // Kept before starting: the first report may end the count and drop it.
    auto running = timer;
    running->startTimer();
}

void OTPViewController::timerDidUpdate(const std::string& text) {
    auto label = submittingOTPLbl.lock();
    if (!label) return;
    // The lead text takes the label's own font and colour, and only the remaining time is set in
    // semibold.
    kit::AttributedString line(localized("SUBMITTING_OTP_IN"), label->font(), label->textColor());
    line.append(text, openSansFont(AppFontWeight::semibold, 14), paletteTextColor());
    label->setAttributedText(line);
}

void OTPViewController::timerDidFinish() {
    if (auto l = submittingOTPLbl.lock()) l->setHidden(true);
    if (auto b = resentOtpBtn.lock()) b->setHidden(false);
    // The link back is cut before the countdown is let go, so that a holder of it elsewhere can no
    // longer report to this screen.
    if (timer) timer->delegate.reset();
    timer.reset();
}

void OTPViewController::handleResendResult(bool sent) {
    // After a failure the resend button stays visible, so the customer can try again.
    if (!sent) return;
    if (auto b = resentOtpBtn.lock()) b->setHidden(true);
    startResendTimer();
}

void OTPViewController::resendOTP() {
    auto d = delegate.lock();
    if (!d) return;
    auto self = std::static_pointer_cast<OTPViewController>(shared_from_this());
    d->resendOTPWithCompletionHandler([self](bool sent) { self->handleResendResult(sent); });
}

void OTPViewController::skip() {
    if (auto d = delegate.lock()) d->didSelectSkipBtn();
}

// Compares addresses, not contents. A box that is gone gives a null pointer, which equals no
// field, and callers read -1 as "not one of the six".
int OTPViewController::indexOf(const kit::TextField& field) const {
    for (int i = 0; i < otpBoxes; ++i)
        if (allTFArr[i].lock().get() == &field) return i;
    return -1;
}

bool OTPViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                        const std::string& replacement) {
    // This check comes before the error text is cleared, so a leading blank leaves the message
    // standing; other attempts clear it even when they are refused.
    if (replacement == " " && range.location == 0) return false;
    showError("");
    const int index = indexOf(field);
    if (index < 0) return true;
    // Only ASCII digits: a letter, a blank or a digit of another script is no part of an OTP.
    if (!isAsciiDigits(replacement)) return false;
    // With "3" in the box, typing "7" sets "7" here, and false keeps the field from inserting it a
    // second time as "37". Pasting "12" into a filled box changes nothing.
    if (!field.text().empty() && !replacement.empty()) {
        // A filled box takes the new digit in place; the focus stays.
        if (kit::utf16Length(replacement) == 1) field.setText(replacement);
        return false;
    }
    // Reached by deletions and by input into an empty box: one digit or none passes, a pasted
    // "123456" is refused whole.
    return kit::utf16Length(replacement) < 2;
}

void OTPViewController::handleDigitEntered(int index) {
    auto box = allTFArr[index].lock();
    if (!box) return;
    // A box that has just been emptied fails this test and keeps its focus.
    if (kit::utf16Length(box->text()) == 1) {
        if (index + 1 < otpBoxes) {
            if (auto next = allTFArr[index + 1].lock()) next->becomeFirstResponder();
        }
        // The next box takes the focus before this one gives it up. The last box has no next, so
        // there the typing simply ends.
        box->resignFirstResponder();
        if (auto holder = allTFViewArr[index].lock())
            holder->setBorderColor(ThemeManager::shared().appColor());
    }
    // This can only enable the button; disabling is left to updateVerifyButton when editing ends.
    if (kit::utf16Length(enteredOTP()) == otpBoxes) {
        if (auto owner = commonDelegate.lock()) owner->setPayButtonEnabled(true);
    }
}

void OTPViewController::onBackspace(UITextFieldX& field) { handleBackspace(field); }

void OTPViewController::handleBackspace(UITextFieldX& field) {
    const int index = indexOf(field);
    if (index < 0) return;
    // Emptied before the focus moves, so that the check made when editing ends already counts one
    // digit less.
    field.setText("");
    // From the third box the focus goes to the second, whose digit stays. In the first box there
    // is nowhere to go, and it keeps the focus.
    if (index > 0) {
        if (auto previous = allTFArr[index - 1].lock()) previous->becomeFirstResponder();
        field.resignFirstResponder();
    }
    if (auto holder = allTFViewArr[index].lock()) holder->setBorderColor(paletteBorderColor());
}

void OTPViewController::textFieldDidEndEditing(kit::TextField&) { updateVerifyButton(); }

}  // namespace korvanta
