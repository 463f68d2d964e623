// MainSBViewController: the designed view of the "MainSB" storyboard (header, step container and
// bottom bar) with its outlets and header actions, and the storyboard itself.
#include <algorithm>
#include <cmath>

#include "kit/Application.h"
#include "kit/Button.h"
#include "kit/GestureRecognizer.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/NoDestructor.h"
#include "kit/StackView.h"
#include "kit/Storyboard.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

using kit::LayoutConstraint;

// The header: the merchant's details over the title bar, whose title takes the lines it needs.
constexpr double detailsHeight = 96, titleBarHeight = 44, titleLineHeight = 28;
// The order id's line in the merchant's details and the parameter and countdown under it, which move
// down as far as the id grows past the parameter's top.
constexpr double orderIdTop = 36, orderIdHeight = 18, parameterTop = 56, timerTop = 74;
// The logo's box, the least the merchant's initials take in its place, and the merchant's texts
// beside it.
constexpr double logoSide = 48, logoLeft = 16, beside = 8;
// Where the merchant's texts end, from the screen's right edge: the name before the language box,
// the order id and the parameter before the close button.
constexpr double nameEnd = 140, detailEnd = 108;
// The amount bar: the amount and the order summary link on the left, the pay button on the right,
// each 16 points from its edge and from the other; the pay title keeps `payPadding` on each side.
constexpr double barMargin = 16, payPadding = 12, viewDetailsWidth = 96, arrowWidth = 12, arrowGap = 4;

template <class T>
std::shared_ptr<T> make(const char* identifier, std::weak_ptr<T>& outlet) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    outlet = view;
    return view;
}

// Pins `view` inside `parent` at a place: left, top, width, height; the pins are returned so that
// the layout may move them after texts.
ViewPins place(kit::View& parent, const std::shared_ptr<kit::View>& view, double x, double y, double width,
               double height) {
    parent.addSubview(view);
    ViewPins pins{
        view->leadingAnchor().constraintEqualTo(parent.leadingAnchor(), x),
        view->topAnchor().constraintEqualTo(parent.topAnchor(), y),
        view->widthAnchor().constraintEqualToConstant(width),
        view->heightAnchor().constraintEqualToConstant(height),
    };
    LayoutConstraint::activate({pins.leading, pins.top, pins.width, pins.height});
    return pins;
}

// The width a label's text takes on one line, whole points.
double oneLineWidth(const std::weak_ptr<kit::Label>& outlet) {
    auto label = outlet.lock();
    return label && !label->text().empty() ? std::ceil(label->intrinsicContentSize().width) : 0;
}

// Pins `view` to the full width of `parent`, from `top` with a fixed height.
kit::LayoutConstraintPtr band(kit::View& parent, const std::shared_ptr<kit::View>& view, double top,
                              double height) {
    parent.addSubview(view);
    auto tall = view->heightAnchor().constraintEqualToConstant(height);
    LayoutConstraint::activate({
        view->leadingAnchor().constraintEqualTo(parent.leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(parent.trailingAnchor()),
        view->topAnchor().constraintEqualTo(parent.topAnchor(), top),
        tall,
    });
    return tall;
}

}  // namespace

