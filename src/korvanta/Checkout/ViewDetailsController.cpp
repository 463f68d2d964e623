// ViewDetailsController: the order-summary sheet's layout, theme and figures.
#include "korvanta/Checkout/ViewDetailsController.h"

#include <algorithm>
#include <cmath>

#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/GestureRecognizer.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds the order summary sheet in code, fills it from a map of figures and passes close requests
// to the delegate. loadView creates the view tree and stores weak links into it; viewDidLoad then
// starts the slide-in, sets fonts and fixed titles through setupUI and adds the tap on the dimmed
// area. setData writes the amounts, hides what has no figure and ends in layOutRows, which
// measures the texts and sets the panel's height. Measuring depends on those fonts and titles, so
// setData belongs after viewDidLoad; before loadView the links are empty and it changes nothing.
constexpr double panelHeight = 360;
constexpr double rowHeight = 28;
constexpr double rowSpacing = 8;
// Equal to the start of y in loadView: the header's 50 and a gap of 16. Both places have to change
// together, or the first fill shifts the rows.
constexpr double firstRowTop = 66;
// The total's row and the room the panel keeps below it.
constexpr double totalHeight = 32;
// With every row at its least height the panel comes to panelHeight again: 66 + 6 * (28 + 8) = 282
// for the separator, then 9 + 32 for the total and 37 below make 360.
constexpr double belowTotal = 37;

// A row of the summary: its title on the left, its amount on the right.
std::shared_ptr<kit::StackView> addRow(kit::View& panel, const std::string& id, double y, double width,
                                       const std::string& titleId, const std::string& amountId,
                                       std::weak_ptr<kit::Label>& title, std::weak_ptr<kit::Label>& amount) {
    auto row = addStepScreenPart<kit::StackView>(panel, id);
    row->setFrame(kit::Rect(16, y, width - 32, rowHeight));
    row->setDistribution(kit::StackView::Distribution::fillEqually);
    auto titleLabel = std::make_shared<kit::Label>();
    titleLabel->setIdentifier(titleId);
    titleLabel->setNumberOfLines(0);
    auto amountLabel = std::make_shared<kit::Label>();
    amountLabel->setIdentifier(amountId);
    amountLabel->setTextAlignment(kit::TextAlignment::right);
    row->addArrangedSubview(titleLabel);
    row->addArrangedSubview(amountLabel);
    title = titleLabel;
    amount = amountLabel;
    return row;
}

// An absent colour leaves the label's present one and still sets the font; an expired link is
// skipped.
void style(const std::weak_ptr<kit::Label>& holder, const std::optional<kit::Color>& color,
           AppFontWeight weight, double size) {
    auto label = holder.lock();
    if (!label) return;
    if (color) label->setTextColor(*color);
    label->setFont(openSansFont(weight, size));
}

void show(const std::weak_ptr<kit::Label>& holder, const std::string& text) {
    if (auto label = holder.lock()) label->setText(text);
}

template <class V>
void hide(const std::weak_ptr<V>& holder, bool hidden = true) {
    if (auto view = holder.lock()) view->setHidden(hidden);
}

}  // namespace

