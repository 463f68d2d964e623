// MainSBViewController: the payment web view's host, made on first use with the screen's holder, the
// screen as that host sees it, and the opening of the payment web view over the checkout.
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

class ScreenPaymentOwner final : public PaymentWebViewHost::Owner {
  public:
    ScreenPaymentOwner(MainSBViewController& screen, CheckoutSession& session)
        : screen_(screen), session_(session) {}

    const OrderValues& paymentOrderValues() const override { return session_.order(); }
    TransactionValues& paymentTransactionValues() override { return session_.transaction(); }
    const StandingInstructionValues& paymentStandingInstruction() const override {
        return session_.standingInstruction();
    }
    const OfferValues& paymentOfferValues() const override { return session_.offers(); }
    const CustomerChoices& paymentCustomerChoices() const override { return session_.customer(); }
    bool paymentCheckoutEnded() const override { return screen_.hasEnded(); }
    void checkPaymentStatus() override { screen_.checkStatus(); }
    void finishPayment(const nlohmann::json& result) override { screen_.finishWithResult(result); }
    void paymentCloseTapped() override { screen_.webViewCloseBtnPress(); }
    std::shared_ptr<kit::ViewController> paymentScreen() override { return screen_.shared_from_this(); }

  private:
    MainSBViewController& screen_;
    CheckoutSession& session_;
};

}  // namespace

PaymentWebViewHost& MainSBViewController::paymentWebViewHost() {
    if (!paymentWebViewHost_) {
        paymentOwner_ = std::make_unique<ScreenPaymentOwner>(*this, session_);
        // Shares the screen's ownership: the host's weak link to its owner lives exactly as long as
        // the screen, and a locked owner keeps the screen alive.
        std::shared_ptr<PaymentWebViewHost::Owner> owner(self(), paymentOwner_.get());
        paymentWebViewHost_ = std::make_shared<PaymentWebViewHost>(owner, webViewHolderView);
    }
    return *paymentWebViewHost_;
}

void MainSBViewController::openPaymentWebView() {
    // The countdown ends here for good: the bank's pages take their own time.
    if (timer) timer->invalidateTimer();
    timer.reset();
    if (auto label = timerLbl.lock()) label->setText("");
    if (auto icon = stopwatchIcon.lock()) icon->setHidden(true);
    if (auto holder = timerHolderV.lock()) holder->setHidden(true);

    // The host lays the web view with its header over the checkout; the band above takes the
    // brand colour too.
    paymentWebViewHost().open(view(), paymentWebViewConfiguration);
    const auto& order = session_.order().korvantaOrder();
    if (auto band = headerView.lock())
        band->setBackgroundColor(ThemeManager::appColor(order ? order->appColor : std::nullopt));

    paymentWebViewHost().buildTransactionRequest();
}

}  // namespace korvanta
