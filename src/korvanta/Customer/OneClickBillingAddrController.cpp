// OneClickBillingAddrController: the billing address list, its rows and its check boxes.
#include "korvanta/Customer/OneClickBillingAddrController.h"

#include <algorithm>

#include "kit/GestureRecognizer.h"
#include "kit/Strings.h"
#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/AddressRows.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// The body's margins on either side, the add-new button's least width, and the shipping-different
// row's least height and the room its box takes before the text.
constexpr double bodyMargin = 15;
// The least width also serves as the starting constant of the button's width constraint;
// fitTextRows then widens it to suit the title.
constexpr double billingAddNewLeastWidth = 90;
constexpr double diffRowLeastHeight = 30;
// The icon's width and the gap after it, as the constraints in loadView set them; a change there
// has to be made here too, or the sentence is measured at the wrong width.
constexpr double diffBoxRoom = 18 + 8;

// A missing value and an empty one count alike, so callers need no second test before they
// dereference.
bool hasText(const std::optional<std::string>& text) { return text && !text->empty(); }

}  // namespace

// Only draws the state it is given and keeps none. The image is a template, so the tint set below
// decides its colour.
void paintCheckBox(bool selected, kit::ImageView& icon) {
    icon.setImage(KRVUtilities::image(selected ? "checkbox-check" : "check-box", std::nullopt,
                                      kit::RenderingMode::alwaysTemplate));
    icon.setTintColor(selected ? ThemeManager::shared().appColor() : paletteBorderColor());
}

void toggleCheckBox(kit::Button& box, kit::ImageView& icon) {
    // The button's selected flag is the state itself; it is flipped first and the icon is painted
    // from it, so the two agree after each tap.
    box.setSelected(!box.isSelected());
    paintCheckBox(box.isSelected(), icon);
}

// ---- AddressTableViewCell ----

AddressTableViewCell::AddressTableViewCell() {
    // addAddressRowParts builds the row, and the cell copies its handles into its own outlets,
    // which configure later hands back to the shared row code.
    const auto parts = addAddressRowParts(*this, "gstCheckIcon", false);
    holderView = parts.holderView;
    border = parts.border;
    nameLbl = parts.nameLbl;
    addressLbl = parts.addressLbl;
    mobileAndEmailLbl = parts.mobileAndEmailLbl;
    editBtn = parts.editBtn;
    gstHolderView = parts.gstHolderView;
    gstCheckIcon = parts.gstIcon;
    gstLbl = parts.gstLbl;
    gstCheckBtn = parts.gstCheckBtn;
    // No shared_ptr owns the cell while its constructor runs, so the actions capture a plain
    // `this`; the buttons they sit on belong to this same cell.
    if (auto edit = editBtn.lock())
        edit->addAction(kit::ControlEvent::touchUpInside, [this] { actionForEditBtn(); });
    if (auto gstBox = gstCheckBtn.lock())
        gstBox->addAction(kit::ControlEvent::touchUpInside, [this] { actionForGSTCheckBox(); });
}

// Besides its arguments this reads the isEditable member, so that has to be set before the call,
// as cellForRowAt does.
void AddressTableViewCell::configure(const std::string& name, const std::string& address,
                                     const std::string& contact, bool isSelected) {
    configureAddressRow({holderView, border, nameLbl, addressLbl, mobileAndEmailLbl, editBtn, gstHolderView,
                         gstCheckIcon, gstLbl, gstCheckBtn},
                        name, address, contact, isSelected, isEditable);
}

void AddressTableViewCell::actionForEditBtn() {
    // The cell knows its row only through the indexPath it was last given. Without a list, or
    // before a path is set, nothing opens.
    if (auto list = addressDelegate.lock()) list->editAddress(indexPath);
}

void AddressTableViewCell::actionForGSTCheckBox() {
    auto box = gstCheckBtn.lock();
    auto icon = gstCheckIcon.lock();
    // Changes only this cell's button and icon; the address list is not written to.
    if (box && icon) toggleCheckBox(*box, *icon);
}

// ---- OneClickBillingAddrController ----

OneClickBillingAddrController::~OneClickBillingAddrController() { removeSecuredByFooter(termsView); }

