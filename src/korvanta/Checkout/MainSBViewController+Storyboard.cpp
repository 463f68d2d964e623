// MainSBViewController: the designed view of the "MainSB" storyboard (header, step container and
// bottom bar) with its outlets and header actions, and the storyboard itself.
#include <algorithm>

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

template <class T>
std::shared_ptr<T> make(const char* identifier, std::weak_ptr<T>& outlet) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    outlet = view;
    return view;
}

// Pins `view` inside `parent` at a fixed place: left, top, width, height.
void place(kit::View& parent, const std::shared_ptr<kit::View>& view, double x, double y, double width,
           double height) {
    parent.addSubview(view);
    LayoutConstraint::activate({
        view->leadingAnchor().constraintEqualTo(parent.leadingAnchor(), x),
        view->topAnchor().constraintEqualTo(parent.topAnchor(), y),
        view->widthAnchor().constraintEqualToConstant(width),
        view->heightAnchor().constraintEqualToConstant(height),
    });
}

// Pins `view` to the full width of `parent`, from `top` with a fixed height.
void band(kit::View& parent, const std::shared_ptr<kit::View>& view, double top, double height) {
    parent.addSubview(view);
    LayoutConstraint::activate({
        view->leadingAnchor().constraintEqualTo(parent.leadingAnchor()),
        view->trailingAnchor().constraintEqualTo(parent.trailingAnchor()),
        view->topAnchor().constraintEqualTo(parent.topAnchor(), top),
        view->heightAnchor().constraintEqualToConstant(height),
    });
}

}  // namespace

void MainSBViewController::loadView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    const double width = screen.width;
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, width, screen.height));
    root->setIdentifier("MainSBViewController");

    // ---- Header: merchant details over the title bar ----
    constexpr double detailsHeight = 96, titleBarHeight = 44, headerHeight = detailsHeight + titleBarHeight;
    auto header = make("headerView", headerView);
    band(*root, header, 0, headerHeight);

    auto details = make("MerchantDetailsView", MerchantDetailsView);
    band(*header, details, 0, detailsHeight);
    place(*details, make("companyLogoImageV", companyLogoImageV), 16, 16, 48, 48);
    place(*details, make("logoImageNameLbl", logoImageNameLbl), 16, 16, 48, 48);
    place(*details, make("legalEntityName", legalEntityName), 72, 12, width - 212, 22);
    place(*details, make("orderIdNumber", orderIdNumber), 72, 36, width - 180, 18);
    place(*details, make("merchantParamDisplayedLbl", merchantParamDisplayedLbl), 72, 56, width - 180, 18);

    auto timerHolder = make("timerHolderV", timerHolderV);
    place(*details, timerHolder, 72, 74, 120, 20);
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
    place(*header, backHolder, 8, detailsHeight + 4, 36, 36);
    place(*backHolder, make("backBtnImageV", backBtnImageV), 8, 8, 20, 20);
    place(*backHolder, make("backBtn", backBtn), 0, 0, 36, 36);
    place(*header, make("titleLbl", titleLbl), 52, detailsHeight + 8, width - 148, 28);
    place(*header, make("upiTitleImageV", upiTitleImageV), width - 92, detailsHeight + 8, 40, 28);
    auto accountHolder = make("accountBtnV", accountBtnV);
    place(*header, accountHolder, width - 44, detailsHeight + 4, 36, 36);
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
    place(*bottom, make("orderAmtLbl", orderAmtLbl), 16, promoHeight + 10, width / 2 - 24, 24);
    place(*bottom, make("viewDetailsLbl", viewDetailsLbl), 16, promoHeight + 36, 96, 20);
    place(*bottom, make("viewDetailsImageV", viewDetailsImageV), 112, promoHeight + 40, 12, 12);
    place(*bottom, make("viewDetailsBtn", viewDetailsBtn), 16, promoHeight + 34, 112, 24);
    auto pay = make("payBtn", payBtn);
    pay->setCornerRadius(6);
    place(*bottom, pay, width / 2 + 8, promoHeight + 12, width / 2 - 24, 48);

    // ---- The step container between them ----
    auto container = make("containerView", containerView);
    root->addSubview(container);
    LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        container->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        // Pinned to the root rather than to its neighbours, whose own places then stay fixed.
        container->topAnchor().constraintEqualTo(root->topAnchor(), headerHeight),
        container->bottomAnchor().constraintEqualTo(root->bottomAnchor(), -bottomHeight),
    });

    setView(root);
    stepHost_.attach(containerView, {titleLbl, backBtnV, accountBtnV, upiTitleImageV, payBtn});
    connectHeaderActions();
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
