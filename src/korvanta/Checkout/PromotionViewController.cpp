// PromotionViewController: the offers and coupons sheet and its rows.
#include "korvanta/Checkout/PromotionViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "kit/Application.h"
#include "kit/Strings.h"
#include "kit/TextLayout.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// An offer row: the card inset in the cell, the card's parts inset in the card.
constexpr double cardInsetX = 16;
// The row's height counts this inset twice, above and below the card: see what arrangeCard()
// returns.
constexpr double cardInsetY = 8;
constexpr double cardPadding = 12;
// The least height: both buttons of a row grow together when either title needs more.
constexpr double buttonHeight = 30;
// The least widths of a row's buttons, and the room a title keeps on each side.
constexpr double applyWidth = 88, moreDetailsWidth = 120, titlePadding = 8, buttonGap = 8;
// The sheet's white part starts `sheetTop` below the sheet's top, the checkout showing through above
// it. Its heading, one line high, lies over the coupon box, the tabs and the list, which move down as
// far as a longer heading grows; the list takes what is left to the bottom. The coupon box's Apply is
// at least as wide as designed.
constexpr double sheetTop = 60, headingTop = 12, headingHeight = 24, headingBar = 48, couponApplyWidth = 72;
// The holder's 96 covers the coupon field's box (12 to 56) and the error line (60 to 80), with 16
// left below.
constexpr double holderHeight = 96, tabsHeight = 44, allOffersHeight = 32;

// The outlet is only a weak link, so the part has to be in its parent's tree before the returned
// pointer goes; without addSubview() the outlet would be empty again as soon as the caller dropped
// the result.
template <class T>
std::shared_ptr<T> addPart(kit::View& parent, std::weak_ptr<T>& outlet, const std::string& identifier,
                           kit::Rect frame) {
    auto part = std::make_shared<T>();
    part->setIdentifier(identifier);
    part->setFrame(frame);
    parent.addSubview(part);
    outlet = part;
    return part;
}

// An outlet that is not connected, or whose view has gone, is passed over silently. Values set
// through it before the view is loaded are therefore lost, not kept for later. The locked pointer
// keeps the view alive while `apply` runs.
template <class T, class F>
void with(const std::weak_ptr<T>& outlet, F&& apply) {
    if (auto v = outlet.lock()) apply(*v);
}

// The widest of a button's titles (those of its normal and selected states) on one line, whole points.
double widestTitle(const kit::Button& button) {
    // Stays 0 when neither state has a title, and the callers' least widths then decide. The
    // measurement uses the button's present font, so fonts have to be set before the row or the
    // sheet is arranged.
    double widest = 0;
    for (auto state : {kit::ControlState::normal, kit::ControlState::selected})
        if (auto title = button.title(state); title && !title->empty())
            widest = std::max(
                widest, std::ceil(kit::measureText(kit::AttributedString(*title, button.font())).width));
    return widest;
}

// The height a button's title takes at `width`, within its label's lines.
double titleHeightAt(const kit::Button& button, double width) {
    return std::ceil(button.titleLabel()->sizeThatFits(kit::Size{width, 0}).height);
}

// A theme without a text or border colour falls back to black text and light grey borders.
kit::Color paletteText() { return ThemeManager::shared().textColor.value_or(kit::Color::black()); }
kit::Color paletteBorder() { return ThemeManager::shared().borderColor.value_or(kit::Color::lightGray()); }

}  // namespace

// ---- OffersCell ----

