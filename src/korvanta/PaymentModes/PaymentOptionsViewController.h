// PaymentOptionsViewController: the list of payment options, the step at which every payment
// begins: one row per mode open to the order, a tap on which hands the mode's code to the checkout
// screen. Above the rows lies the in-app UPI block, prepared at load and hidden.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Button.h"
#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/ViewController.h"
#include "korvanta/Models/Account.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/PaymentOptionsControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// One brand of card and the card names that stand for it.
struct CardBrandMatcher {
    std::string_view brandKey;
    // Takes the name as the gateway sends it; compares it lower-cased with the brand's names.
    bool (*accepts)(std::string_view cardName);
};

bool isVisaCardName(std::string_view cardName);
bool isMastercardCardName(std::string_view cardName);
bool isDinersCardName(std::string_view cardName);

// The brands in the order their icons appear on the card row.
extern const std::vector<CardBrandMatcher> cardBrandMatchers;

// Up to three icons, at most one per brand, in the order of cardBrandMatchers: for each brand the
// image of the first name it accepts, when that image exists.
std::vector<kit::Image> cardBrandIcons(const std::vector<std::optional<std::string>>& cardNames);

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places
// only its view; the links back to the checkout screen are weak. Destroying the screen removes its
// footer from the footer stack.
class PaymentOptionsViewController : public kit::ViewController,
                                     public kit::TableViewDataSource,
                                     public kit::TableViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "PaymentSB";
    static constexpr const char* storyboardIdentifier = "PaymentOptionsViewController";

    ~PaymentOptionsViewController() override;

    // Set by the checkout screen before the rows are first drawn.
    std::weak_ptr<PaymentOptionsControllerDelegate> delegate;
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The rows, shown in this order (the checkout screen has sorted them).
    std::vector<UpdatedPaymentOptions> paymentOptnsArray;
    // The security footer, made at load.
    std::shared_ptr<SecuredByView> termsView;
    double upiCellHeight = 54;
    // Offers badges show only when set; the checkout screen copies its promotion setting here.
    bool isPromoSettingEnable = true;
    // Rows of the linked-accounts table.
    std::vector<Account> linkedAccounts;

    // Outlets (weak links into the screen's own view tree; each view's identifier is its name).
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableviewHeightConstraint;
    std::weak_ptr<kit::View> quivoUPIHolderView;
    std::weak_ptr<kit::LayoutConstraint> quivoUPITopConstraint;
    std::weak_ptr<kit::Label> quivoUPITitleLbl;
    std::weak_ptr<kit::Label> quivoUPIDescLbl;
    std::weak_ptr<kit::ImageView> rightIconImageV;
    std::weak_ptr<kit::View> bhimLogoImageHolderV;
    std::weak_ptr<kit::ImageView> bhimLogoImageV;
    std::weak_ptr<kit::Button> quivoUPIBtn;
    std::weak_ptr<kit::Label> paymentMethodLbl;
    std::weak_ptr<kit::View> quivoUPITableViewHolder;
    std::weak_ptr<kit::Label> quivoUPITableTitleLbl;
    std::weak_ptr<kit::Button> addBankAccountBtn;
    std::weak_ptr<kit::TableView> quivoUPITableView;
    std::weak_ptr<kit::LayoutConstraint> upiTableViewHeight;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeight;

    void loadView() override;
    // Prepares the in-app UPI block (hidden), then the white background, the separators and the footer.
    void viewDidLoad() override;
    // Fits the option table's height to its rows: before the table's first load from the rows'
    // heights, and on the next turn of the main queue from the laid-out rows.
    void viewWillLayoutSubviews() override;

    virtual void setupViews();
    virtual void addSecuredByFooter();
    // At most three icons for a row: the UPI row's from the delegate's installed apps, the card row's
    // by brand, any other row's from its own entries (banks under their short names).
    virtual std::vector<kit::Image> optionIcons(std::string_view payOpt, const SharedInstruments& cards);

    // Actions: the in-app UPI button asks the delegate to start in-app UPI; the add-account button
    // does nothing.
    void actionForQUIVOUPI();
    void actionForAddBankAccount();

    // Both tables: a call is for the accounts table when it comes from quivoUPITableView.
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    bool isAccountsTable(const kit::TableView& table) const;
    // optionIcons() with the lookups of `scan`.
    std::vector<kit::Image> optionIconsWith(std::string_view payOpt, const SharedInstruments& cards,
                                            KRVUtilities::ImageScan& scan);
    // One scan for the rows built in one turn of the main queue (a table load builds them all), so
    // the image cache is listed once for them, not once a row.
    KRVUtilities::ImageScan& rowsIconScan();
    std::optional<KRVUtilities::ImageScan> rowsIconScan_;
};

}  // namespace korvanta
