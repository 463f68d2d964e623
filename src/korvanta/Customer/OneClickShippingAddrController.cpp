// OneClickShippingAddrController: the shipping address list and its rows.
#include "korvanta/Customer/OneClickShippingAddrController.h"

#include <random>

#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

constexpr double shippingRowHeight = 120;

template <class T>
std::shared_ptr<T> shippingPart(kit::View& parent, const std::string& identifier) {
    auto part = addStepScreenPart<T>(parent, identifier);
    part->setTranslatesAutoresizingMaskIntoConstraints(false);
    return part;
}

std::optional<std::string> deliverySetting(const std::optional<std::string> MerchantSettings::*field) {
    if (!currentMerchantSettings) return std::nullopt;
    return (*currentMerchantSettings).*field;
}

}  // namespace

int64_t randomAddressID() {
    std::random_device source;
    return std::uniform_int_distribution<int64_t>(1, 99999)(source);
}

// ---- ShippingAddrTableCell ----

ShippingAddrTableCell::ShippingAddrTableCell() {
    auto content = contentView();
    auto holder = addStepScreenPart<kit::View>(*content, "holderView", kit::Rect(0, 5, 345, 110));
    holder->setBorderWidth(1);
    holder->setCornerRadius(8);
    holderView = holder;
    border = addStepScreenPart<kit::View>(*holder, "border", kit::Rect(0, 0, 4, 110));
    nameLbl = addStepScreenPart<kit::Label>(*holder, "nameLbl", kit::Rect(15, 8, 280, 22));
    auto edit = addStepScreenPart<kit::Button>(*holder, "editBtn", kit::Rect(305, 5, 35, 35));
    editBtn = edit;
    addressLbl = addStepScreenPart<kit::Label>(*holder, "addressLbl", kit::Rect(15, 30, 320, 40));
    mobileAndEmailLbl =
        addStepScreenPart<kit::Label>(*holder, "mobileAndEmailLbl", kit::Rect(15, 70, 320, 20));
    auto gst = addStepScreenPart<kit::View>(*holder, "gstHolderView", kit::Rect(15, 90, 320, 20));
    gst->setHidden(true);
    gstHolderView = gst;
    gstICheckBoxIcon = addStepScreenPart<kit::ImageView>(*gst, "gstICheckBoxIcon", kit::Rect(0, 2, 16, 16));
    gstLbl = addStepScreenPart<kit::Label>(*gst, "gstLbl", kit::Rect(22, 0, 290, 20));
    auto gstBox = addStepScreenPart<kit::Button>(*gst, "gstCheckBtn", kit::Rect(0, 0, 320, 20));
    gstCheckBtn = gstBox;
    if (auto label = gstLbl.lock()) label->setText(localized("GST_INVOICE"));
    setSelectionStyle(SelectionStyle::none);

    edit->addAction(kit::ControlEvent::touchUpInside, [this] { actionForEditBtn(); });
    gstBox->addAction(kit::ControlEvent::touchUpInside,
                      [this, box = gstBox.get()] { toggleGSTCheckBox(*box); });
}

void ShippingAddrTableCell::configure(const std::string& name, const std::string& address,
                                      const std::string& phone, bool isSelected, bool isEditable) {
    const kit::Color mark = isSelected ? ThemeManager::shared().appColor() : paletteBorderColor();
    if (auto holder = holderView.lock()) setBorderColorV(*holder, mark);
    if (auto line = border.lock()) line->setBackgroundColor(mark);
    const std::pair<std::weak_ptr<kit::Label>, AppFontWeight> labels[] = {
        {nameLbl, AppFontWeight::semibold},
        {addressLbl, AppFontWeight::regular},
        {mobileAndEmailLbl, AppFontWeight::semibold},
    };
    const std::string texts[] = {name, address, phone};
    for (size_t i = 0; i < 3; ++i) {
        auto label = labels[i].first.lock();
        if (!label) continue;
        label->setTextColor(paletteTextColor());
        label->setFont(openSansFont(labels[i].second, 14));
        label->setText(texts[i]);
    }
    if (auto label = gstLbl.lock()) label->setFont(openSansFont(AppFontWeight::regular, 13));
    if (auto edit = editBtn.lock()) {
        edit->setTintColor(paletteTextColor());
        edit->setImage(KRVUtilities::image("pencil", std::nullopt, kit::RenderingMode::alwaysTemplate));
        edit->setHidden(!isEditable);
    }
    auto box = gstCheckBtn.lock();
    if (auto icon = gstICheckBoxIcon.lock()) paintCheckBox(box && box->isSelected(), *icon);
}

void ShippingAddrTableCell::toggleGSTCheckBox(kit::Button& box) {
    if (auto icon = gstICheckBoxIcon.lock()) toggleCheckBox(box, *icon);
}

void ShippingAddrTableCell::actionForEditBtn() {
    if (auto list = addressDelegate.lock()) list->editAddress(indexPath);
}

// ---- OneClickShippingAddrController ----

OneClickShippingAddrController::~OneClickShippingAddrController() { removeSecuredByFooter(termsView); }