OffersCell::OffersCell() {
    setReuseIdentifier(reuseIdentifier);
    setSelectionStyle(SelectionStyle::none);
    auto& content = *contentView();
    // Frames down the card are set by arrangeCard(), from the texts.
    auto card = addPart(content, containerView, "containerView", kit::Rect());
    card->setBorderWidth(1);
    card->setCornerRadius(8);
    // The badge is the one part of the card with a fixed frame. arrangeCard() never measures it
    // and counts on its height of 24 when it places the header below.
    auto badge = addPart(*card, promoNameLbl, "promoNameLbl", kit::Rect(cardPadding, cardPadding, 160, 24));
    badge->setBorderWidth(1);
    badge->setCornerRadius(4);
    addPart(*card, msgHeaderLbl, "msgHeaderLbl", kit::Rect())->setNumberOfLines(0);
    addPart(*card, msgDescLbl, "msgDescLbl", kit::Rect())->setNumberOfLines(0);
    // A title longer than its button's room takes a second line.
    addPart(*card, moreDetailsBtn, "moreDetailsBtn", kit::Rect())->titleLabel()->setNumberOfLines(2);
    auto apply = addPart(*card, applyBtn, "applyBtn", kit::Rect());
    apply->setCornerRadius(4);
    apply->titleLabel()->setNumberOfLines(2);
    // The terms start hidden, in step with a More Details button that starts unselected.
    addPart(*card, termsAndConTitle, "termsAndConTitle", kit::Rect())->setHidden(true);
    auto terms = addPart(*card, termsAndConLbl, "termsAndConLbl", kit::Rect());
    terms->setNumberOfLines(0);
    terms->setHidden(true);
    // The table gives the row its width before the row is filled (cellForRowAt).
    const double width = kit::Application::shared().screenBounds().width();
    // The texts are still empty here, so this height is provisional; configure() fits the row
    // again once they are set.
    setFrame(kit::Rect(0, 0, width, arrangeCard(width)));

    // The buttons live inside the cell, so their actions may refer to it directly.
    with(applyBtn, [this](kit::Button& b) {
        // The path is read when the button is tapped, not when the action is added, so a cell that
        // has been filled for another row reports the row it shows now.
        b.addAction(kit::ControlEvent::touchUpInside, [this] {
            if (promoApplyForIndexPath) promoApplyForIndexPath(indexPath);
        });
    });
    with(moreDetailsBtn, [this](kit::Button& b) {
        // The action is added to this very button, so the sender is known to be a Button and the
        // cast holds.
        b.addAction(kit::ControlEvent::touchUpInside,
                    [this](kit::Control& sender) { toggleDetails(static_cast<kit::Button&>(sender)); });
    });
}

// Fills the row in a fixed order: fonts, texts, colours and button titles, and the fit to the
// texts last, because arrangeCard() measures with the fonts and titles in place at that moment.
void OffersCell::configure(const std::string& name, const std::string& header, const std::string& description,
                           const std::string& terms, std::optional<kit::IndexPath> path) {
    const auto semibold = openSansFont(AppFontWeight::semibold, 14);
    const auto regular = openSansFont(AppFontWeight::regular, 14);
    with(applyBtn, [&](kit::Button& b) { b.setFont(semibold); });
    with(moreDetailsBtn, [&](kit::Button& b) { b.setFont(semibold); });
    with(promoNameLbl, [&](kit::Label& l) { l.setFont(semibold); });
    for (const auto& label : {msgHeaderLbl, msgDescLbl, termsAndConLbl, termsAndConTitle})
        with(label, [&](kit::Label& l) { l.setFont(regular); });

    indexPath = path;
    // offerText() has already put two spaces on each side of the name, so the badge shows three:
    // "SAVE10" has three before it and three after. The spaces keep the words off the badge's
    // border.
    with(promoNameLbl, [&](kit::Label& l) { l.setText(" " + name + " "); });
    with(msgHeaderLbl, [&](kit::Label& l) { l.setText(header); });
    with(msgDescLbl, [&](kit::Label& l) { l.setText(description); });
    with(termsAndConLbl, [&](kit::Label& l) { l.setText(terms); });

    const auto& theme = ThemeManager::shared();
    const kit::Color app = theme.appColor();
    // Plain grey stands in if the hex text gives no colour.
    const kit::Color grey = colorWithHex("#8E8C8C").value_or(kit::Color::gray());
    with(containerView, [&](kit::View& v) { v.setBorderColor(paletteBorder()); });
    with(applyBtn, [&](kit::Button& b) {
        b.setBackgroundColor(app);
        b.setTitleColor(theme.fontColor(), kit::ControlState::normal);
        b.setTitle(localized("APPLY"), kit::ControlState::normal);
    });
    with(promoNameLbl, [&](kit::Label& l) {
        l.setBorderColor(app);
        l.setTextColor(app);
        l.setBackgroundColor(app.withAlphaComponent(0.05));
    });
    with(msgHeaderLbl, [&](kit::Label& l) { l.setTextColor(paletteText()); });
    with(termsAndConLbl, [&](kit::Label& l) { l.setTextColor(paletteText()); });
    with(msgDescLbl, [&](kit::Label& l) { l.setTextColor(grey); });
    with(termsAndConTitle, [&](kit::Label& l) {
        l.setTextColor(grey);
        l.setText(localized("TERMS_AND_CONDITIONS"));
    });
    with(moreDetailsBtn, [&](kit::Button& b) {
        b.setTitleColor(app, kit::ControlState::normal);
        b.setTitleColor(app, kit::ControlState::selected);
        // Both titles are set whatever the button's state, since widestTitle() measures the two of
        // them to keep the button's width the same when it is toggled.
        b.setTitle(localized("MORE_DETAILS"), kit::ControlState::normal);
        b.setTitle(localized("LESS_DETAILS"), kit::ControlState::selected);
    });
    // Has to stay last: a text, font or title changed after this would be shown in a frame
    // measured for the old one.
    fitToTexts();
}

