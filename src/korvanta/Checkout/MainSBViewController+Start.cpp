// MainSBViewController: starting the checkout. The loading chain (order checks, merchant settings,
// payment options) lives in CheckoutStart; this is what it asks of the checkout.
#include <memory>
#include <string>

#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/MainSBViewController.h"

namespace korvanta {

namespace {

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
    return std::make_shared<CheckoutStart>(std::make_unique<ScreenStartContext>(*this, session_));
}

void MainSBViewController::start() {
    if (!CheckoutStart::isPositiveAmount(session_.order().amount)) {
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
