// MainSBViewController: the first step, the route by the order's payment type, the checkout
// countdown, and the step services these need.
#include <cmath>
#include <limits>

#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/MainModel.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/Public/KorvantaOrder.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

std::string upper(const std::optional<std::string>& value) {
    return kit::uppercased(value.value_or(std::string()));
}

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
        showLogin();
    else if (currentMerchantSettings && upper(currentMerchantSettings->settingBillingAddr) == "Y")
        showBillingInfo();
    else if (currentMerchantSettings && upper(currentMerchantSettings->settingShippingAddr) == "Y")
        showShippingInfo();
    else
        routeByPaymentType();

    updateHeaderForCurrentStep();
}

void MainSBViewController::routeByPaymentType() {
    const auto& order = currentOrder();
    std::string name = "all";
    if (order && order->paymentType) {
        name = kit::trimmed(*order->paymentType);
        std::erase(name, ' ');
        name = kit::lowercased(name);
    }
    std::string code = MainModel::shared().optionCode(name);
    std::string upperCode = kit::uppercased(code);

    if (upperCode == "ALL" || upperCode == "ALL-") {
        if (paymentOptnsArray.size() == 1)
            paymentOptionSelected(paymentOptnsArray.front().payOpt.value_or("ALL"));
        else
            showPaymentOptions();
        return;
    }
    if (code == "OPTCRDC" || code == "OPTDBCRD") code = "OPTCRDC|OPTDBCRD";
    paymentOptionSelected(code);
}

void MainSBViewController::startSessionTimer() {
    if (auto icon = stopwatchIcon.lock()) {
        icon->setHidden(false);
        icon->setImage(kit::Image::systemNamed("stopwatch"));
    }
    if (timer) timer->invalidateTimer();
    timer = std::make_shared<KRTimerModel>();
    timer->totalSeconds = sessionSeconds();
    timer->delegate = std::static_pointer_cast<MainSBViewController>(shared_from_this());
    timer->startTimer();
}

void MainSBViewController::timerDidUpdate(const std::string& text) {
    if (auto label = timerLbl.lock()) label->setText(text);
}

void MainSBViewController::timerDidFinish() {
    if (auto label = timerLbl.lock()) label->setText("00:00 mins");
    initiateAbort();
}

void MainSBViewController::paymentOptionSelected(const std::string& code) {
    if (auto button = payBtn.lock()) {
        button->setTitle(localized(code == "OPTPL" ? "PROCEED_TO_PAY" : "PAY_NOW"),
                         kit::ControlState::normal);
        button->setEnabled(false);
        button->setAlpha(0.3);
    }
    selectedPaymentOptn = code;
    // The option's card type and payment option, the offers strip and the mode's own screen come
    // with the payment-mode screens.
    updateHeaderForCurrentStep();
}

// The step screens are not built yet: these show nothing, so the header has no step to follow and
// there is nothing to remove.
void MainSBViewController::updateHeaderForCurrentStep() {}
void MainSBViewController::removeAllChildScreens() {}
void MainSBViewController::showLogin() {}
void MainSBViewController::showBillingInfo() {}
void MainSBViewController::showShippingInfo() {}
void MainSBViewController::showPaymentOptions() {}

// Asking the gateway to abort comes with the gateway client; until then the expired countdown
// leaves the checkout waiting for the customer to close it.
void MainSBViewController::initiateAbort() {}

}  // namespace korvanta
