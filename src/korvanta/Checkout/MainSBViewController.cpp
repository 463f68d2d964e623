// MainSBViewController: creation with its defaults, loading of the view and the order's values.
#include "korvanta/Checkout/MainSBViewController.h"

#include <utility>

#include "kit/Strings.h"
#include "kit/UserDefaults.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {

namespace {

std::shared_ptr<kit::View> makeWebViewHolder() {
    auto holder = std::make_shared<kit::View>();
    holder->setBackgroundColor(kit::Color::white());
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    return holder;
}

}  // namespace

MainSBViewController::MainSBViewController()
    : webViewHolderView(makeWebViewHolder()),
      session_(korvanta::checkoutGeneration()),
      flowContext_(makeFlowContext()),
      gateway_([this] { return session_.hasEnded(); }, [this] { return commonRequestParameters(); },
               [this] { return std::static_pointer_cast<kit::ViewController>(self()); }) {
    flows_ = std::make_unique<CheckoutFlows>(*flowContext_);
}

MainSBViewController::~MainSBViewController() = default;

std::shared_ptr<MainSBViewController> MainSBViewController::self() {
    return std::static_pointer_cast<MainSBViewController>(shared_from_this());
}

int MainSBViewController::statusCode(FailureKind kind) {
    switch (kind) {
        case FailureKind::failedRequest:
            return clientFailureCode;
        case FailureKind::missingParameter:
            return 105;
        case FailureKind::invalidParameter:
            return 106;
    }
    return clientFailureCode;
}

void MainSBViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::white());
    if (auto v = promotionView.lock()) v->setHidden(true);

    // Every checkout starts in English, whatever an earlier one chose.
    kit::UserDefaults::standard()->setString(Localization().currentLanguageKey, "en");

    loadOrderValues();
    const auto& order = session_.order().korvantaOrder();
    ServiceRequest::configureEnvironment(order && order->paymentEnvironment ? *order->paymentEnvironment
                                                                            : "production");

    resetFees();
    if (!headerAtStart_) buildHeader();
}

void MainSBViewController::buildHeader() {
    if (std::exchange(headerBuilt_, true)) return;
    CustomFontRegistrar::registerBundledFonts();
    setupHeader();
    setupFonts();
}

void MainSBViewController::loadOrderValues() { session_.startWith(currentOrder()); }

void MainSBViewController::resetFees() {
    if (auto label = orderAmtLbl.lock()) label->setText("\u20B9 " + session_.order().amount);
    session_.resetViewDetailsDict();
}

bool MainSBViewController::shouldShowLogin() const {
    if (!currentMerchantSettings) return false;
    const auto& settings = *currentMerchantSettings;
    if (kit::uppercased(kit::valueOrEmpty(settings.setting_one_click)) != "Y") return false;
    if (session_.order().isChargeToCustomer) return false;
    return !settings.allowSI || kit::uppercased(*settings.allowSI) != "Y";
}

}  // namespace korvanta
