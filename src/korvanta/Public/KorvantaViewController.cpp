// KorvantaViewController: embedding of the checkout screen, tear-down and the hand-over of the
// result to the host.
#include "korvanta/Public/Internal/KorvantaViewController.h"

#include <nlohmann/json.hpp>

#include "kit/Bundle.h"
#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "kit/TextLayout.h"
#include "kit/URLSession.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

KorvantaViewController::KorvantaViewController(KorvantaOrder korvantaOrder,
                                               const std::shared_ptr<KorvantaDelegate>& andDelegate)
    : KorvantaViewController(std::nullopt, std::nullopt) {
    delegate = andDelegate;
    std::string currency = korvantaOrder.currency.value_or("");
    setCurrentOrder(std::move(korvantaOrder));
    checkoutGeneration_ = checkoutGeneration();
    // A process that exits with the checkout still open takes its cached pictures with it.
    KRVUtilities::removeCacheFolderAtExit();
    // The transfer thread readies TLS while the screen is built, before the first request needs it.
    kit::URLSession::prepareTransfers();
    // While the first requests are in flight: fontconfig and pango set themselves up (with the
    // framework's fonts registered before pango's font map is made) and prepare the faces the first
    // steps show, and the footer's logos, which the first step shows, are decoded.
    (void)kit::Bundle::main();  // made before the warm-up, whose registration reads it, so it outlives it
    kit::warmUpTextLayout(&CustomFontRegistrar::registerBundledFonts,
                          [currency] { return CustomFontRegistrar::firstStepTexts(currency); });
    SecuredByView::preloadLogos();
}

KorvantaViewController::KorvantaViewController(const std::optional<std::string>& /*nibName*/,
                                               const std::optional<std::string>& /*bundle*/)
    : checkoutGeneration_(checkoutGeneration()) {}

KorvantaViewController::KorvantaViewController(const Coder& /*coder*/)
    : KorvantaViewController(std::nullopt, std::nullopt) {}

void KorvantaViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    embedCheckoutScreen();
}

void KorvantaViewController::embedCheckoutScreen() {
    mainSBVC = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
    if (!mainSBVC) return;
    auto self = std::static_pointer_cast<KorvantaViewController>(shared_from_this());
    mainSBVC->delegate = self;
    mainSBVC->setCheckoutGeneration(checkoutGeneration_);
    mainSBVC->buildHeaderAtStart();  // start() follows at once

    addChild(mainSBVC);
    // Touching the child's view loads it.
    auto child = mainSBVC->view();
    view()->addSubview(child);
    child->setTranslatesAutoresizingMaskIntoConstraints(false);

    // Dialog mode leaves the top fifth of the host's view free. Compared without trimming.
    double inset = isDialogMode() ? 0.2 * view()->bounds().height() : 0;

    kit::LayoutConstraint::activate({
        child->topAnchor().constraintEqualTo(view()->topAnchor(), inset),
        child->leadingAnchor().constraintEqualTo(view()->leadingAnchor()),
        child->trailingAnchor().constraintEqualTo(view()->trailingAnchor()),
        child->bottomAnchor().constraintEqualTo(view()->bottomAnchor()),
    });
    mainSBVC->didMove(self);
    mainSBVC->start();
}

void KorvantaViewController::tearDown() {
    clearTemporaryDirectory();
    if (mainSBVC) {
        mainSBVC->reset();
        mainSBVC->removeAllChildScreens();
        mainSBVC->delegate.reset();
        mainSBVC->willMove(nullptr);
        if (auto child = mainSBVC->viewIfLoaded()) child->removeFromSuperview();
        mainSBVC->removeFromParent();
    }
    mainSBVC.reset();
}

void KorvantaViewController::transactionDidFinish(const std::optional<nlohmann::json>& response) {
    if (*finished_) return;
    *finished_ = true;
    tearDown();
    auto self = std::static_pointer_cast<KorvantaViewController>(shared_from_this());
    kit::MainQueue::shared().async([self, response] {
        if (auto host = self->delegate.lock()) host->onTransactionResponse(response);
        self->delegate.reset();
    });
}

}  // namespace korvanta

namespace korvanta {

std::shared_ptr<KorvantaViewController> makeKorvantaViewController(
    KorvantaOrder korvantaOrder, const std::shared_ptr<KorvantaDelegate>& andDelegate) {
    return std::make_shared<KorvantaViewController>(std::move(korvantaOrder), andDelegate);
}

}  // namespace korvanta