// The button's selected state is the only record that a row is open. The labels' visibility
// follows it here, and arrangeCard() reads it to decide how far down the card reaches.
void OffersCell::toggleDetails(kit::Button& sender) {
    sender.setSelected(!sender.isSelected());
    const bool collapsed = !sender.isSelected();
    with(termsAndConTitle, [&](kit::Label& l) { l.setHidden(collapsed); });
    with(termsAndConLbl, [&](kit::Label& l) { l.setHidden(collapsed); });
    // The cell takes its new height before the callback runs, because the sheet answers the
    // callback by having the table update its rows.
    fitToTexts();
    if (didTappedMoreDetails) didTappedMoreDetails(indexPath);
}

void OffersCell::layoutSubviews() {
    kit::TableViewCell::layoutSubviews();
    // Only the parts are placed in a layout pass. The returned height is dropped, and the cell's
    // own frame is left to fitToTexts() and the table.
    arrangeCard(bounds().width());
}

// Keeps the cell's origin and width and replaces only its height.
void OffersCell::fitToTexts() {
    kit::Rect f = frame();
    f.size.height = arrangeCard(f.width());
    setFrame(f);
}

// Places the card's parts from top to bottom for a row of this width and returns the height the
// row needs. At a width of 375 the card is 343 wide and its texts 319. With a header 20 high and a
// description 40 high, the buttons start at 116 and end at 146, the collapsed card is 154 high and
// the row 170.
double OffersCell::arrangeCard(double width) {
    const double cardWidth = width - 2 * cardInsetX;
    const double textWidth = cardWidth - 2 * cardPadding;
    double y = cardPadding + 24 + 8;  // below the badge
    // Places one label at the running `y` and moves `y` past it. The height is rounded up so that
    // a fraction of a point doesn't cut off the last line. A missing label takes no room, not even
    // its gap.
    const auto stack = [&](const std::weak_ptr<kit::Label>& outlet, double gapBelow) {
        with(outlet, [&](kit::Label& l) {
            const double height = std::ceil(l.sizeThatFits(kit::Size{textWidth, 0}).height);
            l.setFrame(kit::Rect(cardPadding, y, textWidth, height));
            y += height + gapBelow;
        });
    };
    stack(msgHeaderLbl, 4);
    stack(msgDescLbl, 8);
    // The buttons take their titles' widths (the wider of More and Less Details, so that the row keeps
    // still when toggled), Apply first; what is left goes to More Details, whose title may then take
    // two lines, and the buttons grow to their titles' height.
    auto apply = applyBtn.lock();
    auto more = moreDetailsBtn.lock();
    // The title plus 8 on each side, at least 88, but never more than half the text width. With
    // 319 to share, a title of 40 gives 88, one of 100 gives 116, and one of 200 is held at 159.5.
    const double applyW =
        apply ? std::min(std::max(applyWidth, widestTitle(*apply) + 2 * titlePadding), textWidth / 2)
              : applyWidth;
    // The cap wins over the least width of 120. With 319 to share and Apply at 88, More Details
    // can have up to 223, which ends 8 before Apply.
    const double moreW = more ? std::min(std::max(moreDetailsWidth, widestTitle(*more) + 2 * titlePadding),
                                         textWidth - applyW - buttonGap)
                              : moreDetailsWidth;
    // Heights are measured at the final widths, since a title held to a narrower button may wrap.
    // Both buttons get the greater height, so their edges line up.
    double buttonsHeight = buttonHeight;
    if (apply) buttonsHeight = std::max(buttonsHeight, titleHeightAt(*apply, applyW));
    if (more) buttonsHeight = std::max(buttonsHeight, titleHeightAt(*more, moreW));
    if (more) more->setFrame(kit::Rect(cardPadding, y, moreW, buttonsHeight));
    // Apply is set against the card's right padding: in a card 343 wide, a button of 88 runs from
    // 243 to 331.
    if (apply) apply->setFrame(kit::Rect(cardWidth - cardPadding - applyW, y, applyW, buttonsHeight));
    y += buttonsHeight;
    // Hidden terms still get their place below the buttons, outside the card.
    const bool expanded = more && more->isSelected();
    // Taken before the terms are stacked, because `y` moves on past them whether they are shown or
    // not.
    const double cardBottom = y + 8;
    y += 8;
    stack(termsAndConTitle, 4);
    stack(termsAndConLbl, 0);
    // An open card reaches 8 below the terms. Continuing the example of a collapsed card 154 high,
    // a terms title of 20 and terms of 60 bring `y` to 238, so the card becomes 246 and the row
    // 262.
    const double cardHeight = expanded ? y + 8 : cardBottom;
    with(containerView,
         [&](kit::View& card) { card.setFrame(kit::Rect(cardInsetX, cardInsetY, cardWidth, cardHeight)); });
    return cardHeight + 2 * cardInsetY;
}

