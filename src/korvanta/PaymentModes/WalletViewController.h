// WalletViewController: the wallet and pay-later lists. Choosing a row prices the provider through the
// checkout screen unless the provider is down; a chosen pay-later row also opens a card-number field
// checked with the card rules as it is typed. The screen never calls the gateway itself.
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
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/WalletViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

class WalletTableViewCell;

// What a row reports to its list when Done is pressed in one of its fields.
class WalletCellDelegate {
  public:
    virtual void didEnterMobileNumber(WalletTableViewCell& cell) = 0;
    virtual void didEnterCardNumber(WalletTableViewCell& cell) = 0;

  protected:
    virtual ~WalletCellDelegate() = default;
};

// One provider row: logo (or initials), name, and on the chosen row the fields it asks for.
// Threading: main queue only. The cell is the custom delegate of both fields and the text-field
// delegate of the card field; its list is held weakly.
class WalletTableViewCell : public kit::TableViewCell,
                            public UITextFieldXDelegate,
                            public kit::TextFieldDelegate {
  public:
    static constexpr const char* reuseIdentifierName = "WalletTableViewCell";

    WalletTableViewCell();

    std::weak_ptr<WalletCellDelegate> delegate;
    std::string mobileNumber;
    // The longest card number the field takes; follows the brand the typed prefix suggests.
    int cardNumberLength = 16;
    std::string cardNumber;

    std::weak_ptr<kit::View> walletImageHolderView;
    std::weak_ptr<kit::ImageView> walletImageV;
    std::weak_ptr<kit::Label> walletImageLbl;
    std::weak_ptr<kit::Label> walletNameLbl;
    std::weak_ptr<kit::View> cardNumberHolderView;
    std::weak_ptr<kit::ImageView> cardImageView;
    std::weak_ptr<UITextFieldX> cardNumberTF;
    std::weak_ptr<kit::View> mobileHolderView;
    std::weak_ptr<UITextFieldX> mobileNumberTF;
    std::weak_ptr<kit::Label> errorLbl;
    std::weak_ptr<kit::LayoutConstraint> stackViewBottomConstraint;

    virtual void configure(const std::string& name, bool isSelected, bool showsMobileNumber, bool isPayLater);
    // The row as tall as what it shows: the gap under the stack of fields and message only when the
    // stack shows something (called once the row's texts are set).
    void fitToShownParts();

    void textFieldDidSelectDoneButton(UITextFieldX& field) override;
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;

  private:
    void buildViews();
    bool built_ = false;
};

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak.
class WalletViewController : public kit::ViewController,
                             public kit::TableViewDataSource,
                             public kit::TableViewDelegate,
                             public WalletCellDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "WalletSB";
    static constexpr const char* storyboardIdentifier = "WalletViewController";

    // What the chosen row holds: its provider, the numbers typed in it and the provider's state.
    struct SelectedWalletCell {
        std::optional<std::string> walletName = "";
        std::optional<std::string> mobileNum = "";
        std::optional<std::string> cardNum = "";
        std::optional<std::string> accountStatus = "";
        std::optional<std::string> statusMsg = "";
    };

    ~WalletViewController() override;

    // The wallets and pay-later flow, which prices a chosen provider.
    std::weak_ptr<WalletViewControllerDelegate> delegate;
    // The checkout screen's shared parts (the pay button).
    std::weak_ptr<CommonDelegate> commonDelegate;

    std::shared_ptr<SecuredByView> termsView;
    std::string selectedWalletName;
    bool isPayLater = false;
    int cardNumberLength = 16;
    // The rows, in this order; set before they are first drawn (none: an empty list).
    std::vector<CardNameObjectPOJO> cardOptionsArray;

    std::weak_ptr<kit::TableView> walletTableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;

    void loadView() override;
    void viewDidLoad() override;
    // Fits the table's height to its rows on the next turn of the main queue.
    void viewWillLayoutSubviews() override;

    virtual SelectedWalletCell& selectedWalletCell();
    virtual void addSecuredByFooter();
    virtual void setPayButtonEnabled(bool enabled);
    // Makes `option` the chosen provider and prices it unless it is down; nothing for no option.
    virtual void selectOption(const std::optional<CardNameObjectPOJO>& option);
    // A mobile number of ten or more characters, and on the pay-later list a card number that passes
    // the Luhn test.
    virtual bool isSelectedRowComplete();
    // The entry whose card_name is the chosen one.
    virtual std::optional<CardNameObjectPOJO> selectedOption();

    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

    void didEnterMobileNumber(WalletTableViewCell& cell) override;
    void didEnterCardNumber(WalletTableViewCell& cell) override;

  private:
    std::optional<SelectedWalletCell> selectedWalletCell_;
};

}  // namespace korvanta
