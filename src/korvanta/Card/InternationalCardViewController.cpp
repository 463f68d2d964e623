// InternationalCardViewController: the sheet's view and its parts.
#include "korvanta/Card/InternationalCardViewController.h"

#include <algorithm>
#include <cctype>

#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Strings.h"
#include "korvanta/Card/BankInitials.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// Builds a bottom sheet that takes the CVV of a saved card and passes pay and close requests to
// its delegate. loadView makes the views, which the fields refer to weakly, and viewDidLoad then
// fills in the texts, colours and fonts and connects the controls, so savedCardData and
// saveCardName have to be set before the view loads. Typing in the CVV field runs through
// textFieldShouldChangeCharacters, which writes the new text itself and refreshes the pay button
// against cvvLength. Paying and closing both end in a delegate call, and the sheet stays on screen
// until its owner removes it.
constexpr double sheetHeight = 380;

// A label that is gone, or was not made yet, is skipped, so callers need no check of their own.
void show(const std::weak_ptr<kit::Label>& holder, const std::string& text) {
    if (auto label = holder.lock()) label->setText(text);
}

// Uses the same palette colour as applyTheme, so the order of applyTheme and applyFonts makes no
// difference to the labels' colour.
void style(const std::weak_ptr<kit::Label>& holder, AppFontWeight weight, double size) {
    auto label = holder.lock();
    if (!label) return;
    label->setTextColor(paletteTextColor());
    label->setFont(openSansFont(weight, size));
}

}  // namespace

InternationalCardViewController::~InternationalCardViewController() {
    auto& center = kit::NotificationCenter::defaultCenter();
    // The tokens are set in viewDidLoad, so a sheet destroyed before its view loaded has none to
    // remove.
    if (keyboardShowToken_) center.removeObserver(keyboardShowToken_);
    if (keyboardHideToken_) center.removeObserver(keyboardHideToken_);
}