void OneClickBillingAddrController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    auto content = addConstrainedPart<kit::View>(*root, "contentView", contentView);
    auto header = addConstrainedPart<kit::Label>(*content, "billingHeaderLbl", billingHeaderLbl);
    auto addNew = addConstrainedPart<kit::View>(*content, "addNewView", addNewView);
    auto add = addConstrainedPart<kit::Button>(*addNew, "addBtn", addBtn);
    auto table = addConstrainedPart<kit::TableView>(*content, "tableView", tableView);
    auto diff = addConstrainedPart<kit::View>(*content, "shippingAddressDiffView", shippingAddressDiffView);
    auto icon = addConstrainedPart<kit::ImageView>(*diff, "shippingCheckIcon", shippingCheckIcon);
    auto diffLabel = addConstrainedPart<kit::Label>(*diff, "shippingAddrLbl", shippingAddrLbl);
    auto box = addConstrainedPart<kit::Button>(*diff, "shippingAddrBtn", shippingAddrBtn);
    auto footer = addFooterStack(*root, termAndConditionsStackV, termAndConHeightConstraint);

    // Starts at zero and is kept in a member, because the right height is known only once there
    // are rows; updateTableHeight sets it later.
    auto height = table->heightAnchor().constraintEqualToConstant(0);
    tableViewHeightConstraint = height;
    auto addNewWidth = addNew->widthAnchor().constraintEqualToConstant(billingAddNewLeastWidth);
    addNewWidth_ = addNewWidth;
    auto diffHeight = diff->heightAnchor().constraintEqualToConstant(diffRowLeastHeight);
    diffRowHeight_ = diffHeight;
    // Activated in one go after every part has joined the tree, since a constraint between two
    // views needs a common ancestor. The shipping-different row begins 45 points above the table's
    // bottom edge, so their frames overlap there. Its button is added last and spans the whole
    // row, so a tap on the icon or the sentence counts as well.
    kit::LayoutConstraint::activate({
        content->topAnchor().constraintEqualTo(root->topAnchor()),
        content->leadingAnchor().constraintEqualTo(root->leadingAnchor(), bodyMargin),
        content->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -bodyMargin),
        content->bottomAnchor().constraintEqualTo(footer->topAnchor()),
        header->topAnchor().constraintEqualTo(content->topAnchor(), 15),
        header->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        header->heightAnchor().constraintEqualToConstant(30),
        addNew->centerYAnchor().constraintEqualTo(header->centerYAnchor()),
        addNew->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        addNewWidth,
        addNew->heightAnchor().constraintEqualToConstant(30),
        add->topAnchor().constraintEqualTo(addNew->topAnchor()),
        add->bottomAnchor().constraintEqualTo(addNew->bottomAnchor()),
        add->leadingAnchor().constraintEqualTo(addNew->leadingAnchor()),
        add->trailingAnchor().constraintEqualTo(addNew->trailingAnchor()),
        table->topAnchor().constraintEqualTo(header->bottomAnchor(), 10),
        table->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        height,
        diff->topAnchor().constraintEqualTo(table->bottomAnchor(), -45),
        diff->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        diff->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        diffHeight,
        icon->leadingAnchor().constraintEqualTo(diff->leadingAnchor()),
        icon->centerYAnchor().constraintEqualTo(diff->centerYAnchor()),
        icon->widthAnchor().constraintEqualToConstant(18),
        icon->heightAnchor().constraintEqualToConstant(18),
        diffLabel->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 8),
        diffLabel->trailingAnchor().constraintEqualTo(diff->trailingAnchor()),
        diffLabel->centerYAnchor().constraintEqualTo(diff->centerYAnchor()),
        box->topAnchor().constraintEqualTo(diff->topAnchor()),
        box->bottomAnchor().constraintEqualTo(diff->bottomAnchor()),
        box->leadingAnchor().constraintEqualTo(diff->leadingAnchor()),
        box->trailingAnchor().constraintEqualTo(diff->trailingAnchor()),
    });

    // Zero lifts the line limit, so the sentence can wrap to the height that fitTextRows measures.
    diffLabel->setNumberOfLines(0);

    auto self = std::static_pointer_cast<OneClickBillingAddrController>(shared_from_this());
    // The actions hang on views this screen holds; a strong capture would keep the screen alive
    // through its own buttons.
    std::weak_ptr<OneClickBillingAddrController> weakSelf = self;
    // Rows take their texts' heights (heightForRowAt); this is a row of short texts.
    table->setRowHeight(addressRowHeights("", "").row);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::none);
    // Has to be registered under the same identifier that cellForRowAt dequeues with.
    table->registerCellClass<AddressTableViewCell>(AddressTableViewCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    add->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForAddNewBtn();
    });
    box->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForShippingAddrDifferent();
    });
    // The layout's tap recognizer, which only touches on the root view itself reach; it has no action.
    auto tap = std::make_shared<kit::TapGestureRecognizer>([](kit::GestureRecognizer&) {});
    // Touches on the rows, buttons and other parts inside the root are declined here, so the
    // recognizer does not compete with their own handling. Once the screen is gone every touch is
    // declined.
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto screen = weakSelf.lock();
        return screen && screen->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(root, tap);
}

