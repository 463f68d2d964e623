// NBBLViewController: the bank-app choice sheet.
#include "korvanta/PaymentModes/NBBLViewController.h"

#include <algorithm>

#include "kit/Animation.h"
#include "kit/GestureRecognizer.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

// Builds and runs a bottom sheet with two exclusive choices, the bank's app or its website, and a
// pay button. loadView creates the parts and wires their taps, and viewDidLoad styles them and
// adds the tap on the backdrop. The selected flags of the two choice buttons are the only record
// of the choice: selectChoice changes them, updateChoiceImages draws them and paysInBankApp reads
// them. Paying and removal go through the weak delegate, so without an owner neither happens.
void NBBLViewController::loadView() {
    setView(makeSheetView(containerView));
    // makeSheetView has set containerView, and the root view just installed keeps that panel
    // alive. Without a panel the sheet stays empty and no taps are wired.
    auto panel = containerView.lock();
    if (!panel) return;
    const double width = panel->frame().width();
    auto header = addStepScreenPart<kit::View>(*panel, "headerView", kit::Rect(0, 0, width, 50));
    headerView = header;
    // The title ends at width - 95, five points before the logo at width - 90. The logo ends at
    // width - 60, clear of the close button at width - 45.
    headerLbl = addStepScreenPart<kit::Label>(*header, "headerLbl", kit::Rect(15, 0, width - 110, 50));
    bankConnectLogo =
        addStepScreenPart<kit::ImageView>(*header, "bankConnectLogo", kit::Rect(width - 90, 10, 30, 30));
    closeBtn = addStepScreenPart<kit::Button>(*header, "closeBtn", kit::Rect(width - 45, 5, 40, 40));
    // The height of 100 is exactly the two choice rows of 50 below, the second of which starts at
    // y = 50.
    auto choices = addStepScreenPart<kit::View>(*panel, "stackView", kit::Rect(15, 60, width - 30, 100));
    stackView = choices;
    auto app = addStepScreenPart<kit::Button>(*choices, "payUsingAppBtn", kit::Rect(0, 0, width - 30, 50));
    payUsingAppBtn = app;
    payUsingAppCheckImg =
        addStepScreenPart<kit::ImageView>(*app, "payUsingAppCheckImg", kit::Rect(10, 15, 20, 20));
    payUsingAppLbl = addStepScreenPart<kit::Label>(*app, "payUsingAppLbl", kit::Rect(40, 0, width - 80, 50));
    auto site =
        addStepScreenPart<kit::Button>(*choices, "redirectWebsiteBtn", kit::Rect(0, 50, width - 30, 50));
    redirectWebsiteBtn = site;
    redirectWebsiteImage =
        addStepScreenPart<kit::ImageView>(*site, "redirectWebsiteImage", kit::Rect(10, 15, 20, 20));
    redirectWebsiteLbl =
        addStepScreenPart<kit::Label>(*site, "redirectWebsiteLbl", kit::Rect(40, 0, width - 80, 50));
    poweredByLbl = addStepScreenPart<kit::Label>(*panel, "poweredByLbl", kit::Rect(15, 170, 100, 30));
    nbblImageV = addStepScreenPart<kit::ImageView>(*panel, "nbblImageV", kit::Rect(120, 170, 80, 30));
    auto pay = addStepScreenPart<kit::Button>(*panel, "payNowBtn", kit::Rect(15, 210, width - 30, 48));
    payNowBtn = pay;

    // The actions live in buttons that the sheet's own view tree holds. A strong capture would
    // keep the sheet alive through its own buttons.
    std::weak_ptr<NBBLViewController> weakSelf =
        std::static_pointer_cast<NBBLViewController>(shared_from_this());
    // Both rows call selectChoice with the same two buttons in opposite order, so whichever is
    // tapped comes first as the chosen one.
    app->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock())
            sheet->selectChoice(sheet->payUsingAppBtn, sheet->redirectWebsiteBtn);
    });
    site->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock())
            sheet->selectChoice(sheet->redirectWebsiteBtn, sheet->payUsingAppBtn);
    });
    pay->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->actionForPayNowBtn();
    });
    closeBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->close();
    });
}

void NBBLViewController::viewDidLoad() {
    if (auto panel = containerView.lock()) {
        panel->setCornerRadius(18);
        // Only the top corners are rounded, since the panel sits on the bottom edge. Masking to
        // bounds is what clips the header's coloured background to that curve.
        panel->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);
        panel->setMasksToBounds(true);
    }
    setupViews();
    setupFonts();

    std::weak_ptr<NBBLViewController> weakSelf =
        std::static_pointer_cast<NBBLViewController>(shared_from_this());
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->close();
    });
    // The recognizer sits on the root view, so this filter limits it to touches that landed on the
    // root itself, not on the panel or its buttons. When the sheet is gone the touch is refused.
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