// ---- PromotionViewController ----

// Built at the screen's size, as the other sheets are; every part is placed again from the size the
// sheet is given, the window it is presented in or the checkout screen it slides over.
void PromotionViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Application::shared().screenBounds());
    root->setIdentifier("PromotionViewController");
    auto content = addPart(*root, contentView, "contentView", kit::Rect());
    // A heading longer than its line takes more, and the sheet's parts below move down.
    addPart(*content, headerLbl, "headerLbl", kit::Rect())->setNumberOfLines(0);
    addPart(*content, closeBtn, "closeBtn", kit::Rect())->setTitle("\u2715");
    addPart(*content, border, "border", kit::Rect());
    auto holder = addPart(*content, holderView, "holderView", kit::Rect());
    auto box = addPart(*holder, textFieldHolderView, "textFieldHolderView", kit::Rect());
    box->setBorderWidth(1);
    box->setCornerRadius(4);
    addPart(*box, textField, "textField", kit::Rect());
    addPart(*box, applyBtn, "applyBtn", kit::Rect());
    addPart(*holder, couponErrLbl, "couponErrLbl", kit::Rect());
    auto offersHalf = addPart(*content, offersHolderV, "offersHolderV", kit::Rect());
    addPart(*offersHalf, offerBtn, "offerBtn", kit::Rect());
    addPart(*offersHalf, offerBtnBorder, "offerBtnBorder", kit::Rect());
    auto couponsHalf = addPart(*content, couponsHolderV, "couponsHolderV", kit::Rect());
    addPart(*couponsHalf, couponsBtn, "couponsBtn", kit::Rect());
    addPart(*couponsHalf, couponsBtnBorder, "couponsBtnBorder", kit::Rect());
    addPart(*content, viewAllOffersBtn, "viewAllOffersBtn", kit::Rect());
    auto table = addPart(*content, tableView, "tableView", kit::Rect());
    // cellForRowAt() asks for its cells by this identifier, so the class has to be registered
    // before the table first wants a row.
    table->registerCellClass<OffersCell>(OffersCell::reuseIdentifier);
    table->setRowHeight(kit::TableView::automaticDimension);
    setView(root);
    // Comes after setView(), as arrangeParts() returns at once while there is no loaded view.
    // Titles and fonts are set later, in viewDidLoad(), and are measured by the layout passes that
    // follow.
    arrangeParts();
}

void PromotionViewController::viewWillLayoutSubviews() { arrangeParts(); }

