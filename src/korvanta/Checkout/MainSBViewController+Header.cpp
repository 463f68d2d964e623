// MainSBViewController: the themed header and bottom bar and their fonts, the figures a charge answer
// puts in the amount bar and the order summary, and the plain alert and toast the step screens share.
#include <map>
#include <string>

#include "kit/AlertController.h"
#include "kit/Dispatch.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/LanguageCode.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Colours the checkout's header and bottom bar from the order and theme, sets their fonts, and
// keeps the amount label in step with the figures of a charge answer. setupHeader resolves the
// colours once per call and passes them to the views through withHeaderOutlet; setupFonts goes the
// same way but uses no colours, so neither depends on the other having run. setNetAmount works
// through the main queue and also stores its figures in the session. showAlert and showToast act
// at once, the first on the screen in front, the second on this screen's own view.
struct HeaderColors {
    kit::Color app;        // the brand colour
    kit::Color textOnApp;  // text and icons drawn on the brand colour
    // Empty when the theme has no text colour. The labels that use it then keep the colour they
    // already have, and the back arrow falls back to black.
    std::optional<kit::Color> text;
};

// Without an order both brand colours are asked for with nullopt, so ThemeManager settles the
// result in either case. The text colour comes from the shared theme alone, whatever the order
// says.
HeaderColors headerColors(const std::optional<KorvantaOrder>& order) {
    return HeaderColors{
        ThemeManager::appColor(order ? order->appColor : std::nullopt),
        ThemeManager::fontColor(order ? order->fontColor : std::nullopt),
        ThemeManager::shared().textColor,
    };
}

template <class T>
void withHeaderOutlet(const std::weak_ptr<T>& outlet, auto&& change) {
    // The lock holds the view for as long as change runs. An outlet that is unset, or whose view
    // has gone, is skipped silently, so setup can run over whichever header views exist.
    if (auto view = outlet.lock()) change(*view);
}

}  // namespace