void MainSBViewController::loadView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    const double width = screen.width;
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, width, screen.height));
    root->setIdentifier("MainSBViewController");

    // ---- Header: merchant details over the title bar ----
    auto header = make("headerView", headerView);
    places_.headerHeight = band(*root, header, 0, detailsHeight + titleBarHeight);

    auto details = make("MerchantDetailsView", MerchantDetailsView);
    places_.detailsHeight = band(*header, details, 0, detailsHeight);
    place(*details, make("companyLogoImageV", companyLogoImageV), logoLeft, 16, logoSide, logoSide);
    places_.initials =
        place(*details, make("logoImageNameLbl", logoImageNameLbl), logoLeft, 16, logoSide, logoSide);
    constexpr double column = logoLeft + logoSide + beside;
    places_.name =
        place(*details, make("legalEntityName", legalEntityName), column, 12, width - nameEnd - column, 22);
    places_.orderId = place(*details, make("orderIdNumber", orderIdNumber), column, orderIdTop,
                            width - detailEnd - column, orderIdHeight);
    // The customer quotes the whole id: beside wide initials it takes a second line.
    orderIdNumber.lock()->setNumberOfLines(0);
    places_.parameter = place(*details, make("merchantParamDisplayedLbl", merchantParamDisplayedLbl), column,
                              parameterTop, width - detailEnd - column, 18);

    auto timerHolder = make("timerHolderV", timerHolderV);
    places_.timer = place(*details, timerHolder, column, timerTop, 120, 20);
    place(*timerHolder, make("stopwatchIcon", stopwatchIcon), 0, 2, 16, 16);
    place(*timerHolder, make("timerLbl", timerLbl), 20, 0, 100, 20);

    auto language = make("languageView", languageView);
    // Wide enough for the longest own name of a language at 12 points, then the arrow.
    place(*details, language, width - 132, 12, 92, 24);
    place(*language, make("currLanguageName", currLanguageName), 6, 2, 64, 20);
    place(*language, make("languageDropDownIcon", languageDropDownIcon), 74, 6, 12, 12);

    place(*details, make("closeBtnImageV", closeBtnImageV), width - 32, 14, 20, 20);
    place(*details, make("closeBtn", closeBtn), width - 40, 6, 36, 36);

    auto backHolder = make("backBtnV", backBtnV);
    places_.back = place(*header, backHolder, 8, detailsHeight + 4, 36, 36);
    place(*backHolder, make("backBtnImageV", backBtnImageV), 8, 8, 20, 20);
    place(*backHolder, make("backBtn", backBtn), 0, 0, 36, 36);
    places_.title =
        place(*header, make("titleLbl", titleLbl), 52, detailsHeight + 8, width - 148, titleLineHeight);
    // A title too long for its line takes a second one, and the title bar grows with it.
    titleLbl.lock()->setNumberOfLines(0);
    places_.upiTitle =
        place(*header, make("upiTitleImageV", upiTitleImageV), width - 92, detailsHeight + 8, 40, 28);
    auto accountHolder = make("accountBtnV", accountBtnV);
    places_.account = place(*header, accountHolder, width - 44, detailsHeight + 4, 36, 36);
    place(*accountHolder, make("accountBtnImageV", accountBtnImageV), 8, 8, 20, 20);
    place(*accountHolder, make("accountBtn", accountBtn), 0, 0, 36, 36);

    // ---- Bottom bar: offers strip, amount with the summary link, pay button ----
    constexpr double promoHeight = 36, barHeight = 72, bottomHeight = promoHeight + barHeight;
    auto bottom = make("bottomView", bottomView);
    root->addSubview(bottom);
    LayoutConstraint::activate({
        bottom->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        bottom->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        bottom->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        bottom->heightAnchor().constraintEqualToConstant(bottomHeight),
    });

    // The strip holds its text and buttons, so that hiding it hides them and nothing lies over them.
    auto strip = make("promotionView", promotionView);
    band(*bottom, strip, 0, promoHeight);
    auto promoStack = make("promoHolderStackV", promoHolderStackV);
    promoStack->setAxis(kit::LayoutAxis::horizontal);
    promoStack->setSpacing(8);
    band(*strip, promoStack, 0, promoHeight);
    auto offers = make("offersImageView", offersImageView);
    auto promoLabel = make("promoCodeLbl", promoCodeLbl);
    auto removeImage = make("removePromotionsImageV", removePromotionsImageV);
    // Fixed widths, not those of the image or the text: the text takes what is left and truncates
    // there, so that the mark after it (the remove cross or the chevron) always ends 16 points from
    // the edge, in the middle of the remove button, whatever the code or the language.
    constexpr double offersWidth = 24, markWidth = 16, markInset = 16;
    const double labelWidth =
        std::max(0.0, width - offersWidth - markWidth - markInset - 2 * promoStack->spacing());
    promoLabel->setLineBreakMode(kit::LineBreakMode::truncatingTail);
    for (const auto& [v, length] : {std::pair<std::shared_ptr<kit::View>, double>{offers, offersWidth},
                                    {promoLabel, labelWidth},
                                    {removeImage, markWidth}}) {
        v->setFrame(kit::Rect(0, 0, length, promoHeight));
        promoStack->addArrangedSubview(v);
        v->widthAnchor().constraintEqualToConstant(length)->setActive(true);
    }
    // The two strip buttons lie over the whole strip: one chooses an offer, the other removes it.
    band(*strip, make("selectPromotionBtn", selectPromotionBtn), 0, promoHeight);
    place(*strip, make("removePromotionBtn", removePromotionBtn), width - 48, 0, 48, promoHeight);

    band(*bottom, make("bottomBorder", bottomBorder), promoHeight, 1);
    places_.amount =
        place(*bottom, make("orderAmtLbl", orderAmtLbl), 16, promoHeight + 10, width / 2 - 24, 24);
    places_.viewDetails = place(*bottom, make("viewDetailsLbl", viewDetailsLbl), barMargin, promoHeight + 36,
                                viewDetailsWidth, 20);
    places_.viewDetailsArrow = place(*bottom, make("viewDetailsImageV", viewDetailsImageV),
                                     barMargin + viewDetailsWidth, promoHeight + 40, arrowWidth, arrowWidth);
    places_.viewDetailsButton = place(*bottom, make("viewDetailsBtn", viewDetailsBtn), barMargin,
                                      promoHeight + 34, viewDetailsWidth + arrowWidth + arrowGap, 24);
    auto pay = make("payBtn", payBtn);
    pay->setCornerRadius(6);
    // A title wider than the room the amount leaves takes a second line.
    pay->titleLabel()->setNumberOfLines(2);
    places_.pay = place(*bottom, pay, width / 2 + 8, promoHeight + 12, width / 2 - 24, 48);

    // ---- The step container between them ----
    auto container = make("containerView", containerView);
    root->addSubview(container);
    places_.containerTop =
        container->topAnchor().constraintEqualTo(root->topAnchor(), detailsHeight + titleBarHeight);
    LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        container->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        // Pinned to the root rather than to its neighbours, whose own places then stay fixed.
        places_.containerTop,
        container->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -bottomHeight),
    });

    setView(root);
    places_.screenWidth = width;
    stepHost_.attach(containerView, {titleLbl, backBtnV, accountBtnV, upiTitleImageV, payBtn});
    connectHeaderActions();
}

