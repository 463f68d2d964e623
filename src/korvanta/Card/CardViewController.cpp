// CardViewController: the card form's parts and the rules of its four fields.
#include "korvanta/Card/CardViewController.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "kit/Application.h"
#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/Strings.h"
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

// An empty text passes, so callers that care about emptiness test for it first, as
// textFieldShouldChangeCharacters does with its replacement. Only ASCII digits count; digits of
// other scripts fail.
bool allDigits(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string withoutChar(std::string_view text, char drop) {
    std::string out;
    for (char c : text)
        if (c != drop) out.push_back(c);
    return out;
}

// A decimal integer of the whole text, else nothing.
std::optional<int> decimal(std::string_view text) {
    int value = 0;
    // from_chars takes a leading minus but no plus sign and no blanks, and reports an error when
    // the value overflows int. The check of `end` then refuses trailing characters: "16" gives 16,
    // while "16a", " 16" and "" give nothing.
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return value;
}

// The field's text with `range` (UTF-16) replaced; none when the range does not fit.
std::optional<std::string> replaced(const kit::TextField& field, kit::TextRange range,
                                    const std::string& replacement) {
    const std::string text = field.text();
    // The range counts UTF-16 units while std::string counts bytes, so both ends are converted
    // before cutting. In "é1" the digit starts at unit 1 but at byte 2; using the unit directly
    // would split the é.
    auto start = kit::utf8Offset(text, range.location);
    auto end = kit::utf8Offset(text, range.end());
    if (!start || !end) return std::nullopt;
    return text.substr(0, *start) + replacement + text.substr(*end);
}

// The form's outlets are weak because the view tree owns the views, so a part that is gone is
// skipped here. A missing colour is handed on as it is.
void setBorder(const std::weak_ptr<kit::View>& view, std::optional<kit::Color> color) {
    if (auto v = view.lock()) setBorderColorV(*v, color);
}
// The colour of a border that is neither right nor wrong. The theme may have none, so callers that
// need a real colour, such as the check boxes' tints, supply their own fallback.
std::optional<kit::Color> neutral() { return ThemeManager::shared().borderColor; }

void setLabel(const std::weak_ptr<kit::Label>& label, const std::string& text) {
    if (auto l = label.lock()) l->setText(text);
}

// A part placed by constraints.
template <class T>
std::shared_ptr<T> placed(kit::View& parent, const std::string& identifier) {
    // The autoresizing mask is switched off because its translated constraints would conflict with
    // the ones loadView adds for the same view.
    auto view = addStepScreenPart<T>(parent, identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}
template <class T>
std::shared_ptr<T> placed(kit::View& parent, const std::string& identifier, kit::Rect frame) {
    auto view = placed<T>(parent, identifier);
    view->setFrame(frame);
    return view;
}

// The form's measures, in points.
constexpr double sideMargin = 16;
constexpr double rowSpacing = 8;
constexpr double boxHeight = 48;
constexpr double innerMargin = 12;
constexpr double innerGap = 10;
constexpr double checkBoxSide = 22;
constexpr double arrowSide = 16;
// Both the height of the "or" row and the diameter of the badge in it, so the badge fills the row
// from top to bottom.
constexpr double orSide = 30;
constexpr double brandWidth = 34;
constexpr double brandHeight = 22;
// The gap between the expiry and CVV boxes. Each box gives up half of it, 6 points, and
// viewWillLayoutSubviews repeats that sum when it measures the error texts, so the two places must
// change together.
constexpr double pairGap = 12;
constexpr double errorGap = 4;
constexpr double consentPadding = 8;
// What a link row's text leaves beside it: the margins, the icon, the chevron and the gaps to them.
constexpr double linkTextBeside = 2 * innerMargin + checkBoxSide + arrowSide + 2 * innerGap;

// The height of the label's text wrapped at `width`; 0 without a text.
double textHeight(const std::weak_ptr<kit::Label>& label, double width) {
    auto l = label.lock();
    // An empty text has to measure 0, not one line: viewWillLayoutSubviews reads 0 as "no text"
    // and then falls back to the row's least height, which closes up the error labels.
    if (!l || l->text().empty()) return 0;
    // The width is held at 1 or more because a first layout pass can come with a root view too
    // narrow for the margins, which would make the width zero or negative.
    return l->sizeThatFits(kit::Size{std::max(1.0, width), 0}).height;
}

}  // namespace

// Undoes what loadView and viewDidLoad set up outside this object: the footer view and the two
// keyboard observers, which the notification centre would otherwise keep. The observer blocks hold
// the controller weakly, so registering them does not stop this destructor from running.
CardViewController::~CardViewController() {
    removeSecuredByFooter(termsView);
    auto& center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShow_);
    center.removeObserver(keyboardHide_);
}

