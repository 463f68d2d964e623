// MainSBViewController: the first step, the route by the order's payment type, the checkout
// countdown, the choice of a payment option and the screens of the steps and sheets.
#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "kit/Animation.h"
#include "kit/Dispatch.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "kit/TableView.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CheckoutFlows.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LanguageViewController.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

using namespace steps;

namespace {

// The countdown length: the merchant's minutes × 60 truncated toward zero (saturating where it does
// not fit), else 15 minutes.
int64_t sessionSeconds() {
    if (!currentMerchantSettings || !currentMerchantSettings->timer) return 900;
    double seconds = *currentMerchantSettings->timer * 60;
    if (std::isnan(seconds)) return 0;
    if (seconds >= 9.2e18) return std::numeric_limits<int64_t>::max();
    if (seconds <= -9.2e18) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(seconds);
}

}  // namespace

void MainSBViewController::showFirstStep() {
    if (auto border = bottomBorder.lock()) addTopShadow(*border, kit::Color::systemGray(), 3, 1);

    if (auto label = merchantParamDisplayedLbl.lock()) {
        if (currentMerchantSettings && currentMerchantSettings->displayMerchantParam &&
            *currentMerchantSettings->displayMerchantParam != "Y")
            label->setHidden(true);
    }

    startSessionTimer();

    if (shouldShowLogin())
        signInFlow().showLogin();
    else if (billingOn())
        customerDetailsFlow().showBillingInfo();
    else if (shippingOn())
        customerDetailsFlow().showShippingInfo();
    else
        routeByPaymentType();
    preparedOptionList_.reset();  // made for the first step only

    updateHeaderForCurrentStep();
}

void MainSBViewController::prepareFirstStep() {
    if (shouldShowLogin() || billingOn() || shippingOn()) return;
    const std::string code =
        kit::uppercased(MainModel::shared().optionCode(paymentTypeName(session_.order().korvantaOrder())));
    if (code != optionCode::all && code != optionCode::allExcept) return;
    // On the next turn, so that the request is on its way first.
    kit::onMain([weak = weakSelf()] {
        auto self = weak.lock();
        if (!self || self->hasEnded() || self->paymentOptionVC) return;
        auto screen = instantiateScreen<PaymentOptionsViewController>();
        if (!screen) return;
        screen->view();
        self->preparedOptionListLanguage_ = Localization().currentLanguage();
        self->preparedOptionList_ = std::move(screen);
    });
}

void MainSBViewController::routeByPaymentType() {
    const std::string code =
        MainModel::shared().optionCode(paymentTypeName(session_.order().korvantaOrder()));
    const std::string upperCode = kit::uppercased(code);

    if (upperCode == optionCode::all || upperCode == optionCode::allExcept) {
        const auto& rows = session_.optionLists().paymentOptnsArray;
        if (rows.size() == 1)
            paymentOptionSelected(rows.front().payOpt.value_or(std::string(optionCode::all)));
        else
            showPaymentOptions();
        return;
    }
    paymentOptionSelected(optionCode::pairedCardCode(code));
}

void MainSBViewController::startSessionTimer() {
    if (auto icon = stopwatchIcon.lock()) {
        icon->setHidden(false);
        icon->setImage(kit::Image::systemNamed("stopwatch"));
    }
    if (timer) timer->invalidateTimer();
    timer = std::make_shared<KRTimerModel>();
    timer->totalSeconds = sessionSeconds();
    timer->delegate = self();
    timer->startTimer();
}

void MainSBViewController::timerDidUpdate(const std::string& text) {
    if (auto label = timerLbl.lock()) label->setText(text);
}

void MainSBViewController::timerDidFinish() {
    if (auto label = timerLbl.lock()) label->setText("00:00 mins");
    initiateAbort();
}

// ---- Screens of the steps ----

namespace {

// Holds the new screen in `holder` (releasing the one it replaces), tags its view for `step` (none
// for a sheet) and points its links back at the checkout screen. False, with the holder absent, when the
// storyboard yields no such screen.
template <class T>
bool adopt(std::shared_ptr<T>& holder, std::shared_ptr<T> screen, CheckoutStep step,
           const std::shared_ptr<MainSBViewController>& self) {
    holder = std::move(screen);
    if (!holder) return false;
    if (step != CheckoutStep::none) holder->view()->setTag(tagOf(step));
    if constexpr (requires { holder->delegate; }) holder->delegate = self;
    if constexpr (requires { holder->commonDelegate; }) holder->commonDelegate = self;
    return true;
}

template <class T>
bool create(std::shared_ptr<T>& holder, CheckoutStep step,
            const std::shared_ptr<MainSBViewController>& self) {
    return adopt(holder, instantiateScreen<T>(), step, self);
}

}  // namespace

void MainSBViewController::paymentOptionsCameToFront() {
    session_.transaction().selectedPaymentOptn.clear();
    resetFees();
    offersFlow().refreshPromotionBanner();
}

void MainSBViewController::showPaymentOptions() {
    removeAllChildScreens();
    setHeaderOnShow(CheckoutStep::paymentOptions);
    setHidden(titleLbl, false);
    setHidden(upiTitleImageV, true);
    session_.transaction().selectedPaymentOptn.clear();
    resetFees();
    offersFlow().refreshPromotionBanner();
    // The screen made while the options were awaited serves once, while its texts' language holds.
    auto prepared = std::exchange(preparedOptionList_, nullptr);
    if (prepared && preparedOptionListLanguage_ != Localization().currentLanguage()) prepared.reset();
    if (!(prepared ? adopt(paymentOptionVC, std::move(prepared), CheckoutStep::paymentOptions, self())
                   : create(paymentOptionVC, CheckoutStep::paymentOptions, self())))
        return;
    paymentOptionVC->paymentOptnsArray = session_.optionLists().paymentOptnsArray;
    paymentOptionVC->isPromoSettingEnable = session_.offers().isPromotionSettingEnabled;
    stepHost_.embedStepScreen(paymentOptionVC->view());
    // Laid out now, as the next display pass would, so that the list reads its rows.
    paymentOptionVC->view()->layoutIfNeeded();
    offersFlow().updatePromotionBanner();
}

// ---- Sheets ----

void MainSBViewController::showViewDetails() {
    if (!create(viewDetailsVC, CheckoutStep::none, self())) return;
    embedChildScreen(viewDetailsVC->view());
    viewDetailsVC->currency = session_.order().currency;
    viewDetailsVC->setData(session_.viewDetailsDict());
}

// ---- The screens of the "MainSB" storyboard ----

void registerMainSBScreens() {
    kit::Storyboard::registerFactory("MainSB", "MainSBViewController",
                                     [] { return std::make_shared<MainSBViewController>(); });
    // The step screens and sheets the checkout screen shows, each under its own storyboard: the
    // checkout's own, then each flow's.
    registerScreen<PaymentOptionsViewController>();
    registerScreen<ViewDetailsController>();
    LanguageViewController::registerInStoryboard();
    SignInFlow::registerScreens();
    AddressListFlow::registerScreens();
    CustomerDetailsFlow::registerScreens();
    CardFlow::registerScreens();
    EMIFlow::registerScreens();
    NetBankingFlow::registerScreens();
    UPIFlow::registerScreens();
    WalletFlow::registerScreens();
    BharatQRFlow::registerScreens();
    InAppUPIFlow::registerScreens();
    OffersFlow::registerScreens();
}

}  // namespace korvanta