// The places that follow the texts, measured again before each layout of the screen: the designed
// sizes are the least each part takes.
void MainSBViewController::viewWillLayoutSubviews() {
    if (!places_.pay.width) return;  // the designed view is not loaded
    const double width = places_.screenWidth;

    // The merchant's initials take their text's width beside the logo's box, and the merchant's
    // texts start after them.
    auto initials = logoImageNameLbl.lock();
    const double initialsWidth =
        initials && !initials->isHidden() ? std::max(logoSide, oneLineWidth(logoImageNameLbl)) : logoSide;
    places_.initials.width->setConstant(initialsWidth);
    const double column = logoLeft + initialsWidth + beside;
    for (const auto& [pins, end] : {std::pair<const ViewPins*, double>{&places_.name, nameEnd},
                                    {&places_.orderId, detailEnd},
                                    {&places_.parameter, detailEnd}}) {
        pins->leading->setConstant(column);
        pins->width->setConstant(std::max(0.0, width - end - column));
    }
    places_.timer.leading->setConstant(column);

    // The order id takes the height its lines need at that width (two beside wide initials, a taller
    // line in some scripts); the parameter, the countdown and the title bar below move down as far
    // as it reaches past the parameter's top, and the merchant's details grow with them.
    auto id = orderIdNumber.lock();
    const double idWidth = places_.orderId.width->constant();
    const double idHeight =
        id && !id->text().empty()
            ? std::max(orderIdHeight, std::ceil(id->sizeThatFits(kit::Size{idWidth, 0}).height))
            : orderIdHeight;
    places_.orderId.height->setConstant(idHeight);
    const double down = std::max(0.0, orderIdTop + idHeight - parameterTop);
    places_.parameter.top->setConstant(parameterTop + down);
    places_.timer.top->setConstant(timerTop + down);
    const double details = detailsHeight + down;
    places_.detailsHeight->setConstant(details);

    // The title takes the lines it needs at its width; the title bar grows with it, its buttons
    // in its middle. A hidden title (the UPI logo in its place) leaves the bar as designed.
    auto title = titleLbl.lock();
    const double titleWidth = places_.title.width->constant();
    const double lines = title && !title->isHidden() && !title->text().empty()
                             ? std::ceil(title->sizeThatFits(kit::Size{titleWidth, 0}).height)
                             : 0;
    const double shownTitle = std::max(titleLineHeight, lines);
    const double bar = std::max(titleBarHeight, shownTitle + 16);
    const double lift = (bar - titleBarHeight) / 2;
    places_.title.height->setConstant(shownTitle);
    places_.title.top->setConstant(details + (bar - shownTitle) / 2);
    places_.back.top->setConstant(details + 4 + lift);
    places_.account.top->setConstant(details + 4 + lift);
    places_.upiTitle.top->setConstant(details + 8 + lift);
    places_.headerHeight->setConstant(details + bar);
    places_.containerTop->setConstant(details + bar);

    // The amount bar: the order summary link takes its text's width; the pay button takes its
    // title's width, out of what the amount and the link leave it.
    const double link = std::max(viewDetailsWidth, oneLineWidth(viewDetailsLbl));
    places_.viewDetails.width->setConstant(link);
    places_.viewDetailsArrow.leading->setConstant(barMargin + link);
    places_.viewDetailsButton.width->setConstant(link + arrowWidth + arrowGap);
    const double left = std::max(oneLineWidth(orderAmtLbl), link + arrowWidth + arrowGap);
    const double room = width - 3 * barMargin - left;
    auto pay = payBtn.lock();
    const auto payTitle = pay ? pay->currentTitle() : std::nullopt;
    const double titleNeeds =
        payTitle && !payTitle->empty()
            ? std::ceil(pay->titleLabel()->intrinsicContentSize().width) + 2 * payPadding
            : 0;
    const double designed = width / 2 - 24;
    const double payWidth = std::max(0.0, std::min(std::max(designed, titleNeeds), room));
    const double payLeft = width - barMargin - payWidth;
    places_.pay.leading->setConstant(payLeft);
    places_.pay.width->setConstant(payWidth);
    places_.amount.width->setConstant(std::max(0.0, payLeft - 2 * barMargin));
}

