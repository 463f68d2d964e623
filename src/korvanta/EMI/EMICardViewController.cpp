// EMICardViewController: the plan summary, the group tabs, the card number's rules and EMI
// eligibility, expiry, CVV, tokenisation and the keyboard.
#include "korvanta/EMI/EMICardViewController.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "kit/Calendar.h"
#include "kit/Strings.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Toolkit/CardNumberText.h"
#include "korvanta/Toolkit/CardRules.h"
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

// An empty text counts as all digits, so callers for whom a missing part is a fault test for
// emptiness themselves, as validateExpiry does for the year.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutBlanks(std::string_view text) {
    std::string out(text);
    std::erase(out, ' ');
    return out;
}

// A decimal integer of the whole text (an optional sign allowed), else nothing.
std::optional<long long> decimal(std::string_view text) {
    // std::from_chars takes a minus sign but no plus sign, so a leading plus is dropped first:
    // "+16" gives 16.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The end must be the end of the text, so "16a" and "16 " give nothing instead of 16; a number
    // too large for long long comes back as an error and gives nothing too.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// An unset setting counts as 16. One that is set but is no number reaches usableMaxCardLength as
// nothing, so the bounds and the fallback are decided there, as they are for a length from the
// card lookup.
int merchantMaxCardLength(const std::optional<std::string>& setting) {
    return usableMaxCardLength(decimal(setting.value_or("16")));
}

// The outlets are weak pointers filled in loadView, so on a screen whose view is not loaded this
// does nothing. A missing colour is passed on as it is.
void setBorder(const std::weak_ptr<kit::View>& view, std::optional<kit::Color> color) {
    if (auto v = view.lock()) setBorderColorV(*v, color);
}
std::optional<kit::Color> neutral() { return ThemeManager::shared().borderColor; }

void setLabel(const std::weak_ptr<kit::Label>& label, const std::string& text) {
    if (auto l = label.lock()) l->setText(text);
}
// A field that is gone reads as empty text, so the checks on the form treat it like a field nobody
// filled in.
std::string textOf(const auto& outlet) {
    auto v = outlet.lock();
    return v ? v->text() : std::string();
}

kit::Image ownColours(const std::string& name) {
    return KRVUtilities::image(name, std::nullopt, kit::RenderingMode::alwaysOriginal);
}

// The five brands a bank may offer EMI on, with the bank's flag for each.
struct BrandFlag {
    // Lower case, because it is compared with debitOrCreditCardName, which is lowercased whenever
    // a lookup or showCardNumberError sets it.
    const char* brand;
    // A pointer to the member of the bank's option that holds the flag, so one loop can read the
    // right flag for whichever brand matches.
    const std::optional<std::string> EMIOptionCardNamePOJO::*flag;
};
// A brand that is not listed here can never be found eligible: checkEMIEligibility accepts a card
// only through a row of this table.
constexpr BrandFlag brandTable[] = {{"visa", &EMIOptionCardNamePOJO::emiPlanVisa},
                                    {"mastercard", &EMIOptionCardNamePOJO::emiPlanMastercard},
                                    {"jcb", &EMIOptionCardNamePOJO::emiPlanJcb},
                                    {"amex", &EMIOptionCardNamePOJO::emiPlanAmex},
                                    {"diners", &EMIOptionCardNamePOJO::emiPlanDiners}};

// Makes `part` of the scrolling column `content` `height` tall, moving what stands below it down
// (or up) by the difference and the column with it.
void growInColumn(kit::View& content, kit::View& part, double height) {
    // A copy of the old frame, taken before the part is resized: the loop below needs the old
    // bottom edge to tell which views stood under the part. For example, the summary at y 54 and
    // 110 tall ends at 164; grown to 130, it moves the "add new card" label from 176 to 196 and
    // makes the column 20 taller.
    const kit::Rect was = part.frame();
    const double shift = height - was.height();
    if (shift == 0) return;
    part.setFrame(kit::Rect(was.minX(), was.minY(), was.width(), height));
    // Only views that began at or below the old bottom edge move. Those above or beside the part
    // stay, and boxes that share a row, such as expiry and CVV, move by the same amount and stay
    // level.
    for (const auto& view : content.subviews())
        if (view.get() != &part && view->frame().minY() >= was.maxY())
            view->setFrame(kit::Rect(view->frame().minX(), view->frame().minY() + shift,
                                     view->frame().width(), view->frame().height()));
    const kit::Rect all = content.frame();
    content.setFrame(kit::Rect(all.minX(), all.minY(), all.width(), all.height() + shift));
}

}  // namespace

// Undoes what viewDidLoad set up outside this object: the footer and the two keyboard observers.
// The observers hold the controller weakly, so they do not keep it alive, but the centre would go
// on holding their callbacks.
EMICardViewController::~EMICardViewController() {
    removeSecuredByFooter(termsView);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShow_);
    center.removeObserver(keyboardHide_);
}

