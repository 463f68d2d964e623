// BankListViewController: the full list of net-banking banks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// What BankListViewController asks of the checkout screen, which implements it: the chosen bank. Main queue
// only; held weakly as the screen's `delegate`.
class BankListViewControllerDelegate {
  public:
    // The customer chose a bank from the full list.
    virtual void bankListDidSelectBank(const CardNameObjectPOJO& bank) = 0;

  protected:
    virtual ~BankListViewControllerDelegate() = default;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BankListViewController : public kit::ViewController {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "BankListViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<BankListViewControllerDelegate> delegate;
    // The screen's title line.
    std::weak_ptr<kit::Label> titleLbl;

    // Every bank, and the ones the search leaves.
    std::vector<CardNameObjectPOJO> banksNameList;
    std::vector<CardNameObjectPOJO> filterBanksNameList;
    std::weak_ptr<kit::TableView> bankListTableView;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termsAndConditionsView;
    std::shared_ptr<SecuredByView> termsView;
    ~BankListViewController() override;

    void loadView() override;
};

}  // namespace korvanta