void OneClickBillingAddrController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    for (const auto& weak : {billingHeaderLbl, shippingAddrLbl})
        if (auto label = weak.lock()) {
            label->setTextColor(paletteTextColor());
            label->setFont(openSansFont(AppFontWeight::semibold, 14));
        }
    if (auto add = addBtn.lock()) {
        add->setTitleColor(ThemeManager::shared().appColor());
        add->setFont(openSansFont(AppFontWeight::semibold, 12));
        add->setTitle(localized("ADD_NEW"));
    }
    // The row starts out drawn as unchecked; later changes go through
    // actionForShippingAddrDifferent.
    if (auto icon = shippingCheckIcon.lock()) paintCheckBox(false, *icon);
    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    if (auto label = billingHeaderLbl.lock()) label->setText(localized("BILLING_DETAILS"));
    if (auto label = shippingAddrLbl.lock()) label->setText(localized("SHIPPING_ADDRESS_DIFFERENT"));
    // The list has to be filled before the reload, which asks for the row count and the cells from
    // it.
    buildBillingAddressList();
    reloadRows();
}

// Runs on each layout pass, so a new width gives new wraps. The text rows are fitted first, then
// the table.
void OneClickBillingAddrController::viewWillLayoutSubviews() {
    fitTextRows();
    updateTableHeight();
}

void OneClickBillingAddrController::fitTextRows() {
    // Add New is as wide as its title, at least its usual width; the shipping-different row is as
    // tall as its sentence wrapped beside the box, which the row's taps cover whole.
    if (auto add = addBtn.lock(); add && addNewWidth_)
        addNewWidth_->setConstant(std::max(billingAddNewLeastWidth, add->intrinsicContentSize().width));
    auto label = shippingAddrLbl.lock();
    if (!label || !diffRowHeight_) return;
    // The width left for the sentence: on a 375-point view 375 - 30 - 26 = 319. It is worked out
    // from the view's bounds because the label's own frame may still be that of the last pass.
    const double width = view()->bounds().width() - 2 * bodyMargin - diffBoxRoom;
    diffRowHeight_->setConstant(
        std::max(diffRowLeastHeight, label->sizeThatFits(kit::Size{width, 0}).height));
}

void OneClickBillingAddrController::updateTableHeight() {
    // Called from the layout pass and again as each row is about to show, so the height follows
    // rows that appear later.
    fitTableHeightAfterLayout(tableView, tableViewHeightConstraint, 55);
}

// Fills the list in one of two modes. With editing allowed, row 0 is the billing address and the
// other addresses follow it; otherwise the order's billing address is the only row and nothing can
// be added. The list is assigned, not extended, so a second call does not double the rows but
// drops those added through addAddress.
void OneClickBillingAddrController::buildBillingAddressList() {
    const bool editable = screenValues.populatedDataEditable;
    if (auto row = addNewView.lock()) row->setHidden(!editable);
    if (editable) {
        if (auto row = shippingAddressDiffView.lock()) row->setHidden(!isShippingEnabled);
        const auto& customer = screenValues.signedInCustomer;
        // Two optionals lie in the way, the customer and the profile inside it; the pointer is
        // null when either is missing. It points into screenValues and copies nothing.
        const CustomerDTO* profile = customer && customer->customerDTO ? &*customer->customerDTO : nullptr;
        // A profile counts only with an address text. One that holds just a name is passed over
        // whole for the order's billing address; the two are not mixed field by field.
        billingAddressList = {profile && hasText(profile->customerAddress) ? *profile
                                                                           : orderBillingAddress()};
        appendSavedAddresses();
    } else {
        if (auto row = shippingAddressDiffView.lock()) row->setHidden(true);
        // The flag is set although the row is hidden, and the icon is not repainted because nobody
        // sees it.
        if (auto box = shippingAddrBtn.lock()) box->setSelected(true);
        billingAddressList = {orderBillingAddress()};
    }
}