// Builds the whole form in code, with fixed frames inside the scrolling column. The outlets are
// weak: the view tree owns the parts, and the code locks an outlet before each use. Heights that
// depend on the language or the font are corrected later by fitSummary and fitTokenize.
void EMICardViewController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    // The form scrolls between the step's top and its footer: the step is shorter than the screen,
    // and what passed its bottom would be drawn over the checkout's footer.
    auto scroll = addStepScreenPart<kit::ScrollView>(*root, "scrollView", root->bounds());
    scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
    scrollView = scroll;
    // The height is a starting value: growInColumn changes it whenever the summary or the tokenise
    // row changes height.
    auto content = addStepScreenPart<kit::View>(*scroll, "contentView", kit::Rect(0, 0, width, 700));
    contentView = content;
    collectionView =
        addStepScreenPart<kit::CollectionView>(*content, "collectionView", kit::Rect(0, 0, width, 44));
    auto summary = addStepScreenPart<kit::View>(*content, "stackView", kit::Rect(15, 54, width - 30, 110));
    stackView = summary;
    auto logoHolder = addStepScreenPart<kit::View>(*summary, "bankImgHolderV", kit::Rect(10, 10, 40, 40));
    bankImgHolderV = logoHolder;
    bankLogoV = addStepScreenPart<kit::ImageView>(*logoHolder, "bankLogoV", kit::Rect(5, 5, 30, 30));
    bankNameLbl = addStepScreenPart<kit::Label>(*summary, "bankNameLbl", kit::Rect(60, 18, width - 100, 24));
    // Three equal columns inside the summary's 15-point margins: on a screen 360 wide each is 110,
    // at x 0, 110 and 220.
    const double column = (width - 30) / 3;
    // Each row pairs a title with the value under it and holds the addresses of the outlets, so
    // that the loop can fill the members themselves.
    const struct {
        std::weak_ptr<kit::Label>* title;
        const char* titleId;
        std::weak_ptr<kit::Label>* value;
        const char* valueId;
    } figures[] = {{&tenureTitle, "tenureTitle", &tenureLbl, "tenureLbl"},
                   {&emiPerMonthTitle, "emiPerMonthTitle", &emiPerMonthLbl, "emiPerMonthLbl"},
                   {&totalPayableTitle, "totalPayableTitle", &totalPayableLbl, "totalPayableLbl"}};
    for (size_t i = 0; i < std::size(figures); ++i) {
        const double x = column * static_cast<double>(i);
        auto title =
            addStepScreenPart<kit::Label>(*summary, figures[i].titleId, kit::Rect(x, 60, column, 20));
        auto value =
            addStepScreenPart<kit::Label>(*summary, figures[i].valueId, kit::Rect(x, 82, column, 22));
        // Zero lifts the limit on lines, so a long title or amount can wrap; fitSummary then
        // measures the rows and makes room.
        title->setNumberOfLines(0);
        value->setNumberOfLines(0);
        *figures[i].title = title;
        *figures[i].value = value;
    }
    addNewCardLbl =
        addStepScreenPart<kit::Label>(*content, "addNewCardLbl", kit::Rect(15, 176, width - 30, 22));
    auto numberBox =
        addStepScreenPart<kit::View>(*content, "cardNumberHolder", kit::Rect(15, 206, width - 30, 48));
    cardNumberHolder = numberBox;
    cardNumberTF =
        addStepScreenPart<UITextFieldX>(*numberBox, "cardNumberTF", kit::Rect(10, 0, width - 90, 48));
    cardIconImageV =
        addStepScreenPart<kit::ImageView>(*numberBox, "cardIconImageV", kit::Rect(width - 75, 12, 36, 24));
    cardNumberErrorLbl =
        addStepScreenPart<kit::Label>(*content, "cardNumberErrorLbl", kit::Rect(15, 256, width - 30, 18));
    // Expiry and CVV share a row with margins of 15 and a gap of 10. At width 360 each box is 160
    // wide: expiry from 15 to 175, CVV from 185 to 345.
    const double half = (width - 40) / 2;
    auto expiryBox = addStepScreenPart<kit::View>(*content, "monthHolderView", kit::Rect(15, 282, half, 48));
    monthHolderView = expiryBox;
    monthTF = addStepScreenPart<UITextFieldX>(*expiryBox, "monthTF", kit::Rect(10, 0, half - 20, 48));
    expiryErrorLbl = addStepScreenPart<kit::Label>(*content, "expiryErrorLbl", kit::Rect(15, 332, half, 18));
    auto cvvBox =
        addStepScreenPart<kit::View>(*content, "cvvHolderView", kit::Rect(25 + half, 282, half, 48));
    cvvHolderView = cvvBox;
    cvvTF = addStepScreenPart<UITextFieldX>(*cvvBox, "cvvTF", kit::Rect(10, 0, half - 20, 48));
    cvvErrorLbl = addStepScreenPart<kit::Label>(*content, "cvvErrorLbl", kit::Rect(25 + half, 332, half, 18));
    auto tokenize =
        addStepScreenPart<kit::View>(*content, "tokenizeView", kit::Rect(15, 360, width - 30, 40));
    tokenizeView = tokenize;
    checkBoxImageV = addStepScreenPart<kit::ImageView>(*tokenize, "checkBoxImageV", kit::Rect(0, 10, 20, 20));
    tokenizemycardMsgLbl =
        addStepScreenPart<kit::Label>(*tokenize, "tokenizemycardMsgLbl", kit::Rect(30, 0, width - 60, 40));
    checkBoxBtn = addStepScreenPart<kit::Button>(*tokenize, "checkBoxBtn", kit::Rect(0, 0, 30, 40));
    auto footer = addFooterStack(*root, termAndConditionsStackV, termAndConHeightConstraint);
    kit::LayoutConstraint::activate({
        scroll->topAnchor().constraintEqualTo(root->topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(footer->topAnchor()),
    });

    // The controller must already be owned by a shared_ptr when its view loads, since
    // shared_from_this throws std::bad_weak_ptr otherwise.
    auto self = std::static_pointer_cast<EMICardViewController>(shared_from_this());
    // The callbacks below hold the controller weakly. The controller owns the view, the view owns
    // the button and the field, and these own their callbacks, so a strong pointer would close a
    // ring that is never freed.
    std::weak_ptr<EMICardViewController> weak = self;
    auto tabs = collectionView.lock();
    tabs->setScrollDirection(kit::CollectionView::ScrollDirection::horizontal);
    // The tabs share the strip's width between them: no gap, or the last runs past the screen.
    tabs->setMinimumLineSpacing(0);
    tabs->setMinimumInteritemSpacing(0);
    tabs->registerCellClass<CardTypeCell>(CardTypeCell::reuseIdentifier);
    tabs->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
    tabs->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
    std::weak_ptr<kit::Button> box = checkBoxBtn;
    checkBoxBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weak, box] {
        auto s = weak.lock();
        auto button = box.lock();
        if (s && button) s->toggleTokenize(*button);
    });
    // The number is shown in groups of four after every change.
    cardNumberTF.lock()->addAction(kit::ControlEvent::editingChanged, [weak] {
        auto s = weak.lock();
        auto field = s ? s->cardNumberTF.lock() : nullptr;
        if (!field) return;
        const std::string regrouped = groupedCardNumber(withoutBlanks(field->text()));
        // The text is set only when grouping changes it, so a field that is already grouped is
        // left alone. This covers the deletions that shouldChangeCardNumber lets the field make
        // itself; insertions were grouped there.
        if (regrouped != field->text()) field->setText(regrouped);
    });
}

void EMICardViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // The merchant's limit holds until a card lookup answers; handleValidateCardResponse then
    // replaces it with the card's own length, or returns to this one when the lookup fails.
    maxCardLength = merchantMaxCardLength(maxCardLengthSetting);
    auto self = std::static_pointer_cast<EMICardViewController>(shared_from_this());
    for (const auto& field : {cardNumberTF, monthTF, cvvTF}) {
        if (auto f = field.lock()) {
            // Two delegates on each field: the first judges keystrokes and the start and end of
            // editing, the second hears the Done button.
            f->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(self));
            f->setCustomDelegate(std::weak_ptr<UITextFieldXDelegate>(self));
        }
    }
    // Half the height as the radius turns the square holder into a circle: 40 points tall gives
    // 20.
    if (auto holder = bankImgHolderV.lock()) holder->setCornerRadius(holder->frame().height() / 2);
    setBrandIcon();
    applyTheme();
    applyFonts();
    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    std::weak_ptr<EMICardViewController> weak = self;
    auto& center = kit::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(kit::keyboardWillShowNotification, [weak](const kit::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(kit::keyboardWillHideNotification, [weak](const kit::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });
    // Comes after applyFonts because applyTexts measures the labels to size the summary and the
    // tokenise row; measured in another font, the rows would get the wrong height.
    applyTexts();
}

void EMICardViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    const kit::Color text = theme.textColor.value_or(kit::Color::black());
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& l : {bankNameLbl, tenureTitle, tenureLbl, emiPerMonthTitle, emiPerMonthLbl,
                          totalPayableTitle, totalPayableLbl, addNewCardLbl, tokenizemycardMsgLbl})
        if (auto label = l.lock()) label->setTextColor(text);
    for (const auto& f : {cardNumberTF, monthTF, cvvTF})
        if (auto field = f.lock()) field->setTextColor(text);
    if (auto v = stackView.lock()) v->setBackgroundColor(theme.appColor().withAlphaComponent(0.05));
    // The boxes start neutral. Later the checks colour them green or red, so a call to applyTheme
    // on a form in use would wipe those verdicts' borders while their error lines stay.
    for (const auto& box : {cardNumberHolder, monthHolderView, cvvHolderView}) setBorder(box, neutral());
    if (auto box = checkBoxImageV.lock()) {
        box->setImage(ownColours("check-box"));
        box->setTintColor(neutral().value_or(kit::Color::lightGray()));
    }
}

void EMICardViewController::applyFonts() {
    const auto font = [](const std::weak_ptr<kit::Label>& l, AppFontWeight weight, double size) {
        if (auto label = l.lock()) label->setFont(openSansFont(weight, size));
    };
    font(bankNameLbl, AppFontWeight::semibold, 15);
    for (const auto& l : {tenureTitle, emiPerMonthTitle, totalPayableTitle, tokenizemycardMsgLbl})
        font(l, AppFontWeight::regular, 14);
    for (const auto& l : {tenureLbl, emiPerMonthLbl, totalPayableLbl, addNewCardLbl})
        font(l, AppFontWeight::semibold, 14);
    for (const auto& l : {cardNumberErrorLbl, expiryErrorLbl, cvvErrorLbl})
        font(l, AppFontWeight::regular, 12);
}

void EMICardViewController::applyTexts() {
    const struct {
        std::weak_ptr<kit::Label> label;
        const char* key;
    } texts[] = {{tenureTitle, "TENURE"},
                 {emiPerMonthTitle, "EMI_MONTH"},
                 {totalPayableTitle, "TOTAL_COST"},
                 {addNewCardLbl, "ADD_NEW_CARD"},
                 {tokenizemycardMsgLbl, "TOKANIZED_CARD"}};
    for (const auto& t : texts) setLabel(t.label, localized(t.key));
    const struct {
        std::weak_ptr<UITextFieldX> field;
        const char* key;
    } placeholders[] = {{cardNumberTF, "CARD_NUMBER"}, {monthTF, "MM_YY"}, {cvvTF, "CVV"}};
    for (const auto& p : placeholders)
        if (auto f = p.field.lock()) f->setPlaceholder(localized(p.key));
    // Without a chosen plan, or with a plan that has no tenure, the label shows 0 months.
    const std::string months = selectedPlanDetail ? selectedPlanDetail->tenureDuration.value_or("0") : "0";
    setLabel(tenureLbl, months + " " + localized("MONTHS"));
    // Both fits follow the new texts, since a longer translation may need more lines than the old
    // one.
    fitSummary();
    fitTokenize();
    if (auto tabs = collectionView.lock()) tabs->reloadData();
}

