// SavedCardViewController: the screen's view, its rows and the choice of a card.
#include "korvanta/Card/SavedCardViewController.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "kit/TextLayout.h"
#include "korvanta/Card/BankInitials.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// The "add new card" row: its inset from the screen's sides, its least height, and its title's room
// (after the 12-point margin, the 24-point plus and a 12-point gap; before an 8-point gap, the
// 12-point arrow and its 12-point margin).
constexpr double addRowInset = 16;
// One short line with its margins needs less than this; viewWillLayoutSubviews raises the row's
// height when the title wraps.
constexpr double addRowHeight = 48;
constexpr double addRowTextLeading = 12 + 24 + 12;
constexpr double addRowTextGap = 8;
// The total is 8 + 12 + 12 = 32 points.
constexpr double addRowTextTrailing = addRowTextGap + 12 + 12;

// Makes a part without a frame, to be placed by constraints alone. A caller has to constrain its
// position and size, or set a frame as loadView does for the plus circle.
template <class T>
std::shared_ptr<T> constrained(kit::View& parent, const std::string& identifier) {
    auto view = addStepScreenPart<T>(parent, identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace

// ---- savedCardTableViewCell ----

savedCardTableViewCell::savedCardTableViewCell() {
    // The name has to match the one loadView registers, under which cellForRowAt asks for cells.
    setReuseIdentifier(reuseIdentifierName);
    // The choice shows in the tick and the frame's colour, so the table's own highlight is turned
    // off.
    setSelectionStyle(SelectionStyle::none);
    auto& content = *contentView();
    auto holder = addStepScreenPart<kit::View>(content, "holderView");
    holderView = holder;
    checkBoxBtn = addStepScreenPart<kit::Button>(*holder, "checkBoxBtn");
    // Its size from the start, so that the round corners can be taken from its width.
    auto logoFrame = addStepScreenPart<kit::View>(*holder, "bankImgHolderV", kit::Rect(44, 10, 40, 40));
    bankImgHolderV = logoFrame;
    logoNameLbl = addStepScreenPart<kit::Label>(*logoFrame, "logoNameLbl");
    bankImageV = addStepScreenPart<kit::ImageView>(*logoFrame, "bankImageV");
    cardNumberLbl = addStepScreenPart<kit::Label>(*holder, "cardNumberLbl");
    expiredLbl = addStepScreenPart<kit::Label>(*holder, "expiredLbl");
    cardImageV = addStepScreenPart<kit::ImageView>(*holder, "cardImageV");
    auto deleteFrame = addStepScreenPart<kit::View>(*holder, "deleteHolerView");
    deleteHolerView = deleteFrame;
    deleteImageView = addStepScreenPart<kit::ImageView>(*deleteFrame, "deleteImageView");
    auto remove = addStepScreenPart<kit::Button>(*deleteFrame, "deleteBtn");
    deleteBtn = remove;
    border = addStepScreenPart<kit::View>(*holder, "border");
    auto emi = addStepScreenPart<kit::View>(*holder, "emiPlanHolderView");
    emiPlanHolderView = emi;
    viewAndApplyEMIImageV = addStepScreenPart<kit::ImageView>(*emi, "viewAndApplyEMIImageV");
    emiAvailableLbl = addStepScreenPart<kit::Label>(*emi, "emiAvailableLbl");
    viewPlansLbl = addStepScreenPart<kit::Label>(*emi, "viewPlansLbl");
    applyEMIArrowImageV = addStepScreenPart<kit::ImageView>(*emi, "applyEMIArrowImageV");
    // Added last, so it lies over the EMI row's icons and texts and takes their taps. It has no
    // field of its own, so layoutSubviews finds it by its identifier.
    auto plans = addStepScreenPart<kit::Button>(*emi, "viewAndApplyEMIBtn");

    if (auto label = cardNumberLbl.lock()) label->setNumberOfLines(0);
    if (auto label = expiredLbl.lock()) label->setText("Expired");
    if (auto label = emiAvailableLbl.lock()) label->setText("EMI available on this card");
    if (auto label = viewPlansLbl.lock()) label->setText("View plans");

    // The actions use plain this because shared_from_this does not work in a constructor: no
    // shared_ptr owns the cell yet.
    remove->addAction(kit::ControlEvent::touchUpInside, [this] { actionForDeleteBtn(); });
    plans->addAction(kit::ControlEvent::touchUpInside, [this] { actionForViewAndApplyEMIPlan(); });
}

namespace {
// The card frame's top part at its least, the row's text beside the logo, and the "expired" mark.
constexpr double topPartHeight = 60;
// The check box's margin, the box and the logo come first: the logo runs from 44 to 84, and 8
// points of gap make 92.
constexpr double textLeading = 92;
// The 92 points before the text and 84 after it. The brand icon starts 80 points from the frame's
// right side, which leaves a gap of 4.
constexpr double textRoomBeside = 176;
constexpr double expiredHeight = 17;
// Used when the text wraps; a text on one line has 2 points between it and the mark.
constexpr double expiredGap = 1;
constexpr double textMargin = 4;
}  // namespace

// Shared by drawing and measuring. If applyTheme set another font than heightFor measures with,
// rows would come out too tall or too short for their text.
kit::Font savedCardTableViewCell::textFont() { return openSansFont(AppFontWeight::regular, 14); }

double savedCardTableViewCell::textWidth(double cellWidth) {
    // The 32 points are the frame's 16-point insets on both sides. A cell 390 points wide leaves
    // 390 - 32 - 176 = 182 for the text, and a cell not yet sized gives 0 instead of a negative
    // width.
    return std::max(0.0, cellWidth - 32 - textRoomBeside);
}

// The height of the part above the EMI row, at least 60. A text of 40 points needs 40 + 8 = 48 and
// stays at 60; a text of 60 with the "expired" mark needs 60 + 18 + 8 = 86.
double savedCardTableViewCell::topHeight(double textHeight, bool expired) {
    const double block = std::ceil(textHeight) + (expired ? expiredGap + expiredHeight : 0);
    return std::max(topPartHeight, block + 2 * textMargin);
}

// Takes the fixed row height and adds what the top part needs beyond 60 points, so a top part of
// 86 adds 26. It shares textWidth and topHeight with layoutSubviews, and the two have to agree or
// the text would not fit the row the table reserved.
double savedCardTableViewCell::heightFor(const std::string& text, double cellWidth, bool expired,
                                         bool emiRow) {
    const double wrapped =
        text.empty()
            ? 0
            : kit::measureText(kit::AttributedString(text, textFont()), textWidth(cellWidth), 0).height;
    return (emiRow ? rowHeightWithEMI : rowHeight) + topHeight(wrapped, expired) - topPartHeight;
}

// The row's layout: the card frame inset from the cell, with the EMI row under its top part. The top
// part is 60 points, and taller when the row's text needs more lines: the text is never cut (the
// card's last four digits end it), and the controls beside it stay centred on it.
void savedCardTableViewCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Insets of 16 at the sides and 6 above and below: a cell of 390 by 72 gives a frame of 358 by
    // 60. The lower bound of 0 covers a cell without a size.
    const double width = std::max(0.0, bounds().width() - 32);
    const double height = std::max(0.0, bounds().height() - 12);
    // A part that is gone is skipped.
    auto place = [](const auto& weak, kit::Rect frame) {
        if (auto view = weak.lock()) view->setFrame(frame);
    };
    const double textRoom = textWidth(bounds().width());
    // The places for one line: text from 10 to 32, the mark from 34 to 51, both inside the
    // 60-point top part.
    double textTop = 10, textHeight = 22, expiredTop = 34, top = topPartHeight;
    auto expired = expiredLbl.lock();
    const bool expiredShown = expired && !expired->isHidden();
    if (auto label = cardNumberLbl.lock()) {
        const double wrapped = label->sizeThatFits(kit::Size{textRoom, 0}).height;
        // One line of a taller script (Kannada) keeps its whole height.
        textHeight = std::max(textHeight, std::ceil(wrapped));
        expiredTop = textTop + textHeight + 2;
        // The extra point keeps a small difference between the two measurements from being taken
        // for a second line.
        if (wrapped > label->intrinsicContentSize().height + 1) {
            // A text too long for one line (a long bank name, a longer language) takes the lines it
            // needs; the text and the "expired" mark under it are centred in the top part.
            textHeight = std::ceil(wrapped);
            top = topHeight(wrapped, expiredShown);
            // With the mark shown, a wrapped height of 57.2 becomes 58, the block 58 + 18 = 76 and
            // the top part 84. The text then starts at 4 and the mark at 63, which ends at 80 and
            // leaves 4 points below.
            const double block = textHeight + (expiredShown ? expiredGap + expiredHeight : 0);
            textTop = std::floor((top - block) / 2);
            expiredTop = textTop + textHeight + expiredGap;
        }
    }
    // Half of the added height moves the controls down so that they stay centred. A top part of 84
    // gives 12: the check box goes from 18 to 30 and its middle is at 42.
    const double shift = (top - topPartHeight) / 2;
    place(holderView, kit::Rect(16, 6, width, height));
    place(checkBoxBtn, kit::Rect(12, 18 + shift, 24, 24));
    place(bankImgHolderV, kit::Rect(44, 10 + shift, 40, 40));
    // Initials wider than the logo's circle reach out over it, up to the gaps to the check box and
    // the text.
    if (auto initials = logoNameLbl.lock()) initials->setFrame(initialsFrame(*initials, 40, 56));
    place(bankImageV, kit::Rect(5, 5, 30, 30));
    place(cardNumberLbl, kit::Rect(textLeading, textTop, textRoom, textHeight));
    place(expiredLbl, kit::Rect(textLeading, expiredTop, 120, expiredHeight));
    // Ends at width - 44, which leaves 4 points before the delete area.
    place(cardImageV, kit::Rect(width - 80, 18 + shift, 36, 24));
    place(deleteHolerView, kit::Rect(width - 40, 14 + shift, 32, 32));
    place(deleteImageView, kit::Rect(8, 8, 16, 16));
    place(deleteBtn, kit::Rect(0, 0, 32, 32));
    place(border, kit::Rect(0, top, width, 0.5));
    // Takes what is left below the hairline. In a row without EMI little or nothing is left, so
    // the height is held at 0 or more.
    place(emiPlanHolderView, kit::Rect(0, top + 0.5, width, std::max(0.0, height - top - 0.5)));
    place(viewAndApplyEMIImageV, kit::Rect(12, 10, 20, 20));
    // Ends at width - 120, 10 points before "View plans", which in turn ends 6 points before the
    // arrow.
    place(emiAvailableLbl, kit::Rect(40, 0, std::max(0.0, width - 160), 40));
    place(viewPlansLbl, kit::Rect(width - 110, 0, 80, 40));
    place(applyEMIArrowImageV, kit::Rect(width - 24, 14, 12, 12));
    if (auto plans = emiPlanHolderView.lock())
        if (auto button = plans->viewWithIdentifier("viewAndApplyEMIBtn"))
            button->setFrame(kit::Rect(0, 0, width, 40));
}

void savedCardTableViewCell::applyTheme() {
    const auto& theme = ThemeManager::shared();
    const kit::Color app = theme.appColor();
    if (auto label = cardNumberLbl.lock()) {
        label->setTextColor(paletteTextColor());
        label->setFont(textFont());
    }
    if (auto label = emiAvailableLbl.lock()) {
        label->setTextColor(paletteTextColor());
        label->setFont(openSansFont(AppFontWeight::regular, 14));
    }
    if (auto label = viewPlansLbl.lock()) {
        label->setTextColor(app);
        label->setFont(openSansFont(AppFontWeight::regular, 14));
    }
    if (auto label = expiredLbl.lock()) label->setFont(openSansFont(AppFontWeight::regular, 12));
    if (auto label = logoNameLbl.lock()) {
        label->setFont(openSansFont(AppFontWeight::semibold, 12));
        label->setTextColor(paletteTextColor());
    }
    if (auto line = border.lock()) line->setBackgroundColor(paletteBorderColor());
    if (auto holder = holderView.lock()) {
        setBorderColorV(*holder, paletteBorderColor());
        setBorderWidthV(*holder, 0.5);
        setCornerRadiusV(*holder, 10);
    }
    if (auto icon = deleteImageView.lock()) {
        icon->setImage(KRVUtilities::image("delete", std::nullopt, kit::RenderingMode::alwaysTemplate));
        // colorWithHex returns an optional, so black stands in if the text cannot be read as a
        // colour.
        icon->setTintColor(colorWithHex("#8E8C8C").value_or(kit::Color::black()));
    }
    if (auto icon = viewAndApplyEMIImageV.lock()) {
        icon->setImage(
            KRVUtilities::image("emi-calculator", std::nullopt, kit::RenderingMode::alwaysTemplate));
        icon->setTintColor(app);
    }
    if (auto icon = applyEMIArrowImageV.lock()) {
        icon->setImage(KRVUtilities::image("right_arrow", std::nullopt, kit::RenderingMode::alwaysTemplate));
        icon->setTintColor(app);
    }
    if (auto logo = bankImgHolderV.lock()) {
        // Taken from the frame the constructor set, so the radius is 20 even before the first
        // layout.
        setCornerRadiusV(*logo, logo->frame().width() / 2);
        // The base colour of the circle. applyState changes it for a chosen row, and cellForRowAt
        // clears it when a bank image is shown.
        setBorderColorV(*logo, paletteBorderColor());
    }
}

// The table reuses cells, so the looks of an earlier row are reset before the new state is
// applied. The caller has to set isCardExpired first, because it decides the case.
void savedCardTableViewCell::applyState(bool chosen, bool emiWanted) {
    applyTheme();
    auto holder = holderView.lock();
    auto logo = bankImgHolderV.lock();
    auto tick = checkBoxBtn.lock();
    auto remove = deleteHolerView.lock();
    auto expired = expiredLbl.lock();
    auto emi = emiPlanHolderView.lock();
    auto line = border.lock();
    // The hairline separates the card from its EMI row, so the two are shown and hidden together.
    auto showEMI = [&](bool shown) {
        if (emi) emi->setHidden(!shown);
        if (line) line->setHidden(!shown);
    };
    // The base state, then the one case that applies.
    if (remove) remove->setHidden(false);
    if (tick) {
        tick->setSelected(false);
        tick->setUserInteractionEnabled(true);
    }
    if (expired) expired->setHidden(true);
    if (holder) setBorderColorV(*holder, paletteBorderColor());

    // Expiry is tested before the choice: a card that is both is drawn as expired, without a tick
    // or an EMI row.
    if (isCardExpired) {
        if (tick) tick->setUserInteractionEnabled(false);
        if (expired) expired->setHidden(false);
        showEMI(false);
    } else if (chosen) {
        const kit::Color app = ThemeManager::shared().appColor();
        // The chosen card offers no delete control; it returns when the row is drawn as not
        // chosen.
        if (remove) remove->setHidden(true);
        if (tick) tick->setSelected(true);
        if (holder) setBorderColorV(*holder, app);
        if (logo) setBorderColorV(*logo, app);
        showEMI(emiWanted);
    } else {
        showEMI(false);
    }
}

void savedCardTableViewCell::actionForDeleteBtn() {
    // Set by cellForRowAt, so a cell that was not filled yet does nothing. The row is the one from
    // the last fill, and deleteCard checks it against the current list.
    if (!indexPath) return;
    if (auto list = saveCardDelegate.lock()) list->deleteCard(indexPath->row);
}

// ---- SavedCardViewController ----

SavedCardViewController::~SavedCardViewController() { removeSecuredByFooter(termsView); }

// The screen's layout, top to bottom inside the white content view: the title, the table of cards,
// the "add new card" row; the footer stack along the bottom.
void SavedCardViewController::loadView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, screen.height));
    setView(root);
    auto content = constrained<kit::View>(*root, "contentView");
    auto title = constrained<kit::Label>(*content, "savedCardsLbl");
    auto table = constrained<kit::TableView>(*content, "tableView");
    // Each cell draws its own bordered frame, so the table adds no lines between rows.
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::none);
    auto addRow = constrained<kit::View>(*content, "addNewCardView");
    auto plus = constrained<kit::View>(*addRow, "plusView");
    // A fixed size from the start, so the round corners can be taken from the height.
    plus->setFrame(kit::Rect(0, 0, 24, 24));
    auto plusIcon = constrained<kit::ImageView>(*plus, "plusImageV");
    auto addLabel = constrained<kit::Label>(*addRow, "addNewCardLbl");
    // The title keeps clear of the arrow, taking a second line (and the row more height) if it must.
    addLabel->setNumberOfLines(0);
    auto arrow = constrained<kit::ImageView>(*addRow, "rightArrawImg");
    auto addButton = constrained<kit::Button>(*addRow, "addNewcardBtn");
    std::weak_ptr<kit::LayoutConstraint> footerHeight;
    addFooterStack(*root, termsAndConditionsStackV, footerHeight, "termsAndConditionsStackV");
    termAndConHeightConstraint = footerHeight;

    // The table starts without height. viewWillLayoutSubviews hands this constraint to
    // fitTableHeightAfterLayout, and the "add new card" row moves with the table's lower edge.
    auto tableHeight = table->heightAnchor().constraintEqualToConstant(0);
    // The title takes 16 to 36 and the table starts at 44. In the "add new card" row the label is
    // held between the plus and the arrow, so a long title wraps instead of running under the
    // arrow. The button is pinned to the row's four edges, which makes the whole row a target for
    // taps.
    kit::LayoutConstraint::activate({
        content->topAnchor().constraintEqualTo(root->topAnchor()),
        content->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        content->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        title->topAnchor().constraintEqualTo(content->topAnchor(), 16),
        title->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        title->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        title->heightAnchor().constraintEqualToConstant(20),
        table->topAnchor().constraintEqualTo(title->bottomAnchor(), 8),
        table->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        tableHeight,
        addRow->topAnchor().constraintEqualTo(table->bottomAnchor(), 8),
        addRow->leadingAnchor().constraintEqualTo(content->leadingAnchor(), addRowInset),
        addRow->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -addRowInset),
        addRow->heightAnchor().constraintEqualToConstant(addRowHeight),
        plus->leadingAnchor().constraintEqualTo(addRow->leadingAnchor(), 12),
        plus->centerYAnchor().constraintEqualTo(addRow->centerYAnchor()),
        plus->widthAnchor().constraintEqualToConstant(24),
        plus->heightAnchor().constraintEqualToConstant(24),
        plusIcon->centerXAnchor().constraintEqualTo(plus->centerXAnchor()),
        plusIcon->centerYAnchor().constraintEqualTo(plus->centerYAnchor()),
        plusIcon->widthAnchor().constraintEqualToConstant(14),
        plusIcon->heightAnchor().constraintEqualToConstant(14),
        addLabel->leadingAnchor().constraintEqualTo(plus->trailingAnchor(), 12),
        addLabel->trailingAnchor().constraintEqualTo(arrow->leadingAnchor(), -addRowTextGap),
        addLabel->centerYAnchor().constraintEqualTo(addRow->centerYAnchor()),
        arrow->trailingAnchor().constraintEqualTo(addRow->trailingAnchor(), -12),
        arrow->centerYAnchor().constraintEqualTo(addRow->centerYAnchor()),
        arrow->widthAnchor().constraintEqualToConstant(12),
        arrow->heightAnchor().constraintEqualToConstant(12),
        addButton->topAnchor().constraintEqualTo(addRow->topAnchor()),
        addButton->leadingAnchor().constraintEqualTo(addRow->leadingAnchor()),
        addButton->trailingAnchor().constraintEqualTo(addRow->trailingAnchor()),
        addButton->bottomAnchor().constraintEqualTo(addRow->bottomAnchor()),
    });

    auto self = std::static_pointer_cast<SavedCardViewController>(shared_from_this());
    // Has to come before the first reload in viewDidLoad, because cellForRowAt dequeues cells by
    // this name.
    table->registerCellClass<savedCardTableViewCell>(savedCardTableViewCell::reuseIdentifierName);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // The button is part of this screen's own view, so a strong capture would make the screen keep
    // itself alive.
    std::weak_ptr<SavedCardViewController> weakSelf = self;
    addButton->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForAddNewcard();
    });

    contentView = content;
    savedCardsLbl = title;
    tableView = table;
    tableViewHeighConstarint = tableHeight;
    addNewCardView = addRow;
    plusView = plus;
    plusImageV = plusIcon;
    addNewCardLbl = addLabel;
    rightArrawImg = arrow;
    addNewcardBtn = addButton;
}

void SavedCardViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    const auto& theme = ThemeManager::shared();
    const kit::Color app = theme.appColor();
    if (auto icon = plusImageV.lock()) {
        icon->setImage(kit::Image::systemNamed("plus"));
        icon->setTintColor(theme.fontColor());
    }
    if (auto arrow = rightArrawImg.lock()) {
        arrow->setImage(KRVUtilities::image("right_arrow", std::nullopt, kit::RenderingMode::alwaysTemplate));
        arrow->setTintColor(app);
    }
    if (auto content = contentView.lock()) content->setBackgroundColor(kit::Color::white());
    if (auto plus = plusView.lock()) {
        // Half of the fixed 24-point height makes a circle. Layout has not run yet, so the frame
        // set in loadView is what counts.
        setCornerRadiusV(*plus, plus->frame().height() / 2);
        setBorderWidthV(*plus, 0.8);
        setBorderColorV(*plus, app);
        plus->setBackgroundColor(app);
    }
    if (auto row = addNewCardView.lock()) {
        setBorderColorV(*row, app);
        // Thins only the background to 5 percent; the title and icons keep their full colour.
        row->setBackgroundColor(app.withAlphaComponent(0.05));
    }
    auto title = savedCardsLbl.lock();
    auto addLabel = addNewCardLbl.lock();
    if (title) {
        title->setTextColor(paletteTextColor());
        title->setText(localized("SAVED_CARDS"));
        title->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    if (addLabel) {
        addLabel->setTextColor(app);
        addLabel->setText(localized("ADD_NEW_CARD"));
        addLabel->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    // Cards handed over before the view loaded are shown here, because setSavedCards finds no
    // table to reload at that time.
    reloadTable();
    // The returned view is kept in termsView, which the destructor uses to remove the footer
    // again.
    if (auto stack = termsAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    if (auto owner = delegate.lock()) owner->setPayButtonTitle(PayButtonTitleKind::payNow);
}

void SavedCardViewController::viewWillLayoutSubviews() {
    // The "add new card" row holds its title with 12 points above and below, 48 points at least.
    auto root = viewIfLoaded();
    auto row = addNewCardView.lock();
    auto label = addNewCardLbl.lock();
    if (root && row && label) {
        // On a view 390 points wide the title gets 390 - 32 - 48 - 32 = 278 points, the same room
        // the constraints leave between the plus and the arrow.
        const double room = root->bounds().width() - 2 * addRowInset - addRowTextLeading - addRowTextTrailing;
        // At least 1 point is passed, since a view without a width would give a negative room.
        const double wrapped = label->sizeThatFits(kit::Size{std::max(1.0, room), 0}).height;
        // A title 19 points high needs 43 and keeps the row at 48; two lines of 39 points make it
        // 63.
        const double height = std::max(addRowHeight, std::ceil(wrapped) + 24);
        // The constant is set only when it differs: a change asks for another layout pass, and
        // setting it from each pass could repeat without end.
        if (auto constraint = row->constantConstraint(kit::LayoutAttribute::height);
            constraint && constraint->constant() != height)
            constraint->setConstant(height);
    }
    fitTableHeightAfterLayout(tableView, tableViewHeighConstarint);
}

void SavedCardViewController::reloadTable() {
    if (auto table = tableView.lock()) table->reloadData();
}

int SavedCardViewController::numberOfRowsInSection(kit::TableView&, int) {
    return int(savedCardArray.size());
}

// Compares the card's contents and not its position, so the choice still finds its row after the
// list is reordered. A missing name, number or id counts as empty on both sides.
bool SavedCardViewController::isChosen(const VaultSettingList& card) const {
    if (!selectedSavedCell) return false;
    const auto& chosen = *selectedSavedCell;
    return chosen.cardName == card.customer_card_name.value_or("") &&
           chosen.cardNumber == card.customer_card_no.value_or("") &&
           chosen.cardId == card.customer_card_id.value_or("");
}

std::shared_ptr<kit::TableViewCell> SavedCardViewController::cellForRowAt(kit::TableView& table,
                                                                          kit::IndexPath indexPath) {
    auto cell =
        table.dequeueReusableCell<savedCardTableViewCell>(savedCardTableViewCell::reuseIdentifierName);
    // An index outside the list gets a plain empty cell, because the table needs a cell back and
    // savedCardArray must not be read past its end.
    if (!cell || indexPath.row < 0 || size_t(indexPath.row) >= savedCardArray.size())
        return std::make_shared<kit::TableViewCell>();
    const VaultSettingList& card = savedCardArray[size_t(indexPath.row)];
    const std::string text = rowText(card);
    if (auto label = cell->cardNumberLbl.lock()) label->setText(text);
    // Has to be set before applyState, which reads it to choose the row's state.
    cell->isCardExpired = isCardExpired(card);
    if (auto icon = cell->cardImageV.lock())
        icon->setImage(
            KRVUtilities::image(card.customer_card_name, "no-image", kit::RenderingMode::alwaysOriginal));
    const bool chosen = isChosen(card);
    // isChosen returns false when selectedSavedCell is empty, so the right side is reached only
    // when there is a value to read.
    cell->applyState(chosen, chosen && selectedSavedCell->hasEMI);
    cell->indexPath = indexPath;
    cell->saveCardDelegate = std::static_pointer_cast<SavedCardViewController>(shared_from_this());

    auto logoFrame = cell->bankImgHolderV.lock();
    auto initialsLbl = cell->logoNameLbl.lock();
    auto logo = cell->bankImageV.lock();
    // Comes after applyState on purpose of order: clearing the circle's border here overrides the
    // colour applyState gave it, so a bank image has no ring even in the chosen row.
    if (auto image = KRVUtilities::existingImage(card.shortIssuingBank.value_or(""),
                                                 kit::RenderingMode::alwaysOriginal)) {
        if (initialsLbl) initialsLbl->setHidden(true);
        if (logo) {
            logo->setHidden(false);
            logo->setImage(*image);
        }
        if (logoFrame) {
            setBorderColorV(*logoFrame, kit::Color::clear());
            logoFrame->setClipsToBounds(true);
        }
    } else {
        if (initialsLbl) {
            // The text up to the bullet holds the bank and card type, so the last four digits do
            // not take part. A text without a bullet is used whole.
            initialsLbl->setText(kit::uppercased(initials(text.substr(0, text.find("\u2022")))));
            initialsLbl->setHidden(false);
        }
        if (logo) logo->setHidden(true);
        // The circle clips a logo; initials wider than it show whole over its edge.
        if (logoFrame) logoFrame->setClipsToBounds(false);
    }
    return cell;
}

std::optional<double> SavedCardViewController::heightForRowAt(kit::TableView& table,
                                                              kit::IndexPath indexPath) {
    if (indexPath.row < 0 || size_t(indexPath.row) >= savedCardArray.size()) return std::nullopt;
    const VaultSettingList& card = savedCardArray[size_t(indexPath.row)];
    const bool expired = isCardExpired(card);
    // The same conditions under which applyState shows the EMI row. If the two differed, the row's
    // height would not match what it shows.
    const bool emiRow = !expired && isChosen(card) && selectedSavedCell->hasEMI;
    // The rows span the table, which spans the screen's view (its own width may be unset before the
    // first layout).
    const auto root = viewIfLoaded();
    const double width = table.bounds().width() > 0 ? table.bounds().width()
                         : root                     ? root->bounds().width()
                                                    : 0;
    return savedCardTableViewCell::heightFor(rowText(card), width, expired, emiRow);
}

void SavedCardViewController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    // Runs the height calculations again as rows appear, since a reload can change their number
    // and heights.
    viewWillLayoutSubviews();
}

void SavedCardViewController::didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) {
    auto cell = std::dynamic_pointer_cast<savedCardTableViewCell>(table.cellForRow(indexPath));
    // Off-screen rows have no cell, so this test can be passed over; didSelectRow checks the
    // card's expiry again from the list.
    if (cell && cell->isCardExpired) return;
    if (cell)
        if (auto tick = cell->checkBoxBtn.lock()) tick->setSelected(true);
    didSelectRow(indexPath.row);
}

