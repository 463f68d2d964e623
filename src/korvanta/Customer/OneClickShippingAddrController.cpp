// OneClickShippingAddrController: the shipping address list and its rows.
#include "korvanta/Customer/OneClickShippingAddrController.h"

#include <algorithm>
#include <random>

#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/AddressRows.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// Add New's least width: its title's where that is wider.
constexpr double shippingAddNewLeastWidth = 90;

}  // namespace

// Both bounds are inclusive, so 0 never comes out. No record of earlier ids is kept: the number is
// drawn without looking at the ids already in the list.
int64_t randomAddressID() {
    std::random_device source;
    return std::uniform_int_distribution<int64_t>(1, 99999)(source);
}

// ---- ShippingAddrTableCell ----

ShippingAddrTableCell::ShippingAddrTableCell() {
    // addAddressRowParts builds the subviews and the members only keep weak handles to them, so
    // each use has to lock its handle first.
    const auto parts = addAddressRowParts(*this, "gstICheckBoxIcon", true);
    holderView = parts.holderView;
    border = parts.border;
    nameLbl = parts.nameLbl;
    editBtn = parts.editBtn;
    addressLbl = parts.addressLbl;
    mobileAndEmailLbl = parts.mobileAndEmailLbl;
    gstHolderView = parts.gstHolderView;
    gstICheckBoxIcon = parts.gstIcon;
    gstLbl = parts.gstLbl;
    gstCheckBtn = parts.gstCheckBtn;
    if (auto edit = editBtn.lock())
        edit->addAction(kit::ControlEvent::touchUpInside, [this] { actionForEditBtn(); });
    // The handlers hold plain pointers. A shared pointer to the button inside its own action would
    // make the button keep itself alive.
    if (auto gstBox = gstCheckBtn.lock())
        gstBox->addAction(kit::ControlEvent::touchUpInside,
                          [this, box = gstBox.get()] { toggleGSTCheckBox(*box); });
}

void ShippingAddrTableCell::configure(const std::string& name, const std::string& address,
                                      const std::string& phone, bool isSelected, bool isEditable) {
    // The braces fill the parts by position, in a different order from the constructor's
    // assignments. The three labels share one type, so swapping two of them would still compile
    // and put texts in the wrong place.
    configureAddressRow({holderView, border, nameLbl, addressLbl, mobileAndEmailLbl, editBtn, gstHolderView,
                         gstICheckBoxIcon, gstLbl, gstCheckBtn},
                        name, address, phone, isSelected, isEditable);
}

// The tick is held by the button's selected state alone; neither the list nor the address record
// hears of it.
void ShippingAddrTableCell::toggleGSTCheckBox(kit::Button& box) {
    if (auto icon = gstICheckBoxIcon.lock()) toggleCheckBox(box, *icon);
}

void ShippingAddrTableCell::actionForEditBtn() {
    // The path is the one cellForRowAt stored last. An absent path is passed on as it is, and
    // editAddress drops it.
    if (auto list = addressDelegate.lock()) list->editAddress(indexPath);
}

// ---- OneClickShippingAddrController ----

OneClickShippingAddrController::~OneClickShippingAddrController() { removeSecuredByFooter(termsView); }