// Gives the titles' row and the values' row the height of their tallest label, then resizes the
// summary through growInColumn. With one-line labels the sum is 60 + 20 + 2 + 22 + 6 = 110, the
// height loadView gave it, and nothing moves. If one title needs 40 points, the values start at
// 102 and the summary becomes 130.
void EMICardViewController::fitSummary() {
    auto summary = stackView.lock();
    auto content = contentView.lock();
    if (!summary || !content) return;
    // The titles' row (20 points at least) from y 60, 2 points above the values' row (22 at least),
    // 6 points under it.
    const auto rowHeight = [](std::initializer_list<std::weak_ptr<kit::Label>> row, double least) {
        double height = least;
        // Each label is measured at its own column's width, and empty ones are passed over, so the
        // least height stands for a row that has no text yet.
        for (const auto& weak : row)
            if (auto l = weak.lock(); l && !l->text().empty())
                height =
                    std::max(height, std::ceil(l->sizeThatFits(kit::Size{l->frame().width(), 0}).height));
        return height;
    };
    const double titles = rowHeight({tenureTitle, emiPerMonthTitle, totalPayableTitle}, 20);
    const double values = rowHeight({tenureLbl, emiPerMonthLbl, totalPayableLbl}, 22);
    for (const auto& weak : {tenureTitle, emiPerMonthTitle, totalPayableTitle})
        if (auto l = weak.lock()) l->setFrame(kit::Rect(l->frame().minX(), 60, l->frame().width(), titles));
    for (const auto& weak : {tenureLbl, emiPerMonthLbl, totalPayableLbl})
        if (auto l = weak.lock())
            l->setFrame(kit::Rect(l->frame().minX(), 60 + titles + 2, l->frame().width(), values));
    // The height is worked out afresh each time, not added to the old one, so repeated calls do
    // not pile up and a shorter text shrinks the summary again.
    growInColumn(*content, *summary, 60 + titles + 2 + values + 6);
}

// The tokenise sentence takes the lines its language needs (its row 40 points at least); what stands
// below the row moves down with it.
void EMICardViewController::fitTokenize() {
    auto row = tokenizeView.lock();
    auto label = tokenizemycardMsgLbl.lock();
    auto content = contentView.lock();
    if (!row || !label || !content) return;
    label->setNumberOfLines(0);
    const double height =
        std::max(40.0, std::ceil(label->sizeThatFits(kit::Size{label->frame().width(), 0}).height));
    // The row's present height is compared, not the original 40, so a shorter text after a long
    // one brings the row back and moves what is below it up.
    if (height == row->frame().height()) return;
    label->setFrame(kit::Rect(label->frame().minX(), 0, label->frame().width(), height));
    growInColumn(*content, *row, height);
}

// Fills the summary for a bank and a plan, either of which may be missing. Call it once the view
// is loaded: before that the outlets are empty, so only the bank and the plan are kept, and
// viewDidLoad later shows just the tenure from them, not the amounts, the name or the logo.
void EMICardViewController::configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                      const std::optional<EmiPlanDetail>& planDetail, bool showTokenize) {
    if (auto row = tokenizeView.lock()) row->setHidden(!showTokenize);
    // Kept for applyTexts, which writes the tenure again, and for sendCharge, which hands on the
    // tenure's id.
    selectedPlanDetail = planDetail;
    if (auto logo = bankLogoV.lock()) {
        if (emiOption && emiOption->emiShortBankName) {
            // The picture is looked up by the short name without blanks: " Demo Bank " becomes
            // "DemoBank".
            std::string key = kit::trimmed(*emiOption->emiShortBankName);
            std::erase(key, ' ');
            // A picture that cannot be read (a cache file gone since it was found) counts as none.
            if (auto picture = KRVUtilities::existingImage(key, kit::RenderingMode::alwaysOriginal)) {
                logo->setImage(*picture);
            } else {
                TextAttributes attributes;
                attributes.font = openSansFont(AppFontWeight::semibold, 16);
                attributes.foregroundColor = ThemeManager::shared().textColor.value_or(kit::Color::black());
                // With no picture for the bank, its initials are drawn as one. The "no-image"
                // picture is left for a missing option or one without a short name.
                logo->setImage(
                    makeTextImage(kit::uppercased(initials(emiOption->gtwName.value_or(""))), attributes));
            }
        } else {
            logo->setImage(ownColours("no-image"));
        }
    }
    // An empty plan stands in for a missing one, so every figure below has a value to show: zero
    // amounts and 0 months.
    const EmiPlanDetail plan = planDetail.value_or(EmiPlanDetail{});
    const std::string currency = plan.currency.value_or("");
    setLabel(totalPayableLbl, currency + " " + plainForm(plan.total.value_or(0)));
    setLabel(tenureLbl, plan.tenureDuration.value_or("0") + " " + localized("MONTHS"));
    setLabel(emiPerMonthLbl, currency + " " + fixedForm(plan.emiAmount.value_or(0)));
    emiOptionObj = emiOption;
    setLabel(bankNameLbl, emiOption ? emiOption->gtwName.value_or("") : "");
    // Measured only after all the labels above have their new text, since any of them may be the
    // tallest in its row.
    fitSummary();
    fitTokenize();
    if (auto tabs = collectionView.lock()) tabs->reloadData();
}