// The sheet's layout: a dimmed full-screen view with the white panel at its bottom: the title bar, the
// order amount, fee, tax and discount rows, the cashback and surcharge lines, a separator and the
// total payable.
void ViewDetailsController::loadView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    const double width = screen.width;
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, width, screen.height));
    auto panel = std::make_shared<kit::View>(kit::Rect(0, screen.height - panelHeight, width, panelHeight));
    panel->setIdentifier("containerView");
    panel->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(panel);
    panelHeightConstraint_ = panel->heightAnchor().constraintEqualToConstant(panelHeight);
    // There is no top constraint: the bottom edge is pinned, so a larger height constant makes the
    // panel grow upwards.
    kit::LayoutConstraint::activate({
        panel->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        panel->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        panel->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        panelHeightConstraint_,
    });

    auto header = addStepScreenPart<kit::View>(*panel, "headerView");
    header->setFrame(kit::Rect(0, 0, width, 50));
    auto title = addStepScreenLabel(*header, "headerLbl");
    title->setFrame(kit::Rect(16, 0, width - 67, 50));
    auto close = addStepScreenPart<kit::Button>(*header, "closeBtn");
    close->setFrame(kit::Rect(width - 51, 7.5, 35, 35));
    close->setImage(kit::Image::systemNamed("xmark"));

    double y = 66;
    orderAmtStackV =
        addRow(*panel, "orderAmtStackV", y, width, "orderAmtTitle", "orderAmt", orderAmtTitle, orderAmt);
    // Each step adds 28 + 8 = 36 to y inside the call, so the tops run 66, 102, 138, 174 for the
    // rows and 210 and 246 for the two message lines.
    transFeeStackV = addRow(*panel, "transFeeStackV", y += rowHeight + 8, width, "transactionFeeTitle",
                            "transactionFee", transactionFeeTitle, transactionFee);
    serviceTaxStackV = addRow(*panel, "serviceTaxStackV", y += rowHeight + 8, width, "serviceTaxTitle",
                              "serviceTaxAmt", serviceTaxTitle, serviceTaxAmt);
    discountStackV = addRow(*panel, "discountStackV", y += rowHeight + 8, width, "discountTitle",
                            "discountAmt", discountTitle, discountAmt);
    auto cashBack = addStepScreenLabel(*panel, "cashBackMsgLbl");
    cashBack->setFrame(kit::Rect(16, y += rowHeight + 8, width - 32, rowHeight));
    cashBack->setNumberOfLines(0);
    auto surcharge = addStepScreenLabel(*panel, "surChargeMessageLbl");
    surcharge->setFrame(kit::Rect(16, y += rowHeight + 8, width - 32, rowHeight));
    surcharge->setNumberOfLines(0);
    auto border = addStepScreenPart<kit::View>(*panel, "bottomBorder");
    border->setFrame(kit::Rect(16, y += rowHeight + 8, width - 32, 1));
    auto total = addStepScreenPart<kit::StackView>(*panel, "totalStackV");
    total->setFrame(kit::Rect(16, y + 9, width - 32, 32));
    total->setDistribution(kit::StackView::Distribution::fillEqually);
    auto payable = std::make_shared<kit::Label>();
    payable->setIdentifier("totalPayableLbl");
    payable->setNumberOfLines(0);
    auto amount = std::make_shared<kit::Label>();
    amount->setIdentifier("totalAmountLbl");
    amount->setTextAlignment(kit::TextAlignment::right);
    total->addArrangedSubview(payable);
    total->addArrangedSubview(amount);

    // The members are weak links; the view tree owns the views. Nothing but this function holds
    // root until setView() takes it, so without that call the links would expire on return.
    containerView = panel;
    headerView = header;
    headerLbl = title;
    closeBtn = close;
    cashBackMsgLbl = cashBack;
    surChargeMessageLbl = surcharge;
    bottomBorder = border;
    totalPayableLbl = payable;
    totalAmountLbl = amount;
    totalStackV_ = total;

    // The button's action lives in the view tree that this controller owns, so a strong capture
    // would form a cycle and keep the sheet alive. shared_from_this() needs the controller to be
    // held by a shared_ptr already.
    std::weak_ptr<ViewDetailsController> weakSelf =
        std::static_pointer_cast<ViewDetailsController>(shared_from_this());
    close->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->actionForCloseBtn();
    });
    setView(root);
}

void ViewDetailsController::viewDidLoad() {
    std::weak_ptr<ViewDetailsController> weakSelf =
        std::static_pointer_cast<ViewDetailsController>(shared_from_this());
    kit::animate(0.3, 0, kit::animationCurveEaseOut, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->moveContainerOnScreen();
    });
    if (auto panel = containerView.lock()) {
        panel->setCornerRadius(18);
        panel->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);
        // Clips the header to the rounded corners; it spans the panel's full width, and its square
        // top corners would otherwise show.
        panel->setMasksToBounds(true);
    }
    setupUI();

    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->didTapToCloseController();
    });
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