// The sheet's layout: the dimmed root view with the white card at its bottom: the title bar with the
// close button, then, scrolling, the card block, the CVV field, the currency radios, the conversion
// line and the pay button.
void InternationalCardViewController::loadView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    const double width = screen.width;
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, width, screen.height));
    // On a screen 844 points high the panel starts at 844 - 380 = 464 and ends at the bottom edge.
    auto holder = addStepScreenPart<kit::View>(*root, "holderView",
                                               kit::Rect(0, screen.height - sheetHeight, width, sheetHeight));
    // The constraints below place the panel. With the autoresizing mask still translated, its
    // frame would add constraints that compete with them.
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        holder->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        holder->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        holder->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        holder->heightAnchor().constraintEqualToConstant(sheetHeight),
    });

    auto header = addStepScreenPart<kit::View>(*holder, "headerView", kit::Rect(0, 0, width, 50));
    // The 67 points left out are the 16-point margin and the 51 points from the close button's
    // left edge to the side. At width 390 the title ends at 339, just where the button starts.
    headerLbl = addStepScreenPart<kit::Label>(*header, "headerLbl", kit::Rect(16, 0, width - 67, 50));
    // A top of 7.5 centres the 35-point button in the 50-point bar, and 51 is its width plus a
    // 16-point margin.
    auto close = addStepScreenPart<kit::Button>(*header, "closeBtn", kit::Rect(width - 51, 7.5, 35, 35));
    close->setImage(kit::Image::systemNamed("xmark"));
    auto scroll =
        addStepScreenPart<kit::ScrollView>(*holder, "scrollView", kit::Rect(0, 50, width, sheetHeight - 50));

    const double inner = width - 32;
    // The height of 64 is the 40-point logo with 12 points above and below it.
    auto card = addStepScreenPart<kit::View>(*scroll, "cardStackV", kit::Rect(16, 16, inner, 64));
    auto logoFrame = addStepScreenPart<kit::View>(*card, "bankImgHolderV", kit::Rect(12, 12, 40, 40));
    logoNameLbl = addStepScreenPart<kit::Label>(*logoFrame, "logoNameLbl", kit::Rect(0, 0, 40, 40));
    bankImageV = addStepScreenPart<kit::ImageView>(*logoFrame, "bankImageV", kit::Rect(5, 5, 30, 30));
    // The label starts 8 points after the logo (12 + 40 + 8 = 60) and stops 8 points before the
    // brand icon. With inner at 358 it ends at 298 and the icon starts at 306.
    bankNameLbl = addStepScreenPart<kit::Label>(*card, "bankNameLbl", kit::Rect(60, 12, inner - 120, 40));
    cardImageV = addStepScreenPart<kit::ImageView>(*card, "cardImageV", kit::Rect(inner - 52, 20, 36, 24));
    cvvTF = addStepScreenPart<UITextFieldX>(*scroll, "cvvTF", kit::Rect(16, 96, 140, 44));
    chooseCurrLbl = addStepScreenPart<kit::Label>(*scroll, "chooseCurrLbl", kit::Rect(16, 152, inner, 20));
    auto currencies = addStepScreenPart<kit::View>(*scroll, "dccStackV", kit::Rect(16, 176, inner, 32));
    usdImgV = addStepScreenPart<kit::ImageView>(*currencies, "usdImgV", kit::Rect(0, 6, 20, 20));
    usdLbl = addStepScreenPart<kit::Label>(*currencies, "usdLbl", kit::Rect(26, 0, 60, 32));
    // Added after the icon and the label and laid over both (0 to 90), so a tap on either reaches
    // the button. The INR group repeats this 110 points further right.
    usdBtn = addStepScreenPart<kit::Button>(*currencies, "usdBtn", kit::Rect(0, 0, 90, 32));
    inrImgV = addStepScreenPart<kit::ImageView>(*currencies, "inrImgV", kit::Rect(110, 6, 20, 20));
    inrLbl = addStepScreenPart<kit::Label>(*currencies, "inrLbl", kit::Rect(136, 0, 60, 32));
    inrBtn = addStepScreenPart<kit::Button>(*currencies, "inrBtn", kit::Rect(110, 0, 90, 32));
    auto conversion =
        addStepScreenPart<kit::Label>(*scroll, "convertionMsgLbl", kit::Rect(16, 214, inner, 36));
    // Zero lifts the line limit, so the long conversion text can wrap inside its 36-point frame.
    conversion->setNumberOfLines(0);
    // Ends at 266 + 48 = 314 of the scroll view's 330 points, so it is in sight without scrolling
    // while the keyboard is down.
    payBtn = addStepScreenPart<kit::Button>(*scroll, "payBtn", kit::Rect(16, 266, inner, 48));

    holderView = holder;
    headerView = header;
    closeBtn = close;
    scrollView = scroll;
    cardStackV = card;
    bankImgHolderV = logoFrame;
    dccStackV = currencies;
    convertionMsgLbl = conversion;

    // The button belongs to this sheet's own view, so a strong capture would close a cycle of
    // sheet, view, button and action, and the destructor would not run.
    std::weak_ptr<InternationalCardViewController> weakSelf =
        std::static_pointer_cast<InternationalCardViewController>(shared_from_this());
    close->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->closeSheet();
    });
    setView(root);
}

void InternationalCardViewController::viewDidLoad() {
    // Shared by the blocks below. The notification centre keeps its observer blocks until they are
    // removed, and the destructor removes them, so a strong capture there would keep the sheet
    // alive.
    std::weak_ptr<InternationalCardViewController> weakSelf =
        std::static_pointer_cast<InternationalCardViewController>(shared_from_this());
    kit::animate(0.3, 0, kit::animationCurveEaseOut, [weakSelf] {
        auto sheet = weakSelf.lock();
        auto holder = sheet ? sheet->holderView.lock() : nullptr;
        if (holder) holder->setFrame(holder->bounds());
    });
    if (auto holder = holderView.lock()) {
        holder->setCornerRadius(18);
        holder->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);
        // Without clipping, the header's own background would fill the rounded top corners.
        holder->setMasksToBounds(true);
    }
    // Sets cvvLength, so it runs before the CVV field gets its delegate and its edits are measured
    // against that length.
    setupTexts();
    applyTheme();
    applyFonts();

    // The digit check, the length limit and the pay button's refresh depend on this link: they run
    // from the field's delegate calls.
    if (auto field = cvvTF.lock())
        field->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(
            std::static_pointer_cast<InternationalCardViewController>(shared_from_this())));
    if (auto button = payBtn.lock())
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->pay();
        });
    if (auto button = usdBtn.lock())
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->selectUSD();
        });
    if (auto button = inrBtn.lock())
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->selectINR();
        });

    auto& center = kit::NotificationCenter::defaultCenter();
    // The handler runs once the keyboard is up, while the one below runs before it leaves. Both
    // tokens are kept for the destructor.
    keyboardShowToken_ = center.addObserver(kit::keyboardDidShowNotification, [weakSelf](const auto& note) {
        if (auto sheet = weakSelf.lock()) sheet->keyboardWillShowWithNotification(note);
    });
    keyboardHideToken_ = center.addObserver(kit::keyboardWillHideNotification, [weakSelf](const auto& note) {
        if (auto sheet = weakSelf.lock()) sheet->keyboardWillHideWithNotification(note);
    });
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->didTapToCloseController();
    });
    // The recogniser sits on the root view, so without this filter a tap on the panel or its
    // controls would count too and close the sheet.
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

