// QuivoUPIAccountListController: the in-app UPI linked-account sheet: one row per linked account with
// its bank, masked number and UPI PIN state; a tapped row goes back to the owner.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/ViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankAccountDelegate.h"
#include "korvanta/Models/Account.h"

namespace korvanta {

// One linked account.
class BankAccountCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "bankAccountCell";
    BankAccountCell();

    std::weak_ptr<kit::View> accountHolderView;
    std::weak_ptr<kit::View> bankImageHolderV;
    std::weak_ptr<kit::ImageView> bankLogo;
    std::weak_ptr<kit::Label> bankLogoNameLbl;
    std::weak_ptr<kit::Label> accountNumberLbl;
    std::weak_ptr<kit::ImageView> upiIconView;
    std::weak_ptr<kit::ImageView> rightArrowImageV;
    std::weak_ptr<kit::ImageView> suggestionIcon;
    std::weak_ptr<kit::Label> suggestionLbl;

    // The bank's logo as a bank row draws it (the bundle image named after the bank, else its
    // initials), "bank name ● masked number", and the PIN state.
    void configure(const std::string& bankName, const std::string& maskedAccountNumber, bool isPinSet,
                   const std::string& pinLength);
};

// Threading: main queue only. Ownership: the in-app UPI flow holds this sheet strongly and the
// checkout screen places its view over itself; the link back to the flow is weak.
class QuivoUPIAccountListController : public kit::ViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "QuivoUPISB";
    static constexpr const char* storyboardIdentifier = "quivoUPIBankAccountController";

    std::weak_ptr<QuivoUPIBankAccountDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::Label> accountLinkedLbl;
    std::weak_ptr<kit::Label> selectBankAccountLbl;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    std::weak_ptr<kit::Button> addAccountBtn;

    // The rows, in the order given.
    std::vector<Account> accountList;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    virtual void applyTheme();
    // A non-empty list becomes the rows with its linked-accounts line; an empty one changes nothing.
    virtual void configure(const std::vector<Account>& accounts);

    void actionForCloseBtn();
    // Adding an account from the sheet has no action.
    void actionForAddAccountBtn() {}

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
};

}  // namespace korvanta