// Works out every frame from the root view's size, so it can be run again at any time. At 375 by
// 812 with a one-line heading, the white part is 752 high, the coupon box's holder starts at 49,
// the tabs at 145, View All Offers at 189 and the list at 221, which leaves the list 531.
void PromotionViewController::arrangeParts() {
    auto root = viewIfLoaded();
    if (!root) return;
    const double width = root->bounds().width();
    const double contentHeight = std::max(0.0, root->bounds().height() - sheetTop);
    // Negative sizes become 0, so a very small sheet gives empty parts rather than inverted
    // frames.
    const auto set = [](const auto& outlet, double x, double y, double w, double h) {
        if (auto v = outlet.lock()) v->setFrame(kit::Rect(x, y, std::max(0.0, w), std::max(0.0, h)));
    };
    set(contentView, 0, sheetTop, width, contentHeight);

    // The 72 is the left margin of 16, the 48 from the close button's left edge to the sheet's
    // right edge, and a gap of 8 between the two.
    const double headingWidth = std::max(0.0, width - 72);
    auto heading = headerLbl.lock();
    // An empty heading still keeps its one line of 24. A heading measured at 44 puts everything
    // below it 20 lower, and the list loses those 20.
    const double headingTall =
        !heading || heading->text().empty()
            ? headingHeight
            : std::max(headingHeight, std::ceil(heading->sizeThatFits(kit::Size{headingWidth, 0}).height));
    set(headerLbl, 16, headingTop, headingWidth, headingTall);
    set(closeBtn, width - 48, 6, 36, 36);
    // The parts below the heading, at their designed places moved down by the heading's growth.
    const double top = headingBar + headingTall - headingHeight;
    set(border, 0, top, width, 1);
    set(holderView, 0, top + 1, width, holderHeight);
    set(textFieldHolderView, 16, 12, width - 32, 44);
    set(couponErrLbl, 16, 60, width - 32, 20);
    const double tabsTop = top + 1 + holderHeight, half = width / 2;
    set(offersHolderV, 0, tabsTop, half, tabsHeight);
    set(couponsHolderV, half, tabsTop, half, tabsHeight);
    // Each button and its line are placed within their own half, so both start at x 0: 42 for the
    // button and 2 for the line under it.
    for (const auto& [tab, line] : {std::pair{offerBtn, offerBtnBorder}, {couponsBtn, couponsBtnBorder}}) {
        set(tab, 0, 0, half, tabsHeight - 2);
        set(line, 0, tabsHeight - 2, half, 2);
    }
    // The room for View All Offers is kept even when setHeader() has hidden the button, so the
    // list starts at the same place either way.
    const double allOffersTop = tabsTop + tabsHeight;
    set(viewAllOffersBtn, 16, allOffersTop, width - 32, allOffersHeight);

    // The list reaches the sheet's bottom. Its rows were measured at its width: at another width
    // they are measured again.
    const double listTop = allOffersTop + allOffersHeight;
    if (auto table = tableView.lock()) {
        // Read before the new frame is set, or the two widths would always match and the rows
        // would never be measured again.
        const double listWidth = table->frame().width();
        set(tableView, 0, listTop, width, contentHeight - listTop);
        // A table with no sections has no rows to measure, so it is left alone. A change of height
        // alone doesn't reload either, as the texts wrap by width.
        if (listWidth != width && table->numberOfSections() > 0) table->reloadData();
    }

    // The coupon box's Apply takes its title's width; the field what is left.
    auto box = textFieldHolderView.lock();
    auto apply = applyBtn.lock();
    if (box && apply) {
        // In a box 343 wide with Apply at its least width of 72, the button starts at 263 and the
        // field runs from 8 to 263.
        const double applyW = std::max(couponApplyWidth, widestTitle(*apply) + 2 * titlePadding);
        const double applyX = std::max(0.0, box->frame().width() - 8 - applyW);
        apply->setFrame(kit::Rect(applyX, 0, applyW, 44));
        if (auto field = textField.lock()) field->setFrame(kit::Rect(8, 0, std::max(0.0, applyX - 8), 44));
    }
}

void PromotionViewController::viewDidLoad() {
    // Letter case is ignored, and missing settings or a missing value count as off. The flag
    // governs both the tabs and the coupon rows.
    settingDisplayDiscountList =
        currentMerchantSettings &&
        kit::uppercased(currentMerchantSettings->settingDisplayDiscountList.value_or("")) == "Y";
    applyTheme();
    applyFonts();

    // The sheet must already be held by a shared pointer when its view loads, as
    // shared_from_this() needs an owner. The actions capture the weak pointer: they live in
    // buttons inside the sheet's own view tree, and a strong one would keep the sheet alive
    // through itself.
    auto self = std::static_pointer_cast<PromotionViewController>(shared_from_this());
    std::weak_ptr<PromotionViewController> weak = self;
    with(tableView, [&](kit::TableView& t) {
        t.setShowsVerticalScrollIndicator(false);
        t.setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        t.setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    });
    // The reference to `weak` lasts only as long as this function, so each action takes its own
    // copy.
    const auto connect = [&weak](const std::weak_ptr<kit::Button>& outlet,
                                 void (PromotionViewController::*action)()) {
        with(outlet, [&](kit::Button& b) {
            b.addAction(kit::ControlEvent::touchUpInside, [weak, action] {
                if (auto s = weak.lock()) (s.get()->*action)();
            });
        });
    };
    connect(closeBtn, &PromotionViewController::actionForCloseBtn);
    connect(applyBtn, &PromotionViewController::applyEnteredCoupon);
    connect(offerBtn, &PromotionViewController::actionForOffersBtn);
    connect(couponsBtn, &PromotionViewController::actionForCouponsBtn);
    connect(viewAllOffersBtn, &PromotionViewController::showAllOffers);
    with(textField, [&](kit::TextField& f) {
        f.addAction(kit::ControlEvent::editingChanged, [weak] {
            if (auto s = weak.lock()) s->textFieldDidChange();
        });
    });
}

