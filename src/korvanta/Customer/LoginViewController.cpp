// LoginViewController: the login form's layout, its typing rules and its PROCEED state.
#include "korvanta/Customer/LoginViewController.h"

#include <algorithm>

#include "kit/Strings.h"
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Both limits count UTF-16 units of the text as it would stand after an edit, not the characters
// being added.
constexpr size_t mobileNumberLength = 10;
constexpr size_t emailMaxLength = 70;

// The gateway takes ASCII digits only; other scripts' digits are refused as typed.
bool isASCIIDigits(std::string_view text) {
    // Compares single bytes, so a digit of another script, stored as several bytes outside '0' to
    // '9', fails. An empty text passes.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string textOf(const std::weak_ptr<kit::TextField>& field) {
    auto f = field.lock();
    return f ? f->text() : std::string();
}

}  // namespace

// A picker that is still open is closed without animation, since the screen it would report its
// choice to is going away.
LoginViewController::~LoginViewController() {
    removeSecuredByFooter(termsView);
    if (countryListVC) countryListVC->dismiss(false);
}

// Lays the parts out with fixed frames, each relative to its parent, for a column 343 wide with a
// margin of 16. The vertical positions hold while every text fits its line: the mobile box ends at
// 16 + 48 = 64, its error line starts at 66, and the e-mail box at 66 + 16 + 10 = 92.
// viewWillLayoutSubviews uses the same gaps, so a change to one needs the same change in the
// other.
void LoginViewController::loadView() {
    auto root = makeStepScreenView();
    contentview = root;
    auto mobileBox = addStepScreenPart<kit::View>(*root, "mobileHolderView", kit::Rect(16, 16, 343, 48));
    mobileBox->setBorderWidth(1);
    mobileBox->setCornerRadius(5);
    mobileHolderView = mobileBox;
    flagImageLbl = addStepScreenPart<kit::Label>(*mobileBox, "flagImageLbl", kit::Rect(8, 0, 24, 48));
    countryCodeLbl = addStepScreenPart<kit::Label>(*mobileBox, "countryCodeLbl", kit::Rect(34, 0, 40, 48));
    countryCodeDropdownImageV =
        addStepScreenPart<kit::ImageView>(*mobileBox, "countryCodeDropdownImageV", kit::Rect(74, 18, 12, 12));
    // Added after the flag, the code and the arrow, so it lies over them and a tap on any of the
    // three opens the picker.
    countryCodeBtn = addStepScreenPart<kit::Button>(*mobileBox, "countryCodeBtn", kit::Rect(0, 0, 90, 48));
    countryCodeBorder =
        addStepScreenPart<kit::View>(*mobileBox, "countryCodeBorder", kit::Rect(92, 8, 1, 32));
    mobileNumberTF =
        addStepScreenPart<kit::TextField>(*mobileBox, "mobileNumberTF", kit::Rect(100, 0, 235, 48));
    mobileNumberErrorLbl =
        addStepScreenPart<kit::Label>(*root, "mobileNumberErrorLbl", kit::Rect(16, 66, 343, 16));

    auto emailBox = addStepScreenPart<kit::View>(*root, "emailHolderView", kit::Rect(16, 92, 343, 48));
    emailBox->setBorderWidth(1);
    emailBox->setCornerRadius(5);
    emailHolderView = emailBox;
    emailImageView = addStepScreenPart<kit::ImageView>(*emailBox, "emailImageView", kit::Rect(8, 14, 20, 20));
    emailIDTF = addStepScreenPart<kit::TextField>(*emailBox, "emailIDTF", kit::Rect(36, 0, 299, 48));
    emailErrorLbl = addStepScreenPart<kit::Label>(*root, "emailErrorLbl", kit::Rect(16, 142, 343, 16));

    auto whatsApp = addStepScreenPart<kit::View>(*root, "whatsAppHolderV", kit::Rect(16, 168, 343, 32));
    whatsAppHolderV = whatsApp;
    checkBoxImageV = addStepScreenPart<kit::ImageView>(*whatsApp, "checkBoxImageV", kit::Rect(0, 6, 20, 20));
    // The button is 32 by 32 over a picture of 20 by 20, which gives the finger a larger target
    // than the drawn box.
    checkBoxBtn = addStepScreenPart<kit::Button>(*whatsApp, "checkBoxBtn", kit::Rect(0, 0, 32, 32));
    whatsAppImageView =
        addStepScreenPart<kit::ImageView>(*whatsApp, "whatsAppImageView", kit::Rect(32, 6, 20, 20));
    sendOrderDetailsMsgLbl =
        addStepScreenPart<kit::Label>(*whatsApp, "sendOrderDetailsMsgLbl", kit::Rect(60, 0, 283, 32));
    apiErrorLbl = addStepScreenPart<kit::Label>(*root, "apiErrorLbl", kit::Rect(16, 208, 343, 32));
    // Sentences take the lines they need; viewWillLayoutSubviews moves what follows them down.
    for (const auto& label : {mobileNumberErrorLbl, emailErrorLbl, sendOrderDetailsMsgLbl, apiErrorLbl})
        if (auto l = label.lock()) l->setNumberOfLines(0);
    // Fills the stack and height outlets that viewDidLoad needs for the security footer.
    addFooterStack(*root, termAndConditionsStackV, termAndConHeight);
    setView(root);
}