void ViewDetailsController::setupUI() {
    const auto& theme = ThemeManager::shared();
    const auto& text = theme.textColor;
    const auto& offers = theme.offersColor;
    using W = AppFontWeight;

    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto panel = containerView.lock()) panel->setBackgroundColor(kit::Color::white());
    if (auto header = headerView.lock()) header->setBackgroundColor(theme.popupTopBackgroundColor);
    show(headerLbl, localized("ORDER_SUMMARY"));
    style(headerLbl, text, W::semibold, 16);
    if (auto close = closeBtn.lock()) close->titleLabel()->setTintColor(text);

    show(orderAmtTitle, localized("ORDER_AMOUNT"));
    style(orderAmtTitle, text, W::regular, 14);
    style(orderAmt, text, W::semibold, 14);
    show(transactionFeeTitle, localized("TRANSACTION_FEE"));
    style(transactionFeeTitle, text, W::regular, 14);
    style(transactionFee, text, W::semibold, 14);
    const auto& settings = currentMerchantSettings;
    // The title joins the localized word, a space and the merchant's serviceTax text, so a value
    // of "5%" adds " 5%". Without settings or without that value nothing follows the space.
    show(serviceTaxTitle, localized("TAX") + " " + (settings ? settings->serviceTax.value_or("") : ""));
    style(serviceTaxTitle, text, W::regular, 14);
    style(serviceTaxAmt, text, W::semibold, 14);
    style(discountTitle, offers, W::regular, 14);
    style(discountAmt, offers, W::semibold, 14);
    style(cashBackMsgLbl, offers, W::semibold, 14);
    style(surChargeMessageLbl, offers, W::regular, 14);
    if (auto border = bottomBorder.lock()) border->setBackgroundColor(theme.borderColor);
    show(totalPayableLbl, localized("TOTAL_PAYABLE"));
    style(totalPayableLbl, text, W::semibold, 16);
    style(totalAmountLbl, text, W::bold, 16);
}

// Presence of a key decides for the fee, tax and discount rows, not its value: an empty fee still
// shows its row. This method hides those rows but never shows them again, so it counts on a new
// sheet, where they start visible.
void ViewDetailsController::setData(const std::optional<Figures>& figures) {
    if (!figures) {
        show(totalAmountLbl, "");
        show(orderAmt, "");
        hide(transFeeStackV);
        hide(serviceTaxStackV);
        hide(discountStackV);
        show(cashBackMsgLbl, "");
        hide(cashBackMsgLbl);
        show(surChargeMessageLbl, "");
        hide(surChargeMessageLbl);
        layOutRows();
        return;
    }
    // Gives a pointer into the map, null for an absent key, so that absent and empty stay apart.
    // It is valid as long as the figures are.
    const auto value = [&](const char* key) -> const std::string* {
        auto found = figures->find(key);
        return found == figures->end() ? nullptr : &found->second;
    };

    const std::string* net = value("netAmt");
    show(totalAmountLbl, orderAmountText(currency, net ? *net : "0.00"));
    const std::string* gross = value("grossAmt");
    show(orderAmt, orderAmountText(currency, gross ? *gross : "0.00"));

    if (const auto* fee = value("transactionFee"))
        show(transactionFee, orderAmountText(currency, *fee));
    else
        hide(transFeeStackV);

    if (const auto* tax = value("serviceTax"))
        show(serviceTaxAmt, orderAmountText(currency, *tax));
    else
        hide(serviceTaxStackV);

    // The row's title comes from the promoType figure and is empty without it. The cashback line
    // is cleared, so a cashbackMessage that comes with a discount is not read.
    if (const auto* discount = value("promoDiscountValue")) {
        show(discountAmt, orderAmountText(currency, *discount));
        const auto* type = value("promoType");
        show(discountTitle, type ? *type : "");
        show(cashBackMsgLbl, "");
        hide(cashBackMsgLbl);
    } else {
        hide(discountStackV);
        if (const auto* cashback = value("cashbackMessage")) {
            show(cashBackMsgLbl, *cashback);
            hide(cashBackMsgLbl, false);
        } else {
            show(cashBackMsgLbl, "");
            hide(cashBackMsgLbl);
        }
    }

    const auto* surcharge = value("surChargeMessage");
    if (surcharge && !surcharge->empty()) {
        show(surChargeMessageLbl, *surcharge);
        hide(surChargeMessageLbl, false);
    } else {
        show(surChargeMessageLbl, "");
        hide(surChargeMessageLbl);
    }
    layOutRows();
}