// Builds the whole view tree in code, top to bottom in the order the rows appear on screen. Local
// shared pointers keep each part alive until it is linked up; afterwards the tree owns the parts
// and the outlets only watch them. Colours, fonts and texts come later, in viewDidLoad.
void CardViewController::loadView() {
    setView(makeStepScreenView());
    const auto rootView = viewIfLoaded();
    kit::View& root = *rootView;
    // The footer comes first because the scroll view's bottom edge is tied to its top, and because
    // the next call needs both the footer and its height constraint.
    auto footer = addFooterStack(root, termAndConditionsStackV, termAndConHeightConstraint);
    termsView = addSecuredByFooter(*footer, termAndConHeightConstraint.lock());

    // One scrolling column above the footer; the content is as tall as the column it holds, and a
    // hidden row takes no room in it.
    auto scroll = placed<kit::ScrollView>(root, "scrollView");
    scrollView = scroll;
    auto content = placed<kit::View>(*scroll, "contentView");
    contentView = content;
    auto column = placed<kit::StackView>(*content, "cardFormStackV");
    column->setAxis(kit::LayoutAxis::vertical);
    column->setSpacing(rowSpacing);
    // Constraints are gathered here and activated in one call at the end of the method, once every
    // view has its parent. A constraint between views without a common ancestor cannot be
    // activated.
    std::vector<kit::LayoutConstraintPtr> layout = {
        scroll->topAnchor().constraintEqualTo(root.topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(footer->topAnchor()),
        content->topAnchor().constraintEqualTo(scroll->topAnchor()),
        content->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
        content->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
        column->topAnchor().constraintEqualTo(content->topAnchor(), sideMargin),
        column->leadingAnchor().constraintEqualTo(content->leadingAnchor(), sideMargin),
        column->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -sideMargin),
        column->bottomAnchor().constraintEqualTo(content->bottomAnchor(), -sideMargin),
    };
    const auto add = [&layout](std::initializer_list<kit::LayoutConstraintPtr> more) {
        layout.insert(layout.end(), more);
    };
    // A row of the column at a fixed height.
    const auto row = [&](const char* identifier, double height) {
        // The row is made a child of the column and then registered as an arranged subview; the
        // second step is what lets the stack place it and close the gap when it is hidden.
        auto view = addStepScreenPart<kit::View>(*column, identifier);
        column->addArrangedSubview(view);
        add({view->heightAnchor().constraintEqualToConstant(height)});
        return view;
    };
    // A label of the column, as tall as its wrapped text.
    const auto columnLabel = [&](const char* identifier) {
        auto label = addStepScreenLabel(*column, identifier);
        label->setNumberOfLines(0);
        column->addArrangedSubview(label);
        // The height starts at 0 and is set in viewWillLayoutSubviews, since the wrapped height
        // depends on a width that is not known yet.
        auto height = label->heightAnchor().constraintEqualToConstant(0);
        add({height});
        // The numbers after the labels are the width the text cannot use, the padding added to its
        // height and the least height. All three are 0 here, so the label gets the full column
        // width and vanishes when its text is empty.
        fittedHeights_.push_back({height, {label}, 0, 0, 0});
        return label;
    };
    // A button over the whole of its row, so that a tap anywhere on the row reaches it.
    const auto rowButton = [&](kit::View& parent, const char* identifier) {
        // The button is added after the row's icon and text, which puts it above them. Anything
        // added to the row later would lie over the button and could take its taps.
        auto button = placed<kit::Button>(parent, identifier);
        add({button->topAnchor().constraintEqualTo(parent.topAnchor()),
             button->leadingAnchor().constraintEqualTo(parent.leadingAnchor()),
             button->trailingAnchor().constraintEqualTo(parent.trailingAnchor()),
             button->bottomAnchor().constraintEqualTo(parent.bottomAnchor())});
        return button;
    };
    const auto icon = [&](kit::View& parent, const char* identifier, double side) {
        auto image = placed<kit::ImageView>(parent, identifier);
        add({image->widthAnchor().constraintEqualToConstant(side),
             image->heightAnchor().constraintEqualToConstant(side),
             image->centerYAnchor().constraintEqualTo(parent.centerYAnchor())});
        return image;
    };
    // A link row: an icon, its text, a chevron at the trailing edge and the button over it all. The
    // text takes the lines its language needs (the scan sentence two in Tamil and Kannada) and the row
    // grows with it, 48 points at least.
    struct LinkParts {
        std::shared_ptr<kit::View> row;
        std::shared_ptr<kit::ImageView> icon, arrow;
        std::shared_ptr<kit::Label> text;
        std::shared_ptr<kit::Button> button;
    };
    const auto linkRow = [&](const char* rowId, const char* iconId, const char* textId, const char* arrowId,
                             const char* buttonId) {
        LinkParts parts;
        parts.row = addStepScreenPart<kit::View>(*column, rowId);
        column->addArrangedSubview(parts.row);
        kit::View& view = *parts.row;
        parts.icon = icon(view, iconId, checkBoxSide);
        parts.text = placed<kit::Label>(view, textId);
        parts.text->setNumberOfLines(0);
        parts.arrow = icon(view, arrowId, arrowSide);
        parts.button = rowButton(view, buttonId);
        auto height = view.heightAnchor().constraintEqualToConstant(boxHeight);
        add({height, parts.icon->leadingAnchor().constraintEqualTo(view.leadingAnchor(), innerMargin),
             parts.text->leadingAnchor().constraintEqualTo(parts.icon->trailingAnchor(), innerGap),
             parts.text->trailingAnchor().constraintEqualTo(parts.arrow->leadingAnchor(), -innerGap),
             parts.text->centerYAnchor().constraintEqualTo(view.centerYAnchor()),
             parts.arrow->trailingAnchor().constraintEqualTo(view.trailingAnchor(), -innerMargin)});
        // The text gets the column width less linkTextBeside, 2*12 + 22 + 16 + 2*10 = 82 points.
        // With 16 points of padding a text 20 high asks for 36 and the row stays at 48; one 40
        // high makes the row 56.
        fittedHeights_.push_back({height, {parts.text}, linkTextBeside, 2 * consentPadding, boxHeight});
        return parts;
    };

    autoFillHeaderLbl = columnLabel("autoFillHeaderLbl");
    {
        auto parts = linkRow("scanToFillView", "scanIconV", "scanLbl", "scanArrowIconV", "scanToFillBtn");
        scanToFillView = parts.row;
        scanIconV = parts.icon;
        scanLbl = parts.text;
        scanArrowIconV = parts.arrow;
        scanToFillBtn = parts.button;
    }
    {
        auto orMain = row("orMainV", orSide);
        orMainV = orMain;
        auto line = placed<kit::View>(*orMain, "orBorderV");
        orBorderV = line;
        // Sized now, so that the circle's corner radius is set from its width.
        auto circle = placed<kit::View>(*orMain, "orView", kit::Rect(0, 0, orSide, orSide));
        circle->setBackgroundColor(kit::Color::white());  // the line stops at the badge
        orView = circle;
        auto text = placed<kit::Label>(*orMain, "orLbl");
        text->setTextAlignment(kit::TextAlignment::center);
        orLbl = text;
        add({line->leadingAnchor().constraintEqualTo(orMain->leadingAnchor()),
             line->trailingAnchor().constraintEqualTo(orMain->trailingAnchor()),
             line->centerYAnchor().constraintEqualTo(orMain->centerYAnchor()),
             line->heightAnchor().constraintEqualToConstant(1),
             circle->centerXAnchor().constraintEqualTo(orMain->centerXAnchor()),
             circle->centerYAnchor().constraintEqualTo(orMain->centerYAnchor()),
             circle->widthAnchor().constraintEqualToConstant(orSide),
             circle->heightAnchor().constraintEqualToConstant(orSide),
             text->centerXAnchor().constraintEqualTo(circle->centerXAnchor()),
             text->centerYAnchor().constraintEqualTo(circle->centerYAnchor())});
    }
    {
        auto parts = linkRow("useSavedCardHolderV", "cardIconImageV", "savedCardLbl",
                             "savedCardRightArrowImageV", "useSavedcardBtn");
        useSavedCardHolderV = parts.row;
        cardIconImageV = parts.icon;
        savedCardLbl = parts.text;
        savedCardRightArrowImageV = parts.arrow;
        useSavedcardBtn = parts.button;
    }
    addaNewCardHeaderLbl = columnLabel("addaNewCardHeaderLbl");
    // Each field lies in its bordered box, so that hiding a row hides its field.
    const auto field = [&](kit::View& box, const char* identifier, const std::shared_ptr<kit::View>& before) {
        // With a view in `before`, the text starts 10 points after it, as the number does behind
        // the brand icon; with null it starts 12 points inside the box.
        auto text = placed<UITextFieldX>(box, identifier);
        add({text->topAnchor().constraintEqualTo(box.topAnchor()),
             text->bottomAnchor().constraintEqualTo(box.bottomAnchor()),
             before ? text->leadingAnchor().constraintEqualTo(before->trailingAnchor(), innerGap)
                    : text->leadingAnchor().constraintEqualTo(box.leadingAnchor(), innerMargin),
             text->trailingAnchor().constraintEqualTo(box.trailingAnchor(), -innerMargin)});
        return text;
    };
    {
        auto numberBox = row("cardNumHolderView", boxHeight);
        cardNumHolderView = numberBox;
        auto brand = placed<kit::ImageView>(*numberBox, "cardImageV");
        cardImageV = brand;
        add({brand->leadingAnchor().constraintEqualTo(numberBox->leadingAnchor(), innerMargin),
             brand->centerYAnchor().constraintEqualTo(numberBox->centerYAnchor()),
             brand->widthAnchor().constraintEqualToConstant(brandWidth),
             brand->heightAnchor().constraintEqualToConstant(brandHeight)});
        cardNumberTF = field(*numberBox, "cardNumberTF", brand);
    }
    cardNumberErrorLbl = columnLabel("cardNumberErrorLbl");
    {
        // Expiry and CVV side by side, each with its error under it.
        auto pair = addStepScreenPart<kit::View>(*column, "expiryAndCVVHolderV");
        column->addArrangedSubview(pair);
        // This height is not in fittedHeights_, because the two errors stand side by side: the
        // taller one decides, not their sum. viewWillLayoutSubviews handles it separately through
        // expiryRowHeight_.
        auto pairHeight = pair->heightAnchor().constraintEqualToConstant(boxHeight);
        add({pairHeight});
        expiryRowHeight_ = pairHeight;
        // Builds one side of the pair and fills the three outlets it is given by reference.
        // `leading` picks the edge of the row the box is tied to.
        const auto half = [&](const char* boxId, const char* fieldId, const char* errorId, bool leading,
                              std::weak_ptr<kit::View>& boxOutlet, std::weak_ptr<UITextFieldX>& fieldOutlet,
                              std::weak_ptr<kit::Label>& errorOutlet) {
            auto box = placed<kit::View>(*pair, boxId);
            boxOutlet = box;
            fieldOutlet = field(*box, fieldId, nullptr);
            auto error = placed<kit::Label>(*pair, errorId);
            error->setNumberOfLines(0);
            errorOutlet = error;
            // The box keeps its 48 points while the row around it grows, so an error opens space
            // below the box instead of stretching it. In a row 343 wide each box is 343 * 0.5 - 6
            // = 165.5 wide.
            add({box->topAnchor().constraintEqualTo(pair->topAnchor()),
                 box->heightAnchor().constraintEqualToConstant(boxHeight),
                 box->widthAnchor().constraintEqualToMultiple(pair->widthAnchor(), 0.5, -pairGap / 2),
                 leading ? box->leadingAnchor().constraintEqualTo(pair->leadingAnchor())
                         : box->trailingAnchor().constraintEqualTo(pair->trailingAnchor()),
                 error->topAnchor().constraintEqualTo(box->bottomAnchor(), errorGap),
                 error->leadingAnchor().constraintEqualTo(box->leadingAnchor()),
                 error->trailingAnchor().constraintEqualTo(box->trailingAnchor())});
        };
        half("monthHolderView", "monthAndYearTF", "expiryErrorLbl", true, monthHolderView, monthAndYearTF,
             expiryErrorLbl);
        half("cvvHolderView", "cvvTF", "cvvErrorLbl", false, cvvHolderView, cvvTF, cvvErrorLbl);
    }
    {
        auto nameBox = row("nameOnCardView", boxHeight);
        nameOnCardView = nameBox;
        nameOnCardTF = field(*nameBox, "nameOnCardTF", nullptr);
    }
    // A consent row: the box's image with its wrapped text beside it and the button over the row.
    const auto consentRow = [&](const char* rowId, const char* boxId, const char* textId,
                                const char* buttonId) {
        auto view = addStepScreenPart<kit::View>(*column, rowId);
        column->addArrangedSubview(view);
        auto box = icon(*view, boxId, checkBoxSide);
        auto text = placed<kit::Label>(*view, textId);
        text->setNumberOfLines(0);
        auto button = rowButton(*view, buttonId);
        auto height = view->heightAnchor().constraintEqualToConstant(0);
        add({height, box->leadingAnchor().constraintEqualTo(view->leadingAnchor()),
             text->leadingAnchor().constraintEqualTo(box->trailingAnchor(), innerGap),
             text->trailingAnchor().constraintEqualTo(view->trailingAnchor()),
             text->centerYAnchor().constraintEqualTo(view->centerYAnchor())});
        // The text has the column width less 22 + 10 = 32 points. The least height is that of the
        // check box, so a short or missing text never squeezes the image.
        fittedHeights_.push_back({height, {text}, checkBoxSide + innerGap, 2 * consentPadding, checkBoxSide});
        struct {
            std::shared_ptr<kit::View> row;
            std::shared_ptr<kit::ImageView> box;
            std::shared_ptr<kit::Label> text;
            std::shared_ptr<kit::Button> button;
        } parts{view, box, text, button};
        return parts;
    };
    {
        auto parts = consentRow("tokenizeCardHolderV", "tokenizeCheckBoxImageV", "tokenizemycardLbl",
                                "tokenizeCheckBox");
        tokenizeCardHolderV = parts.row;
        tokenizeCheckBoxImageV = parts.box;
        tokenizemycardLbl = parts.text;
        tokenizeCheckBox = parts.button;
    }
    {
        auto parts = consentRow("siHolderV", "siCheckBox", "siMsgLbl", "sibtn");
        siHolderV = parts.row;
        siCheckBox = parts.box;
        siMsgLbl = parts.text;
        sibtn = parts.button;
    }
    {
        // The EMI row: its icon, the offer over the "view plans" text, a chevron, the button over it.
        auto emi = addStepScreenPart<kit::View>(*column, "viewAndApplyEMIView");
        column->addArrangedSubview(emi);
        viewAndApplyEMIView = emi;
        auto image = icon(*emi, "emiImageV", checkBoxSide);
        emiImageV = image;
        auto offer = placed<kit::Label>(*emi, "emiAvailableLbl");
        offer->setNumberOfLines(0);
        emiAvailableLbl = offer;
        auto plans = placed<kit::Label>(*emi, "viewPlansLbl");
        plans->setNumberOfLines(0);
        viewPlansLbl = plans;
        auto arrow = icon(*emi, "rightArrowImageV", arrowSide);
        rightArrowImageV = arrow;
        viewAndApplyEMIBtn = rowButton(*emi, "viewAndApplyEMIBtn");
        auto height = emi->heightAnchor().constraintEqualToConstant(boxHeight);
        add({height, image->leadingAnchor().constraintEqualTo(emi->leadingAnchor(), innerMargin),
             offer->leadingAnchor().constraintEqualTo(image->trailingAnchor(), innerGap),
             offer->trailingAnchor().constraintEqualTo(arrow->leadingAnchor(), -innerGap),
             offer->topAnchor().constraintEqualTo(emi->topAnchor(), consentPadding),
             plans->leadingAnchor().constraintEqualTo(offer->leadingAnchor()),
             plans->trailingAnchor().constraintEqualTo(offer->trailingAnchor()),
             plans->topAnchor().constraintEqualTo(offer->bottomAnchor(), errorGap),
             arrow->trailingAnchor().constraintEqualTo(emi->trailingAnchor(), -innerMargin)});
        // The two texts are stacked, so their heights are summed, and the 4 points between them
        // are counted with the padding: 16 + 4 = 20. Offers of 20 and plans of 20 give a row of
        // 60.
        fittedHeights_.push_back(
            {height, {offer, plans}, linkTextBeside, 2 * consentPadding + errorGap, boxHeight});
    }
    kit::LayoutConstraint::activate(layout);
}