// Runs a single y down the column, so extra height in one text shifts all that follows. With
// one-line texts the parts land at 66, 92, 142, 168 and 208, as in loadView; if the mobile error
// takes 32 instead of 16, the e-mail box moves from 92 to 108 and the rest by 16 too.
void LoginViewController::viewWillLayoutSubviews() {
    // The column from the mobile box down, each part below the one before at the gap it keeps when
    // every text holds one line; a text that wraps makes its line taller.
    auto mobile = mobileHolderView.lock();
    // The fallback 66 is what the box's own frame gives: 16 + 48 + 2.
    double y = mobile ? mobile->frame().maxY() + 2 : 66;
    const double mobileError = wrappedLabelHeight(mobileNumberErrorLbl, 16);
    placeInColumn(mobileNumberErrorLbl, y, mobileError);
    y += mobileError + 10;
    placeInColumn(emailHolderView, y, 48);
    y += 48 + 2;
    const double emailError = wrappedLabelHeight(emailErrorLbl, 16);
    placeInColumn(emailErrorLbl, y, emailError);
    y += emailError + 10;
    // The consent row is as tall as its sentence; the box and the icon stay centred beside it.
    const double consent = wrappedLabelHeight(sendOrderDetailsMsgLbl, 32);
    placeInColumn(whatsAppHolderV, y, consent);
    // These four sit inside the consent row, so their y starts again at 0. For a sentence 48 high
    // the button goes to (48 - 32) / 2 = 8 and the pictures to (48 - 20) / 2 = 14.
    placeInColumn(sendOrderDetailsMsgLbl, 0, consent);
    placeInColumn(checkBoxBtn, (consent - 32) / 2, 32);
    placeInColumn(checkBoxImageV, (consent - 20) / 2, 20);
    placeInColumn(whatsAppImageView, (consent - 20) / 2, 20);
    y += consent + 8;
    placeInColumn(apiErrorLbl, y, wrappedLabelHeight(apiErrorLbl, 32));
}

void LoginViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setupFields();
    setupFonts();
    // The security footer: as wide as its stack, 35 points high.
    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeight.lock());
}

// Fills in texts, pictures and handlers, then the colours, and updates PROCEED last, so that the
// prefilled values are judged as they stand. Those values are set directly and do not pass through
// the typing rules.
void LoginViewController::setupFields() {
    const bool editable = screenValues.populatedDataEditable;
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    for (const auto& weakField : {mobileNumberTF, emailIDTF}) {
        auto field = weakField.lock();
        if (!field) continue;
        field->setUserInteractionEnabled(editable);
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
    }
    // Flag and dialling code form a pair and start as India's; didSelectCountry replaces both
    // together.
    if (auto l = flagImageLbl.lock()) l->setText(flagEmoji("IN"));
    if (auto l = countryCodeLbl.lock()) l->setText("+91");
    if (auto f = mobileNumberTF.lock()) {
        f->setText(prefilledTel);
        f->setKeyboardType(kit::KeyboardType::numberPad);
        f->setPlaceholder(localized("MOBILE#"));
    }
    if (auto f = emailIDTF.lock()) {
        f->setText(prefilledEmail);
        f->setKeyboardType(kit::KeyboardType::emailAddress);
        f->setPlaceholder(localized("EMAIL#"));
    }
    if (auto i = whatsAppImageView.lock())
        i->setImage(KRVUtilities::image("whatsapp", std::nullopt, kit::RenderingMode::alwaysTemplate));
    if (auto i = emailImageView.lock())
        i->setImage(KRVUtilities::image("email", std::nullopt, kit::RenderingMode::alwaysTemplate));
    if (auto l = sendOrderDetailsMsgLbl.lock()) l->setText(localized("SEND_ORDER_DETAILS"));

    // The buttons belong to the view tree this screen owns. A strong capture in their actions
    // would close a cycle and keep the screen from being released.
    std::weak_ptr<LoginViewController> weak = self;
    if (auto b = countryCodeBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak](kit::Control& sender) {
            if (auto s = weak.lock()) s->showCountryCodePicker(sender.shared_from_this());
        });
    if (auto b = checkBoxBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak] {
            if (auto s = weak.lock()) s->toggleOrderDetailsConsent();
        });
    applyTheme();
    updateProceedButton();
}

