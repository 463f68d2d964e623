// CardViewController: the card form's parts and the rules of its four fields.
#include "korvanta/Card/CardViewController.h"

#include <algorithm>
#include <charconv>

#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CardRules.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutChar(std::string_view text, char drop) {
    std::string out;
    for (char c : text)
        if (c != drop) out.push_back(c);
    return out;
}

// Digits in groups of four joined by single spaces; the last group may be shorter.
std::string grouped(std::string_view digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); i += 4) {
        if (i) out.push_back(' ');
        out.append(digits.substr(i, 4));
    }
    return out;
}

// A decimal integer of the whole text, else nothing.
std::optional<int> decimal(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The field's text with `range` (UTF-16) replaced; none when the range does not fit.
std::optional<std::string> replaced(const kit::TextField& field, kit::TextRange range,
                                    const std::string& replacement) {
    const std::string text = field.text();
    auto start = kit::utf8Offset(text, range.location);
    auto end = kit::utf8Offset(text, range.end());
    if (!start || !end) return std::nullopt;
    return text.substr(0, *start) + replacement + text.substr(*end);
}

void setBorder(const std::weak_ptr<kit::View>& view, std::optional<kit::Color> color) {
    if (auto v = view.lock()) setBorderColorV(*v, color);
}
std::optional<kit::Color> neutral() { return ThemeManager::shared().borderColor; }

void setLabel(const std::weak_ptr<kit::Label>& label, const std::string& text) {
    if (auto l = label.lock()) l->setText(text);
}

template <class T>
std::weak_ptr<T> part(kit::View& parent, const std::string& identifier) {
    return addStepScreenPart<T>(parent, identifier);
}

}  // namespace

CardViewController::~CardViewController() { removeSecuredByFooter(termsView); }

void CardViewController::loadView() {
    setView(makeStepScreenView("CardViewController", titleLbl));
    kit::View& root = *viewIfLoaded();
    termsView = addStepScreenFooter(root, termAndConditionsStackV);
    useSavedCardHolderV = part<kit::View>(root, "useSavedCardHolderV");
    // Each field lies in its bordered box, so that hiding a row hides its field.
    auto box = [&](std::weak_ptr<kit::View>& outlet, const char* identifier) -> kit::View& {
        auto view = addStepScreenPart<kit::View>(root, identifier);
        outlet = view;
        return *view;
    };
    kit::View& numberBox = box(cardNumHolderView, "cardNumHolderView");
    cardImageV = part<kit::ImageView>(numberBox, "cardImageV");
    cardNumberTF = part<UITextFieldX>(numberBox, "cardNumberTF");
    cardNumberErrorLbl = addStepScreenLabel(root, "cardNumberErrorLbl");
    monthAndYearTF = part<UITextFieldX>(box(monthHolderView, "monthHolderView"), "monthAndYearTF");
    expiryErrorLbl = addStepScreenLabel(root, "expiryErrorLbl");
    cvvTF = part<UITextFieldX>(box(cvvHolderView, "cvvHolderView"), "cvvTF");
    cvvErrorLbl = addStepScreenLabel(root, "cvvErrorLbl");
    nameOnCardTF = part<UITextFieldX>(box(nameOnCardView, "nameOnCardView"), "nameOnCardTF");
    viewAndApplyEMIView = part<kit::View>(root, "viewAndApplyEMIView");
}

void CardViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    const auto& settings = currentMerchantSettings;
    maxCardLength = decimal(settings ? settings->maxCardLength.value_or("16") : "16").value_or(16);
    auto self = std::dynamic_pointer_cast<CardViewController>(shared_from_this());
    for (const auto& field : {cardNumberTF, monthAndYearTF, cvvTF, nameOnCardTF}) {
        if (auto f = field.lock()) {
            f->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(self));
            f->setCustomDelegate(std::weak_ptr<UITextFieldXDelegate>(self));
        }
    }
    const struct {
        std::weak_ptr<UITextFieldX> field;
        const char* key;
    } placeholders[] = {{cardNumberTF, "CARD_NUMBER"},
                        {monthAndYearTF, "MM_YY"},
                        {cvvTF, "CVV"},
                        {nameOnCardTF, "NAME_ON_CARD"}};
    for (const auto& p : placeholders)
        if (auto f = p.field.lock()) f->setPlaceholder(localized(p.key));
    if (auto row = nameOnCardView.lock()) row->setHidden(!(settings && settings->displayCardName == "Y"));
    if (auto row = viewAndApplyEMIView.lock()) row->setHidden(true);
    setBrandIcon();
}