void OneClickShippingAddrController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    auto title = addConstrainedPart<kit::Label>(*root, "shippingTitleLbl", shippingTitleLbl);
    auto add = addConstrainedPart<kit::Button>(*root, "addNewBtn", addNewBtn);
    auto table = addConstrainedPart<kit::TableView>(*root, "shippingTableView", shippingTableView);
    addFooterStack(*root, termAndConditionsStackV, termAndConHeightConstraint);
    // The table has no bottom constraint, so this constant alone decides its height. It starts at
    // 0 and updateTableHeight fits it once there are rows to measure.
    auto height = table->heightAnchor().constraintEqualToConstant(0);
    tableViewHeightConstraint = height;
    auto addWidth = add->widthAnchor().constraintEqualToConstant(shippingAddNewLeastWidth);
    addNewWidth_ = addWidth;
    kit::LayoutConstraint::activate({
        title->topAnchor().constraintEqualTo(root->topAnchor(), 15),
        title->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        title->heightAnchor().constraintEqualToConstant(30),
        add->centerYAnchor().constraintEqualTo(title->centerYAnchor()),
        add->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        addWidth,
        add->heightAnchor().constraintEqualToConstant(30),
        table->topAnchor().constraintEqualTo(title->bottomAnchor(), 10),
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        height,
    });

    // shared_from_this() needs a shared pointer to own the screen already, so the view must not be
    // loaded from a constructor. The button's action takes the weak copy: a strong one would close
    // a ring from screen to view to button and back, and the destructor would never run.
    auto self = std::static_pointer_cast<OneClickShippingAddrController>(shared_from_this());
    std::weak_ptr<OneClickShippingAddrController> weakSelf = self;
    // Rows take their texts' heights (heightForRowAt); this is a row of short texts.
    table->setRowHeight(addressRowHeights("", "").row);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::none);
    // cellForRowAt dequeues by this same identifier and type, so the registration has to change
    // together with it.
    table->registerCellClass<ShippingAddrTableCell>(ShippingAddrTableCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    add->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForAddNewBtn();
    });
}

void OneClickShippingAddrController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    if (auto label = shippingTitleLbl.lock()) {
        label->setTextColor(paletteTextColor());
        label->setText(localized("SHIPPING_DETAILS"));
        label->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    if (auto add = addNewBtn.lock()) {
        add->setTitleColor(ThemeManager::shared().appColor());
        add->setTitle(localized("ADD_NEW"));
        add->setFont(openSansFont(AppFontWeight::semibold, 12));
    }
    // The footer is kept in a strong member because the destructor needs it to take the footer out
    // again.
    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    // The rows wait for configure(), which knows whether they may be edited.
    loadShippingAddresses();
}

// The width is worked out on each layout pass, so it follows the current title and font: a title
// 70 wide gives 90, one 120 wide gives 120.
void OneClickShippingAddrController::viewWillLayoutSubviews() {
    if (auto add = addNewBtn.lock(); add && addNewWidth_)
        addNewWidth_->setConstant(std::max(shippingAddNewLeastWidth, add->intrinsicContentSize().width));
    updateTableHeight();
}

void OneClickShippingAddrController::updateTableHeight() {
    fitTableHeightAfterLayout(shippingTableView, tableViewHeightConstraint, 55);
}

// The saved list is copied, so later additions and edits change only this screen's rows and not
// screenValues. Without saved addresses one row is made even when every delivery value is absent.
// The list therefore holds at least one row after loading, and the initial selection 0 points at a
// real one.
void OneClickShippingAddrController::loadShippingAddresses() {
    const auto& customer = screenValues.signedInCustomer;
    if (customer && customer->customerAddressList && !customer->customerAddressList->empty()) {
        shippingAddrList = *customer->customerAddressList;
        return;
    }
    const DeliveryValues& delivery = screenValues.delivery;
    CustomerAddressList row;
    row.addrID = randomAddressID();
    row.addrCustomerName = delivery.name;
    row.addrAddress = delivery.address;
    row.addrCity = delivery.city;
    row.addrState = delivery.state;
    row.addrZip = delivery.zip;
    row.addrCountry = delivery.country;
    row.addrPhone = delivery.tel;
    shippingAddrList = {std::move(row)};
}

// Call it after the view has loaded: before that there is no Add New button to hide. Both
// conditions must hold, so a differing address with editing forbidden by the merchant still gives
// a read-only list. The reload is needed because each cell receives the flag only when it is
// configured.
void OneClickShippingAddrController::configure(bool isShippingAddressDifferent) {
    isShippingEditable = isShippingAddressDifferent && screenValues.populatedDataEditable;
    if (auto add = addNewBtn.lock()) add->setHidden(!isShippingEditable);
    reloadRows();
}

std::string OneClickShippingAddrController::addressText(const CustomerAddressList& row) {
    std::string text;
    for (const auto* part :
         {&row.addrAddress, &row.addrCity, &row.addrZip, &row.addrState, &row.addrCountry}) {
        // Absent and empty parts are skipped, and the comma is written only once some text stands
        // before it. With "12 Hill Road", "Pune", no zip, an empty state and "India" the result is
        // "12 Hill Road, Pune, India"; with no street it starts at "Pune".
        if (!*part || (*part)->empty()) continue;
        if (!text.empty()) text += ", ";
        text += **part;
    }
    return text;
}