// ---- The number ----

std::string EMICardViewController::typedDigits() const { return withoutBlanks(textOf(cardNumberTF)); }

void EMICardViewController::setBrandIcon() {
    if (auto icon = cardIconImageV.lock())
        icon->setImage(KRVUtilities::image(debitOrCreditCardName, std::string("kr_unknown"),
                                           kit::RenderingMode::alwaysOriginal));
}

// Forgets the brand and the verdict on the number. The lengths a lookup set, the error line and
// the border are not touched; callers that need those changed do it themselves.
void EMICardViewController::resetNumber() {
    debitOrCreditCardName.clear();
    isValidCardNumber = false;
    setBrandIcon();
}

// Judges one edit of the card number before the field applies it. An insertion is written into the
// field here and refused by the return value, so the field does not add it twice; a plain deletion
// is left to the field. Text is taken as added at the end and a deletion as removing the last
// digit.
bool EMICardViewController::shouldChangeCardNumber(kit::TextField& field, const std::string& replacement) {
    // Digits only: anything else would reach the lookup, the charge and the payment.
    if (!replacement.empty() && !allDigits(replacement)) return false;
    const std::string digits = withoutBlanks(field.text());
    std::string next;
    if (replacement.empty()) {
        // Deleting the last remaining digit, or deleting in an empty field, leaves no number: the
        // brand, border and error line go back to their first state, and next stays empty.
        if (digits.size() < 2) {
            resetNumber();
            setBorder(cardNumberHolder, neutral());
            setLabel(cardNumberErrorLbl, "");
        } else {
            next = digits.substr(0, digits.size() - 1);
        }
    } else {
        next = digits + replacement;
    }
    const size_t most = static_cast<size_t>(maxCardLength);
    // Digits past the limit are cut off. With a limit of 16, pasting 19 digits keeps the first 16.
    // A deletion can be cut too, when a lookup has lowered the limit below what the field already
    // holds.
    std::string kept = next.size() > most ? next.substr(0, most) : next;
    // Kept so that the return value can tell whether this method, or a check it calls, has
    // rewritten the field.
    const std::string before = field.text();
    // An insertion is applied here, grouped, so that the checks below (which may end the field's
    // editing) see the whole number and nothing is added after them.
    if (kept != next || !replacement.empty()) field.setText(groupedCardNumber(kept));
    // A paste that jumps past six digits gets the lookup a typed number gets on its way.
    if (digits.size() < 6 && kept.size() > 6) {
        // The length from an earlier card must not judge the new number while its own lookup is
        // still out.
        cardNumberLength = 0;
        if (auto owner = delegate.lock()) {
            std::weak_ptr<EMICardViewController> weak =
                std::static_pointer_cast<EMICardViewController>(shared_from_this());
            // Only the first six digits are looked up, as for a typed number. For example, "41" in
            // the field and ten digits pasted gives 12 at once, and the case of exactly six digits
            // in cardNumberDidChange is never met.
            owner->validateCard(kept.substr(0, 6), [weak](const ValidateCardModel& model) {
                if (auto s = weak.lock()) s->handleValidateCardResponse(model);
            });
        }
    }
    cardNumberDidChange(kept);
    // True only for a deletion that nobody has carried out yet. If the text changed meanwhile,
    // because it was cut to the limit or regrouped by a check, letting the field delete as well
    // would take away one digit more.
    return replacement.empty() && field.text() == before && next.size() <= most;
}

// Depends on the length the latest lookup set; cardNumberLength is 0 while no answer has come, and
// the answer makes handleValidateCardResponse judge the digits again.
bool EMICardViewController::isCompleteNumber(std::string_view digits) const {
    return isWholeCardNumber(digits, cardNumberLength);
}

// Routes the number by its length: up to five digits there is no card to know, at six the lookup
// is started, and beyond that the number is either whole and fully checked or shown as not yet
// valid. Expects digits without blanks.
void EMICardViewController::cardNumberDidChange(const std::string& digits) {
    if (digits.size() <= 5) {
        cardNumberLength = 0;
        resetNumber();
        return;
    }
    // Reached again when the user deletes back from seven digits to six, so the lookup is then
    // repeated.
    if (digits.size() == 6) {
        auto owner = delegate.lock();
        if (!owner) return;
        std::weak_ptr<EMICardViewController> weak =
            std::static_pointer_cast<EMICardViewController>(shared_from_this());
        owner->validateCard(digits, [weak](const ValidateCardModel& model) {
            if (auto s = weak.lock()) s->handleValidateCardResponse(model);
        });
        return;
    }
    if (isCompleteNumber(digits)) {
        validateCardNumber(digits);
        return;
    }
    // A number still being typed shows this error too. The text does more than inform: sendCharge
    // and validateCardForm both refuse to go on while the error line is not empty.
    showCardNumberError(debitOrCreditCardName, localized("ENTER_VALID_CARD_NUMBER"));
    isValidCardNumber = false;
}