// Without a saved card the card block stays blank and cvvLength keeps its default of 3; the other
// texts are set either way.
void InternationalCardViewController::setupTexts() {
    if (savedCardData) {
        const auto& name = savedCardData->customer_card_name;
        // The brand is compared without regard to case: "AMEX" and "Amex" both give 4, while
        // another brand or a missing name gives 3.
        cvvLength = name && KRVUtilities::equalsIgnoringCase(*name, "amex") ? 4 : 3;
        if (auto icon = cardImageV.lock())
            icon->setImage(KRVUtilities::image(name, "no-image", kit::RenderingMode::alwaysOriginal));
        std::string label = saveCardName;
        // The label falls back in order: the given saveCardName, the card number, the brand name,
        // then an empty text.
        if (label.empty()) label = savedCardData->customer_card_no.value_or(name.value_or(""));
        show(bankNameLbl, label);
    }
    // Must follow the bank label, because the initials are taken from that label's text.
    showBankLogo();
    show(headerLbl, localized("SAVED_CARD"));
    if (auto field = cvvTF.lock()) field->setPlaceholder(localized("ENTER_CVV_CVC"));
    show(chooseCurrLbl, "");
    show(usdLbl, localized("USD"));
    show(inrLbl, localized("INR"));
    show(convertionMsgLbl, "1 INR = 0.014 USD (Rate includes fee & commision of 3% )");
    if (auto button = payBtn.lock()) button->setTitle(localized("PAY_NOW"), kit::ControlState::normal);
    // Comes last because it compares the field with the length chosen above. On a fresh sheet the
    // field is empty, so the button starts disabled.
    updatePayButton();
}

// Shows either the bank's image or its initials. Each branch sets the hidden flag of both views,
// so a second call can switch from one to the other.
void InternationalCardViewController::showBankLogo() {
    if (!savedCardData) return;
    auto logoFrame = bankImgHolderV.lock();
    auto initialsLbl = logoNameLbl.lock();
    auto logo = bankImageV.lock();
    const auto& shortName = savedCardData->shortIssuingBank;
    if (auto image =
            KRVUtilities::existingImage(shortName.value_or(""), kit::RenderingMode::alwaysOriginal)) {
        if (initialsLbl) initialsLbl->setHidden(true);
        if (logo) {
            logo->setHidden(false);
            logo->setImage(*image);
        }
        if (logoFrame) setBorderColorV(*logoFrame, kit::Color::clear());
        return;
    }
    auto name = bankNameLbl.lock();
    const std::string text = name ? name->text() : "";
    if (initialsLbl) {
        // Only the text before the bullet is used, which keeps the card's digits out: "Abc Debit
        // Card • 4321" gives "Abc Debit Card ". Without a bullet, find returns npos and substr
        // keeps the whole label.
        initialsLbl->setText(kit::uppercased(initials(text.substr(0, text.find("\u2022")))));
        initialsLbl->setHidden(false);
    }
    if (logo) logo->setHidden(true);
    if (logoFrame) {
        setBorderColorV(*logoFrame, paletteBorderColor());
        // Half the width as radius makes a circle: 20 for the 40-point frame.
        setCornerRadiusV(*logoFrame, logoFrame->frame().width() / 2);
        // The circle keeps its shape; initials wider than it show whole over its edge.
        logoFrame->setClipsToBounds(false);
    }
}