// Sets the heights loadView left open, from the texts as they stand and the current width. It runs
// before the subviews are laid out, so the new constants take effect in the same pass, also after
// a rotation or a changed error text.
void CardViewController::viewWillLayoutSubviews() {
    kit::ViewController::viewWillLayoutSubviews();
    auto root = viewIfLoaded();
    if (!root) return;
    // The width inside the column, which has a 16 point margin on both sides: a root 375 wide
    // leaves 343. It must match the margins loadView gives the column.
    const double width = std::max(0.0, root->bounds().width() - 2 * sideMargin);
    for (const auto& fitted : fittedHeights_) {
        auto height = fitted.height.lock();
        if (!height) continue;
        double texts = 0;
        for (const auto& text : fitted.texts) texts += textHeight(text, width - fitted.beside);
        // Without text the padding is dropped too, so an empty label falls back to its least
        // height and not to its padding. With text, the least height still holds as a floor.
        height->setConstant(texts > 0 ? std::max(fitted.least, texts + fitted.padding) : fitted.least);
    }
    if (auto pair = expiryRowHeight_.lock()) {
        // The same width the constraints give the boxes: (343 - 12) / 2 = 165.5. An error 16
        // points high makes the row 48 + 4 + 16 = 68; with both errors empty it returns to 48.
        const double half = std::max(0.0, (width - pairGap) / 2);
        const double errors = std::max(textHeight(expiryErrorLbl, half), textHeight(cvvErrorLbl, half));
        pair->setConstant(boxHeight + (errors > 0 ? errorGap + errors : 0));
    }
}