bool CardViewController::isFormComplete() const {
    auto error = cardNumberErrorLbl.lock();
    auto expiry = monthAndYearTF.lock();
    return (!error || error->text().empty()) && isValidCardNumber && isValidCVV && expiry &&
           !expiry->text().empty() && isValidExpiry;
}

void CardViewController::setPayButtonEnabled(bool enabled) {
    auto owner = commonDelegate.lock();
    if (!owner) return;
    if (auto button = owner->payBtn.lock()) {
        button->setEnabled(enabled);
        button->setAlpha(enabled ? 1.0 : 0.3);
    }
}

void CardViewController::detachTextFieldDelegates() {
    for (const auto& field : {cardNumberTF, monthAndYearTF, cvvTF}) {
        if (auto f = field.lock()) {
            f->setDelegate({});
            f->setCustomDelegate({});
        }
    }
}

void CardViewController::setBrandIcon() {
    if (auto icon = cardImageV.lock())
        icon->setImage(KRVUtilities::image(debitOrCreditCardName, std::string("kr_unknown"),
                                           kit::RenderingMode::alwaysOriginal));
}

void CardViewController::focusLater(const std::weak_ptr<UITextFieldX>& field) {
    kit::MainQueue::shared().async([field] {
        if (auto f = field.lock()) f->becomeFirstResponder();
    });
}

// ---- The number ----

std::optional<int> CardViewController::cardBinLength() const {
    const auto& settings = currentMerchantSettings;
    return decimal(settings ? settings->cardBinLength.value_or("6") : "6");
}

void CardViewController::requestCardLookup(const std::string& digits) {
    cardNumberLength = 0;
    auto owner = delegate.lock();
    if (!owner) return;
    std::weak_ptr<CardViewController> weak =
        std::dynamic_pointer_cast<CardViewController>(shared_from_this());
    owner->validateCard(digits, [weak](const ValidateCardModel& model) {
        if (auto self = weak.lock()) self->handleValidateCardResponse(model);
    });
}

void CardViewController::cardNumberChanged(const std::string& digits) {
    isValidCardNumber = false;
    setLabel(cardNumberErrorLbl, "");
    setBorder(cardNumHolderView, neutral());
    if (digits.empty()) {
        debitOrCreditCardName.clear();
        setBrandIcon();
        return;
    }
    const auto binLength = cardBinLength();
    if (binLength && static_cast<int>(digits.size()) == *binLength) {
        requestCardLookup(digits);
        return;
    }
    const int count = static_cast<int>(digits.size());
    const bool complete = cardNumberLength == 0 ? count >= 14 : count == cardNumberLength;
    if (!complete) return;
    if (QuivoLuhn::passesLuhn(digits)) {
        isValidCardNumber = true;
        if (auto owner = delegate.lock()) {
            std::weak_ptr<CardViewController> weak =
                std::dynamic_pointer_cast<CardViewController>(shared_from_this());
            auto field = cardNumberTF.lock();
            const kit::SensitiveString number(field ? withoutChar(field->text(), ' ') : digits);
            owner->getEmiPlans(number, [weak](bool, const std::optional<EMIOptionCardNamePOJO>& offer) {
                if (auto self = weak.lock()) self->emiOptionModel = offer;
            });
        }
    } else {
        showCardNumberError(debitOrCreditCardName, localized("ENTER_VALID_CARD_NUMBER"));
    }
}

