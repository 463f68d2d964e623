// NetBankingViewController: the net-banking and NEFT/RTGS step.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/NetBankingViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// The account kind a bank is paid from.
enum class AccountType { retail, corporate };

// One bank of the popular-bank grid: its logo (or initials in a circle) over its name.
class NetBankingCell : public kit::CollectionViewCell {
  public:
    static constexpr const char* reuseIdentifier = "NetBankingCell";
    NetBankingCell();

    std::weak_ptr<kit::View> logoNameHolderV;
    std::weak_ptr<kit::ImageView> bankImageV;
    std::weak_ptr<kit::Label> logoNameLbl;
    std::weak_ptr<kit::Label> bankNameLbl;
    std::weak_ptr<kit::View> border;

    void configure(const std::optional<std::string>& displayName, const std::string& shortName,
                   bool isSelected);
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class NetBankingViewController : public kit::ViewController,
                                 public kit::CollectionViewDataSource,
                                 public kit::CollectionViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "NetBankingSB";
    static constexpr const char* storyboardIdentifier = "NetBankingViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<NetBankingViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    double cellHeight = 95;
    double numberOfColumn = 3;
    bool isNEFT_RTGS = false;
    // display name of the chosen bank; marks its grid cell.
    std::string selectedBankName;
    // The bank the customer chose, if any.
    std::optional<CardNameObjectPOJO> selectedNBKObj;
    // Retail or corporate: the account kind the customer pays from.
    AccountType selectedAccType = AccountType::retail;
    // The popular banks of the grid (at most six shown).
    std::vector<CardNameObjectPOJO> netbankingOptnArray;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentview;
    std::weak_ptr<kit::Label> selectBankHeaderLbl;
    std::weak_ptr<kit::View> collectionHolderView;
    std::weak_ptr<kit::CollectionView> bankCollectionView;
    std::weak_ptr<kit::LayoutConstraint> bankCollectionViewHeightConstraint;
    // The selection box: tapping it opens the full bank list.
    std::weak_ptr<kit::Button> bankSelectionView;
    std::weak_ptr<kit::ImageView> selectedBankImgV;
    std::weak_ptr<kit::Label> selectedBankLbl;
    std::weak_ptr<kit::ImageView> selectionImageView;
    std::weak_ptr<kit::Label> errorLbl;
    // The retail/corporate account-type row; hidden for NEFT/RTGS and banks without a corporate entry.
    std::weak_ptr<kit::View> accountStackView;
    std::weak_ptr<kit::Button> retailAccBtn;
    std::weak_ptr<kit::ImageView> retailAccountSelectionImageV;
    std::weak_ptr<kit::Label> retailAccountLbl;
    std::weak_ptr<kit::Button> corporateAccBtn;
    std::weak_ptr<kit::ImageView> corporateAccountSelectionImageV;
    std::weak_ptr<kit::Label> corporateAccountLbl;
    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> termsView;
    ~NetBankingViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    void addSecuredByFooter();
    // Right after the screen is made: NEFT/RTGS (which has no account choice) or net banking, and the
    // banks of the popular-bank grid.
    void configure(const std::vector<CardNameObjectPOJO>& banks, bool isNEFT);
    void setBanks(const std::vector<CardNameObjectPOJO>& banks);
    void setupViews();
    void applyTheme();
    void setupTexts();
    void updateAccountTypeSelection();
    // Makes `bank` the chosen one (none clears the choice): label, status check, charges, account row.
    void selectBank(const std::optional<CardNameObjectPOJO>& bank);
    void selectAccountType(AccountType kind);
    void setPayButtonEnabled(bool enabled);
    void requestCharges();

    // ---- Read by the net-banking flow's pay routine ----
    struct PaymentValues {
        std::string cardName;
        std::string payOption;
        std::string cardType;
        std::string dataAcceptedAt;  // the bank's account_data_at
    };
    // The chosen bank's values; all empty without a chosen bank.
    virtual PaymentValues paymentValues() const;

    // After the chosen bank was priced: the pay button reads "PROCEED" for a bank with an app route
    // ("I" or "B"), else "PAY_NOW", and is enabled. Nothing without a bank, or when the chosen bank
    // is down with a message (the answer was for a bank chosen before it).
    void updatePayButton();
    // The chosen bank, for the chosen account kind, reports "DOWN" (any case) with a non-blank message.
    bool isChosenBankDown() const;

    // The chosen bank's field for the chosen account kind (the corporate entry's when it has one).
    std::string bankNameForAccountType() const;
    std::string accountStatusForAccountType() const;
    std::string statusMessageForAccountType() const;
    std::string dataAcceptedAtForAccountType() const;
    std::string upiQRForAccountType() const;

    // ---- Grid ----
    int numberOfItemsInSection(kit::CollectionView& collection, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collection,
                                                           kit::IndexPath indexPath) override;
    void didSelectItemAt(kit::CollectionView& collection, kit::IndexPath indexPath) override;
    std::optional<kit::Size> sizeForItemAt(kit::CollectionView& collection,
                                           kit::IndexPath indexPath) override;
};

}  // namespace korvanta
