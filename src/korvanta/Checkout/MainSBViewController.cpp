// MainSBViewController: creation with its defaults, loading of the view and the order's values, and
// starting the checkout (the loading chain lives in CheckoutStart; this is what it asks of the
// checkout).
#include "korvanta/Checkout/MainSBViewController.h"

#include <memory>
#include <string>
#include <utility>

#include "kit/Strings.h"
#include "kit/UserDefaults.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {

namespace {

// Brings up the checkout screen and hands over to the loading of the merchant settings. The
// constructor ties session, flows and gateway together through closures and contexts that refer
// back to the screen. When the view loads, the current order goes into the session, which then
// supplies the request environment, the amount label and the amount check in start(). start()
// therefore has to run after the view has loaded; it checks the amount, then the required
// parameters, and either ends the checkout or lets CheckoutStart fetch the settings. The header is
// built once, on loading or in start(), as headerAtStart_ decides.
std::shared_ptr<kit::View> makeWebViewHolder() {
    auto holder = std::make_shared<kit::View>();
    holder->setBackgroundColor(kit::Color::white());
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    return holder;
}

}  // namespace

// Members are made in the header's order, not this list's: session_ first, gateway_ after the flow
// context and checkoutStart_. self() needs a shared_ptr that already owns the screen, so it is
// called from a closure and must not run during construction. flows_ is filled in the body, once
// gateway_ exists.
MainSBViewController::MainSBViewController()
    : webViewHolderView(makeWebViewHolder()),
      session_(korvanta::checkoutGeneration()),
      flowContext_(makeFlowContext()),
      gateway_([this] { return session_.hasEnded(); }, [this] { return commonRequestParameters(); },
               [this] { return std::static_pointer_cast<kit::ViewController>(self()); }) {
    flows_ = makeFlows();
}

// Defined here because the header only forward-declares the types behind flowContext_ and flows_,
// and destroying a unique_ptr needs the complete type.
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
    // The switch has no default, so a compiler can point out a kind added later; a value outside
    // the enumerators gets the general failure code.
    return clientFailureCode;
}

void MainSBViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    view()->setBackgroundColor(kit::Color::white());
    if (auto v = promotionView.lock()) v->setHidden(true);

    // Every checkout starts in English, whatever an earlier one chose.
    kit::UserDefaults::standard()->setString(Localization().currentLanguageKey, "en");

    // Must come before the lines below, which read the order and its amount from session_.
    loadOrderValues();
    const auto& order = session_.order().korvantaOrder();
    ServiceRequest::configureEnvironment(order && order->paymentEnvironment ? *order->paymentEnvironment
                                                                            : "production");
    // The image store is the gateway's: its pictures come with the gateway's trust.
    KRVUtilities::setImageCAFile(gatewayCAFile());

    resetFees();
    if (!headerAtStart_) buildHeader();
}

void MainSBViewController::buildHeader() {
    // The flag is set before the work, so a second call returns at once even while the first is
    // still building.
    if (std::exchange(headerBuilt_, true)) return;
    CustomFontRegistrar::registerBundledFonts();
    setupHeader();
    setupFonts();
}

void MainSBViewController::loadOrderValues() { session_.startWith(currentOrder()); }

void MainSBViewController::resetFees() {
    if (auto label = orderAmtLbl.lock())
        label->setText(orderAmountText(session_.order().currency, session_.order().amount));
    session_.resetViewDetailsDict();
}

// For example, "y" for one-click with `allowSI` absent or "N" gives true, as long as the order is
// not charged to the customer; `allowSI` "y" gives false. Without merchant settings the login step
// is left out.
bool MainSBViewController::shouldShowLogin() const {
    if (!currentMerchantSettings) return false;
    const auto& settings = *currentMerchantSettings;
    if (kit::uppercased(kit::valueOrEmpty(settings.setting_one_click)) != "Y") return false;
    if (session_.order().isChargeToCustomer) return false;
    return !settings.allowSI || kit::uppercased(*settings.allowSI) != "Y";
}

namespace {

// Holds plain references: the screen owns the CheckoutStart that owns this context, so a
// CheckoutStart kept elsewhere must not be used after the screen is gone.
class ScreenStartContext final : public CheckoutStart::Context {
  public:
    ScreenStartContext(MainSBViewController& screen, CheckoutSession& session)
        : screen_(screen), session_(session) {}

    CheckoutSession& session() override { return session_; }

    CheckoutGateway& gateway() override { return screen_.checkoutGateway(); }
    std::shared_ptr<kit::ViewController> checkoutScreen() override { return screen_.shared_from_this(); }
    bool hasEnded() const override { return screen_.hasEnded(); }
    void finishWithError(CheckoutFailure kind, const std::string& message) override {
        screen_.finishWithError(kind, message);
    }

    void setOrderIdLabel(const std::string& id) override { screen_.setOrderIdLabel(id); }
    void setMerchantLogoAndName() override { screen_.setMerchantLogoAndName(); }
    void showMerchantParameter(const std::string& text) override {
        if (auto label = screen_.merchantParamDisplayedLbl.lock()) label->setText(text);
    }
    void showFirstStep() override { screen_.showFirstStep(); }
    void prepareFirstStep() override { screen_.prepareFirstStep(); }

  private:
    MainSBViewController& screen_;
    CheckoutSession& session_;
};

}  // namespace

std::shared_ptr<CheckoutStart> MainSBViewController::makeCheckoutStart() {
    // Runs as a member initializer: session_ exists by then, but gateway_ does not, so
    // CheckoutStart must not ask for it while being constructed.
    return std::make_shared<CheckoutStart>(std::make_unique<ScreenStartContext>(*this, session_));
}

void MainSBViewController::start() {
    if (!CheckoutStart::isPositiveAmount(session_.order().amount)) {
        // Both early exits build the header too; otherwise a screen told to build it at the start
        // would end without one.
        buildHeader();
        finishWithError(FailureKind::invalidParameter, "Invalid parameter - Transaction amount.");
        return;
    }
    auto [allPresent, message] = checkoutStart_->missingParameters();
    if (!allPresent) {
        buildHeader();
        finishWithError(FailureKind::missingParameter, message);
        return;
    }
    // The request first: the fonts and the header (PNG decoding, font files) are built while it is
    // in flight, and its reply is handled on this queue only after them.
    checkoutStart_->fetchMerchantSettings();
    buildHeader();
}

}  // namespace korvanta