// The header's buttons call the screen's actions while the screen lives.
void MainSBViewController::connectHeaderActions() {
    auto weakSelf = this->weakSelf();
    auto connect = [&](const std::weak_ptr<kit::Button>& outlet, void (MainSBViewController::*action)()) {
        if (auto button = outlet.lock()) {
            button->addAction(kit::ControlEvent::touchUpInside, [weakSelf, action] {
                if (auto self = weakSelf.lock()) (self.get()->*action)();
            });
        }
    };
    connect(closeBtn, &MainSBViewController::actionForCloseButton);
    connect(backBtn, &MainSBViewController::actionForBackBtn);
    connect(payBtn, &MainSBViewController::actionForPayBtn);
    connect(viewDetailsBtn, &MainSBViewController::actionForViewDetails);
    connect(accountBtn, &MainSBViewController::actionForAccountBtn);
    // The offer banner's buttons belong to the offers flow.
    auto connectOffers = [&](const std::weak_ptr<kit::Button>& outlet, void (OffersFlow::*action)()) {
        if (auto button = outlet.lock()) {
            button->addAction(kit::ControlEvent::touchUpInside, [weakSelf, action] {
                if (auto self = weakSelf.lock()) (self->offersFlow().*action)();
            });
        }
    };
    connectOffers(selectPromotionBtn, &OffersFlow::actionForPromotionBtn);
    connectOffers(removePromotionBtn, &OffersFlow::actionForRemovePromotions);
    // The language box is tapped as a whole.
    if (auto language = languageView.lock()) {
        kit::addGestureRecognizer(
            language, std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
                if (auto self = weakSelf.lock()) self->actionForLanguageChange();
            }));
    }
}

const std::shared_ptr<kit::Storyboard>& mainSBStoryboard() {
    static const kit::NoDestructor<std::shared_ptr<kit::Storyboard>> sb([] {
        registerMainSBScreens();
        return storyboard("MainSB");
    }());
    return *sb;
}

}  // namespace korvanta
