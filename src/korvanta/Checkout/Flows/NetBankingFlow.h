// NetBankingFlow: net banking and NEFT/RTGS: the bank screen with its popular-bank grid, the full bank
// list, the sheet that lets a bank with an app route pay in its app or on its website, pricing the
// chosen bank and paying with it.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as its screens link back
// to it weakly as their delegate); the flow holds its context by reference (see FlowContext.h) and
// keeps its screens in the context's held screens, where the step table's rows release them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/BankListViewControllerDelegate.h"
#include "korvanta/PaymentModes/NBBLViewControllerDelegate.h"
#include "korvanta/PaymentModes/NetBankingViewControllerDelegate.h"

namespace korvanta {

class FlowContext;

class BankListViewController;
class NBBLViewController;
class NetBankingViewController;

class NetBankingFlow : public PaymentFlow,
                       public NetBankingViewControllerDelegate,
                       public BankListViewControllerDelegate,
                       public NBBLViewControllerDelegate,
                       public std::enable_shared_from_this<NetBankingFlow> {
  public:
    explicit NetBankingFlow(FlowContext& context);
    ~NetBankingFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<NetBankingViewController> netBankingVC;
    std::shared_ptr<BankListViewController> bankListVC;
    std::shared_ptr<NBBLViewController> nbblVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;

    // The bank screen as the step in front, with the popular banks; NEFT/RTGS hides the account choice.
    void showNetBanking(bool isNEFT);
    // The full bank list over the bank screen: the net-banking row's banks (else the merged ones),
    // sorted by name.
    void showNetBankingBankList() override;
    // The bank-app sheet over the checkout.
    void showBankAppChoiceSheet();
    // Hands a bank chosen outside the grid to the bank screen, with the account kind it belongs to.
    void selectNetBankingBank(const CardNameObjectPOJO& bank);

    // The pay button on the bank screen: a bank with an app route opens the bank-app sheet, any other
    // chosen bank pays. Nothing without a chosen bank.
    void proceed();
    // Copies the chosen bank's values into the transaction and opens the payment web view; from the
    // sheet, the app route is kept when the customer chose the app.
    void payWithNetBanking(bool fromBankAppSheet) override;

    // A charge answer for net banking: the bank screen updates its pay button.
    void updateBankPayButton();
    // Pricing again after an offer or coupon: the first bank an offer names is chosen, one of the
    // chosen account kind's name first; false when it names none of the banks.
    bool selectOfferedBank(const std::vector<std::string>& names);
    // The chosen bank priced again; nothing without one.
    void priceChosenBank();
    // The same after the offer's removal, by the chosen account kind's bank name (none: nothing).
    void priceChosenBankWithoutOffer();

    // ---- BankListViewControllerDelegate ----
    // The list closes; the bank goes to the bank screen when one is held.
    void bankListDidSelectBank(const CardNameObjectPOJO& bank) override;

    // ---- NetBankingViewControllerDelegate ----
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion) override;
    std::string netBankingPaymentOption() const override;

    // ---- NBBLViewControllerDelegate ----
    bool holdsBankAppSheet() const override;
    void removeBankAppSheet() override;

    // ---- As a PaymentFlow: NEFT/RTGS has no pay action and is not priced ----
    void show(const std::string& code) override;
    void proceedFrom(CheckoutStep step) override;
    void payButtonAfterPrice(const std::string& option) override;
    void priceChosenAgain(const std::string& option, bool removePromotion) override;
    bool selectOffered(const std::string& option, const std::vector<std::string>& names) override;

  private:
    FlowContext& context_;
};

}  // namespace korvanta