void PromotionViewController::applyTheme() {
    const kit::Color app = ThemeManager::shared().appColor();
    // A clear root is what lets the checkout show in the strip above the white part.
    view()->setBackgroundColor(kit::Color::clear());
    with(contentView, [](kit::View& v) { v.setBackgroundColor(kit::Color::white()); });
    with(headerLbl, [](kit::Label& l) { l.setTextColor(paletteText()); });
    with(closeBtn, [](kit::Button& b) { b.titleLabel()->setTintColor(paletteText()); });
    with(border, [](kit::View& v) { v.setBackgroundColor(paletteBorder()); });
    with(holderView, [&](kit::View& v) { v.setBackgroundColor(app.withAlphaComponent(0.05)); });
    with(textFieldHolderView, [](kit::View& v) {
        v.setBackgroundColor(kit::Color::white());
        v.setBorderColor(paletteBorder());
    });
    with(applyBtn, [&](kit::Button& b) {
        b.titleLabel()->setTintColor(app);
        b.setTitle(localized("APPLY"));
    });
    with(textField, [](kit::TextField& f) {
        f.setTextColor(paletteText());
        f.setPlaceholder(localized("ENTER_COUPON_CODE"));
    });
    with(couponErrLbl, [](kit::Label& l) { l.setTextColor(kit::Color::systemRed()); });
    with(offerBtn, [&](kit::Button& b) {
        b.titleLabel()->setTintColor(app);
        b.setTitle(localized("OFFERS"));
        // The title colours belong to the button's states, so updateTabSelection() only has to
        // switch the selected state for them to follow.
        b.setTitleColor(app, kit::ControlState::selected);
        b.setTitleColor(paletteText(), kit::ControlState::normal);
    });
    with(offerBtnBorder, [&](kit::View& v) { v.setBackgroundColor(app); });
    with(couponsBtn, [&](kit::Button& b) {
        b.setTitle(localized("COUPONS"));
        b.setTitleColor(app, kit::ControlState::selected);
        b.setTitleColor(paletteText(), kit::ControlState::normal);
    });
    with(viewAllOffersBtn, [&](kit::Button& b) {
        b.setTitle(localized("VIEW_ALL_OFFERS"));
        b.titleLabel()->setTintColor(app);
    });
}

void PromotionViewController::applyFonts() {
    with(headerLbl, [](kit::Label& l) { l.setFont(openSansFont(AppFontWeight::semibold, 16)); });
    with(couponErrLbl, [](kit::Label& l) { l.setFont(openSansFont(AppFontWeight::regular, 12)); });
    // The list holds copies of the weak links, which still lead to the same buttons.
    for (const auto& button : {applyBtn, offerBtn, couponsBtn, viewAllOffersBtn})
        with(button, [](kit::Button& b) { b.setFont(openSansFont(AppFontWeight::semibold, 14)); });
}

// To be called after either list has changed: it picks the starting tab, sets the tabs' look and
// refills the table. Offers come first whenever there is at least one, otherwise the sheet starts
// on coupons.
void PromotionViewController::reloadOffers() {
    selectedPromotionType =
        promotionDataArray && !promotionDataArray->empty() ? PromotionType::OFFERS : PromotionType::COUPONS;
    // A list that is present but empty hides the tabs, as there is nothing to switch to. A list
    // that is absent doesn't hide them by itself.
    const bool hideTabs = !settingDisplayDiscountList || (discountDataArray && discountDataArray->empty()) ||
                          (promotionDataArray && promotionDataArray->empty());
    if (hideTabs) {
        with(offersHolderV, [](kit::View& v) { v.setHidden(true); });
        with(couponsHolderV, [](kit::View& v) { v.setHidden(true); });
    }
    updateTabSelection();
    with(tableView, [](kit::TableView& t) { t.reloadData(); });
}

// Brings the tabs into line with `selectedPromotionType` but doesn't touch the list; the callers
// reload the table afterwards.
void PromotionViewController::updateTabSelection() {
    const bool offers = selectedPromotionType == PromotionType::OFFERS;
    const kit::Color app = ThemeManager::shared().appColor();
    with(offerBtn, [&](kit::Button& b) { b.setSelected(offers); });
    with(couponsBtn, [&](kit::Button& b) { b.setSelected(!offers); });
    with(offerBtnBorder, [&](kit::View& v) { v.setBackgroundColor(offers ? app : kit::Color::clear()); });
    with(couponsBtnBorder, [&](kit::View& v) { v.setBackgroundColor(offers ? kit::Color::clear() : app); });
}

std::string PromotionViewController::paymentModeName(const std::string& code) {
    static const std::pair<const char*, const char*> names[] = {
        {"OPTCRDC", "CREDIT_CARD"},   {"OPTDBCRD", "DEBIT_CARD"},
        {"OPTNBK", "NETBANKING"},     {"OPTWLT", "WALLET"},
        {"OPTPL", "PAYLATER"},        {"OPTCASHC", "CASHCARD"},
        {"OPTMOBP", "MOBILEPAYMENT"}, {"OPTUPI", "UNIFIED_PAYMENT"},
        {"OPTBQR", "BHARATQR"},       {"OPTEMI", "EMI"},
        {"OPTNEFT", "NEFT_RTGS"},
    };
    // Codes must match exactly, letter case included: "OPTNBK" gives the localized "NETBANKING".
    // An unknown or empty code gives an empty name, and the offer's header then names no payment
    // mode.
    for (const auto& [option, key] : names)
        if (code == option) return localized(key);
    return "";
}