// Turns the order's billing fields into a list row, so that both sources can be shown and edited
// alike. The dialling code is not among the copied fields and keeps its default.
CustomerDTO OneClickBillingAddrController::orderBillingAddress() const {
    const BillingValues& billing = screenValues.billing;
    CustomerDTO row;
    row.customerName = billing.name;
    row.customerEmail = billing.email;
    row.customerMobile = billing.tel;
    row.customerAddress = billing.address;
    row.customerCity = billing.city;
    row.customerState = billing.state;
    row.customerZip = billing.zip;
    row.customerCountry = billing.country;
    return row;
}

// Adds the rows after the first. Three saved addresses make four rows in all; with none saved, the
// order's delivery address makes the second and last. Nothing is compared, so an address equal to
// the first row appears twice.
void OneClickBillingAddrController::appendSavedAddresses() {
    const auto& customer = screenValues.signedInCustomer;
    if (customer && customer->customerAddressList && !customer->customerAddressList->empty()) {
        for (const auto& saved : *customer->customerAddressList) {
            CustomerDTO row;
            row.customerName = saved.addrCustomerName;
            // Set to empty text, which contactText leaves out; these rows show only their phone
            // number.
            row.customerEmail = std::string();
            row.customerMobile = saved.addrPhone;
            row.customerAddress = saved.addrAddress;
            row.customerCity = saved.addrCity;
            row.customerState = saved.addrState;
            row.customerZip = saved.addrZip;
            row.customerCountry = saved.addrCountry;
            billingAddressList.push_back(std::move(row));
        }
        // The delivery address stands in only when no address is saved, so the method ends here.
        return;
    }
    const DeliveryValues& delivery = screenValues.delivery;
    CustomerDTO row;
    row.customerName = delivery.name;
    row.customerEmail = std::string();
    row.customerMobile = delivery.tel;
    row.customerAddress = delivery.address;
    row.customerCity = delivery.city;
    row.customerState = delivery.state;
    row.customerZip = delivery.zip;
    row.customerCountry = delivery.country;
    billingAddressList.push_back(std::move(row));
}

// Missing and empty parts are skipped together with their comma: a street "12 Hill Road", no city,
// zip "560001", an empty state and country "India" give "12 Hill Road, 560001, India". With no
// part at all the text is empty.
std::string OneClickBillingAddrController::addressText(const CustomerDTO& row) {
    std::string text;
    for (const auto* part : {&row.customerAddress, &row.customerCity, &row.customerZip, &row.customerState,
                             &row.customerCountry}) {
        if (!hasText(*part)) continue;
        // The separator goes in front of a part, and only when something is already there, so the
        // text never starts or ends with a comma.
        if (!text.empty()) text += ", ";
        text += **part;
    }
    return text;
}

std::string OneClickBillingAddrController::contactText(const CustomerDTO& row) {
    // The row's own dialling code wins, 44 giving "+44"; a row without one is shown with "+91".
    const std::string prefix =
        row.customerMobileCountryIsdCode ? "+" + std::to_string(*row.customerMobileCountryIsdCode) : "+91";
    std::string text;
    // The prefix appears only together with a number, so a row without a phone does not show a
    // bare "+91".
    if (hasText(row.customerMobile)) text = prefix + " " + *row.customerMobile;
    if (hasText(row.customerEmail)) {
        if (!text.empty()) text += " ";
        // The bullet brings two blanks of its own; after a phone number the extra blank above
        // makes three. With an email alone the text begins with the two blanks.
        text += "  \u25CF " + *row.customerEmail;
    }
    return text;
}

void OneClickBillingAddrController::addAddress(const CustomerDTO& address) {
    // The row that was first gives up its email before it moves down, so it then reads like the
    // other rows below the first.
    if (!billingAddressList.empty()) billingAddressList.front().customerEmail = std::string();
    // The new address becomes row 0 and every earlier row moves down by one; the selection is set
    // to 0 to go with it.
    billingAddressList.insert(billingAddressList.begin(), address);
    selectedIndex = 0;
    reloadRows();
}

