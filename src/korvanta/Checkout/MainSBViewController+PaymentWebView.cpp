// MainSBViewController: the payment web view's host, made on first use with the screen's holder, and
// the screen as that host sees it.
#include "korvanta/Checkout/MainSBViewController.h"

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

}  // namespace korvanta