void SavedCardViewController::setSavedCards(const std::vector<VaultSettingList>& cards) {
    // An empty list leads to card entry and returns early, so savedCardArray keeps its earlier
    // content.
    if (cards.empty()) {
        if (auto checkout = delegate.lock()) checkout->showCardEntryFromSavedCards();
        return;
    }
    // The stored choice is not touched: isChosen finds it again by content, and selectedCard by
    // its id when it has one.
    savedCardArray = cards;
    reloadTable();
}

namespace {
bool hasVisibleCharacter(const std::string& text) {
    // The unsigned char parameter keeps bytes beyond ASCII from reaching std::isspace as negative
    // values. An empty text gives false.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return !std::isspace(c); });
}

std::string upper(std::string text) {
    for (auto& c : text) c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

void setPayButton(const std::weak_ptr<CommonDelegate>& owner, bool enabled) {
    if (auto common = owner.lock()) common->setPayButtonEnabled(enabled);
}
}  // namespace

// Builds the bank, the card type and the last four digits: "ABC", "DBCRD" and a number ending in
// 4321 give "ABC", the localized debit card text, the bullet and 4321. A card without a number is
// named by customer_card_name alone.
std::string SavedCardViewController::rowText(const VaultSettingList& card) {
    if (!card.customer_card_no) return card.customer_card_name.value_or("");
    // Any type other than "DBCRD", a missing one included, is labelled as a credit card.
    const std::string type = localized(card.customer_card_type == "DBCRD" ? "DEBIT_CARD" : "CREDIT_CARD");
    std::string bank;
    // A short name made of spaces counts as missing, so the full issuing bank name is used in its
    // place.
    if (card.shortIssuingBank && hasVisibleCharacter(*card.shortIssuingBank))
        bank = *card.shortIssuingBank;
    else
        bank = card.customer_card_issuing_bank.value_or("");
    const std::string& number = *card.customer_card_no;
    // Numbers of four characters or fewer are used whole. Subtracting 4 from a shorter size would
    // wrap round, and substr would throw.
    const std::string lastFour = number.size() > 4 ? number.substr(number.size() - 4) : number;
    // cellForRowAt and the CVV sheet look for this bullet to cut off the digits before taking
    // initials, so a change here has to be made there too. Without a bank the text starts with the
    // type and has no leading space.
    return (bank.empty() ? type : bank + " " + type) + " \u2022 " + lastFour;
}

bool SavedCardViewController::isCardExpired(const VaultSettingList& card) {
    // The field is compared as a word, whatever its case: "expired" matches, while a missing value
    // or something like "12/30" does not.
    return card.customer_card_expiry && upper(*card.customer_card_expiry) == "EXPIRED";
}

// Notes the row, enables the pay button and asks the delegate for the CVV-less check. The answer
// comes back through handleCvvLessResult, which fills selectedSavedCell.
void SavedCardViewController::didSelectRow(int row) {
    if (row < 0 || size_t(row) >= savedCardArray.size()) return;
    // A copy, so that the card stays intact if savedCardArray is replaced while the delegate is at
    // work.
    const VaultSettingList card = savedCardArray[size_t(row)];
    if (isCardExpired(card)) return;
    selectedIndexPath = kit::IndexPath{0, row};
    setPayButtonEnabled(true);
    if (auto owner = delegate.lock())
        owner->checkCvvLessMid(card, std::static_pointer_cast<SavedCardViewController>(shared_from_this()));
}

// Turns the gateway's answer into the stored choice and has the card priced. A CVV-less card first
// asks for its bank's EMI offer, and any other card is priced straight away and stored without
// EMI.
void SavedCardViewController::handleCvvLessResult(const VaultSettingList& card,
                                                  const std::string& cvvLessMid) {
    // "y" and "Y" mean yes; every other answer, an empty one included, counts as no.
    const bool cvvLess = upper(cvvLessMid) == "Y";
    auto weakSelf = std::weak_ptr(std::static_pointer_cast<SavedCardViewController>(shared_from_this()));
    // Runs later than this call, so it holds its own copy of the card and a weak link to the
    // screen, and does nothing once the screen is gone.
    auto store = [weakSelf, card, cvvLess](bool emi) {
        auto screen = weakSelf.lock();
        if (!screen) return;
        screen->selectedSavedCell =
            SelectedSavedCell{card.customer_card_name.value_or(""), card.customer_card_no.value_or(""),
                              card.customer_card_id.value_or(""), cvvLess, emi};
        // The row follows the card: a list changed since the tap must not point at another one.
        for (size_t i = 0; i < screen->savedCardArray.size(); ++i)
            if (screen->savedCardArray[i].customer_card_id == card.customer_card_id)
                screen->selectedIndexPath = kit::IndexPath{0, int(i)};
        // Redraws the rows, since the new choice changes which one is ticked and whether its EMI
        // row shows.
        screen->reloadTable();
    };
    auto owner = delegate.lock();
    if (!owner) return;
    if (cvvLess) {
        owner->getEmiPlans(
            kit::SensitiveString(card.customer_card_no.value_or("")),
            [weakSelf, card, cvvLessMid, store](bool ok, const std::optional<EMIOptionCardNamePOJO>& offer) {
                // The choice is stored before the charge is requested. A failed request and a
                // reply without an offer both store it without EMI, and the card is still priced.
                store(ok && offer.has_value());
                // Both links are looked up again, because the screen or its delegate may have gone
                // while the offer was being fetched.
                auto screen = weakSelf.lock();
                auto owner = screen ? screen->delegate.lock() : nullptr;
                if (owner) owner->getChargeForSavedCard(card, cvvLessMid);
            });
        return;
    }
    owner->getChargeForSavedCard(card, cvvLessMid);
    kit::onMain([store] { store(false); });
}

std::optional<std::pair<VaultSettingList, bool>> SavedCardViewController::selectedCard() const {
    if (!selectedIndexPath) return std::nullopt;
    // Without a stored answer the card counts as needing its CVV.
    const bool cvvLess = selectedSavedCell && selectedSavedCell->cvvLess.value_or(false);
    // A stored id takes precedence over the row. If b is chosen from a, b, c and a is then
    // removed, b is found at row 0 although it was tapped at row 1.
    if (selectedSavedCell && !selectedSavedCell->cardId.empty()) {
        for (const auto& card : savedCardArray)
            if (card.customer_card_id == selectedSavedCell->cardId) return std::pair{card, cvvLess};
        // A chosen card that has left the list gives no result. Falling back to its row would
        // return the card that moved into its place.
        return std::nullopt;
    }
    const int row = selectedIndexPath->row;
    // The row is used when no id is stored, and the list may have become shorter since the tap.
    if (row < 0 || size_t(row) >= savedCardArray.size()) return std::nullopt;
    return std::pair{savedCardArray[size_t(row)], cvvLess};
}

std::optional<std::string> SavedCardViewController::selectedCardLabelText() const {
    auto chosen = selectedCard();
    if (!chosen) return std::nullopt;
    return rowText(chosen->first);
}

void SavedCardViewController::deleteCard(int row) {
    if (row < 0 || size_t(row) >= savedCardArray.size()) return;
    const auto& id = savedCardArray[size_t(row)].customer_card_id;
    // A card without an id cannot be named to the delegate, so the tap has no effect. The list is
    // not changed here either; the row stays until new cards are set.
    if (!id) return;
    if (auto owner = delegate.lock()) owner->deleteCustomerCard(*id);
}

void SavedCardViewController::actionForAddNewcard() {
    if (auto owner = delegate.lock()) owner->showCardEntryFromSavedCards();
}

// The pay button is reached through commonDelegate, while its title and the other requests go
// through delegate.
void SavedCardViewController::setPayButtonEnabled(bool enabled) { setPayButton(commonDelegate, enabled); }

void SavedCardViewController::showCvvSheetForSelectedCard() {
    setPayButtonEnabled(true);
    auto chosen = selectedCard();
    // Second is the CVV-less flag, so a card that needs no CVV opens no sheet. The pay button has
    // been enabled by then in either case.
    if (!chosen || chosen->second) return;
    // The row's text goes along as the label, and the sheet takes the bank initials from the part
    // before its bullet.
    if (auto owner = delegate.lock()) owner->showInternationalCard(chosen->first, rowText(chosen->first));
}

void SavedCardViewController::showMessage(const std::string& text) {
    // An empty text means there is no problem to report: the button is enabled and no alert
    // appears. Any other text disables the button and is shown as an alert.
    setPayButtonEnabled(text.empty());
    if (text.empty()) return;
    if (auto owner = delegate.lock()) owner->showAlert("", text, localized("OKAY"));
}

}  // namespace korvanta