// Draws the consent box unticked without asking whether its button is selected. That suits the one
// call during setup, before any tap; a later call would need to look at the selection.
void LoginViewController::applyTheme() {
    const kit::Color border = paletteBorderColor();
    const kit::Color text = paletteTextColor();
    if (auto v = contentview.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& box : {mobileHolderView, emailHolderView})
        if (auto v = box.lock()) v->setBorderColor(border);
    if (auto v = countryCodeBorder.lock()) v->setBackgroundColor(border);
    for (const auto& label : {countryCodeLbl, sendOrderDetailsMsgLbl})
        if (auto l = label.lock()) l->setTextColor(text);
    for (const auto& field : {mobileNumberTF, emailIDTF})
        if (auto f = field.lock()) f->setTextColor(text);
    if (auto i = countryCodeDropdownImageV.lock()) i->setTintColor(text);
    if (auto i = emailImageView.lock()) i->setTintColor(text);
    for (const auto& label : {mobileNumberErrorLbl, emailErrorLbl, apiErrorLbl})
        if (auto l = label.lock()) l->setTextColor(kit::Color::red());
    if (auto i = checkBoxImageV.lock()) {
        i->setImage(KRVUtilities::image("check-box", std::nullopt, kit::RenderingMode::alwaysTemplate));
        i->setTintColor(border);
    }
}

// Covers the labels with sentences and the dialling code; the flag and the two text fields keep
// the font they have.
void LoginViewController::setupFonts() {
    if (auto l = countryCodeLbl.lock()) l->setFont(openSansFont(AppFontWeight::regular, 14));
    if (auto l = sendOrderDetailsMsgLbl.lock()) l->setFont(openSansFont(AppFontWeight::regular, 15));
    for (const auto& label : {mobileNumberErrorLbl, emailErrorLbl, apiErrorLbl})
        if (auto l = label.lock()) l->setFont(openSansFont(AppFontWeight::regular, 12));
}

// Texts go out untrimmed, in the member order of LoginDetails.
LoginViewController::LoginDetails LoginViewController::loginDetails() const {
    auto code = countryCodeLbl.lock();
    return {code ? code->text() : "", textOf(mobileNumberTF), textOf(emailIDTF)};
}

void LoginViewController::showAPIError(const std::string& message) {
    if (auto l = apiErrorLbl.lock()) l->setText(message);
}

// Clears the line first, so an old message cannot outlast its fault. Empty text gives false and no
// message, invalid text gives false with the message, valid text gives true. The result does not
// depend on the label being there.
bool LoginViewController::setError(const std::weak_ptr<kit::Label>& label, bool valid,
                                   const std::string& text, const char* messageKey) {
    auto l = label.lock();
    if (l) l->setText("");
    if (text.empty()) return false;
    if (!valid && l) l->setText(localized(messageKey));
    return valid;
}

bool LoginViewController::validateMobileNumber(const std::string& text) {
    // The pattern is tested before setError runs, for an empty text as well; setError then
    // overrides that result with false.
    return setError(mobileNumberErrorLbl, matchesFieldPattern(FieldKind::mobileNumber, text), text,
                    "ENTER_VALID_MOBILE_NUMBER");
}