void NBBLViewController::setupViews() {
    // The starting choice must be set before updateChoiceImages runs at the end of this method,
    // because the check marks are drawn from the selected flags.
    if (auto app = payUsingAppBtn.lock()) app->setSelected(true);
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto label = headerLbl.lock()) label->setText(localized("BANKING_CONNECT"));
    if (auto label = payUsingAppLbl.lock()) label->setText(localized("PAY_VIA_BANK_APP"));
    if (auto label = redirectWebsiteLbl.lock()) label->setText(localized("REDIRECT_TO_NETBANKING"));
    if (auto label = poweredByLbl.lock()) label->setText(localized("POWERED_BY"));
    if (auto logo = bankConnectLogo.lock()) logo->setImage(KRVUtilities::image("B_mnemonic", std::nullopt));
    if (auto logo = nbblImageV.lock()) logo->setImage(KRVUtilities::image("NBBL_Logo", std::nullopt));

    const auto& theme = ThemeManager::shared();
    const kit::Color text = theme.textColor.value_or(kit::Color::black());
    if (auto header = headerView.lock()) header->setBackgroundColor(theme.popupTopBackgroundColor);
    for (const auto& weak : {headerLbl, payUsingAppLbl, redirectWebsiteLbl, poweredByLbl})
        if (auto label = weak.lock()) label->setTextColor(text);
    if (auto pay = payNowBtn.lock()) {
        pay->setTitle(localized("PROCEED_TO_PAY"));
        pay->setTitleColor(theme.fontColor());
        pay->setBackgroundColor(theme.appColor());
    }
    if (auto choices = stackView.lock()) {
        choices->setBackgroundColor(theme.borderColor);
        setBorderColorV(*choices, theme.borderColor);
    }
    updateChoiceImages();
}

void NBBLViewController::setupFonts() {
    if (auto label = headerLbl.lock()) label->setFont(openSansFont(AppFontWeight::semibold, 16));
    for (const auto& weak : {payUsingAppLbl, redirectWebsiteLbl})
        if (auto label = weak.lock()) label->setFont(openSansFont(AppFontWeight::semibold, 14));
    if (auto pay = payNowBtn.lock()) pay->setFont(openSansFont(AppFontWeight::bold, 16));
    if (auto label = poweredByLbl.lock()) label->setFont(openSansFont(AppFontWeight::semibold, 12));
}

void NBBLViewController::updateChoiceImages() {
    const kit::Color app = ThemeManager::shared().appColor();
    const kit::Image checked = KRVUtilities::image("checked", std::nullopt);
    // A choice is tinted with the app colour only if its button exists and is selected. A missing
    // button is drawn as not chosen, and a missing image is skipped.
    auto paint = [&](const std::weak_ptr<kit::ImageView>& image, const std::weak_ptr<kit::Button>& button) {
        auto view = image.lock();
        auto owner = button.lock();
        if (!view) return;
        view->setImage(checked.withTintColor(owner && owner->isSelected() ? app : kit::Color::lightGray()));
    };
    paint(payUsingAppCheckImg, payUsingAppBtn);
    paint(redirectWebsiteImage, redirectWebsiteBtn);
}

void NBBLViewController::selectChoice(const std::weak_ptr<kit::Button>& chosen,
                                      const std::weak_ptr<kit::Button>& other) {
    auto button = chosen.lock();
    // Both flags change together and only when the choice really moves, so tapping the chosen row
    // again cannot leave both rows deselected.
    if (button && !button->isSelected()) {
        button->setSelected(true);
        if (auto rest = other.lock()) rest->setSelected(false);
    }
    updateChoiceImages();
}

bool NBBLViewController::paysInBankApp() const {
    auto button = payUsingAppBtn.lock();
    // If the app button is gone the answer is false, which means the website.
    return button && button->isSelected();
}

void NBBLViewController::actionForPayNowBtn() {
    // The argument tells the owner that the request comes from this sheet, not which route was
    // chosen. The route stays in the buttons' selected flags, where paysInBankApp reads it.
    if (auto owner = delegate.lock()) owner->payWithNetBanking(true);
}

void NBBLViewController::close() {
    auto owner = delegate.lock();
    // With no owner, or an owner that no longer holds a sheet, there is nothing to remove, so no
    // animation is started.
    if (!owner || !owner->holdsBankAppSheet()) return;
    std::weak_ptr<NBBLViewController> weakSelf =
        std::static_pointer_cast<NBBLViewController>(shared_from_this());
    // The completion step needs the owner, not the sheet, so it captures the owner weakly. The
    // removal therefore still runs if the sheet has gone by then, and it comes after the slide, so
    // the panel is seen moving out.
    std::weak_ptr<NBBLViewControllerDelegate> weakOwner = owner;
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn,
        [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->slideDown();
        },
        [weakOwner](bool) {
            if (auto checkout = weakOwner.lock()) checkout->removeBankAppSheet();
        });
}

bool NBBLViewController::isTouchOnOwnView(const kit::View* touched) const {
    // Identity is compared, so a touch on any subview fails the test. viewIfLoaded is used because
    // a mere question should not cause the view to be loaded.
    return touched == viewIfLoaded().get();
}

void NBBLViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    // The panel's top is placed at the root's full height: in a root 800 high a panel 300 high
    // moves to y = 800, wholly below the edge.
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

}  // namespace korvanta
