// NetBankingViewController: the net-banking and NEFT/RTGS step.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// The account kind a bank is paid from.
enum class AccountType { retail, corporate };

// What NetBankingViewController asks of the checkout screen, which implements it: the bank list and charges.
// Main queue only; held weakly as the screen's `delegate`.
class NetBankingViewControllerDelegate {
  protected:
    virtual ~NetBankingViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class NetBankingViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "NetBankingViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<NetBankingViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    bool isNEFT_RTGS = false;
    // The bank the customer chose, if any.
    std::optional<CardNameObjectPOJO> selectedNBKObj;
    // The retail/corporate account-type row; hidden for NEFT/RTGS.
    std::weak_ptr<kit::View> accountStackView;

    // Retail or corporate: the account kind the customer pays from.
    AccountType selectedAccType = AccountType::retail;
    // The popular banks of the grid.
    std::vector<CardNameObjectPOJO> banks;
    void setBanks(const std::vector<CardNameObjectPOJO>& banks);
    // Makes `bank` the chosen one.
    void selectBank(const CardNameObjectPOJO& bank);

    // After the chosen bank was priced: the pay button reads "PROCEED" for a bank with an app or QR
    // route ("I" or "B" in its UPI/QR letters), else "PAY_NOW", and is enabled. Nothing without a bank.
    void updatePayButton();

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;
    ~NetBankingViewController() override;

    void loadView() override;

    // ---- Read by the checkout screen's net-banking pay routine ----
    struct PaymentValues {
        std::string cardName;
        std::string payOption;
        std::string cardType;
        std::string dataAcceptedAt;  // the bank's account_data_at
    };
    // The chosen bank's values; all empty without a chosen bank.
    virtual PaymentValues paymentValues() const;
};

}  // namespace korvanta
