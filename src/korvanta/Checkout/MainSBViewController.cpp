// MainSBViewController: creation with its defaults, loading of the view and the order's values.
#include "korvanta/Checkout/MainSBViewController.h"

#include <utility>

#include "kit/Numbers.h"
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
      flowContext_(makeFlowContext()),
      session_(korvanta::checkoutGeneration()),
      gateway_([this] { return session_.hasEnded(); }, [this] { return commonRequestParameters(); }) {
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

    const auto& order = currentOrder();
    ServiceRequest::configureEnvironment(order && order->paymentEnvironment ? *order->paymentEnvironment
                                                                            : "production");

    loadOrderValues();
    resetFees();
    if (!headerAtStart_) buildHeader();
}

void MainSBViewController::buildHeader() {
    if (std::exchange(headerBuilt_, true)) return;
    CustomFontRegistrar::registerBundledFonts();
    setupHeader();
    setupFonts();
}

void MainSBViewController::loadOrderValues() {
    const auto& order = currentOrder();
    const SIInfo* si = order && order->siInfo ? &*order->siInfo : nullptr;
    auto fromOrder = [&](auto member) { return order ? kit::valueOrEmpty((*order).*member) : std::string(); };
    auto fromSI = [&](auto member) { return si ? kit::valueOrEmpty(si->*member) : std::string(); };

    accessCode = fromOrder(&KorvantaOrder::accessCode);
    currency = fromOrder(&KorvantaOrder::currency);
    amount = fromOrder(&KorvantaOrder::amount);

    siType = fromSI(&SIInfo::siType);
    // Read leniently, as the platform reads a number out of text: "12abc" is 12, "abc" is 0.
    siAmount = kit::formatFixed(kit::doubleValue(fromSI(&SIInfo::siAmount)), 2);
    siMerchantRefNo = fromSI(&SIInfo::siMerchantRefNo);
    siSetupAmount = fromSI(&SIInfo::siSetupAmount);
    siStartDate = fromSI(&SIInfo::siStartDate);
    siEndDate = fromSI(&SIInfo::siEndDate);
    siFrequencyType = fromSI(&SIInfo::siFrequencyType);
    siFrequencyNo = fromSI(&SIInfo::siFrequencyNo);
    siBillCycle = fromSI(&SIInfo::siBillCycle);

    skuCode = fromOrder(&KorvantaOrder::skuCode);
    promoCode = fromOrder(&KorvantaOrder::promoCode);

    siUPIMandate = fromSI(&SIInfo::siUPIMandate);
    siUPIDebitRule = fromSI(&SIInfo::siUPIDebitRule);
}

void MainSBViewController::resetFees() {
    if (auto label = orderAmtLbl.lock()) label->setText("\u20B9 " + amount);
    viewDetailsDict = std::map<std::string, std::string>{
        {"grossAmt", amount},
        {"netAmt", amount},
        {"serviceTax", "0.00"},
        {"transactionFee", "0.00"},
    };
}

bool MainSBViewController::shouldShowLogin() const {
    if (!currentMerchantSettings) return false;
    const auto& settings = *currentMerchantSettings;
    if (kit::uppercased(kit::valueOrEmpty(settings.setting_one_click)) != "Y") return false;
    if (isChargeToCustomer) return false;
    return !settings.allowSI || kit::uppercased(*settings.allowSI) != "Y";
}

}  // namespace korvanta
