// SecuredByView: the security footer.
#include "korvanta/Toolkit/SecuredByView.h"

#include "kit/Dispatch.h"
#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds the footer strip, with a text and a logo on the left and the PCI logo on the right, and
// places it in a screen's stack or takes it out. addSecuredByFooter() goes through create(), whose
// commonInit() assembles the views with makeContent() and then has updateBranding() choose the
// text and left logo from currentMerchantSettings. Preloading and display both fetch bundle
// pictures through bundleLogo(), so they ask for the same picture in the same rendering mode.
kit::Image bundleLogo(const char* name) {
    return KRVUtilities::image(std::string(name), std::nullopt, kit::RenderingMode::alwaysOriginal);
}

// The footer's own layout: the text on the left followed by the gateway's (or reseller's) logo, the
// PCI logo at the right edge. The gateway's logo shows until a reseller logo replaces it.
std::shared_ptr<kit::View> makeContent(std::weak_ptr<kit::Label>& text, std::weak_ptr<kit::ImageView>& logo,
                                       std::weak_ptr<kit::ImageView>& pci) {
    auto content = std::make_shared<kit::View>();
    content->setIdentifier("contentView");
    auto label = std::make_shared<kit::Label>();
    label->setIdentifier("secureByLbl");
    label->setFont(openSansFont(AppFontWeight::regular, 10));
    auto krLogo = std::make_shared<kit::ImageView>(bundleLogo("kr_logo"));
    krLogo->setIdentifier("krLogoImageV");
    krLogo->setContentMode(kit::ContentMode::scaleAspectFit);
    // Starts without a picture; commonInit() sets it through the outlet.
    auto pciLogo = std::make_shared<kit::ImageView>();
    pciLogo->setIdentifier("pciLogoImageV");
    pciLogo->setContentMode(kit::ContentMode::scaleAspectFit);
    for (const std::shared_ptr<kit::View>& part :
         {std::static_pointer_cast<kit::View>(label), std::static_pointer_cast<kit::View>(krLogo),
          std::static_pointer_cast<kit::View>(pciLogo)}) {
        part->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(part);
    }
    // Trailing offsets are negative to point inwards: in content 375 wide, the PCI logo spans 315
    // to 359. The left logo follows the text: a label 64 wide ends at 80, so the logo spans 84 to
    // 144.
    kit::LayoutConstraint::activate({
        label->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        label->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        krLogo->leadingAnchor().constraintEqualTo(label->trailingAnchor(), 4),
        krLogo->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        krLogo->widthAnchor().constraintEqualToConstant(60),
        krLogo->heightAnchor().constraintEqualToConstant(18),
        pciLogo->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        pciLogo->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        pciLogo->widthAnchor().constraintEqualToConstant(44),
        pciLogo->heightAnchor().constraintEqualToConstant(18),
    });
    // The outlets are weak, so they outlive this function only because `content` holds the parts
    // as subviews.
    text = label;
    logo = krLogo;
    pci = pciLogo;
    return content;
}

}  // namespace

// The inherited constructor builds nothing: without commonInit() the footer has a null contentView
// and empty outlets.
std::shared_ptr<SecuredByView> SecuredByView::create(kit::Rect frame) {
    auto footer = std::make_shared<SecuredByView>(frame);
    footer->commonInit();
    return footer;
}

void SecuredByView::preloadLogos() {
    // Never destroyed, like the bundle registry and image cache its task reads: the task may still
    // be loading while the process ends.
    static kit::NoDestructor<kit::SerialQueue> queue("com.korv.footer-logos");
    queue->async([] {
        // The returned pictures are dropped; what counts is that they are left decoded for later
        // footers.
        for (const char* name : {"kr_logo", "pci_logo"}) (void)bundleLogo(name);
    });
}

void SecuredByView::commonInit() {
    contentView = makeContent(secureByLbl, krLogoImageV, pciLogoImageV);
    contentView->setTranslatesAutoresizingMaskIntoConstraints(false);
    contentView->setFrame(frame());
    addSubview(contentView);
    kit::LayoutConstraint::activate({
        contentView->leadingAnchor().constraintEqualTo(leadingAnchor()),
        contentView->trailingAnchor().constraintEqualTo(trailingAnchor()),
        contentView->topAnchor().constraintEqualTo(topAnchor()),
        contentView->bottomAnchor().constraintEqualTo(bottomAnchor()),
    });
    contentView->setBackgroundColor(kit::Color::white());
    if (auto label = secureByLbl.lock()) label->setTextColor(*ThemeManager::shared().textColor);
    if (auto pci = pciLogoImageV.lock()) pci->setImage(bundleLogo("pci_logo"));
    // Must come after makeContent() has filled the outlets; with empty ones both lock() checks
    // fail and no text is set.
    updateBranding();
}

void SecuredByView::updateBranding() {
    const auto& settings = currentMerchantSettings;
    if (auto logo = krLogoImageV.lock()) {
        std::string address;
        // Without a reseller logo the address stays empty, and "kr_logo" is passed as the
        // placeholder either way.
        if (settings && settings->resellerLogo) address = *settings->resellerLogo;
        loadImage(logo, address, bundleLogo("kr_logo"));
    }
    const std::string code = settings && settings->regRslCode ? *settings->regRslCode : std::string();
    // No settings, no code, "KORV" and "korv" all give "SECURED_BY"; "ABC" gives "POWERED_BY". The
    // code is not trimmed, and the logo above is chosen independently of it.
    const bool gateway = code.empty() || kit::uppercased(code) == "KORV";
    if (auto label = secureByLbl.lock()) label->setText(localized(gateway ? "SECURED_BY" : "POWERED_BY"));
}

std::shared_ptr<SecuredByView> addSecuredByFooter(
    kit::StackView& stack, const std::shared_ptr<kit::LayoutConstraint>& heightConstraint) {
    auto footer = SecuredByView::create(kit::Rect(0, 0, stack.frame().width(), SecuredByView::height));
    stack.addArrangedSubview(footer);
    // A stack from addFooterStack() has its height fixed at 0 until this makes room for the
    // footer.
    if (heightConstraint) heightConstraint->setConstant(SecuredByView::height);
    return footer;
}

// Leaves the height constraint as it was, and the caller's own pointer still keeps the footer
// alive.
void removeSecuredByFooter(const std::shared_ptr<SecuredByView>& footer) {
    if (footer) footer->removeFromSuperview();
}

}  // namespace korvanta