// Takes over the brand, the number's length and the CVV's length from the lookup. A failed lookup
// leaves no brand and uses the merchant's limit and a CVV of 3; a good one without details gives
// 16 and 3.
void EMICardViewController::handleValidateCardResponse(const ValidateCardModel& model) {
    if (model.code != 0) {
        debitOrCreditCardName.clear();
        maxCardLength = merchantMaxCardLength(maxCardLengthSetting);
        cardNumberLength = maxCardLength;
        cvvLength = 3;
    } else {
        const auto* details = model.data && model.data->cardDetails ? &*model.data->cardDetails : nullptr;
        // Lower case, to match the names in brandTable.
        debitOrCreditCardName = details ? kit::lowercased(details->cardBrand.value_or("")) : "";
        cvvLength = static_cast<int>(details ? details->cardCvvLength.value_or(3) : 3);
        maxCardLength = usableMaxCardLength(details && details->cardLength
                                                ? std::optional<long long>(*details->cardLength)
                                                : std::optional<long long>(16));
        // The limit for typing and the length of a whole number are the same value from here on.
        cardNumberLength = maxCardLength;
    }
    setBrandIcon();
    // Digits typed while the lookup ran were judged without its length: they are judged again.
    const std::string digits = typedDigits();
    if (digits.size() > 6) {
        // The old verdict is dropped first, because not every path in cardNumberDidChange sets a
        // new one: without a bank option, checkEMIEligibility returns without touching it.
        isValidCardNumber = false;
        cardNumberDidChange(digits);
        // A number whose editing ended before the answer came is priced now, as its end would have.
        auto field = cardNumberTF.lock();
        if (isValidCardNumber && field && !field->isEditing()) sendCharge();
        setPayButtonEnabled(isFormComplete());
    }
}

// Checks a whole number in two steps: the Luhn sum, then whether the bank offers EMI on its brand.
// A number that fails the sum stays in editing, so the user can correct it at once.
void EMICardViewController::validateCardNumber(const std::string& digits) {
    if (!QuivoLuhn::passesLuhn(digits)) {
        invalidCardNumberMessage(digits);
        isValidCardNumber = false;
        return;
    }
    // Must come before the field gives up editing. The end of editing runs textFieldDidEndEditing,
    // where sendCharge reads the error line and isFormComplete reads isValidCardNumber; both have
    // to hold this number's verdict by then.
    checkEMIEligibility();
    if (auto field = cardNumberTF.lock()) {
        field->setText(groupedCardNumber(digits));
        field->resignFirstResponder();
    }
}

std::string EMICardViewController::notAvailableMessage() const {
    // Without a known brand the card part is left out, and the message names only the bank.
    const std::string card =
        debitOrCreditCardName.empty() ? "" : debitOrCreditCardName + " " + localized("CARD") + ".";
    const std::string bank = emiOptionObj ? emiOptionObj->gtwName.value_or("selected bank") : "selected bank";
    return bank + " " + localized("EMI_NOT_AVAILABLE") + " " + card;
}

void EMICardViewController::checkEMIEligibility() {
    // With no bank chosen there is nothing to check against, so the verdict and the error line
    // stay as they were.
    if (!emiOptionObj) return;
    bool eligible = false;
    for (const auto& entry : brandTable) {
        const auto& flag = (*emiOptionObj).*entry.flag;
        // The card is eligible only if its brand is in the table and the bank's flag for it is set
        // to Y in either case. A missing flag counts as no.
        if (debitOrCreditCardName == entry.brand && flag && kit::uppercased(*flag) == "Y") eligible = true;
    }
    isValidCardNumber = eligible;
    // An empty message clears the error line and turns the border green, which is what lets
    // sendCharge go ahead.
    showCardNumberError(debitOrCreditCardName, eligible ? "" : notAvailableMessage());
}

// Chooses the text for a number that fails the Luhn sum. If the bank allows the brand and lists
// the first six digits, the number is probably mistyped and the user is asked for a valid one;
// otherwise the message says that EMI is not available. Like checkEMIEligibility, it does nothing
// without a bank option.
void EMICardViewController::invalidCardNumberMessage(const std::string& digits) {
    if (!emiOptionObj) return;
    const std::string brand = kit::lowercased(debitOrCreditCardName);
    const std::string bin = digits.substr(0, 6);
    bool allowed = false;
    for (const auto& entry : brandTable) {
        if (brand != entry.brand) continue;
        const auto& flag = (*emiOptionObj).*entry.flag;
        allowed = flag && *flag == "Y";
        break;
    }
    std::string message;
    if (allowed) {
        bool listed = false;
        // The bank's list is one text split at the bars: "411111|552222" holds two entries, and
        // 411111 matches the first. An empty list, or an empty piece between two bars, matches
        // nothing.
        for (const auto& piece : kit::split(emiOptionObj->emiBins.value_or(""), "|"))
            if (!piece.empty() && piece == bin) listed = true;
        message = listed ? localized("ENTER_VALID_CARD_NUMBER") : localized("EMI_NOT_AVAILABLE");
    } else {
        message = notAvailableMessage();
    }
    showCardNumberError(debitOrCreditCardName, message);
}

// An empty message means the number is accepted: green border, empty line. Callers may pass
// debitOrCreditCardName itself, since the optional holds its own copy and the assignment below
// does not read what it overwrites.
void EMICardViewController::showCardNumberError(const std::optional<std::string>& cardName,
                                                const std::string& message) {
    setLabel(cardNumberErrorLbl, message);
    setBorder(cardNumberHolder, message.empty() ? kit::Color::systemGreen() : kit::Color::systemRed());
    if (cardName) debitOrCreditCardName = kit::lowercased(*cardName);
    setBrandIcon();
}

void EMICardViewController::cardNumberDidEndEditing() {
    // Focus moves to the expiry whenever the number's editing ends, whether or not the number was
    // accepted.
    if (auto expiry = monthTF.lock()) expiry->becomeFirstResponder();
    sendCharge();
}

