// AccountViewController: the sheet's panel, its rows and its presses.
#include "korvanta/Customer/AccountViewController.h"

#include "kit/Animation.h"
#include "kit/GestureRecognizer.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

// Builds the account sheet in code, gives it its content and passes each press on to the delegate.
// loadView creates the header and the logout, terms and privacy rows with fixed frames and stores
// links to them. viewDidLoad then slides the panel up, hides the rows that do not apply, sets
// texts, colours and fonts, and connects the buttons and the tap on the dimmed area through weak
// references to the sheet. The sheet neither closes itself nor logs anyone out: it tells the
// delegate and leaves the work there, and slideDown moves the panel away when called.
void AccountViewController::loadView() {
    auto root = makeSheetView(containerView);
    auto panel = containerView.lock();
    const double width = panel->frame().width();
    auto header = addStepScreenPart<kit::View>(*panel, "headerView", kit::Rect(0, 0, width, 52));
    headerView = header;
    // Frames are relative to the parent view. The title ends at width - 56, 8 short of the close
    // button, and 8 above and below centre that button's 36 in the header's 52.
    headerLbl = addStepScreenPart<kit::Label>(*header, "headerLbl", kit::Rect(16, 0, width - 72, 52));
    closeBtn = addStepScreenPart<kit::Button>(*header, "closeBtn", kit::Rect(width - 48, 8, 36, 36));

    auto logout = addStepScreenPart<kit::View>(*panel, "logOutMainV", kit::Rect(0, 52, width, 64));
    logOutMainV = logout;
    // Fills the row and is added first, so the icon, label and button that follow are drawn over
    // its tint.
    logOutView = addStepScreenPart<kit::View>(*logout, "logOutView", kit::Rect(0, 0, width, 64));
    userIconImageView =
        addStepScreenPart<kit::ImageView>(*logout, "userIconImageView", kit::Rect(16, 20, 24, 24));
    loggedInLbl = addStepScreenPart<kit::Label>(*logout, "loggedInLbl", kit::Rect(48, 0, width - 160, 64));
    logoutBtn = addStepScreenPart<kit::Button>(*logout, "logoutBtn", kit::Rect(width - 104, 14, 88, 36));

    auto terms = addStepScreenPart<kit::View>(*panel, "termsAndCondView", kit::Rect(0, 124, width, 48));
    termsAndCondView = terms;
    termsAndConditionLbl =
        addStepScreenPart<kit::Label>(*terms, "termsAndConditionLbl", kit::Rect(16, 0, width - 64, 48));
    termsAndCondImageV =
        addStepScreenPart<kit::ImageView>(*terms, "termsAndCondImageV", kit::Rect(width - 40, 14, 20, 20));
    // Added last and as large as the row, so a press on the label or the icon lands on the button.
    termsAndCondBtn = addStepScreenPart<kit::Button>(*terms, "termsAndCondBtn", kit::Rect(0, 0, width, 48));
    // The line belongs to the panel and not to the terms row, so hiding that row would leave it;
    // setupContent() hides both.
    termsAndCondBorder =
        addStepScreenPart<kit::View>(*panel, "termsAndCondBorder", kit::Rect(16, 172, width - 32, 1));
    auto privacy = addStepScreenPart<kit::View>(*panel, "privacyPolicyView", kit::Rect(0, 174, width, 48));
    privacyPolicyLbl =
        addStepScreenPart<kit::Label>(*privacy, "privacyPolicyLbl", kit::Rect(16, 0, width - 64, 48));
    privacypolicyImageV =
        addStepScreenPart<kit::ImageView>(*privacy, "privacypolicyImageV", kit::Rect(width - 40, 14, 20, 20));
    privacyPolicyBtn =
        addStepScreenPart<kit::Button>(*privacy, "privacyPolicyBtn", kit::Rect(0, 0, width, 48));
    setView(root);
}

void AccountViewController::showContainer(const kit::Rect& shown) {
    std::weak_ptr<AccountViewController> weak =
        std::static_pointer_cast<AccountViewController>(shared_from_this());
    // The frame is captured by value because the block may run after the caller's rectangle is
    // gone, and the weak link leaves a destroyed sheet alone.
    kit::animate(0.3, 0, kit::animationCurveEaseOut, [weak, shown] {
        auto sheet = weak.lock();
        if (!sheet) return;
        if (auto p = sheet->containerView.lock()) p->setFrame(shown);
    });
}

void AccountViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    auto self = std::static_pointer_cast<AccountViewController>(shared_from_this());
    std::weak_ptr<AccountViewController> weak = self;

    // The panel rises from below as the sheet opens.
    if (auto panel = containerView.lock()) {
        // The resting frame has to be read before the panel is moved, as it is the animation's
        // target. In a root 800 high, a panel resting at 500 starts at 800 and rises back to 500.
        const kit::Rect shown = panel->frame();
        panel->setFrame(kit::Rect(0, view()->frame().height(), shown.width(), shown.height()));
        showContainer(shown);
        panel->setCornerRadius(18);
        panel->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);
        panel->setMasksToBounds(true);
    }
    setupContent();
    setupFonts();

    const std::pair<std::weak_ptr<kit::Button>, void (AccountViewController::*)()> actions[] = {
        {closeBtn, &AccountViewController::actionForCloseBtn},
        {logoutBtn, &AccountViewController::actionForLogOutBtn},
        {termsAndCondBtn, &AccountViewController::actionForTermsAndConditions},
        {privacyPolicyBtn, &AccountViewController::actionForPrivacyPolicy}};
    for (const auto& entry : actions) {
        auto button = entry.first.lock();
        if (!button) continue;
        auto action = entry.second;
        button->addAction(kit::ControlEvent::touchUpInside, [weak, action] {
            if (auto s = weak.lock()) ((*s).*action)();
        });
    }

    auto tap = std::make_shared<kit::TapGestureRecognizer>([weak](kit::GestureRecognizer&) {
        if (auto s = weak.lock()) s->actionForCloseBtn();
    });
    // Takes a touch on the dimmed root alone; without this a press on blank panel space could
    // close the sheet.
    tap->setShouldReceiveTouch([weak](const kit::GestureRecognizer&, const kit::View& touched) {
        auto s = weak.lock();
        return s && s->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

void AccountViewController::setupContent() {
    const kit::Color app = ThemeManager::shared().appColor();
    if (auto i = userIconImageView.lock())
        i->setImage(KRVUtilities::image("account", std::nullopt, kit::RenderingMode::alwaysTemplate));
    for (const auto& link : {termsAndCondImageV, privacypolicyImageV})
        if (auto i = link.lock()) {
            // Template rendering drops the image's own colours, so the tint set next is what
            // shows.
            i->setImage(
                KRVUtilities::image("external-link", std::nullopt, kit::RenderingMode::alwaysTemplate));
            i->setTintColor(app);
        }
    // The row shows when isOneClickEnabled is set and isOTPSKIP is not. Frames are fixed, so a
    // hidden row leaves its space empty.
    if (auto v = logOutMainV.lock()) v->setHidden(!isOneClickEnabled || isOTPSKIP);
    // An absent setting hides the terms row. Case does not matter, but the whole text must match:
    // "y" shows the row, "Yes" does not.
    const bool terms = settingShowTermCondition && kit::uppercased(*settingShowTermCondition) == "Y";
    for (const auto& row : {termsAndCondView, termsAndCondBorder})
        if (auto v = row.lock()) v->setHidden(!terms);
    setupTexts();
}

void AccountViewController::setupTexts() {
    const auto& theme = ThemeManager::shared();
    const kit::Color app = theme.appColor();
    const kit::Color text = paletteTextColor();
    if (auto l = headerLbl.lock()) {
        l->setText(localized("ACCOUNT_AND_POLICIES"));
        l->setTextColor(text);
    }
    if (auto l = loggedInLbl.lock()) {
        l->setText(localized("LOGGED_IN_AS") + " " + loggedInNumber);
        l->setTextColor(text);
    }
    if (auto b = logoutBtn.lock()) {
        b->setTitle(localized("LOGOUT"));
        b->setBackgroundColor(app);
        b->titleLabel()->setTintColor(theme.fontColor());
        b->setTitleColor(theme.fontColor());
    }
    if (auto l = termsAndConditionLbl.lock()) {
        l->setText(localized("TERMS_AND_CONDITIONS"));
        l->setTextColor(text);
    }
    if (auto l = privacyPolicyLbl.lock()) {
        l->setText(localized("PRIVACY_POLICY"));
        l->setTextColor(text);
    }
    if (auto b = closeBtn.lock()) b->titleLabel()->setTintColor(text);
    if (auto i = userIconImageView.lock()) i->setTintColor(text);
    // The transparency is in the colour and not in the view's alpha, so the panel inside stays
    // opaque.
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto v = containerView.lock()) v->setBackgroundColor(kit::Color::white());
    if (auto v = headerView.lock())
        v->setBackgroundColor(theme.popupTopBackgroundColor.value_or(kit::Color::white()));
    if (auto v = termsAndCondBorder.lock()) v->setBackgroundColor(paletteBorderColor());
    if (auto v = logOutView.lock()) v->setBackgroundColor(app.withAlphaComponent(0.05));
}

void AccountViewController::setupFonts() {
    if (auto l = headerLbl.lock()) l->setFont(openSansFont(AppFontWeight::semibold, 16));
    for (const auto& label : {loggedInLbl, termsAndConditionLbl, privacyPolicyLbl})
        if (auto l = label.lock()) l->setFont(openSansFont(AppFontWeight::semibold, 13));
    if (auto b = logoutBtn.lock()) b->setFont(openSansFont(AppFontWeight::semibold, 13));
}

// Keeps the panel's size and sets its top to the root's height, just out of sight. It neither
// animates nor removes anything, and before the view is loaded it does nothing.
void AccountViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

bool AccountViewController::isTouchOnOwnView(const kit::View* touched) const {
    return touched == viewIfLoaded().get();
}

// Also reached from the tap on the dimmed area, so the delegate cannot tell the two apart. Without
// a delegate the press has no effect.
void AccountViewController::actionForCloseBtn() {
    if (auto d = delegate.lock()) d->didTappedOnCloseAccount();
}

void AccountViewController::actionForLogOutBtn() {
    if (auto d = delegate.lock()) d->didTappedOnLogOutBtn();
}

void AccountViewController::actionForTermsAndConditions() {
    if (auto d = delegate.lock()) d->didSelectTermsAndCondition();
}

void AccountViewController::actionForPrivacyPolicy() {
    if (auto d = delegate.lock()) d->didSelectPrivacyPolicy();
}

}  // namespace korvanta