// Fills the tree loadView built and connects it. Starting states come first, then theme, fonts and
// texts, and last the observers and button actions, which capture the controller weakly so that
// neither the notification centre nor a button keeps it alive.
void CardViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // The limit before any card is looked up: the merchant's setting, or 16 when there is none. A
    // setting that is not an integer reaches usableMaxCardLength as no value. A successful lookup
    // replaces this limit.
    maxCardLength = usableMaxCardLength(decimal(merchantCardSettings.maxCardLength.value_or("16")));
    auto self = std::dynamic_pointer_cast<CardViewController>(shared_from_this());
    // The fields get weak delegates since the controller owns them through its view; a strong one
    // would be a cycle that keeps both alive.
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
    // Anything but an exact "Y" hides the name, a missing setting included. cvvKeystroke looks at
    // this flag before it moves the cursor to the name field.
    if (auto row = nameOnCardView.lock()) row->setHidden(merchantCardSettings.displayCardName != "Y");
    setBrandIcon();
    setCheckBox(tokenizeCheckBoxImageV, false);
    setCheckBox(siCheckBox, false);
    // setCheckBox has just tinted both boxes with light gray where the theme has no border colour;
    // the starting look uses black instead, so these lines must follow those calls.
    if (auto box = tokenizeCheckBoxImageV.lock()) box->setTintColor(neutral().value_or(kit::Color::black()));
    if (auto box = siCheckBox.lock()) box->setTintColor(neutral().value_or(kit::Color::black()));
    const kit::Color app = ThemeManager::shared().appColor();
    if (auto icon = emiImageV.lock()) icon->setImage(KRVUtilities::image("emi-calculator", std::nullopt));
    for (const auto& arrow : {rightArrowImageV, savedCardRightArrowImageV, scanArrowIconV}) {
        if (auto a = arrow.lock()) {
            a->setImage(kit::Image::systemNamed("chevron.right"));
            a->setTintColor(app);
        }
    }
    const auto showTinted = [&](const std::weak_ptr<kit::ImageView>& view, kit::Image image) {
        if (auto v = view.lock()) {
            v->setImage(std::move(image));
            v->setTintColor(app);
        }
    };
    showTinted(cardIconImageV,
               KRVUtilities::image("OPTCRDC|OPTDBCRD", std::nullopt, kit::RenderingMode::alwaysTemplate));
    showTinted(scanIconV, KRVUtilities::image("scan_card", std::nullopt, kit::RenderingMode::alwaysTemplate));
    applyTheme();
    applyFonts();
    if (auto row = viewAndApplyEMIView.lock()) row->setHidden(true);
    applyTexts();

    std::weak_ptr<CardViewController> weak = self;
    auto& center = kit::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(kit::keyboardWillShowNotification, [weak](const kit::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(kit::keyboardWillHideNotification, [weak](const kit::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });
    // Without a declared camera use the scanner cannot be opened, so the header, the scan row and
    // the "or" divider go together. The label is converted because a braced list needs one element
    // type.
    if (!kit::Application::shared().declaresCameraUsage()) {
        for (const auto& v : {std::weak_ptr<kit::View>(autoFillHeaderLbl), scanToFillView, orMainV})
            if (auto view = v.lock()) view->setHidden(true);
    }

    // Ties a button to a method without arguments. The method pointer and the weak controller are
    // copied into the action, so a tap that comes after the controller is gone does nothing.
    const auto hook = [&](const std::weak_ptr<kit::Button>& button, void (CardViewController::*action)()) {
        if (auto b = button.lock())
            b->addAction(kit::ControlEvent::touchUpInside, [weak, action] {
                if (auto s = weak.lock()) ((*s).*action)();
            });
    };
    hook(scanToFillBtn, &CardViewController::actionForScanToFillBtn);
    hook(useSavedcardBtn, &CardViewController::actionForSavedCardsBtn);
    hook(viewAndApplyEMIBtn, &CardViewController::viewAndApplyEMI);
    // The two toggles need the button itself to flip its selected state, so they cannot go through
    // `hook`. The button is captured weakly, as an action holding its own button strongly would
    // never let it go.
    std::weak_ptr<kit::Button> tokenize = tokenizeCheckBox, si = sibtn;
    if (auto b = tokenize.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak, tokenize] {
            auto s = weak.lock();
            auto button = tokenize.lock();
            if (s && button) s->toggleTokenize(*button);
        });
    if (auto b = si.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak, si] {
            auto s = weak.lock();
            auto button = si.lock();
            if (s && button) s->toggleSIConsent(*button);
        });
}

// Paints the resting state, with neutral borders on the four boxes. Calling it again later would
// wipe a red or green border while leaving the validity flags as they are.
void CardViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    const kit::Color app = theme.appColor();
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    if (auto v = useSavedCardHolderV.lock()) {
        setBorderColorV(*v, app);
        v->setBackgroundColor(app.withAlphaComponent(0.05));
    }
    for (const auto& l : {savedCardLbl, viewPlansLbl, scanLbl})
        if (auto label = l.lock()) label->setTextColor(app);
    for (const auto& box : {cardNumHolderView, monthHolderView, cvvHolderView, nameOnCardView})
        setBorder(box, neutral());
    for (const auto& f : {cardNumberTF, monthAndYearTF, cvvTF, nameOnCardTF})
        if (auto field = f.lock()) field->setTextColor(theme.textColor.value_or(kit::Color::black()));
    for (const auto& l : {tokenizemycardLbl, siMsgLbl, emiAvailableLbl, autoFillHeaderLbl, orLbl})
        if (auto label = l.lock()) label->setTextColor(theme.textColor.value_or(kit::Color::black()));
    if (auto v = viewAndApplyEMIView.lock()) {
        v->setBackgroundColor(app.withAlphaComponent(0.05));
        setBorderColorV(*v, app);
    }
    if (auto v = scanToFillView.lock()) v->setBackgroundColor(app.withAlphaComponent(0.05));
    if (auto v = orBorderV.lock()) v->setBackgroundColor(neutral());
    if (auto v = orView.lock()) {
        // Half the width turns the square badge into a circle; this relies on the frame loadView
        // gave it.
        v->setCornerRadius(v->frame().width() / 2);
        setBorderColorV(*v, neutral());
    }
}