// Builds a row's words from the list of the selected tab. A missing list or a row beyond its end
// gives empty texts, not an error.
PromotionViewController::OfferText PromotionViewController::offerText(kit::IndexPath indexPath) const {
    OfferText text;
    // A negative row becomes a very large number here and so fails the same bounds checks as one
    // past the end.
    const auto row = static_cast<size_t>(indexPath.row);
    if (selectedPromotionType == PromotionType::COUPONS) {
        if (!discountDataArray || row >= discountDataArray->size()) return text;
        const auto& c = (*discountDataArray)[row];
        const std::string code = c.couponCode.value_or("");
        const std::string sign = recordSignAnyCaseINR(c.couponCurrency);
        const std::string type = c.couponDiscountType.value_or("");
        std::string discount;
        // The type chooses only the header's wording. A "PERC" coupon SAVE10 with percentage "10"
        // and final value "50" reads "Get 10% discount.", while its description still gives the
        // amount, 50 after the currency sign.
        if (type == "PERC")
            discount = c.couponDiscountPercentage.value_or("0.00") + "% discount";
        else if (type == "SHIP")
            discount = "SHIP discount";
        else
            discount = sign + c.couponFinalDiscountValue.value_or("") + " discount";
        text.name = "  " + code + "  ";
        text.header = "Get " + discount + ".";
        text.description = "Use code " + code + " & get " + sign +
                           c.couponFinalDiscountValue.value_or("0.00") + " discount.";
        // Coupons return with `terms` empty; only offers carry terms.
        return text;
    }
    if (!promotionDataArray || row >= promotionDataArray->size()) return text;
    const auto& o = (*promotionDataArray)[row];
    const std::string sign = recordSignAnyCaseINR(o.promoCurr);
    // Lowercased because it stands in mid-sentence, as in "10% cashback".
    const std::string kind = kit::lowercased(o.promoType.value_or(""));
    std::string discount;
    if (kit::uppercased(o.promoDiscountType.value_or("")) == "PERC")
        discount = o.promoDiscountPercentage.value_or("0.00") + "% " + kind;
    else
        discount = sign + o.promoFinalDiscount.value_or("0.0") + " " + kind;
    std::string cards;
    // The card names come joined by bars: "Visa|Master" becomes "Visa, Master". Empty pieces are
    // skipped, so a doubled or trailing bar leaves no stray comma.
    for (const auto& name : kit::split(o.promoCardName.value_or(""), "|")) {
        if (name.empty()) continue;
        if (!cards.empty()) cards += ", ";
        cards += name;
    }
    text.name = "  " + o.promoName.value_or("") + "  ";
    text.header =
        "Get " + discount + " using " + cards + " " + paymentModeName(o.promoPayOptType.value_or("")) + ".";
    text.description = "Use code " + o.promoCode.value_or("") + " & get " + sign +
                       o.promoFinalDiscount.value_or("0.00") + " " + kind + ".";
    text.terms = o.promoTermCondition.value_or("");
    return text;
}

// The row is looked up in the list of the tab selected now, so that list must be the one the table
// shows; the tab actions keep this by reloading at every switch. Without a path or a delegate, or
// with a row out of range, nothing happens.
void PromotionViewController::applyOffer(std::optional<kit::IndexPath> indexPath) {
    auto d = delegate.lock();
    if (!indexPath || !d) return;
    const auto row = static_cast<size_t>(indexPath->row);
    if (selectedPromotionType == PromotionType::COUPONS) {
        if (discountDataArray && row < discountDataArray->size())
            d->applyDiscountCoupon((*discountDataArray)[row]);
    } else if (promotionDataArray && row < promotionDataArray->size()) {
        d->applyPromotion((*promotionDataArray)[row]);
    }
}

// Looks the typed code up in the sheet's own coupons, ignoring surrounding blanks and letter case:
// " save10 " finds "SAVE10". If two coupons share a code, the first is applied.
void PromotionViewController::applyEnteredCoupon() {
    auto field = textField.lock();
    const std::string typed = kit::uppercased(kit::trimmed(field ? field->text() : ""));
    if (!typed.empty() && discountDataArray) {
        for (const auto& coupon : *discountDataArray) {
            if (!coupon.couponCode || kit::uppercased(*coupon.couponCode) != typed) continue;
            if (auto d = delegate.lock()) d->applyDiscountCoupon(coupon);
            // A match ends the search even when the delegate has gone, so a known code never
            // brings up the error text.
            return;
        }
    }
    // Reached by an empty field, a missing coupon list and an unknown code alike.
    with(couponErrLbl, [](kit::Label& l) { l.setText(localized("INVALID_COUPON_CODE")); });
}

