// WalletFlow: wallets and pay later: the wallet list, the pay-later list with its OTP panel, the
// pricing of a chosen provider and the pay button on their steps.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as the screens link back
// to it weakly as their delegate); the flow holds its context by reference (see FlowContext.h) and
// keeps its screens in the context's held screens (walletVC, payLaterVC, plOTPVC), where the step
// table's rows can release them.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Checkout/StepKeys.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/PLOTPViewControllerDelegate.h"
#include "korvanta/PaymentModes/WalletViewControllerDelegate.h"

namespace korvanta {

class FlowContext;

class PLOTPViewController;
class WalletViewController;

class WalletFlow : public PaymentFlow,
                   public WalletViewControllerDelegate,
                   public PLOTPViewControllerDelegate,
                   public std::enable_shared_from_this<WalletFlow> {
  public:
    explicit WalletFlow(FlowContext& context);
    ~WalletFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<WalletViewController> walletVC;
    std::shared_ptr<WalletViewController> payLaterVC;
    std::shared_ptr<PLOTPViewController> plOTPVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // The customer chose the wallet or the pay-later option: its list becomes the step in front.
    void show(const std::string& code) override;
    // Each shows its screen as the step in front; nothing when the storyboard yields no screen.
    void showWallet();
    void showPayLater();
    void showPayLaterOTP();
    // The pay button on the flow's steps: a priced wallet opens the payment web view (its values were
    // kept when it was priced); pay later asks for its OTP. Other steps are not the flow's.
    void proceed(CheckoutStep step);
    void proceedFrom(CheckoutStep step) override { proceed(step); }

    // ---- WalletViewControllerDelegate ----
    // Keeps the chosen wallet or pay-later provider as the transaction's values and prices it.
    void getChargeForWallet(const std::optional<CardNameObjectPOJO>& option) override;
    void setPayButtonTitle(PayButtonTitleKind kind) override;

    // ---- PLOTPViewControllerDelegate ----
    // The panel's view leaves the view tree and the panel is released; the header stays.
    void didClosePLOTPViewController() override;

    // A charge answer for the wallet mode was applied: with its screen held, the wallet may be paid.
    void applyChargeResult();

    // ---- Pricing again after an offer change ----
    // The wallet screen's entry for its chosen wallet; none without screen or match.
    std::optional<CardNameObjectPOJO> chosenWallet() const;
    // Prices the chosen wallet again: as a new choice, or, when `removePromotion`, only asked with the
    // offer removed. Nothing is sent without a chosen wallet.
    void priceAgain(bool removePromotion);
    // Selects the wallet an offer names (the chosen one first), which prices it. False when none of
    // `names` is in the wallet list.
    bool selectOfferedWallet(const std::vector<std::string>& names);

    // ---- As a PaymentFlow: the charge of the wallet option (pay later has none of these) ----
    void payButtonAfterPrice(const std::string& option) override;
    void priceChosenAgain(const std::string& option, bool removePromotion) override;
    bool selectOffered(const std::string& option, const std::vector<std::string>& names) override;

  private:
    FlowContext& context_;
};

}  // namespace korvanta