void OneClickShippingAddrController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    auto title = shippingPart<kit::Label>(*root, "shippingTitleLbl");
    shippingTitleLbl = title;
    auto add = shippingPart<kit::Button>(*root, "addNewBtn");
    addNewBtn = add;
    auto table = shippingPart<kit::TableView>(*root, "shippingTableView");
    shippingTableView = table;
    addFooterStack(*root, termAndConditionsStackV, termAndConHeightConstraint);
    auto height = table->heightAnchor().constraintEqualToConstant(0);
    tableViewHeightConstraint = height;
    kit::LayoutConstraint::activate({
        title->topAnchor().constraintEqualTo(root->topAnchor(), 15),
        title->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        title->heightAnchor().constraintEqualToConstant(30),
        add->centerYAnchor().constraintEqualTo(title->centerYAnchor()),
        add->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        add->widthAnchor().constraintEqualToConstant(90),
        add->heightAnchor().constraintEqualToConstant(30),
        table->topAnchor().constraintEqualTo(title->bottomAnchor(), 10),
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        height,
    });

    auto self = std::static_pointer_cast<OneClickShippingAddrController>(shared_from_this());
    std::weak_ptr<OneClickShippingAddrController> weakSelf = self;
    table->setRowHeight(shippingRowHeight);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::none);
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
    if (auto stack = termAndConditionsStackV.lock())
        termsView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    // The rows wait for configure(), which knows whether they may be edited.
    loadShippingAddresses();
}

void OneClickShippingAddrController::viewWillLayoutSubviews() { updateTableHeight(); }

void OneClickShippingAddrController::updateTableHeight() {
    fitTableHeightAfterLayout(shippingTableView, tableViewHeightConstraint, 55);
}

void OneClickShippingAddrController::loadShippingAddresses() {
    if (oneClickCustomer && oneClickCustomer->customerAddressList &&
        !oneClickCustomer->customerAddressList->empty()) {
        shippingAddrList = *oneClickCustomer->customerAddressList;
        return;
    }
    CustomerAddressList row;
    row.addrID = randomAddressID();
    row.addrCustomerName = deliverySetting(&MerchantSettings::delivery_name);
    row.addrAddress = deliverySetting(&MerchantSettings::delivery_address);
    row.addrCity = deliverySetting(&MerchantSettings::delivery_city);
    row.addrState = deliverySetting(&MerchantSettings::delivery_state);
    row.addrZip = deliverySetting(&MerchantSettings::delivery_zip);
    row.addrCountry = deliverySetting(&MerchantSettings::delivery_country);
    row.addrPhone = deliverySetting(&MerchantSettings::delivery_tel);
    shippingAddrList = {std::move(row)};
}

void OneClickShippingAddrController::configure(bool isShippingAddressDifferent) {
    isShippingEditable = isShippingAddressDifferent && populatedDataEditable();
    if (auto add = addNewBtn.lock()) add->setHidden(!isShippingEditable);
    reloadRows();
}

std::string OneClickShippingAddrController::addressText(const CustomerAddressList& row) {
    std::string text;
    for (const auto* part :
         {&row.addrAddress, &row.addrCity, &row.addrZip, &row.addrState, &row.addrCountry}) {
        if (!*part || (*part)->empty()) continue;
        if (!text.empty()) text += ", ";
        text += **part;
    }
    return text;
}

std::string OneClickShippingAddrController::phoneText(const CustomerAddressList& row) {
    if (!row.addrPhone) return "+91 ";
    if (row.addrPhone->empty()) return "";
    return "+91 " + *row.addrPhone;
}

void OneClickShippingAddrController::addAddress(const CustomerAddressList& address) {
    shippingAddrList.push_back(address);
    reloadRows();
}

void OneClickShippingAddrController::replaceAddress(const CustomerAddressList& address) {
    if (updateAddressIndex < 0 || static_cast<size_t>(updateAddressIndex) >= shippingAddrList.size()) return;
    shippingAddrList[static_cast<size_t>(updateAddressIndex)] = address;
    reloadRows();
}

void OneClickShippingAddrController::selectAddress(int64_t row) {
    if (row == selectedIndex) return;
    selectedIndex = row;
    reloadRows();
}

void OneClickShippingAddrController::editAddress(const std::optional<kit::IndexPath>& indexPath) {
    if (!indexPath) return;
    const auto row = static_cast<size_t>(indexPath->row);
    if (row >= shippingAddrList.size()) return;
    updateAddressIndex = indexPath->row;
    if (auto owner = delegate.lock())
        owner->showEditAddress(AddressType::editShipping, std::nullopt, shippingAddrList[row]);
}

void OneClickShippingAddrController::actionForAddNewBtn() {
    if (auto owner = delegate.lock())
        owner->showEditAddress(AddressType::newShipping, std::nullopt, std::nullopt);
}

void OneClickShippingAddrController::reloadRows() {
    if (auto table = shippingTableView.lock()) table->reloadData();
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

int OneClickShippingAddrController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(shippingAddrList.size());
}

std::shared_ptr<kit::TableViewCell> OneClickShippingAddrController::cellForRowAt(kit::TableView& table,
                                                                                 kit::IndexPath indexPath) {
    // Typed dequeue: a missing cell shows an empty row instead of stopping the program.
    auto cell = table.dequeueReusableCell<ShippingAddrTableCell>(ShippingAddrTableCell::reuseIdentifier);
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cell || row >= shippingAddrList.size()) return std::make_shared<kit::TableViewCell>();
    cell->addressDelegate = std::static_pointer_cast<OneClickShippingAddrController>(shared_from_this());
    cell->indexPath = indexPath;
    const CustomerAddressList& address = shippingAddrList[row];
    cell->configure(address.addrCustomerName.value_or(""), addressText(address), phoneText(address),
                    indexPath.row == selectedIndex, isShippingEditable);
    return cell;
}

void OneClickShippingAddrController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    updateTableHeight();
}

void OneClickShippingAddrController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    selectAddress(indexPath.row);
}

}  // namespace korvanta