void CardViewController::applyFonts() {
    const auto font = [](const std::weak_ptr<kit::Label>& l, AppFontWeight weight, double size) {
        if (auto label = l.lock()) label->setFont(openSansFont(weight, size));
    };
    for (const auto& l :
         {savedCardLbl, addaNewCardHeaderLbl, emiAvailableLbl, viewPlansLbl, autoFillHeaderLbl, scanLbl})
        font(l, AppFontWeight::semibold, 14);
    for (const auto& l : {tokenizemycardLbl, siMsgLbl}) font(l, AppFontWeight::regular, 14);
    for (const auto& l : {cardNumberErrorLbl, expiryErrorLbl, cvvErrorLbl})
        font(l, AppFontWeight::regular, 12);
    font(orLbl, AppFontWeight::semibold, 12);
}

void CardViewController::applyTexts() {
    const struct {
        std::weak_ptr<kit::Label> label;
        const char* key;
    } texts[] = {{savedCardLbl, "SAVED_CARDS"},         {addaNewCardHeaderLbl, "ENTER_CARD_DETAILS"},
                 {tokenizemycardLbl, "TOKANIZED_CARD"}, {autoFillHeaderLbl, "AUTO_FILL_CARD_DETAILS"},
                 {scanLbl, "SCAN_TO_AUTO_FILL"},        {orLbl, "OR"}};
    for (const auto& t : texts) setLabel(t.label, localized(t.key));
}

// Decides whether the pay button is enabled, without showing any error. It leans on the flags the
// handlers keep, and checks the number's length again because a lookup can change cardNumberLength
// after the number was judged. validateCardDetails is the stricter check that also tells the user
// what is missing.
bool CardViewController::isFormComplete() const {
    auto error = cardNumberErrorLbl.lock();
    auto expiry = monthAndYearTF.lock();
    return (!error || error->text().empty()) && isValidCardNumber && isCompleteNumber(typedDigits()) &&
           isValidCVV && expiry && !expiry->text().empty() && isValidExpiry;
}

// cardNumberLength is 0 from the start of a lookup until its answer, so for the same digits the
// result can change when the answer arrives. That is why handleValidateCardResponse compares it
// with checkedAsWhole_.
bool CardViewController::isCompleteNumber(std::string_view digits) const {
    return isWholeCardNumber(digits, cardNumberLength);
}

std::string CardViewController::typedDigits() const {
    auto field = cardNumberTF.lock();
    return field ? withoutChar(field->text(), ' ') : std::string();
}

void CardViewController::setPayButtonEnabled(bool enabled) {
    if (auto owner = commonDelegate.lock()) owner->setPayButtonEnabled(enabled);
}

// After this, typing in the number, expiry and CVV fields no longer reaches the handlers here, so
// the validity flags stay as they were. The name field keeps its delegates.
void CardViewController::detachTextFieldDelegates() {
    for (const auto& field : {cardNumberTF, monthAndYearTF, cvvTF}) {
        if (auto f = field.lock()) {
            f->setDelegate({});
            f->setCustomDelegate({});
        }
    }
}

// Reads debitOrCreditCardName, so a method that changes the brand must do so before calling this.
// The image keeps its own colours, unlike the form's other icons, which are tinted with the theme.
void CardViewController::setBrandIcon() {
    if (auto icon = cardImageV.lock())
        icon->setImage(KRVUtilities::image(debitOrCreditCardName, std::string("kr_unknown"),
                                           kit::RenderingMode::alwaysOriginal));
}

// The move is queued so that it happens after the current delegate call has returned; changing the
// focus inside a keystroke handler would end editing in the middle of it. A field that is gone by
// then is skipped.
void CardViewController::focusLater(const std::weak_ptr<UITextFieldX>& field) {
    kit::MainQueue::shared().async([field] {
        if (auto f = field.lock()) f->becomeFirstResponder();
    });
}

// ---- The number ----

std::optional<int> CardViewController::cardBinLength() const {
    return decimal(merchantCardSettings.cardBinLength.value_or("6"));
}

void CardViewController::requestCardLookup(const std::string& digits) {
    // The length of the previous card must not judge the new one, so it is forgotten before the
    // request goes out, even when no delegate is there to answer.
    cardNumberLength = 0;
    auto owner = delegate.lock();
    if (!owner) return;
    std::weak_ptr<CardViewController> weak =
        std::dynamic_pointer_cast<CardViewController>(shared_from_this());
    owner->validateCard(digits, [weak](const ValidateCardModel& model) {
        if (auto self = weak.lock()) self->handleValidateCardResponse(model);
    });
}

// The one path for a changed number, whether typed, deleted or scanned. It first takes back the
// old verdict, error and border, so no earlier result outlives the digits it was made for, and
// then either clears the brand, asks for a lookup or judges the number.
void CardViewController::cardNumberChanged(const std::string& digits) {
    isValidCardNumber = false;
    checkedAsWhole_ = false;
    setLabel(cardNumberErrorLbl, "");
    setBorder(cardNumHolderView, neutral());
    if (digits.empty()) {
        debitOrCreditCardName.clear();
        setBrandIcon();
        return;
    }
    const auto binLength = cardBinLength();
    // At exactly the BIN length the digits go to the lookup and are not judged. With a length of
    // 6, the fifth and seventh digits go to checkWholeNumber, while the sixth asks for the brand
    // and lengths.
    if (binLength && static_cast<int>(digits.size()) == *binLength) {
        requestCardLookup(digits);
        return;
    }
    checkWholeNumber(digits);
}

void CardViewController::checkWholeNumber(const std::string& digits) {
    // Remembers whether the digits were judged as a full number, so that a later lookup answer
    // redoes the work only when its length changes this. An unfinished number stops here and shows
    // no error, since the user may still be typing.
    checkedAsWhole_ = isCompleteNumber(digits);
    if (!checkedAsWhole_) return;
    if (QuivoLuhn::passesLuhn(digits)) {
        isValidCardNumber = true;
        if (auto owner = delegate.lock()) {
            std::weak_ptr<CardViewController> weak =
                std::dynamic_pointer_cast<CardViewController>(shared_from_this());
            auto field = cardNumberTF.lock();
            // The number is captured by value for the reply, so the charge that handleEMIPlans
            // asks for belongs to the number the plans were fetched for, even if the field has
            // changed in the meantime.
            const kit::SensitiveString number(field ? withoutChar(field->text(), ' ') : digits);
            owner->getEmiPlans(number,
                               [weak, number](bool, const std::optional<EMIOptionCardNamePOJO>& offer) {
                                   if (auto self = weak.lock()) self->handleEMIPlans(offer, number);
                               });
        }
    } else {
        showCardNumberError(debitOrCreditCardName, localized("ENTER_VALID_CARD_NUMBER"));
    }
}