// Asks the owner for the charge on this card. It leaves quietly when an error is shown or fewer
// than seven digits are there, which is before any number can have been judged whole.
void EMICardViewController::sendCharge() {
    const std::string digits = typedDigits();
    if (!textOf(cardNumberErrorLbl).empty() || digits.size() < 7) return;
    auto owner = delegate.lock();
    if (!owner) return;
    const std::string cardName = cardBrandDisplayName(kit::lowercased(debitOrCreditCardName));
    const std::string type = emiOptionObj ? emiOptionObj->emiCardType.value_or("") : "";
    // The plan's ids are handed over before the charge is asked for. A missing bank or plan gives
    // empty ids.
    owner->setEMIPlanIds(emiOptionObj ? emiOptionObj->emiPlanID.value_or("") : "",
                         selectedPlanDetail ? selectedPlanDetail->tenureID.value_or("") : "");
    owner->getChargeToCustomer(kit::SensitiveString(digits), cardName, type, "", "N", "OPTEMI", false);
}

// ---- Expiry and CVV ----

void EMICardViewController::validateExpiry(const std::string& text) {
    const auto invalid = [this](bool showError) {
        // An empty field is not shown as a fault: it gets the neutral border and no text, but the
        // stored date is still cleared.
        setBorder(monthHolderView, showError ? std::optional(kit::Color::systemRed()) : neutral());
        setLabel(expiryErrorLbl, showError ? localized("ENTER_VALID_EXPIRY_DATE") : "");
        expiryMonth.clear();
        expiryYear.clear();
    };
    if (text.empty()) return invalid(false);
    int month = 0, year = 0;
    const auto slash = text.find('/');
    if (slash != std::string::npos) {
        // "1/27" is January 2027: the month is what comes before the slash.
        const std::string before = text.substr(0, slash);
        std::string after = text.substr(slash + 1);
        std::erase(after, '/');
        month = before.size() <= 2 ? static_cast<int>(decimal(before).value_or(0)) : 0;
        // Only the last two digits of the year count, so "01/2027" and "01/27" both give year 27.
        if (after.size() > 2) after = after.substr(after.size() - 2);
        year = !after.empty() && allDigits(after) ? static_cast<int>(decimal(after).value_or(0)) : 0;
    } else {
        // Without a slash the first two characters are the month and the last two the year: "0127"
        // and "012027" both give month 1 and year 27.
        month = allDigits(text.substr(0, 2)) ? static_cast<int>(decimal(text.substr(0, 2)).value_or(0)) : 0;
        // Under three characters there is no year to read. It becomes 0, which the comparison
        // below refuses as past.
        const std::string last = text.size() >= 3 ? text.substr(text.size() - 2) : "";
        year = !last.empty() && allDigits(last) ? static_cast<int>(decimal(last).value_or(0)) : 0;
    }
    const auto now = kit::currentYearMonth();
    // Years are compared by their last two digits, and the current month still counts as valid. In
    // June 2027, "05/27" is refused and "06/27" accepted. A part that could not be read is 0,
    // which also rules it out as a month.
    if (month < 1 || month > 12 || year < now.year % 100 || (year == now.year % 100 && month < now.month))
        return invalid(true);
    setBorder(monthHolderView, kit::Color::systemGreen());
    setLabel(expiryErrorLbl, "");
    // Stored without a leading zero: "01/27" is kept as "1" and "2027".
    expiryMonth = std::to_string(month);
    expiryYear = "20" + std::to_string(year);
}

// Judges the CVV while it is typed, against the length the lookup gave for this card.
// textFieldDidEndEditing judges it again from the text that is really in the field.
bool EMICardViewController::cvvKeystroke(kit::TextField& field, const std::string& replacement) {
    if (!replacement.empty() && replacement.front() == '\b') return true;
    const std::string candidate = field.text() + replacement;
    // At least, not exactly, the needed length: with a length of 3, a fourth digit is refused
    // below, and the three digits already there must stay valid.
    const bool full = static_cast<int>(candidate.size()) >= cvvLength;
    setBorder(cvvHolderView, full ? kit::Color::systemGreen() : kit::Color::systemRed());
    setLabel(cvvErrorLbl, full ? "" : localized("ENTER_VALID_CVV"));
    isValidCVV = full;
    if (!allDigits(replacement)) return false;
    return static_cast<int>(candidate.size()) <= cvvLength;
}

// ---- The form ----

void EMICardViewController::toggleTokenize(kit::Button& button) {
    button.setSelected(!button.isSelected());
    // The choice is kept as the text "Y" or "N"; the picture below only mirrors the button's
    // state.
    saveCard = button.isSelected() ? "Y" : "N";
    if (auto box = checkBoxImageV.lock()) {
        box->setImage(ownColours(button.isSelected() ? "checkbox-check" : "check-box"));
        box->setTintColor(button.isSelected() ? ThemeManager::shared().appColor()
                                              : neutral().value_or(kit::Color::lightGray()));
    }
}

void EMICardViewController::setPayButtonEnabled(bool enabled) {
    if (auto owner = commonDelegate.lock()) owner->setPayButtonEnabled(enabled);
}

// Reads the verdicts the checks have stored, not the fields. The expiry strings are filled only
// when validateExpiry accepts a date, which happens at the end of editing, so the pay button can
// stay off until the user leaves that field.
bool EMICardViewController::isFormComplete() const {
    return isValidCardNumber && isValidCVV && !expiryMonth.empty() && !expiryYear.empty();
}