bool LoginViewController::validateEmail(const std::string& text) {
    return setError(emailErrorLbl, matchesFieldPattern(FieldKind::email, text), text, "ENTER_VALID_EMAIL");
}

void LoginViewController::updateProceedButton() {
    auto owner = commonDelegate.lock();
    if (!owner) return;
    // Both checks run before the results are joined. Written inside the &&, a bad mobile number
    // would skip the e-mail check and leave its error line stale. Without a checkout screen
    // neither line is touched.
    const bool mobile = validateMobileNumber(textOf(mobileNumberTF));
    const bool email = validateEmail(textOf(emailIDTF));
    owner->setPayButtonEnabled(mobile && email);
}

// The field still holds its old text here, so the rules are applied to the text the edit would
// produce. Returning false leaves the field unchanged. The checks called below refresh error
// lines, and their results are not used for PROCEED.
bool LoginViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                          const std::string& replacement) {
    // Comes before any rule, so even a refused keystroke removes the gateway's message.
    showAPIError("");
    const bool mobile = &field == mobileNumberTF.lock().get();
    const bool email = &field == emailIDTF.lock().get();
    if (!mobile && !email) return true;
    // One foreign character refuses the whole insertion: pasting "98-76" adds nothing. A deletion
    // has an empty replacement and goes on to the length check.
    if (mobile && !replacement.empty() && !isASCIIDigits(replacement)) return false;
    const auto wouldBe = textAfterEdit(field.text(), range, replacement);
    // An edit that yields no resulting text is refused.
    if (!wouldBe) return false;
    const size_t length = kit::utf16Length(*wouldBe);
    if (mobile) {
        if (length > mobileNumberLength) return false;
        // A shorter number is not judged here, so half-typed input is not marked as wrong; the end
        // of editing checks it. Replacing one selected digit of ten keeps the length at 10 and is
        // checked again.
        if (length == mobileNumberLength) validateMobileNumber(*wouldBe);
        return true;
    }
    validateEmail(*wouldBe);
    // The limit is inclusive: a result of 70 is accepted, one of 71 refused.
    return length <= emailMaxLength;
}

bool LoginViewController::textFieldShouldReturn(kit::TextField& field) {
    // Giving up the focus ends editing, which leads through textFieldDidEndEditing to the PROCEED
    // update.
    field.resignFirstResponder();
    return true;
}

void LoginViewController::textFieldDidEndEditing(kit::TextField&) { updateProceedButton(); }

void LoginViewController::showCountryCodePicker(const std::shared_ptr<kit::View>& from) {
    auto self = std::static_pointer_cast<LoginViewController>(shared_from_this());
    // The picker is kept so that a choice, or the release of this screen, can close it.
    countryListVC = presentCountryPicker(*this, from, std::static_pointer_cast<CountryListDelegate>(self));
}

// A country without a dialling code leaves a bare "+", and one without a two-letter code an empty
// flag. The mobile number is not checked again, as its rule does not look at the dialling code.
void LoginViewController::didSelectCountry(const Country& country) {
    if (auto l = countryCodeLbl.lock()) l->setText("+" + country.countryIsdCode.value_or(""));
    if (auto l = flagImageLbl.lock())
        l->setText(country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : "");
    if (countryListVC) {
        // The member is emptied before the dismissal, while the local pointer keeps the picker
        // alive through the call.
        auto picker = std::move(countryListVC);
        countryListVC.reset();
        picker->dismiss(true);
    }
}

// The button's selected flag holds the consent and the picture mirrors it. The flag is flipped
// first and then read for the picture, so the first tap on an unselected box shows the tick in the
// theme's colour and the next one restores the look from applyTheme. If the picture is gone, the
// flag still changes.
void LoginViewController::toggleOrderDetailsConsent() {
    auto box = checkBoxBtn.lock();
    if (!box) return;
    box->setSelected(!box->isSelected());
    auto image = checkBoxImageV.lock();
    if (!image) return;
    if (box->isSelected()) {
        image->setImage(
            KRVUtilities::image("checkbox-check", std::nullopt, kit::RenderingMode::alwaysTemplate));
        image->setTintColor(ThemeManager::shared().appColor());
    } else {
        image->setImage(KRVUtilities::image("check-box", std::nullopt, kit::RenderingMode::alwaysTemplate));
        image->setTintColor(paletteBorderColor());
    }
}

}  // namespace korvanta