void CardViewController::handleValidateCardResponse(const ValidateCardModel& model) {
    // Code 0 means the card was found. Answers may come back without details, and then the brand
    // is empty, the CVV has 3 digits and the number 16.
    if (model.code == 0) {
        const korvanta::CardDetails details =
            model.data && model.data->cardDetails ? *model.data->cardDetails : korvanta::CardDetails{};
        debitOrCreditCardName = details.cardBrand.value_or("");
        // cvvLength steers both the typing limit in cvvKeystroke and the checks at the end of
        // editing and on paying, so a card answered with 4 needs four digits from here on.
        cvvLength = static_cast<int>(details.cardCvvLength.value_or(3));
        cardNumberLength = static_cast<int>(details.cardLength.value_or(16));
        maxCardLength = usableMaxCardLength(details.cardLength);
        setBrandIcon();
        // Digits typed while the lookup ran were judged without its length: judge them again when
        // its length changes the verdict (a 14-digit Visa is no longer whole, a 13-digit one may be).
        const std::string digits = typedDigits();
        const auto binLength = cardBinLength();
        // An empty field has nothing to judge, and digits of exactly the BIN length are not judged
        // in cardNumberChanged either.
        if (digits.empty() || (binLength && static_cast<int>(digits.size()) == *binLength)) return;
        // With an unchanged verdict the earlier result stands. Going on would fetch the EMI plans
        // a second time for the same number.
        if (isCompleteNumber(digits) == checkedAsWhole_) return;
        isValidCardNumber = false;
        setLabel(cardNumberErrorLbl, "");
        setBorder(cardNumHolderView, neutral());
        checkWholeNumber(digits);
        // No field has ended editing at this point, so the button has to be refreshed here or it
        // would keep the state from before the answer.
        setPayButtonEnabled(isFormComplete());
        return;
    }
    // A failed lookup forgets the brand, and the empty name passed on below keeps it that way. The
    // server's own message is shown unless it is missing or is the "NO DETAILS FOUND" text, which
    // the localized one replaces.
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
    // An empty message stands for no error and paints the box green.
    setBorder(cardNumHolderView, message.empty() ? kit::Color::systemGreen() : kit::Color::systemRed());
    // No name keeps the current brand, whereas an empty one clears it. The brand is stored in
    // lower case.
    if (cardName) debitOrCreditCardName = kit::lowercased(*cardName);
    setBrandIcon();
}

// Accepts the number without a Luhn or length check of its own; isFormComplete and
// validateCardDetails still test the length. An empty name keeps the current brand, which differs
// from showCardNumberError.
void CardViewController::markCardNumberValid(const std::string& cardName) {
    isValidCardNumber = true;
    if (auto label = cardNumberErrorLbl.lock()) label->setText("");
    if (auto holder = cardNumHolderView.lock()) holder->setBorderColor(kit::Color::systemGreen());
    if (!cardName.empty()) debitOrCreditCardName = kit::lowercased(cardName);
    setBrandIcon();
}

// Handles digits put into the number field. It writes the grouped text itself and therefore
// returns false, so that the field does not insert the same characters again.
bool CardViewController::numberKeystroke(kit::TextField& field, const std::string& newText) {
    std::string digits = withoutChar(newText, ' ');
    // Too long a text is cut at the end and not refused, so a long paste still fills the field.
    // The max with 0 keeps a negative limit from becoming a huge size in the cast.
    if (static_cast<int>(digits.size()) > maxCardLength)
        digits.resize(static_cast<size_t>(std::max(maxCardLength, 0)));
    const std::string before = withoutChar(field.text(), ' ');
    // Once cut, a seventeenth digit typed at the end of a sixteen-digit number leaves the same
    // digits. Stopping here keeps the verdict and avoids another lookup or plan request.
    if (digits == before) return false;
    field.setText(groupedCardNumber(digits));
    // A paste that jumps past the BIN length gets the lookup a typed number gets on its way.
    const auto binLength = cardBinLength();
    // Example with a BIN length of 6: from an empty field, pasting 16 digits goes from 0 to 16 and
    // looks up the first six. Going from 5 to 6 does not match, because cardNumberChanged makes
    // that request itself.
    if (binLength && *binLength > 0 && static_cast<int>(before.size()) < *binLength &&
        static_cast<int>(digits.size()) > *binLength)
        requestCardLookup(digits.substr(0, static_cast<size_t>(*binLength)));
    cardNumberChanged(digits);
    if (isValidCardNumber) {
        // The cursor moves on only to an empty expiry, so correcting a number does not pull the
        // user out of a form that is already filled.
        if (auto expiry = monthAndYearTF.lock(); expiry && expiry->text().empty()) focusLater(monthAndYearTF);
    }
    return false;
}

// Deletions in the number field bypass numberKeystroke, since textFieldShouldChangeCharacters lets
// the field carry them out. The new digits are judged here, and the grouping is put right when
// editing ends.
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
    // substr(0, 2) copes with a text of one digit or none, but substr(2) would throw on one
    // shorter than 2, hence the size test for the year. A date still without a year gets year 0
    // and normally counts as past.
    const int month = decimal(std::string_view(t).substr(0, 2)).value_or(0);
    const int year = t.size() > 2 ? decimal(std::string_view(t).substr(2)).value_or(0) : 0;
    // Years are compared by their last two digits, and a card is good through its month. If it is
    // month 5 of 2030, "05/30" passes, "04/30" fails on the month and "12/29" on the year.
    if (t.empty() || month < 1 || month > 12 || year < now.year % 100 ||
        (year == now.year % 100 && month < now.month))
        return invalid(true);
    setBorder(monthHolderView, kit::Color::systemGreen());
    setLabel(expiryErrorLbl, "");
    isValidExpiry = true;
    // The year is stored with its century and the month without a leading zero: "05/30" becomes
    // "2030" and "5".
    expiryYear = "20" + std::to_string(year);
    expiryMonth = std::to_string(month);
}

// Works on the digits alone and puts the slash back itself, so the user never types it: "123" is
// shown as "12/3". It returns false throughout because the field's text is set here.
bool CardViewController::expiryKeystroke(kit::TextField& field, const std::string& newText) {
    const std::string t = withoutChar(newText, '/');
    // Month and year take four digits; a fifth leaves the field as it was.
    if (t.size() >= 5) return false;
    // No month starts with 2 to 9, so such a digit is completed at once: "5" becomes "05". After 0
    // or 1 a second digit is still needed. The date is not judged yet on this path.
    if (t.size() == 1 && t != "0" && t != "1") {
        field.setText("0" + t);
        return false;
    }
    const std::string display = t.size() < 3 ? t : t.substr(0, 2) + "/" + t.substr(2);
    field.setText(display);
    validateExpiry(display);
    // Five characters means month, slash and a two-digit year. The cursor then goes to the CVV,
    // unless that is filled already.
    if (display.size() == 5 && isValidExpiry) {
        if (auto cvv = cvvTF.lock(); cvv && cvv->text().empty()) focusLater(cvvTF);
    }
    return false;
}

// ---- CVV and name ----

bool CardViewController::cvvKeystroke(kit::TextField& field, const std::string& newText) {
    if (static_cast<int>(newText.size()) > cvvLength) return false;
    // Clearing the field returns true and lets the field remove the text itself; the other paths
    // set the text here and return false.
    if (newText.empty()) {
        isValidCVV = false;
        setBorder(cvvHolderView, neutral());
        setLabel(cvvErrorLbl, "");
        return true;
    }
    field.setText(newText);
    // A full CVV is accepted as soon as its last digit is in, so the border turns green while
    // still editing. The cVV member is not set here but in textFieldDidEndEditing.
    if (static_cast<int>(newText.size()) == cvvLength) {
        isValidCVV = true;
        setBorder(cvvHolderView, kit::Color::systemGreen());
        setLabel(cvvErrorLbl, "");
        std::weak_ptr<UITextFieldX> cvv = cvvTF;
        // The keyboard's release is queued before the move to the name field, so the CVV gives up
        // the focus first and the name takes it after. When the name is hidden or filled, the
        // keyboard simply closes.
        kit::MainQueue::shared().async([cvv] {
            if (auto f = cvv.lock()) f->resignFirstResponder();
        });
        auto row = nameOnCardView.lock();
        auto name = nameOnCardTF.lock();
        if (row && !row->isHidden() && name && name->text().empty()) focusLater(nameOnCardTF);
    }
    return false;
}

