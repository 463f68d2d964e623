// MainSBViewController: the themed header and bottom bar and their fonts.
#include "kit/StackView.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

struct HeaderColors {
    kit::Color app;        // the brand colour
    kit::Color textOnApp;  // text and icons drawn on the brand colour
    std::optional<kit::Color> text;
};

HeaderColors headerColors(const std::optional<KorvantaOrder>& order) {
    return HeaderColors{
        ThemeManager::appColor(order ? order->appColor : std::nullopt),
        ThemeManager::fontColor(order ? order->fontColor : std::nullopt),
        ThemeManager::shared().textColor,
    };
}

template <class T>
void with(const std::weak_ptr<T>& outlet, auto&& change) {
    if (auto view = outlet.lock()) change(*view);
}

}  // namespace

void MainSBViewController::setupHeader() {
    const HeaderColors c = headerColors(session_.order().korvantaOrder());

    with(viewDetailsLbl, [&](kit::Label& l) {
        l.setText(localized("VIEW_DETAILS"));
        l.setTextColor(c.app);
    });
    with(headerView, [&](kit::View& v) { v.setBackgroundColor(c.app.withAlphaComponent(0.7)); });
    with(stopwatchIcon, [&](kit::ImageView& v) { v.setTintColor(c.textOnApp); });
    with(languageView, [&](kit::View& v) {
        v.setBackgroundColor(c.app.withAlphaComponent(0.3));
        v.setCornerRadius(4);
    });
    with(currLanguageName, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(languageDropDownIcon, [&](kit::ImageView& v) { v.setTintColor(c.textOnApp); });
    with(MerchantDetailsView, [&](kit::View& v) { v.setBackgroundColor(c.app); });
    with(logoImageNameLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    with(legalEntityName, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(orderIdNumber, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(closeBtnImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("xmark"));
        v.setTintColor(c.textOnApp);
    });
    with(titleLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    with(merchantParamDisplayedLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(promoHolderStackV, [&](kit::StackView& v) { v.setBackgroundColor(c.app); });
    with(promotionView,
         [&](kit::View& v) { v.setBackgroundColor(kit::Color::black().withAlphaComponent(0.2)); });
    with(bottomView, [&](kit::View& v) { v.setBackgroundColor(kit::Color::white()); });
    with(promoCodeLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(orderAmtLbl, [&](kit::Label& l) {
        if (c.text) l.setTextColor(*c.text);
    });
    with(viewDetailsImageV, [&](kit::ImageView& v) { v.setTintColor(c.app); });
    with(payBtn, [&](kit::Button& b) {
        b.setBackgroundColor(c.app);
        b.titleLabel()->setTintColor(c.textOnApp);
    });
    with(offersImageView, [&](kit::ImageView& v) {
        v.setTintColor(c.textOnApp);
        v.setImage(KRVUtilities::tintedImage("offer", c.textOnApp));
    });
    with(accountBtnImageV,
         [&](kit::ImageView& v) { v.setImage(kit::Image::systemNamed("person.fill").withTintColor(c.app)); });
    with(removePromotionsImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("chevron.forward"));
        v.setTintColor(c.textOnApp);
    });
    with(timerLbl, [&](kit::Label& l) { l.setTextColor(c.textOnApp); });
    with(backBtnImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("arrow.left").withTintColor(c.text.value_or(kit::Color::black())));
    });
}

void MainSBViewController::setupFonts() {
    auto font = [](const auto& outlet, AppFontWeight weight, double size) {
        with(outlet, [&](kit::Label& l) { l.setFont(openSansFont(weight, size)); });
    };
    font(legalEntityName, AppFontWeight::bold, 16);
    font(orderIdNumber, AppFontWeight::regular, 13);
    font(orderAmtLbl, AppFontWeight::bold, 17);
    font(merchantParamDisplayedLbl, AppFontWeight::regular, 13);
    font(promoCodeLbl, AppFontWeight::semibold, 14);
    font(viewDetailsLbl, AppFontWeight::regular, 13);
    with(payBtn, [](kit::Button& b) { b.setFont(openSansFont(AppFontWeight::bold, 16)); });
    font(titleLbl, AppFontWeight::bold, 16);
    font(timerLbl, AppFontWeight::semibold, 12);
    font(logoImageNameLbl, AppFontWeight::semibold, 28);
}

}  // namespace korvanta