void CardViewController::handleValidateCardResponse(const ValidateCardModel& model) {
    if (model.code == 0) {
        const korvanta::CardDetails details =
            model.data && model.data->cardDetails ? *model.data->cardDetails : korvanta::CardDetails{};
        debitOrCreditCardName = details.cardBrand.value_or("");
        cvvLength = static_cast<int>(details.cardCvvLength.value_or(3));
        cardNumberLength = static_cast<int>(details.cardLength.value_or(16));
        maxCardLength = static_cast<int>(details.cardLength.value_or(16));
        setBrandIcon();
        return;
    }
    isValidCardNumber = false;
    debitOrCreditCardName.clear();
    setBrandIcon();
    std::string message = model.messageDesc.value_or("");
    if (!model.messageDesc || kit::uppercased(message) == "NO DETAILS FOUND")
        message = localized("ENTER_VALID_CARD_NUMBER");
    showCardNumberError(std::string(), message);
}

void CardViewController::showCardNumberError(const std::optional<std::string>& cardName,
                                             const std::string& message) {
    setLabel(cardNumberErrorLbl, message);
    setBorder(cardNumHolderView, message.empty() ? kit::Color::systemGreen() : kit::Color::systemRed());
    if (cardName) debitOrCreditCardName = kit::lowercased(*cardName);
    setBrandIcon();
}

void CardViewController::markCardNumberValid(const std::string& cardName) {
    isValidCardNumber = true;
    if (auto label = cardNumberErrorLbl.lock()) label->setText("");
    if (auto holder = cardNumHolderView.lock()) holder->setBorderColor(kit::Color::systemGreen());
    if (!cardName.empty()) debitOrCreditCardName = kit::lowercased(cardName);
}

bool CardViewController::numberKeystroke(kit::TextField& field, const std::string& newText) {
    std::string digits = withoutChar(newText, ' ');
    if (static_cast<int>(digits.size()) > maxCardLength)
        digits.resize(static_cast<size_t>(std::max(maxCardLength, 0)));
    const std::string before = withoutChar(field.text(), ' ');
    if (digits == before) return false;
    field.setText(grouped(digits));
    // A paste that jumps past the BIN length gets the lookup a typed number gets on its way.
    const auto binLength = cardBinLength();
    if (binLength && *binLength > 0 && static_cast<int>(before.size()) < *binLength &&
        static_cast<int>(digits.size()) > *binLength)
        requestCardLookup(digits.substr(0, static_cast<size_t>(*binLength)));
    cardNumberChanged(digits);
    if (isValidCardNumber) {
        if (auto expiry = monthAndYearTF.lock(); expiry && expiry->text().empty()) focusLater(monthAndYearTF);
    }
    return false;
}

void CardViewController::onBackspace(UITextFieldX& field) {
    if (auto number = cardNumberTF.lock(); number.get() == &field)
        cardNumberChanged(withoutChar(field.text(), ' '));
}

// ---- Expiry ----

void CardViewController::validateExpiry(const std::string& text) {
    auto invalid = [this](bool showError) {
        setBorder(monthHolderView, showError ? std::optional(kit::Color::systemRed()) : neutral());
        setLabel(expiryErrorLbl, showError ? localized("ENTER_VALID_EXPIRY_DATE") : "");
        isValidExpiry = false;
        expiryYear.clear();
        expiryMonth.clear();
    };
    if (text.empty()) return invalid(false);
    const auto now = kit::currentYearMonth();
    const std::string t = withoutChar(text, '/');
    const int month = decimal(std::string_view(t).substr(0, 2)).value_or(0);
    const int year = t.size() > 2 ? decimal(std::string_view(t).substr(2)).value_or(0) : 0;
    if (t.empty() || month < 1 || month > 12 || year < now.year % 100 ||
        (year == now.year % 100 && month < now.month))
        return invalid(true);
    setBorder(monthHolderView, kit::Color::systemGreen());
    setLabel(expiryErrorLbl, "");
    isValidExpiry = true;
    expiryYear = "20" + std::to_string(year);
    expiryMonth = std::to_string(month);
}

bool CardViewController::expiryKeystroke(kit::TextField& field, const std::string& newText) {
    const std::string t = withoutChar(newText, '/');
    if (t.size() >= 5) return false;
    if (t.size() == 1 && t != "0" && t != "1") {
        field.setText("0" + t);
        return false;
    }
    const std::string display = t.size() < 3 ? t : t.substr(0, 2) + "/" + t.substr(2);
    field.setText(display);
    validateExpiry(display);
    if (display.size() == 5 && isValidExpiry) {
        if (auto cvv = cvvTF.lock(); cvv && cvv->text().empty()) focusLater(cvvTF);
    }
    return false;
}

