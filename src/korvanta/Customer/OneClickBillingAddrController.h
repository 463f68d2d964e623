// OneClickBillingAddrController: the one-click step on which a signed-in customer picks the billing
// address among the profile and the saved addresses, edits or adds one through the address sheet, and
// says whether the shipping address differs.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/CustomerScreenValues.h"
#include "korvanta/Customer/OneClickBillingAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// What a billing row asks of its list.
class AddressTableViewCellDelegate {
  public:
    // The row's edit button was pressed; `indexPath` is the row's (absent: nothing to edit).
    virtual void editAddress(const std::optional<kit::IndexPath>& indexPath) = 0;

  protected:
    virtual ~AddressTableViewCellDelegate() = default;
};

// One billing row: name, address and contact lines in a bordered holder, an edit button and a GST box
// that only changes its own look. Threading: main queue only; the list is held weakly.
class AddressTableViewCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "AddressTableViewCell";
    AddressTableViewCell();

    std::weak_ptr<AddressTableViewCellDelegate> addressDelegate;
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::Label> nameLbl, addressLbl, mobileAndEmailLbl;
    std::weak_ptr<kit::Button> editBtn;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::View> gstHolderView;
    std::weak_ptr<kit::ImageView> gstCheckIcon;
    std::weak_ptr<kit::Label> gstLbl;
    std::weak_ptr<kit::Button> gstCheckBtn;
    std::optional<kit::IndexPath> indexPath;
    // Whether the merchant lets prefilled data be edited; set by the list before configure().
    bool isEditable = true;

    // The three texts, the selection colours and the edit button (shown only when the merchant lets
    // prefilled data be edited).
    void configure(const std::string& name, const std::string& address, const std::string& contact,
                   bool isSelected);
    void actionForEditBtn();
    void actionForGSTCheckBox();
};

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the link back (`delegate`) is weak. The rows live in memory only: nothing here calls the
// gateway, rows are never removed, and they are built once when the view loads.
class OneClickBillingAddrController : public kit::ViewController,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public AddressTableViewCellDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OneClickBillingAddrController";

    // Opens the address sheet.
    std::weak_ptr<OneClickBillingAddrDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> billingHeaderLbl;
    std::weak_ptr<kit::View> addNewView;
    std::weak_ptr<kit::Button> addBtn;
    std::weak_ptr<kit::View> shippingAddressDiffView;
    // Its selected state says the shipping address differs (the shipping list then lets it be edited).
    std::weak_ptr<kit::Button> shippingAddrBtn;
    std::weak_ptr<kit::Label> shippingAddrLbl;
    std::weak_ptr<kit::ImageView> shippingCheckIcon;
    std::weak_ptr<kit::TableView> tableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    // The security footer and its stack; the footer leaves the stack when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> termsView;

    // Set by the checkout before the view loads: the merchant asks for shipping data; the merchant's
    // editing rule, the checkout's billing and delivery values and the signed-in customer the rows are
    // built from.
    bool isShippingEnabled = false;
    CustomerScreenValues screenValues;
    int64_t selectedIndex = 0;
    // The row whose edit sheet is open.
    int64_t updateAddressIndex = 0;
    // The rows in display order; only the first carries an e-mail.
    std::vector<CustomerDTO> billingAddressList;

    ~OneClickBillingAddrController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    bool isShippingDifferent() const {
        auto box = shippingAddrBtn.lock();
        return box && box->isSelected();
    }

    // The rows: the profile (or the billing values) then the saved addresses (or the delivery values);
    // when prefilled data may not be edited, the billing values alone.
    void buildBillingAddressList();
    CustomerDTO orderBillingAddress() const;
    void appendSavedAddresses();
    // A row's contact line: the dialling prefix and mobile, then the e-mail after a dot.
    static std::string contactText(const CustomerDTO& row);
    static std::string addressText(const CustomerDTO& row);

    // From the address sheet after a successful save: a new first row, selected (the row it displaces
    // loses its e-mail); or the row whose edit was opened replaced, the selection kept.
    void addAddress(const CustomerDTO& address);
    void replaceAddress(const CustomerDTO& address);

    void selectAddress(int64_t row);
    void editAddress(const std::optional<kit::IndexPath>& indexPath) override;
    void actionForAddNewBtn();
    void actionForShippingAddrDifferent();
    void updateTableHeight();
    // Only touches on the screen's own root view reach its tap recognizer.
    bool isTouchOnOwnView(const kit::View* touched) const;

    // ---- Table ----
    int numberOfRowsInSection(kit::TableView& table, int section) override;
    std::shared_ptr<kit::TableViewCell> cellForRowAt(kit::TableView& table,
                                                     kit::IndexPath indexPath) override;
    // A row as tall as its address and contact lines need.
    std::optional<double> heightForRowAt(kit::TableView& table, kit::IndexPath indexPath) override;
    void willDisplayCell(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) override;
    void didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) override;

  private:
    void reloadRows();
    void fitTextRows();

    // Add New's width and the shipping-different row's height, which follow their texts.
    std::shared_ptr<kit::LayoutConstraint> addNewWidth_;
    std::shared_ptr<kit::LayoutConstraint> diffRowHeight_;
};

// A check box's look follows its button: "checkbox-check" in the app colour when selected, else
// "check-box" in the border colour; flips the selected state first.
void toggleCheckBox(kit::Button& box, kit::ImageView& icon);
// The icon alone, for the button's current state.
void paintCheckBox(bool selected, kit::ImageView& icon);

}  // namespace korvanta