void PromotionViewController::showAllOffers() {
    auto d = delegate.lock();
    // The full list replaces the one the sheet was given. With no delegate the list becomes
    // absent, and reloadOffers() then goes to the coupons.
    promotionDataArray = d ? std::optional(d->allPromotions()) : std::nullopt;
    with(headerLbl, [](kit::Label& l) { l.setText(localized("APPLY_COUPONS_OFFERS")); });
    reloadOffers();
}

// Needs a loaded view, since the text goes straight into the label and isn't stored.
// `allOffersShown` is about the button: true shows View All Offers, false hides it.
void PromotionViewController::setHeader(const std::string& text, bool allOffersShown) {
    with(headerLbl, [&](kit::Label& l) { l.setText(text); });
    with(viewAllOffersBtn, [&](kit::Button& b) { b.setHidden(!allOffersShown); });
}

// The update block is empty on purpose: no row is added or removed, and the table only takes the
// rows' heights anew. Reloading instead would fill the cells again.
void PromotionViewController::updateRowHeights() {
    with(tableView, [](kit::TableView& t) {
        t.beginUpdates();
        t.endUpdates();
    });
}

// The sheet doesn't close itself; the delegate takes it away, and without one the button does
// nothing.
void PromotionViewController::actionForCloseBtn() {
    if (auto d = delegate.lock()) d->dismissPromotions();
}

void PromotionViewController::actionForOffersBtn() {
    // Set first, because the tab colours, the row count and the rows' texts are all read from it.
    selectedPromotionType = PromotionType::OFFERS;
    updateTabSelection();
    with(tableView, [](kit::TableView& t) { t.reloadData(); });
}

void PromotionViewController::actionForCouponsBtn() {
    selectedPromotionType = PromotionType::COUPONS;
    updateTabSelection();
    // The rows on show still belong to the other list until this reload, and a tap on Apply is
    // looked up in the selected one.
    with(tableView, [](kit::TableView& t) { t.reloadData(); });
}

void PromotionViewController::textFieldDidChange() {
    // An error about the previous code would be misleading once the text has changed.
    with(couponErrLbl, [](kit::Label& l) { l.setText(""); });
}

int PromotionViewController::numberOfRowsInSection(kit::TableView&, int) {
    // Offers are listed whatever the discount setting says; only the coupons depend on it.
    if (selectedPromotionType == PromotionType::OFFERS)
        return promotionDataArray ? static_cast<int>(promotionDataArray->size()) : 0;
    // With the setting off the coupons stay unlisted even if the list has entries, though a typed
    // code is still looked up among them.
    if (!settingDisplayDiscountList || !discountDataArray) return 0;
    return static_cast<int>(discountDataArray->size());
}

std::shared_ptr<kit::TableViewCell> PromotionViewController::cellForRowAt(kit::TableView& table,
                                                                          kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<OffersCell>(OffersCell::reuseIdentifier);
    // Happens only if no OffersCell can be had under this identifier; loadView() registers the
    // class for it.
    if (!cell) {
        std::fprintf(stderr, "Unexpected OffersCell\n");
        return nullptr;
    }
    // Filled at the list's width, so that the row takes the height its texts need there.
    cell->setFrame(kit::Rect(0, 0, table.bounds().width(), cell->frame().height()));
    const auto text = offerText(indexPath);
    // Comes after the cell has its width, as the texts wrap to it: filled at another width, the
    // row would take the wrong height.
    cell->configure(text.name, text.header, text.description, text.terms, indexPath);
    std::weak_ptr<PromotionViewController> weak =
        std::static_pointer_cast<PromotionViewController>(shared_from_this());
    // Both callbacks are set on every fill, replacing those of the cell's earlier use. They hold
    // the sheet weakly, because the sheet's table holds the cells.
    cell->promoApplyForIndexPath = [weak](std::optional<kit::IndexPath> path) {
        if (auto s = weak.lock()) s->applyOffer(path);
    };
    // The path isn't needed: the update goes through the whole table, as the rows below an opened
    // one have to move too.
    cell->didTappedMoreDetails = [weak](std::optional<kit::IndexPath>) {
        if (auto s = weak.lock()) s->updateRowHeights();
    };
    return cell;
}

std::optional<double> PromotionViewController::heightForRowAt(kit::TableView&, kit::IndexPath) {
    // Leaves the height to the cell, which fitToTexts() has sized, in agreement with the row
    // height set in loadView().
    return kit::TableView::automaticDimension;
}

}  // namespace korvanta
