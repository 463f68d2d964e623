// BankListViewController: the full list of net-banking banks, searchable by name.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/BankListViewControllerDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// One bank row: its logo (or initials in a circle) and its name.
class NetBankingListCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "NetBankingListCell";
    NetBankingListCell();

    std::weak_ptr<kit::View> bankImageHolderV;
    std::weak_ptr<kit::Label> logoNameLbl;
    std::weak_ptr<kit::ImageView> bankImageV;
    std::weak_ptr<kit::Label> bankNameLbl;

    // The logo is the bundle image named after `logoName`, else the bank name's initials; with no logo
    // name at all, the generic "bank-card" image.
    void configure(const std::optional<std::string>& bankName, const std::optional<std::string>& logoName,
                   bool isSelected);
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class BankListViewController : public kit::ViewController,
                               public kit::TableViewDataSource,
                               public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "BankListViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<BankListViewControllerDelegate> delegate;

    // A row whose bank name equals it is drawn selected.
    std::string selectedBankName;
    // Every bank, and the ones the search leaves, both in the order received.
    std::vector<CardNameObjectPOJO> banksNameList;
    std::vector<CardNameObjectPOJO> filterBanksNameList;

    // ---- Outlets ----
    std::weak_ptr<kit::View> searchView;
    std::weak_ptr<kit::ImageView> searchImageV;
    std::weak_ptr<kit::TextField> searchTF;
    std::weak_ptr<kit::TableView> bankListTableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termsAndConditionsView;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> termsView;
    ~BankListViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    void applyTheme();
    void addSecuredByFooter();
    // Every bank of the list, in this order, none filtered out yet.
    void setBanks(std::vector<CardNameObjectPOJO> banks);
    // Keeps the banks whose card_name, lower-cased, holds the lower-cased search text (untrimmed).
    void filterBanks();

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
};

}  // namespace korvanta