// The last check before payment. It reads the fields again instead of relying on the pay button's
// state, stops at the first fault and marks that field.
bool EMICardViewController::validateCardForm() {
    // A number is payable only when it is whole, passes Luhn and was found eligible: an error line
    // left empty by a short number is no verdict.
    const std::string digits = typedDigits();
    if (digits.empty() || !textOf(cardNumberErrorLbl).empty() || !isValidCardNumber ||
        !isCompleteNumber(digits) || !QuivoLuhn::passesLuhn(digits)) {
        showCardNumberError(debitOrCreditCardName, localized("ENTER_VALID_CARD_NUMBER"));
        return false;
    }
    if (textOf(monthTF).empty()) {
        setLabel(expiryErrorLbl, localized("ENTER_VALID_EXPIRY_DATE"));
        setBorder(monthHolderView, kit::Color::systemRed());
        return false;
    }
    // Compared with the latest lookup's length, so a CVV typed before the card was known is caught
    // if that card needs another length.
    if (static_cast<int>(textOf(cvvTF).size()) != cvvLength) {
        setLabel(cvvErrorLbl, localized("ENTER_VALID_CVV"));
        setBorder(cvvHolderView, kit::Color::systemRed());
        return false;
    }
    // Earlier errors on the expiry or the CVV still block. An empty expiryMonth means that the
    // date was refused or that its editing has not ended yet, so it was never checked.
    return textOf(expiryErrorLbl).empty() && textOf(cvvErrorLbl).empty() && !expiryMonth.empty();
}

// Gathers the card for payment and checks nothing itself, so call it after validateCardForm has
// returned true. Month and year are the parts validateExpiry stored, not the text in the field.
EMICardViewController::CardDetails EMICardViewController::cardDetails() const {
    CardDetails details;
    details.number.assign(typedDigits());
    details.cardName = cardBrandDisplayName(kit::lowercased(debitOrCreditCardName));
    details.cvv.assign(kit::trimmed(textOf(cvvTF)));
    details.expiryMonth.assign(expiryMonth);
    details.expiryYear.assign(expiryYear);
    return details;
}

// ---- Field delegates ----

bool EMICardViewController::textFieldShouldBeginEditing(kit::TextField& field) {
    // Remembered for keyboardWillShow, which passes the field being edited on when it makes room
    // for the keyboard.
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

bool EMICardViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange,
                                                            const std::string& replacement) {
    // The changed range is not used: both helpers work from the field's text and the replacement.
    // The expiry takes any keystroke here and is judged when its editing ends.
    if (cvvTF.lock().get() == &field) return cvvKeystroke(field, replacement);
    if (cardNumberTF.lock().get() == &field) return shouldChangeCardNumber(field, replacement);
    return true;
}

// Settles the field that was left, then refreshes the pay button. The button comes last because
// each branch may change a verdict that isFormComplete reads.
void EMICardViewController::textFieldDidEndEditing(kit::TextField& field) {
    if (cvvTF.lock().get() == &field) {
        const std::string text = field.text();
        isValidCVV = static_cast<int>(text.size()) == cvvLength;
        setBorder(cvvHolderView, isValidCVV ? kit::Color::systemGreen() : kit::Color::systemRed());
        setLabel(cvvErrorLbl, isValidCVV ? "" : localized("ENTER_VALID_CVV"));
        if (isValidCVV)
            cVV.assign(text);
        else
            cVV.reset();
    } else if (cardNumberTF.lock().get() == &field) {
        // Starts the charge lookup and moves on to the expiry, which may call back into these
        // delegate methods before this one returns.
        cardNumberDidEndEditing();
    } else if (monthTF.lock().get() == &field) {
        validateExpiry(field.text());
    }
    setPayButtonEnabled(isFormComplete());
}

void EMICardViewController::textFieldDidSelectDoneButton(UITextFieldX& field) {
    // Done on the expiry leads to the CVV. The other fields have no step here, and the number
    // moves on by itself when its editing ends.
    if (monthTF.lock().get() == &field)
        if (auto cvv = cvvTF.lock()) cvv->becomeFirstResponder();
}

// ---- Keyboard ----

void EMICardViewController::keyboardWillShow(const kit::Notification& note) {
    insetForKeyboard(note, {.barWithoutOwner = 134}, commonDelegate, scrollView, viewIfLoaded(),
                     activeTextField.lock());
}

void EMICardViewController::keyboardWillHide() { resetKeyboardInsets(scrollView); }

// ---- Tabs ----

int EMICardViewController::numberOfItemsInSection(kit::CollectionView&, int) {
    return static_cast<int>(cardTypeArray.size());
}

std::shared_ptr<kit::CollectionViewCell> EMICardViewController::cellForItemAt(kit::CollectionView& collection,
                                                                              kit::IndexPath indexPath) {
    return cardTypeTabCell(collection, indexPath, cardTypeArray, selectedCardTypeIndex);
}

void EMICardViewController::didSelectItemAt(kit::CollectionView&, kit::IndexPath indexPath) {
    // A tap on the tab already shown is ignored, so the owner is not asked to switch to the same
    // group again.
    if (indexPath.item() == selectedCardTypeIndex) return;
    // The lower bound is tested first, since a negative index turned into size_t would become a
    // huge number.
    if (indexPath.item() < 0 || static_cast<size_t>(indexPath.item()) >= cardTypeArray.size()) return;
    const emiCardType group = cardTypeArray[static_cast<size_t>(indexPath.item())];
    // The selected index is not changed here: the owner is told which group was chosen and decides
    // what to show.
    if (auto owner = delegate.lock()) owner->didSelectEMIGroup(group);
}

std::optional<kit::Size> EMICardViewController::sizeForItemAt(kit::CollectionView& collection,
                                                              kit::IndexPath) {
    // Every tab gets its size from the number of groups, so the index is not needed; loadView set
    // the gaps between tabs to 0 to match.
    return cardTypeTabSize(collection, cardTypeArray.size());
}

}  // namespace korvanta