void OneClickBillingAddrController::replaceAddress(const CustomerDTO& address) {
    // Writes to the row that editAddress noted, so an edit has to be opened first. The rows are
    // reloaded only when replaceAddressRow reports a replacement.
    if (replaceAddressRow(billingAddressList, updateAddressIndex, address)) reloadRows();
}

void OneClickBillingAddrController::selectAddress(int64_t row) {
    // Tapping the row already selected changes nothing and saves a reload.
    if (row == selectedIndex) return;
    selectedIndex = row;
    reloadRows();
}

void OneClickBillingAddrController::editAddress(const std::optional<kit::IndexPath>& indexPath) {
    if (!indexPath) return;
    // A negative row turns into a huge unsigned number, so the single comparison below turns away
    // both ends of the range.
    const auto row = static_cast<size_t>(indexPath->row);
    if (row >= billingAddressList.size()) return;
    // Noted before the form is asked for, because replaceAddress later receives only the address
    // and not the row it belongs to.
    updateAddressIndex = indexPath->row;
    if (auto owner = delegate.lock())
        owner->showEditAddress(row == 0 ? AddressType::editBilling : AddressType::editShippingInBilling,
                               billingAddressList[row], std::nullopt);
}

void OneClickBillingAddrController::actionForAddNewBtn() {
    // Opens the form without an address to start from; updateAddressIndex is left as it is, since
    // no existing row is being edited.
    if (auto owner = delegate.lock())
        owner->showEditAddress(AddressType::newBilling, std::nullopt, std::nullopt);
}

void OneClickBillingAddrController::actionForShippingAddrDifferent() {
    auto box = shippingAddrBtn.lock();
    auto icon = shippingCheckIcon.lock();
    // Both parts are needed: with one missing, neither changes, so flag and icon cannot drift
    // apart.
    if (box && icon) toggleCheckBox(*box, *icon);
}

bool OneClickBillingAddrController::isTouchOnOwnView(const kit::View* touched) const {
    // Asks for the view only if it is loaded, so that a mere touch test does not load it. Identity
    // is compared, so a subview does not count as the view.
    return touched == viewIfLoaded().get();
}

void OneClickBillingAddrController::reloadRows() { reloadAddressRows(tableView, viewIfLoaded()); }

int OneClickBillingAddrController::numberOfRowsInSection(kit::TableView&, int) {
    // The section is ignored: the whole list is one section.
    return static_cast<int>(billingAddressList.size());
}

std::shared_ptr<kit::TableViewCell> OneClickBillingAddrController::cellForRowAt(kit::TableView& table,
                                                                                kit::IndexPath indexPath) {
    // Typed dequeue: a cell of another kind cannot come from this identifier, and a missing one shows
    // an empty row instead of stopping the program.
    auto cell = table.dequeueReusableCell<AddressTableViewCell>(AddressTableViewCell::reuseIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cell || row >= billingAddressList.size()) return std::make_shared<kit::TableViewCell>();
    // Cells are reused, so whatever belongs to the former row is overwritten here. The three
    // members come before configure, which reads isEditable; a stale indexPath would open another
    // row's address from the edit button.
    cell->addressDelegate = std::static_pointer_cast<OneClickBillingAddrController>(shared_from_this());
    cell->indexPath = indexPath;
    cell->isEditable = screenValues.populatedDataEditable;
    const CustomerDTO& address = billingAddressList[row];
    // The selected look follows selectedIndex and not the table's own selection, which is why
    // selectAddress reloads the rows.
    cell->configure(address.customerName.value_or(""), addressText(address), contactText(address),
                    indexPath.row == selectedIndex);
    return cell;
}

std::optional<double> OneClickBillingAddrController::heightForRowAt(kit::TableView&,
                                                                    kit::IndexPath indexPath) {
    const auto row = static_cast<size_t>(indexPath.row);
    if (indexPath.row < 0 || row >= billingAddressList.size()) return std::nullopt;
    const CustomerDTO& address = billingAddressList[row];
    // Measures the very texts that cellForRowAt shows. If one of the two were composed
    // differently, the row's height would no longer fit its contents.
    return addressRowHeights(addressText(address), contactText(address)).row;
}

void OneClickBillingAddrController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    updateTableHeight();
}

void OneClickBillingAddrController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // A tap on a row goes through selectAddress, so the index and the redraw stay in one place.
    selectAddress(indexPath.row);
}

}  // namespace korvanta