// ---- CVV and name ----

bool CardViewController::cvvKeystroke(kit::TextField& field, const std::string& newText) {
    if (static_cast<int>(newText.size()) > cvvLength) return false;
    if (newText.empty()) {
        isValidCVV = false;
        setBorder(cvvHolderView, neutral());
        setLabel(cvvErrorLbl, "");
        return true;
    }
    field.setText(newText);
    if (static_cast<int>(newText.size()) == cvvLength) {
        isValidCVV = true;
        setBorder(cvvHolderView, kit::Color::systemGreen());
        setLabel(cvvErrorLbl, "");
        std::weak_ptr<UITextFieldX> cvv = cvvTF;
        kit::MainQueue::shared().async([cvv] {
            if (auto f = cvv.lock()) f->resignFirstResponder();
        });
        auto row = nameOnCardView.lock();
        auto name = nameOnCardTF.lock();
        if (row && !row->isHidden() && name && name->text().empty()) focusLater(nameOnCardTF);
    }
    return false;
}

bool CardViewController::nameKeystroke(const std::string& newText, const std::string& replacement) {
    if (newText.empty()) setBorder(nameOnCardView, neutral());
    if (replacement.empty()) return true;
    static constexpr std::string_view allowed = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz.-' ";
    if (replacement.find_first_not_of(allowed) != std::string::npos) return false;
    setBorder(nameOnCardView, kit::Color::systemGreen());
    return true;
}

// ---- Field delegates ----

bool CardViewController::textFieldShouldBeginEditing(kit::TextField& field) {
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

bool CardViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                         const std::string& replacement) {
    auto is = [&](const std::weak_ptr<UITextFieldX>& outlet) { return outlet.lock().get() == &field; };
    const bool digitsOnlyField = is(cardNumberTF) || is(monthAndYearTF) || is(cvvTF);
    if (digitsOnlyField && !replacement.empty() && !allDigits(replacement)) return false;
    if (is(cardNumberTF) && replacement.empty()) return true;
    if (!digitsOnlyField && !is(nameOnCardTF)) return true;
    const auto newText = replaced(field, range, replacement);
    if (!newText) return false;
    if (is(cardNumberTF)) return numberKeystroke(field, *newText);
    if (is(monthAndYearTF)) return expiryKeystroke(field, *newText);
    if (is(cvvTF)) return cvvKeystroke(field, *newText);
    return nameKeystroke(*newText, replacement);
}

void CardViewController::textFieldDidEndEditing(kit::TextField& field) {
    auto is = [&](const std::weak_ptr<UITextFieldX>& outlet) { return outlet.lock().get() == &field; };
    if (is(cvvTF)) {
        const std::string text = field.text();
        if (static_cast<int>(text.size()) == cvvLength) {
            isValidCVV = true;
            setBorder(cvvHolderView, kit::Color::systemGreen());
            setLabel(cvvErrorLbl, "");
            cVV.assign(text);
        } else if (!text.empty()) {
            isValidCVV = false;
            setBorder(cvvHolderView, kit::Color::systemRed());
            setLabel(cvvErrorLbl, localized("ENTER_VALID_CVV"));
            cVV.reset();
        } else {
            isValidCVV = false;
            setBorder(cvvHolderView, neutral());
            setLabel(cvvErrorLbl, "");
            cVV.reset();
        }
    } else if (is(monthAndYearTF)) {
        validateExpiry(field.text());
    } else if (is(cardNumberTF)) {
        field.setText(grouped(withoutChar(field.text(), ' ')));
    }
    setPayButtonEnabled(isFormComplete());
}

// The entry form is not laid out yet: nothing may be paid, and only the number field is read.
bool CardViewController::validateCardDetails() { return isFormComplete(); }

CardViewController::CardDetails CardViewController::cardDetails() const {
    CardDetails details;
    if (auto field = cardNumberTF.lock()) {
        std::string digits;
        for (char c : field->text())
            if (c != ' ') digits += c;
        details.number.assign(digits);
    }
    return details;
}

}  // namespace korvanta