void ViewDetailsController::layOutRows() {
    auto panel = containerView.lock();
    if (!panel) return;
    const double width = panel->frame().width() - 32;
    double y = firstRowTop;
    // y moves on even for a hidden or missing row, so hiding one leaves its gap and the rows below
    // keep their places.
    const auto place = [&](const std::shared_ptr<kit::View>& row, double height) {
        if (row) row->setFrame(kit::Rect(16, y, width, height));
        y += height + rowSpacing;
    };
    // The gateway's messages are shown whole: a shown line is as tall as its text wrapped at its width.
    const auto lineHeight = [&](const std::shared_ptr<kit::Label>& line) {
        if (!line || line->isHidden() || line->text().empty()) return rowHeight;
        // Rounded up so that the last line is not cut: a text 40.2 high gets 41 in place of 28,
        // which moves what follows down by 13.
        return std::max(rowHeight, std::ceil(line->sizeThatFits(kit::Size{width, 0}).height));
    };
    // A row's title takes the lines it needs in its half of the row, and the row grows with it.
    const auto titledHeight = [&](const std::weak_ptr<kit::Label>& title, double least) {
        auto label = title.lock();
        if (!label || label->text().empty()) return least;
        // Half the width, since the row splits evenly between title and amount: on a panel 375
        // wide the row is 343 and its title has 171.5 to wrap in.
        return std::max(least, std::ceil(label->sizeThatFits(kit::Size{width / 2, 0}).height));
    };
    place(orderAmtStackV.lock(), titledHeight(orderAmtTitle, rowHeight));
    place(transFeeStackV.lock(), titledHeight(transactionFeeTitle, rowHeight));
    place(serviceTaxStackV.lock(), titledHeight(serviceTaxTitle, rowHeight));
    place(discountStackV.lock(), titledHeight(discountTitle, rowHeight));
    auto cashBack = cashBackMsgLbl.lock();
    place(cashBack, lineHeight(cashBack));
    auto surcharge = surChargeMessageLbl.lock();
    place(surcharge, lineHeight(surcharge));
    if (auto border = bottomBorder.lock()) border->setFrame(kit::Rect(16, y, width, 1));
    const double total = titledHeight(totalPayableLbl, totalHeight);
    if (auto row = totalStackV_.lock()) row->setFrame(kit::Rect(16, y + 9, width, total));
    // Rows at their least height give 282 + 9 + 32 + 37 = 360; a cashback text of 41 in place of
    // 28 gives 373. The constraint is null until loadView has made it.
    if (panelHeightConstraint_) panelHeightConstraint_->setConstant(y + 9 + total + belowTotal);
}

void ViewDetailsController::moveContainerOnScreen() {
    if (auto panel = containerView.lock()) panel->setFrame(panel->bounds());
}

// viewIfLoaded() avoids building the view just to move it. In a root 800 high, a panel 360 high
// goes from 440 to 800, where none of it is visible. The animation is left to the caller.
void ViewDetailsController::moveContainerOffScreen() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

bool ViewDetailsController::isTouchOnOwnView(const kit::View* touched) const {
    return touched == viewIfLoaded().get();
}

// The sheet does not remove itself; it tells the delegate, and without one the press has no
// effect.
void ViewDetailsController::actionForCloseBtn() {
    if (auto d = delegate.lock()) d->didTappedOnCloseViewDetails();
}

void ViewDetailsController::didTapToCloseController() {
    if (auto d = delegate.lock()) d->didTappedOnCloseViewDetails();
}

}  // namespace korvanta