// Judges the inserted characters, not the whole name. Deletions pass, and emptying the field takes
// the green border away. One character outside the list refuses the whole insertion, so pasting
// "AB1" adds nothing.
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
    // Remembered for keyboardWillShow, which needs the field being edited to bring it into view.
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

// Sorts an edit to the handler of its field. The digit test stands first because the handlers for
// number, expiry and CVV strip their separator but do not test what remains. A false result means
// the change is refused or was already made by the handler.
bool CardViewController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                         const std::string& replacement) {
    auto is = [&](const std::weak_ptr<UITextFieldX>& outlet) { return outlet.lock().get() == &field; };
    const bool digitsOnlyField = is(cardNumberTF) || is(monthAndYearTF) || is(cvvTF);
    if (digitsOnlyField && !replacement.empty() && !allDigits(replacement)) return false;
    // A deletion in the number field is left to the field, and onBackspace then judges what
    // remains.
    if (is(cardNumberTF) && replacement.empty()) return true;
    if (!digitsOnlyField && !is(nameOnCardTF)) return true;
    // A range that does not fit the text gives nothing to work on, so the edit is refused and the
    // field keeps its text.
    const auto newText = replaced(field, range, replacement);
    if (!newText) return false;
    if (is(cardNumberTF)) return numberKeystroke(field, *newText);
    if (is(monthAndYearTF)) return expiryKeystroke(field, *newText);
    if (is(cvvTF)) return cvvKeystroke(field, *newText);
    return nameKeystroke(*newText, replacement);
}

// The final verdict on a field as the user leaves it, followed by a fresh state for the pay
// button. It also runs for the name field, where just the button is refreshed.
void CardViewController::textFieldDidEndEditing(kit::TextField& field) {
    auto is = [&](const std::weak_ptr<UITextFieldX>& outlet) { return outlet.lock().get() == &field; };
    if (is(cvvTF)) {
        const std::string text = field.text();
        // The text is judged anew against the present cvvLength, as a lookup may have changed it
        // since the digits were typed: "123" is right for a length of 3 and wrong once the card
        // asks for 4. cVV is kept for a full code and emptied otherwise.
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
        // Deleting in the middle leaves the spaces in the wrong places, so the digits are grouped
        // again once editing is over.
        field.setText(groupedCardNumber(withoutChar(field.text(), ' ')));
    }
    setPayButtonEnabled(isFormComplete());
}

// ---- Consent ----

void CardViewController::setCheckBox(const std::weak_ptr<kit::ImageView>& box, bool ticked) {
    auto b = box.lock();
    if (!b) return;
    b->setImage(KRVUtilities::image(ticked ? "checkbox-check" : "check-box", std::nullopt,
                                    kit::RenderingMode::alwaysTemplate));
    b->setTintColor(ticked ? ThemeManager::shared().appColor() : neutral().value_or(kit::Color::lightGray()));
}

// Chooses which consent rows show. A standing instruction takes the place of the offer to save the
// card, so with isSIEnabled the tokenize row is hidden whatever showTokenize says. It works on the
// outlets, so the view must be loaded before the call.
void CardViewController::configure(bool isSIEnabled, bool showTokenize, const std::string& allowNonSiTxns) {
    this->allowNonSiTxns = allowNonSiTxns;
    this->isSIEnabled = isSIEnabled;
    if (auto row = tokenizeCardHolderV.lock()) row->setHidden(!showTokenize || isSIEnabled);
    if (auto row = siHolderV.lock()) row->setHidden(!isSIEnabled);
    if (!isSIEnabled) return;
    auto owner = delegate.lock();
    const CardViewControllerDelegate::StandingInstruction si =
        owner ? owner->standingInstruction() : CardViewControllerDelegate::StandingInstruction{};
    // Blanks are dropped so that spellings such as "One Time" match "onetime"; the comparison
    // ignores case.
    const std::string frequency = withoutChar(kit::trimmed(si.siFrequencyType), ' ');
    if (KRVUtilities::equalsIgnoringCase(frequency, "onetime") ||
        KRVUtilities::equalsIgnoringCase(frequency, "As-presented")) {
        // Such a frequency needs no consent. isSIEnabled stays true, and validateCardDetails
        // relies on the hidden row to let the payment pass.
        if (auto row = siHolderV.lock()) row->setHidden(true);
        return;
    }
    const bool autoCheck =
        KRVUtilities::equalsIgnoringCase(merchantCardSettings.siAutoCheck.value_or(""), "Y");
    // The button's state, the flag and the image must agree, because toggleSIConsent flips the
    // button and derives the other two from it.
    if (auto button = sibtn.lock()) button->setSelected(autoCheck);
    siCardCheckFlag = autoCheck ? "Y" : "N";
    setCheckBox(siCheckBox, autoCheck);
    if (KRVUtilities::equalsIgnoringCase(si.siType, "ONDEMAND"))
        setLabel(siMsgLbl, localized("ENABLE_ONDEMAND_PAYMENT"));
    else
        setLabel(siMsgLbl, localized("ENABLE_RECURR_PAYMENT") + " INR " + si.siAmount + " " +
                               localized("FOR") + " " + si.siBillCycle + " " + si.siFrequencyType + ".");
}

void CardViewController::showConsentAlert() {
    if (auto owner = delegate.lock()) owner->showAlert("", localized("CONSENT_FOR_SI"), localized("OKAY"));
}

// The button's selected state is the source; saveCard and the image follow from it. cardDetails
// later hands the letter on.
void CardViewController::toggleTokenize(kit::Button& button) {
    button.setSelected(!button.isSelected());
    saveCard.assign(1, button.isSelected() ? 'Y' : 'N');
    setCheckBox(tokenizeCheckBoxImageV, button.isSelected());
}

void CardViewController::toggleSIConsent(kit::Button& button) {
    button.setSelected(!button.isSelected());
    siCardCheckFlag = button.isSelected() ? "Y" : "N";
    setCheckBox(siCheckBox, button.isSelected());
    // Where payment without the instruction is not allowed, unticking warns at once. The box stays
    // unticked all the same, and validateCardDetails stops the payment until it is ticked.
    if (KRVUtilities::equalsIgnoringCase(allowNonSiTxns, "N") && siCardCheckFlag != "Y") showConsentAlert();
    setPayButtonEnabled(isFormComplete());
}

// ---- EMI plans, the charge and the links ----

void CardViewController::handleEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                        const kit::SensitiveString& cardNumber) {
    emiOptionModel = emiOption;
    auto owner = delegate.lock();
    if (!owner) return;
    owner->getChargeToCustomer(cardNumber, cardBrandDisplayName(kit::lowercased(debitOrCreditCardName)), "",
                               "", "N", owner->selectedPaymentOption(), false);
}

// Plans are shown for a complete card only. The check also marks the first wrong field, so a tap
// on an unfinished form tells the user what is missing.
void CardViewController::viewAndApplyEMI() {
    if (!validateCardDetails()) return;
    if (auto owner = delegate.lock()) owner->showEMIPlans(emiOptionModel, true, std::nullopt);
}

void CardViewController::actionForSavedCardsBtn() {
    if (auto owner = delegate.lock()) owner->showSavedCardsFromCardEntry();
}