// Measured again on each layout pass, so the frame follows initials or a font set since the last
// one.
void InternationalCardViewController::viewWillLayoutSubviews() {
    kit::ViewController::viewWillLayoutSubviews();
    // Sized in the initials' font, up to the gap to the card's label.
    auto initialsLbl = logoNameLbl.lock();
    auto logoFrame = bankImgHolderV.lock();
    if (initialsLbl && logoFrame)
        initialsLbl->setFrame(initialsFrame(*initialsLbl, logoFrame->frame().width(), 56));
}

void InternationalCardViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    // The alpha belongs to the background colour and not to the view, so the screen behind is
    // dimmed while the white panel stays opaque.
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto holder = holderView.lock()) holder->setBackgroundColor(kit::Color::white());
    if (auto header = headerView.lock()) header->setBackgroundColor(theme.popupTopBackgroundColor);
    for (const auto& label :
         {headerLbl, bankNameLbl, chooseCurrLbl, usdLbl, inrLbl, convertionMsgLbl, logoNameLbl})
        if (auto l = label.lock()) l->setTextColor(paletteTextColor());
    if (auto field = cvvTF.lock()) field->setTextColor(paletteTextColor());
    if (auto card = cardStackV.lock()) {
        card->setBackgroundColor(paletteBorderColor());
        setBorderColorV(*card, paletteBorderColor());
    }
    if (auto button = payBtn.lock()) {
        button->setTitleColor(theme.fontColor(), kit::ControlState::normal);
        button->setBackgroundColor(theme.appColor());
    }
}

void InternationalCardViewController::applyFonts() {
    style(headerLbl, AppFontWeight::semibold, 16);
    style(chooseCurrLbl, AppFontWeight::semibold, 14);
    for (const auto& label : {bankNameLbl, logoNameLbl, usdLbl, inrLbl, convertionMsgLbl})
        style(label, AppFontWeight::semibold, 12);
    if (auto button = payBtn.lock()) button->setFont(openSansFont(AppFontWeight::bold, 16));
}