std::string OneClickShippingAddrController::phoneText(const CustomerAddressList& row) {
    if (!row.addrPhone) return "+91 ";
    if (row.addrPhone->empty()) return "";
    // The prefix is for display only: "98765" shows as "+91 98765", while the record, and so the
    // address sheet opened from it, keeps "98765".
    return "+91 " + *row.addrPhone;
}

void OneClickShippingAddrController::addAddress(const CustomerAddressList& address) {
    // Selection and edited row are kept as positions. Adding at the end leaves both pointing at
    // the same records; inserting earlier would shift them.
    shippingAddrList.push_back(address);
    reloadRows();
}

void OneClickShippingAddrController::replaceAddress(const CustomerAddressList& address) {
    // The target is the row last stored by editAddress. The table is reloaded only when the helper
    // reports that it replaced a row.
    if (replaceAddressRow(shippingAddrList, updateAddressIndex, address)) reloadRows();
}

void OneClickShippingAddrController::selectAddress(int64_t row) {
    // Pressing the selected row again changes nothing, so the reload is spared. Otherwise all rows
    // are redrawn, since the old row has to lose its selected look as the new one gains it.
    if (row == selectedIndex) return;
    selectedIndex = row;
    reloadRows();
}

void OneClickShippingAddrController::editAddress(const std::optional<kit::IndexPath>& indexPath) {
    if (!indexPath) return;
    // The cast turns a negative row into a huge number, so the single comparison below rejects
    // both -1 and a row past the end.
    const auto row = static_cast<size_t>(indexPath->row);
    if (row >= shippingAddrList.size()) return;
    // Stored before the sheet opens, because replaceAddress is given only the new address and
    // finds its row through this index.
    updateAddressIndex = indexPath->row;
    if (auto owner = delegate.lock())
        owner->showEditAddress(AddressType::editShipping, std::nullopt, shippingAddrList[row]);
}

void OneClickShippingAddrController::actionForAddNewBtn() {
    // No record is passed, so the sheet has nothing to prefill from. updateAddressIndex stays as
    // it was, as addAddress does not use it.
    if (auto owner = delegate.lock())
        owner->showEditAddress(AddressType::newShipping, std::nullopt, std::nullopt);
}

void OneClickShippingAddrController::reloadRows() { reloadAddressRows(shippingTableView, viewIfLoaded()); }

int OneClickShippingAddrController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(shippingAddrList.size());
}

std::shared_ptr<kit::TableViewCell> OneClickShippingAddrController::cellForRowAt(kit::TableView& table,
                                                                                 kit::IndexPath indexPath) {
    // Typed dequeue: a missing cell shows an empty row instead of stopping the program.
    auto cell = table.dequeueReusableCell<ShippingAddrTableCell>(ShippingAddrTableCell::reuseIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cell || row >= shippingAddrList.size()) return std::make_shared<kit::TableViewCell>();
    // Link and path are set on every dequeue, because a reused cell still carries those of the row
    // it showed before and its edit button would open the wrong address.
    cell->addressDelegate = std::static_pointer_cast<OneClickShippingAddrController>(shared_from_this());
    cell->indexPath = indexPath;
    const CustomerAddressList& address = shippingAddrList[row];
    cell->configure(address.addrCustomerName.value_or(""), addressText(address), phoneText(address),
                    indexPath.row == selectedIndex, isShippingEditable);
    return cell;
}

std::optional<double> OneClickShippingAddrController::heightForRowAt(kit::TableView&,
                                                                     kit::IndexPath indexPath) {
    // The height is computed from the same two texts that cellForRowAt shows. If one of them is
    // formatted differently, change both places, or the row no longer fits its lines.
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= shippingAddrList.size()) return std::nullopt;
    const CustomerAddressList& address = shippingAddrList[row];
    return addressRowHeights(addressText(address), phoneText(address)).row;
}

void OneClickShippingAddrController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    // A row about to appear may change the space the table needs, so the height is fitted here as
    // well as on layout.
    updateTableHeight();
}

void OneClickShippingAddrController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    selectAddress(indexPath.row);
}

}  // namespace korvanta