void CardViewController::actionForScanToFillBtn() {
    auto owner = delegate.lock();
    if (!owner) return;
    std::weak_ptr<CardViewController> weak =
        std::dynamic_pointer_cast<CardViewController>(shared_from_this());
    owner->showCardScanner([weak](const kit::SensitiveString& number, const std::string& expiry) {
        if (auto self = weak.lock()) self->fillScannedCard(number, expiry);
    });
}

// ---- Scan to fill ----

void CardViewController::setExpiryFromScan(const std::string& expiry) {
    const std::string t = withoutChar(expiry, '/');
    const auto now = kit::currentYearMonth();
    const int month = decimal(std::string_view(t).substr(0, 2)).value_or(0);
    const int year = t.size() >= 3 ? decimal(std::string_view(t).substr(2)).value_or(0) : 0;
    auto field = monthAndYearTF.lock();
    if (t.size() < 4 || month < 1 || month > 12 || year < now.year % 100 ||
        (year == now.year % 100 && month < now.month)) {
        if (field) field->setText("");
        setBorder(monthHolderView, neutral());
        setLabel(expiryErrorLbl, "");
        isValidExpiry = false;
        expiryYear.clear();
        expiryMonth.clear();
        return;
    }
    // The last two digits serve as the year, so "05/30" and "05/2030" both show as "05/30" and
    // store "2030". The month keeps both its digits, "05".
    if (field) field->setText(t.substr(0, 2) + "/" + t.substr(t.size() - 2));
    expiryYear = "20" + t.substr(t.size() - 2);
    expiryMonth = t.substr(0, 2);
    setBorder(monthHolderView, kit::Color::systemGreen());
    setLabel(expiryErrorLbl, "");
    isValidExpiry = true;
}

// Replaces the card in the form with the scanned one. An empty number, as when nothing was read,
// changes nothing.
void CardViewController::fillScannedCard(const kit::SensitiveString& number, const std::string& expiry) {
    if (number.empty()) return;
    const std::string& digits = number.reveal();
    // The text is set before cardNumberChanged, because checkWholeNumber takes the number for the
    // EMI plans from the field.
    if (auto field = cardNumberTF.lock()) field->setText(groupedCardNumber(digits));
    cardNumberChanged(digits);
    setExpiryFromScan(expiry);
    // Name and CVV belonged to the card that was there before, so they are emptied along with
    // their borders, the CVV's error, its flag and the stored code.
    if (auto name = nameOnCardTF.lock()) name->setText("");
    setBorder(nameOnCardView, neutral());
    if (auto cvv = cvvTF.lock()) cvv->setText("");
    isValidCVV = false;
    setBorder(cvvHolderView, neutral());
    setLabel(cvvErrorLbl, "");
    cVV.reset();
    // The scan has no CVV, so that is the next thing to type, unless the expiry could not be used
    // and has to be entered first.
    focusLater(isValidExpiry ? cvvTF : monthAndYearTF);
}

// ---- Keyboard ----

void CardViewController::keyboardWillShow(const kit::Notification& note) {
    insetForKeyboard(note, {.barWithoutOwner = 60}, commonDelegate, scrollView, viewIfLoaded(),
                     activeTextField.lock());
}

void CardViewController::keyboardWillHide() { resetKeyboardInsets(scrollView); }

// ---- Paying ----

bool CardViewController::validateCardDetails() {
    // A consent box hidden because the instruction's frequency makes it not apply lets payment through.
    auto siRow = siHolderV.lock();
    const bool consentShown = siRow && !siRow->isHidden();
    if (isSIEnabled && consentShown && kit::uppercased(allowNonSiTxns) == "N" && siCardCheckFlag != "Y") {
        showConsentAlert();
        return false;
    }
    auto text = [](const auto& outlet) {
        auto f = outlet.lock();
        return f ? f->text() : std::string();
    };
    const std::string digits = withoutChar(text(cardNumberTF), ' ');
    // The digits are tested again and not just the flag, since cardNumberLength may have changed
    // since. A standing error also blocks, and the general message then replaces it.
    if (digits.empty() || !text(cardNumberErrorLbl).empty() || !isValidCardNumber ||
        !isCompleteNumber(digits) || !QuivoLuhn::passesLuhn(digits)) {
        showCardNumberError(debitOrCreditCardName, localized("ENTER_VALID_CARD_NUMBER"));
        return false;
    }
    if (text(monthAndYearTF).empty() || !isValidExpiry) {
        setLabel(expiryErrorLbl, localized("ENTER_VALID_EXPIRY_DATE"));
        setBorder(monthHolderView, kit::Color::systemRed());
        return false;
    }
    const std::string cvv = text(cvvTF);
    // The CVV is judged from the text in the field, so it counts even if the field has not ended
    // editing yet.
    if (cvv.empty() || static_cast<int>(cvv.size()) != cvvLength) {
        setLabel(cvvErrorLbl, localized("ENTER_VALID_CVV"));
        setBorder(cvvHolderView, kit::Color::systemRed());
        return false;
    }
    // An error that is still on display blocks the payment even though the values passed the
    // checks above.
    return text(expiryErrorLbl).empty() && text(cvvErrorLbl).empty();
}

// Collects the form as it stands without checking it, so validateCardDetails should have returned
// true first. Month and year come from the last accepted expiry and are empty after a refused one;
// the CVV comes from the field, not from cVV.
CardViewController::CardDetails CardViewController::cardDetails() const {
    CardDetails details;
    if (auto field = cardNumberTF.lock()) details.number.assign(withoutChar(field->text(), ' '));
    if (auto field = cvvTF.lock()) details.cvv.assign(field->text());
    details.expiryMonth.assign(expiryMonth);
    details.expiryYear.assign(expiryYear);
    details.brandName = debitOrCreditCardName;
    details.saveCard = saveCard;
    details.siConsent = siCardCheckFlag;
    return details;
}

std::string CardViewController::nameOnCard() const {
    auto field = nameOnCardTF.lock();
    return field ? field->text() : "";
}

// The typed number without blanks, or nothing unless it passes both the Luhn and the length test.
// It depends on neither isValidCardNumber nor the error label, so it can be called at any time.
std::optional<kit::SensitiveString> CardViewController::wholeCardNumber() const {
    auto field = cardNumberTF.lock();
    kit::SensitiveString digits(field ? field->text() : "");
    std::string clear = digits.reveal();
    std::erase(clear, ' ');
    digits.assign(clear);
    // The plain copy is overwritten after its digits have gone back into the SensitiveString.
    // Doing it earlier would hand zeros to the checks below.
    std::fill(clear.begin(), clear.end(), '\0');
    if (!QuivoLuhn::passesLuhn(digits.reveal())) return std::nullopt;
    if (!isCompleteNumber(digits.reveal())) return std::nullopt;
    return digits;
}

// Marks a number as refused for a reason found outside this form. The brand and its icon stay, and
// with the flag cleared, neither isFormComplete nor validateCardDetails passes until the number is
// changed or marked valid again.
void CardViewController::rejectCardNumber(const std::string& message) {
    if (auto label = cardNumberErrorLbl.lock()) label->setText(message);
    if (auto holder = cardNumHolderView.lock()) holder->setBorderColor(kit::Color::systemRed());
    isValidCardNumber = false;
}

// Hiding the row also hides the button that lies in it, so the link cannot be tapped, and the
// column closes the gap.
void CardViewController::setSavedCardsLinkShown(bool shown) {
    if (auto link = useSavedCardHolderV.lock()) link->setHidden(!shown);
}

}  // namespace korvanta