// Noted before the keyboard is up, because keyboardWillShowWithNotification needs to know which
// field to keep in sight.
bool InternationalCardViewController::textFieldShouldBeginEditing(kit::TextField& field) {
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

// Builds the edited text, checks it and writes it itself, then returns false so that the field
// does not apply the same edit again. Other fields are let through unchanged.
bool InternationalCardViewController::textFieldShouldChangeCharacters(kit::TextField& field,
                                                                      kit::TextRange range,
                                                                      const std::string& replacement) {
    auto cvv = cvvTF.lock();
    if (!cvv || &field != cvv.get()) return true;
    // An empty replacement passes, so deleting works. The unsigned char parameter matters, because
    // std::isdigit is undefined for negative values, which bytes beyond ASCII can be.
    if (!std::all_of(replacement.begin(), replacement.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    // The field holds digits only, so its UTF-16 offsets are byte offsets.
    const std::string text = field.text();
    // Both ends are clamped to the text, since substr throws when it starts past the end.
    const size_t start = std::min(range.location, text.size());
    const size_t end = std::min(range.end(), text.size());
    // Typing "3" at the end of "12" gives "123"; deleting the last digit of "123" (range 2 to 3,
    // empty replacement) gives "12".
    const std::string next = text.substr(0, start) + replacement + text.substr(end);
    // A text that is too long is refused whole and not cut: pasting "34" after "12" with a limit
    // of 3 leaves "12".
    if (next.size() > size_t(cvvLength)) return false;
    field.setText(next);
    // A complete CVV puts the keyboard away. That step is handed to kit::onMain and not called
    // from within the field's own callback, and its weak capture does not keep the field alive.
    if (next.size() == size_t(cvvLength)) {
        std::weak_ptr<UITextFieldX> weakField = cvv;
        kit::onMain([weakField] {
            if (auto f = weakField.lock()) f->resignFirstResponder();
        });
    }
    updatePayButton();
    return false;
}

void InternationalCardViewController::textFieldDidEndEditing(kit::TextField& field) {
    auto cvv = cvvTF.lock();
    if (cvv && &field == cvv.get()) updatePayButton();
}

void InternationalCardViewController::updatePayButton() {
    auto button = payBtn.lock();
    if (!button) return;
    auto field = cvvTF.lock();
    // The length has to match exactly: "123" enables the button for a 3-digit card but not for an
    // amex card, which needs 4. Without a field the button is disabled.
    const bool exact = field && field->text().size() == size_t(cvvLength);
    button->setEnabled(exact);
    button->setAlpha(exact ? 1.0 : 0.5);
}

void InternationalCardViewController::selectUSD() {
    auto usd = usdBtn.lock();
    auto inr = inrBtn.lock();
    // The two buttons act as a radio pair: choosing one clears the other, and choosing the current
    // one again changes no flag. The icons are repainted in either case.
    if (usd && !usd->isSelected()) {
        usd->setSelected(true);
        if (inr) inr->setSelected(false);
    }
    updateCurrencyRadios();
}

void InternationalCardViewController::selectINR() {
    auto usd = usdBtn.lock();
    auto inr = inrBtn.lock();
    if (inr && !inr->isSelected()) {
        inr->setSelected(true);
        if (usd) usd->setSelected(false);
    }
    updateCurrencyRadios();
}

void InternationalCardViewController::updateCurrencyRadios() {
    const auto appColor = ThemeManager::shared().appColor();
    const auto grey = kit::Color::white(2.0 / 3.0);
    // Both icons are painted on each call, so the one that was just deselected goes back to grey.
    for (auto [button, image] : {std::pair{usdBtn.lock(), usdImgV.lock()}, {inrBtn.lock(), inrImgV.lock()}}) {
        if (!image) continue;
        image->setImage(KRVUtilities::image("checked", "checked", kit::RenderingMode::alwaysTemplate));
        // Both states use the same template image and differ in tint alone. A missing button
        // counts as not selected.
        image->setTintColor(button && button->isSelected() ? appColor : grey);
    }
}

bool InternationalCardViewController::isTouchOnOwnView(const kit::View* touched) const {
    const auto root = viewIfLoaded();
    if (!root && !touched) return true;
    return root && touched == root.get();
}

void InternationalCardViewController::slideDown() {
    auto panel = holderView.lock();
    // viewIfLoaded does not create the view, so a call before loading ends at the check below.
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    // On a root view 844 points high the panel's top goes to 844, from 464 where loadView put it.
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

void InternationalCardViewController::didTapToCloseController() { dismissSheet(); }

// This is only a request: without a delegate nothing happens, and the sheet's own views are left
// as they are.
void InternationalCardViewController::dismissSheet() {
    if (auto owner = delegate.lock()) owner->didCloseInternationalCard();
}

void InternationalCardViewController::closeSheet() {
    if (auto owner = delegate.lock()) owner->didCloseInternationalCard();
}

void InternationalCardViewController::keyboardWillShowWithNotification(
    const kit::Notification& notification) {
    // The sheet covers the bottom bar: the whole keyboard is inset.
    insetForKeyboard(notification,
                     {.wholeKeyboard = true, .field = KeyboardInsetRules::FieldPlace::originInRoot}, {},
                     scrollView, viewIfLoaded(), activeTextField);
}

void InternationalCardViewController::keyboardWillHideWithNotification(const kit::Notification&) {
    resetKeyboardInsets(scrollView);
}

// Read from the field on each call; the sheet keeps no copy of the CVV.
kit::SensitiveString InternationalCardViewController::typedCVV() const {
    auto field = cvvTF.lock();
    return kit::SensitiveString(field ? field->text() : "");
}

// Does not check the CVV's length itself. It relies on updatePayButton, since a disabled button
// sends no tap. The keyboard is put away before the delegate is asked to pay.
void InternationalCardViewController::pay() {
    if (activeTextField) activeTextField->resignFirstResponder();
    if (auto field = cvvTF.lock()) field->resignFirstResponder();
    if (auto owner = delegate.lock()) owner->payWithInternationalCard();
}

}  // namespace korvanta
