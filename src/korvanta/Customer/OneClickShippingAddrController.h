// OneClickShippingAddrController: the one-click step on which a signed-in customer picks the shipping
// address among the saved ones (or the order's delivery values), and edits or adds one through the
// address sheet when the billing list said the shipping address differs.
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
#include "korvanta/Customer/OneClickShippingAddrDelegate.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// What a shipping row asks of its list.
class ShippingAddrTableCellDelegate {
  public:
    // The row's edit button was pressed; `indexPath` is the row's (absent: nothing to edit).
    virtual void editAddress(const std::optional<kit::IndexPath>& indexPath) = 0;

  protected:
    virtual ~ShippingAddrTableCellDelegate() = default;
};

// One shipping row: name, address and phone lines, an edit button shown only when the list is editable,
// and a GST box that only changes its own look. Threading: main queue only; the list is held weakly.
class ShippingAddrTableCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifier = "ShippingAddrTableCell";
    ShippingAddrTableCell();

    std::weak_ptr<ShippingAddrTableCellDelegate> addressDelegate;
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::Label> nameLbl;
    std::weak_ptr<kit::Button> editBtn;
    std::weak_ptr<kit::Label> mobileAndEmailLbl;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::Label> addressLbl;
    std::weak_ptr<kit::View> gstHolderView;
    std::weak_ptr<kit::ImageView> gstICheckBoxIcon;
    std::weak_ptr<kit::Label> gstLbl;
    std::weak_ptr<kit::Button> gstCheckBtn;
    std::optional<kit::IndexPath> indexPath;

    void configure(const std::string& name, const std::string& address, const std::string& phone,
                   bool isSelected, bool isEditable);
    void toggleGSTCheckBox(kit::Button& box);
    void actionForEditBtn();
};

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the link back (`delegate`) is weak. Rows live in memory only and are loaded once, when the view
// loads; nothing here calls the gateway.
class OneClickShippingAddrController : public kit::ViewController,
                                       public kit::TableViewDataSource,
                                       public kit::TableViewDelegate,
                                       public ShippingAddrTableCellDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "OneClickShippingAddrController";

    // Opens the address sheet.
    std::weak_ptr<OneClickShippingAddrDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::Label> shippingTitleLbl;
    std::weak_ptr<kit::Button> addNewBtn;
    std::weak_ptr<kit::TableView> shippingTableView;
    std::weak_ptr<kit::LayoutConstraint> tableViewHeightConstraint;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;

    std::vector<CustomerAddressList> shippingAddrList;
    int64_t selectedIndex = 0;
    // The row whose edit sheet is open.
    int64_t updateAddressIndex = 0;
    std::shared_ptr<SecuredByView> termsView;
    // Rows may be edited and added.
    bool isShippingEditable = true;
    // The merchant's editing rule, the checkout's delivery values and the signed-in customer the rows
    // are built from; set before the view loads.
    CustomerScreenValues screenValues;

    ~OneClickShippingAddrController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // The saved addresses unchanged, else one record of the delivery values with a random id 1...99999.
    void loadShippingAddresses();
    // Editable when the billing list said the address differs and prefilled data may be edited.
    void configure(bool isShippingAddressDifferent);
    // "+91 " and the phone; the empty text for an empty phone, "+91 " alone for none.
    static std::string phoneText(const CustomerAddressList& row);
    static std::string addressText(const CustomerAddressList& row);

    // From the address sheet after a successful save: appended as the last row (the selection kept), or
    // the row whose edit was opened replaced.
    void addAddress(const CustomerAddressList& address);
    void replaceAddress(const CustomerAddressList& address);

    void selectAddress(int64_t row);
    void editAddress(const std::optional<kit::IndexPath>& indexPath) override;
    void actionForAddNewBtn();
    void updateTableHeight();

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

    // Add New's width, which follows its title.
    std::shared_ptr<kit::LayoutConstraint> addNewWidth_;
};

// A new shipping record's id: uniformly 1...99999 from the system's random source.
int64_t randomAddressID();

}  // namespace korvanta