void MainSBViewController::setupHeader() {
    // The colours are read at the time of the call; a later change of order or theme shows only
    // after another call.
    const HeaderColors c = headerColors(session_.order().korvantaOrder());

    withHeaderOutlet(viewDetailsLbl, [&](kit::Label& l) {
        l.setText(localized("VIEW_DETAILS"));
        l.setTextColor(c.app);
    });
    withHeaderOutlet(headerView, [&](kit::View& v) { v.setBackgroundColor(c.app.withAlphaComponent(0.7)); });
    withHeaderOutlet(stopwatchIcon, [&](kit::ImageView& v) { v.setTintColor(c.textOnApp); });
    withHeaderOutlet(languageView, [&](kit::View& v) {
        v.setBackgroundColor(c.app.withAlphaComponent(0.3));
        v.setCornerRadius(4);
    });
    withHeaderOutlet(currLanguageName, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(languageDropDownIcon, [&](kit::ImageView& v) {
        v.setImage(KRVUtilities::tintedImage("down_arrow", c.textOnApp));
        v.setTintColor(c.textOnApp);
    });
    // Fills in the text only: the label's colour was set just above, and its font comes from
    // setupFonts.
    showLanguageName();
    withHeaderOutlet(MerchantDetailsView, [&](kit::View& v) { v.setBackgroundColor(c.app); });
    withHeaderOutlet(logoImageNameLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    withHeaderOutlet(legalEntityName, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(orderIdNumber, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(closeBtnImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("xmark"));
        v.setTintColor(c.textOnApp);
    });
    withHeaderOutlet(titleLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    withHeaderOutlet(merchantParamDisplayedLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(promoHolderStackV, [&](kit::StackView& v) { v.setBackgroundColor(c.app); });
    withHeaderOutlet(promotionView, [&](kit::View& v) {
        v.setBackgroundColor(kit::Color::black().withAlphaComponent(0.2));
    });
    withHeaderOutlet(bottomView, [&](kit::View& v) { v.setBackgroundColor(kit::Color::white()); });
    withHeaderOutlet(promoCodeLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(orderAmtLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    withHeaderOutlet(viewDetailsImageV, [&](kit::ImageView& v) { v.setTintColor(c.app); });
    withHeaderOutlet(payBtn, [&](kit::Button& b) {
        b.setBackgroundColor(c.app);
        b.titleLabel()->setTintColor(c.textOnApp);
    });
    withHeaderOutlet(offersImageView, [&](kit::ImageView& v) {
        v.setTintColor(c.textOnApp);
        v.setImage(KRVUtilities::tintedImage("offer", c.textOnApp));
    });
    withHeaderOutlet(accountBtnImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("person.fill").withTintColor(c.app));
    });
    withHeaderOutlet(removePromotionsImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("chevron.forward"));
        v.setTintColor(c.textOnApp);
    });
    withHeaderOutlet(timerLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    withHeaderOutlet(backBtnImageV, [&](kit::ImageView& v) {
        // The labels are left alone when the theme has no text colour, but the arrow is a new
        // image tinted here, so it needs a colour of its own.
        v.setImage(kit::Image::systemNamed("arrow.left").withTintColor(c.text.value_or(kit::Color::black())));
    });
}

void MainSBViewController::setupFonts() {
    auto font = [](const auto& outlet, AppFontWeight weight, double size) {
        // Takes label outlets only. payBtn is a button with its own setFont, which is why it is
        // handled apart in the list below.
        withHeaderOutlet(outlet, [&](kit::Label& l) { l.setFont(openSansFont(weight, size)); });
    };
    font(legalEntityName, AppFontWeight::bold, 16);
    font(orderIdNumber, AppFontWeight::regular, 13);
    font(orderAmtLbl, AppFontWeight::bold, 17);
    font(merchantParamDisplayedLbl, AppFontWeight::regular, 13);
    font(promoCodeLbl, AppFontWeight::semibold, 14);
    font(viewDetailsLbl, AppFontWeight::regular, 13);
    withHeaderOutlet(payBtn, [](kit::Button& b) { b.setFont(openSansFont(AppFontWeight::bold, 16)); });
    font(titleLbl, AppFontWeight::bold, 16);
    font(timerLbl, AppFontWeight::semibold, 12);
    font(logoImageNameLbl, AppFontWeight::semibold, 28);
    font(currLanguageName, AppFontWeight::regular, 12);
}

void MainSBViewController::showLanguageName() {
    // A stored language that languageCode does not recognise counts as English, so the label then
    // shows the name for English rather than the raw text.
    const auto code = languageCode(Localization().currentLanguage()).value_or(LanguageCode::english);
    withHeaderOutlet(currLanguageName, [&](kit::Label& l) { l.setText(std::string(languageName(code))); });
}

void MainSBViewController::setNetAmount(const std::map<std::string, std::string>& figures) {
    auto net = figures.find("netAmt");
    // An answer without a net amount changes nothing: the label and the session's figures both
    // stay as they were.
    if (net == figures.end()) return;
    // Queued, so that it lands after the main queue's current work (a reset made meanwhile included).
    kit::MainQueue::shared().async(
        [weak = weakSelf(), figures, text = orderAmountText(session_.order().currency, net->second)] {
            // The block holds the screen weakly, so a checkout released before its turn is neither
            // kept alive nor updated. The text and the figures are copies made at the call, so
            // later changes to the order's currency or the caller's map do not reach them.
            auto self = weak.lock();
            if (!self) return;
            if (auto label = self->orderAmtLbl.lock()) label->setText(text);
            // Stored even when the amount label has gone, and as the whole map rather than netAmt
            // alone, because the order summary draws on the other figures too.
            self->session_.setViewDetailsDict(figures);
        });
}

// ---- The alert and the toast the step screens share ----

void MainSBViewController::showAlert(const std::string& title, const std::optional<std::string>& message,
                                     const std::string& buttonTitle) {
    auto alert =
        std::make_shared<kit::AlertController>(title, message.value_or(""), kit::AlertControllerStyle::alert);
    alert->addAction({buttonTitle, kit::AlertActionStyle::defaultStyle, {}});
    // Index 0 is the action added just above, so this has to come after addAction.
    alert->setActionTitleTextColor(0, kit::Color::systemBlue());
    // Another screen may be covering this one, so the alert goes up from the one in front. This
    // screen presents it only when no front screen is found.
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = shared_from_this();
    presenter->present(alert, false);
}

void MainSBViewController::showToast(const std::optional<std::string>& message, ToastPosition position) {
    // A toast is no reason to load the view: before the view exists the message is simply dropped.
    auto root = viewIfLoaded();
    if (!root) return;
    ToastStyle style;
    style.backgroundColor = kit::Color::black().withAlphaComponent(0.8);
    style.messageColor = kit::Color::white();
    auto toast = toastViewForMessage(*root, message, std::nullopt, std::nullopt, style);
    if (!toast) return;  // nothing to show is not worth a report
    auto view = toast.value();
    // The namespace is spelled out because inside this class a plain showToast means the member
    // function, which hides the free one.
    korvanta::showToast(root, view, 1.0, centerPoint(*root, position, *view));
}

}  // namespace korvanta
