// EditOneClickAddrController: the address sheet's layout, modes, field tests, zip lookup, country picker,
// keyboard insets and its SAVE or UPDATE.
#include "korvanta/Customer/EditOneClickAddrController.h"

#include <algorithm>
#include <any>

#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/GestureRecognizer.h"
#include "kit/Layout.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// The fields get what the header and an 80-point foot leave: 600 - 50 - 80 = 470. The foot holds
// the 48-point button, 20 points above the panel's bottom, which leaves 12 points between the
// fields and the button.
constexpr double sheetPanelHeight = 600;
constexpr double sheetHeaderHeight = 50;
constexpr double sheetFieldHeight = 44;
// The typing limit of the mobile field, the only limited field of the sheet.
constexpr size_t sheetMobileLimit = 22;

// Makes a part that is laid out by constraints and not yet in any view. The caller has to add it
// to a parent and give it its constraints, unlike addStepScreenPart, which takes the parent and a
// frame.
template <class T>
std::shared_ptr<T> sheetPart(const std::string& identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

std::shared_ptr<kit::StackView> sheetColumn(const std::string& identifier, double spacing) {
    auto stack = sheetPart<kit::StackView>(identifier);
    stack->setAxis(kit::LayoutAxis::vertical);
    stack->setSpacing(spacing);
    return stack;
}

// A label that is gone is skipped, so calls made before the view is loaded have no effect.
void setSheetLabel(const std::weak_ptr<kit::Label>& label, const std::string& value) {
    if (auto l = label.lock()) l->setText(value);
}

// The fields this sheet has; there is no e-mail among them. viewDidLoad connects each of these and
// validateAllFields reads the error line of each, so a field added to the sheet has to be listed
// here as well.
constexpr FieldKind sheetKinds[] = {FieldKind::name,    FieldKind::mobileNumber, FieldKind::address,
                                    FieldKind::zipCode, FieldKind::city,         FieldKind::state,
                                    FieldKind::country};

}  // namespace

// The observers are taken out of the shared notification centre, which outlives the sheet. A
// country picker that is still open goes with its sheet, without animation.
EditOneClickAddrController::~EditOneClickAddrController() {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShow_);
    center.removeObserver(keyboardHide_);
    if (countryListVC) countryListVC->dismiss(false);
}

// Two ways of layout are mixed here. The header, its title, the close button and the scroll view
// have frames, so that viewWillLayoutSubviews can resize them for a long title. The panel, the
// field rows and the lower button use constraints, which are collected in one list and switched on
// at the end, when the views they join are in the tree.
void EditOneClickAddrController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Application::shared().screenBounds());
    const double width = root->frame().width();
    auto holder = sheetPart<kit::View>("holderView");
    root->addSubview(holder);
    holderView = holder;

    auto header =
        addStepScreenPart<kit::View>(*holder, "headerView", kit::Rect(0, 0, width, sheetHeaderHeight));
    headerView = header;
    auto title =
        addStepScreenPart<kit::Label>(*header, "titleLbl", kit::Rect(15, 0, width - 70, sheetHeaderHeight));
    title->setNumberOfLines(0);
    titleLbl = title;
    auto closeButton = addStepScreenPart<kit::Button>(*header, "closeBtn", kit::Rect(width - 50, 5, 40, 40));
    closeButton->setImage(kit::Image::systemNamed("xmark"));
    closeBtn = closeButton;

    auto scroll = addStepScreenPart<kit::ScrollView>(
        *holder, "scrollView",
        kit::Rect(0, sheetHeaderHeight, width, sheetPanelHeight - sheetHeaderHeight - 80));
    scrollView = scroll;
    auto fields = sheetColumn("fieldsStackV", 8);
    scroll->addSubview(fields);

    std::vector<std::shared_ptr<kit::LayoutConstraint>> constraints;
    // One row: the bordered field holder over its error line, which starts with the empty text.
    const auto row = [&](const std::string& rowName, const std::string& fieldName,
                         const std::string& errorName, std::weak_ptr<UITextFieldX>& fieldOut,
                         std::weak_ptr<kit::Label>& errorOut) {
        // The row is owned by the column once it is added, and it holds the field and the error
        // line in turn. That is why weak outlets are enough for the rest of the sheet's life.
        auto r = sheetColumn(rowName, 2);
        auto fieldHolder = sheetPart<kit::View>(fieldName + "Holder");
        fieldHolder->setBorderWidth(1);
        fieldHolder->setCornerRadius(5);
        auto field = sheetPart<UITextFieldX>(fieldName);
        fieldHolder->addSubview(field);
        auto error = sheetPart<kit::Label>(errorName);
        error->setNumberOfLines(0);
        // validateAllFields takes an empty line as valid. The mobile field is not tested while its
        // row is hidden, so its line has to start empty for the billing modes to pass.
        error->setText("");
        r->addArrangedSubview(fieldHolder);
        r->addArrangedSubview(error);
        // The field's left edge is left out on purpose: most fields start 12 points inside their
        // holder, but the country field starts after its flag. The holder is returned so that the
        // caller can add that edge.
        constraints.insert(constraints.end(),
                           {fieldHolder->heightAnchor().constraintEqualToConstant(sheetFieldHeight),
                            field->topAnchor().constraintEqualTo(fieldHolder->topAnchor()),
                            field->bottomAnchor().constraintEqualTo(fieldHolder->bottomAnchor()),
                            field->trailingAnchor().constraintEqualTo(fieldHolder->trailingAnchor(), -12)});
        fieldOut = field;
        errorOut = error;
        fields->addArrangedSubview(r);
        return std::make_pair(r, fieldHolder);
    };
    const auto leading = [&](const std::shared_ptr<kit::View>& fieldHolder,
                             const std::weak_ptr<UITextFieldX>& f) {
        // The outlet is used without a check, so this may be called only after row has filled it
        // for the same field.
        constraints.push_back(f.lock()->leadingAnchor().constraintEqualTo(fieldHolder->leadingAnchor(), 12));
    };

    auto [nameRow, nameHolder] = row("nameRowV", "nameTF", "nameErrLbl", nameTF, nameErrLbl);
    leading(nameHolder, nameTF);
    auto [addressRow, addressHolder] = row("addressRowV", "addressTF", "addErrLbl", addressTF, addErrLbl);
    leading(addressHolder, addressTF);
    auto [zipRow, zipHolder] = row("zipRowV", "zipCodeTF", "zipErrLbl", zipCodeTF, zipErrLbl);
    leading(zipHolder, zipCodeTF);
    auto [cityRow, cityHolder] = row("cityRowV", "cityTF", "cityErrLbl", cityTF, cityErrLbl);
    leading(cityHolder, cityTF);
    auto [stateRow, stateHolder] = row("stateRowV", "stateTF", "stateErrLbl", stateTF, stateErrLbl);
    leading(stateHolder, stateTF);
    // No call to leading here: the flag takes the place 12 points in, and the country field is
    // pinned 6 points after it. With both constraints the field would have two different left
    // edges.
    auto [countryRow, countryHolder] =
        row("countryRowV", "countryTF", "countryErrLbl", countryTF, countryErrLbl);
    auto flag = sheetPart<kit::Label>("flagLbl");
    auto dropDown = sheetPart<kit::Button>("countryDropDownBtn");
    dropDown->setImage(kit::Image::systemNamed("chevron.down"));
    countryHolder->addSubview(flag);
    countryHolder->addSubview(dropDown);
    constraints.insert(constraints.end(),
                       {flag->leadingAnchor().constraintEqualTo(countryHolder->leadingAnchor(), 12),
                        flag->centerYAnchor().constraintEqualTo(countryHolder->centerYAnchor()),
                        countryTF.lock()->leadingAnchor().constraintEqualTo(flag->trailingAnchor(), 6),
                        dropDown->trailingAnchor().constraintEqualTo(countryHolder->trailingAnchor()),
                        dropDown->centerYAnchor().constraintEqualTo(countryHolder->centerYAnchor()),
                        dropDown->widthAnchor().constraintEqualToConstant(40),
                        dropDown->heightAnchor().constraintEqualToConstant(sheetFieldHeight)});
    flagLbl = flag;
    countryDropDownBtn = dropDown;
    auto [mobileRow, mobileHolder] = row("mobileStackV", "mobileTF", "mobileErrLbl", mobileTF, mobileErrLbl);
    leading(mobileHolder, mobileTF);
    // Kept because viewDidLoad hides this row in the billing modes, and validateAllFields asks
    // whether it is shown. It is the last row of the column, so hiding it leaves no gap between
    // the others.
    mobileStackV = mobileRow;

    auto update = sheetPart<kit::Button>("updateBtn");
    holder->addSubview(update);
    updateBtn = update;

    // The panel is pinned to the bottom and both sides of the screen with a fixed height. The
    // column of fields gets its width as a number, 15 points in from each side: 345 on a screen
    // 375 wide.
    constraints.insert(constraints.end(),
                       {holder->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                        holder->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                        holder->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                        holder->heightAnchor().constraintEqualToConstant(sheetPanelHeight),
                        fields->topAnchor().constraintEqualTo(scroll->topAnchor(), 10),
                        fields->leadingAnchor().constraintEqualTo(scroll->leadingAnchor(), 15),
                        fields->widthAnchor().constraintEqualToConstant(width - 30),
                        update->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 15),
                        update->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -15),
                        update->bottomAnchor().constraintEqualTo(holder->bottomAnchor(), -20),
                        update->heightAnchor().constraintEqualToConstant(48)});
    kit::LayoutConstraint::activate(constraints);
    setView(root);
}

void EditOneClickAddrController::viewWillLayoutSubviews() {
    // A title that needs more lines than the bar holds makes the bar taller; the fields below start
    // under it and end where they did.
    auto title = titleLbl.lock();
    auto header = headerView.lock();
    auto scroll = scrollView.lock();
    if (!title || !header || !scroll) return;
    // The title is measured at its present width, which this method leaves alone, so repeated
    // layout passes come to the same result. A title that needs 66 gives a bar of 66 and fields
    // 600 - 66 - 80 = 454 high; they end at 520, just as with the 50-point bar.
    const double needed = title->sizeThatFits(kit::Size{title->frame().width(), 0}).height;
    const double bar = std::max(sheetHeaderHeight, needed);
    const kit::Rect h = header->frame();
    header->setFrame(kit::Rect(h.minX(), h.minY(), h.width(), bar));
    const kit::Rect t = title->frame();
    title->setFrame(kit::Rect(t.minX(), t.minY(), t.width(), bar));
    const kit::Rect s = scroll->frame();
    scroll->setFrame(kit::Rect(s.minX(), bar, s.width(), sheetPanelHeight - bar - 80));
}

// addrType has to be set before the view loads: the button's title and the hiding of the mobile
// row are decided here and not again in configure.
void EditOneClickAddrController::viewDidLoad() {
    auto self = std::static_pointer_cast<EditOneClickAddrController>(shared_from_this());
    std::weak_ptr<EditOneClickAddrController> weakSelf = self;

    // The sheet is captured weakly here and in the actions and observers below. The view tree and
    // the notification centre keep these closures, and a strong pointer would keep the sheet alive
    // after its owner has let it go.
    kit::animate(0.3, 0, kit::animationCurveEaseOut, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->slideIn();
    });
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    const bool adds = addrType == AddressType::newBilling || addrType == AddressType::newShipping;
    if (auto button = updateBtn.lock()) {
        button->setTitle(localized(adds ? "SAVE" : "UPDATE"));
        button->setTitleColor(ThemeManager::shared().fontColor());
        button->setBackgroundColor(ThemeManager::shared().appColor());
    }
    if (auto row = mobileStackV.lock()) row->setHidden(!showsMobile());
    if (auto holder = holderView.lock()) {
        holder->setBackgroundColor(kit::Color::white());
        holder->setCornerRadius(18);
        holder->setMasksToBounds(true);
        // The panel stands on the screen's lower edge, so just its two upper corners are rounded.
        holder->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);
    }

    auto& center = kit::NotificationCenter::defaultCenter();
    // The tokens are kept because the destructor needs them to end both observations.
    keyboardShow_ =
        center.addObserver(kit::keyboardDidShowNotification, [weakSelf](const kit::Notification& n) {
            if (auto sheet = weakSelf.lock()) sheet->keyboardShown(n);
        });
    keyboardHide_ =
        center.addObserver(kit::keyboardWillHideNotification, [weakSelf](const kit::Notification&) {
            if (auto sheet = weakSelf.lock()) sheet->keyboardHidden();
        });
    setupTexts();

    for (auto kind : sheetKinds) {
        auto field = fieldFor(kind);
        if (!field) continue;
        field->setCustomSetup(true);
        // Through the delegate the sheet sees an edit before it happens, which is where the mobile
        // limit and the zip lookup sit. The editingChanged action below comes after the edit and
        // tests the new text, so an error line follows the typing.
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        field->addAction(kit::ControlEvent::editingChanged, [weakSelf](kit::Control& sender) {
            if (auto sheet = weakSelf.lock()) sheet->validateField(dynamic_cast<kit::TextField*>(&sender));
        });
    }
    if (auto b = closeBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->close();
        });
    if (auto b = updateBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->saveAddress();
        });
    if (auto b = countryDropDownBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weakSelf](kit::Control& sender) {
            if (auto sheet = weakSelf.lock()) sheet->showCountryPicker(sender.shared_from_this());
        });
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->closeOnOutsideTap();
    });
    // The recognizer sits on the root view, which also holds the panel, so touches on the panel
    // and its fields could reach it too. The filter lets through just those on the root itself;
    // without it a tap into a field could close the sheet.
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

// Sets what does not depend on the address mode: fonts, colours and placeholders. The title's text
// is set in configure and the lower button's title in viewDidLoad, since both depend on addrType.
void EditOneClickAddrController::setupTexts() {
    const auto& theme = ThemeManager::shared();
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto header = headerView.lock()) header->setBackgroundColor(theme.popupTopBackgroundColor);
    if (auto title = titleLbl.lock()) title->setFont(openSansFont(AppFontWeight::semibold, 16));
    if (auto button = updateBtn.lock()) button->setFont(openSansFont(AppFontWeight::regular, 14));
    if (auto button = closeBtn.lock()) button->setTintColor(paletteTextColor());
    if (auto flag = flagLbl.lock()) flag->setTextColor(paletteTextColor());
    const std::pair<std::weak_ptr<UITextFieldX>, const char*> placeholders[] = {
        {nameTF, "NAME"},   {addressTF, "ADDRESS"}, {zipCodeTF, "ZIP_CODE"}, {cityTF, "CITY"},
        {stateTF, "STATE"}, {mobileTF, "MOBILE#"},  {countryTF, "COUNTRY"}};
    for (const auto& [field, key] : placeholders)
        if (auto f = field.lock()) f->setPlaceholder(localized(key));
    for (const auto& weak :
         {nameErrLbl, mobileErrLbl, addErrLbl, zipErrLbl, cityErrLbl, stateErrLbl, countryErrLbl})
        if (auto label = weak.lock()) {
            label->setFont(openSansFont(AppFontWeight::regular, 12));
            label->setTextColor(kit::Color::red());
        }
}

// The two modes for a plain billing address have no mobile field, because saveAddress takes the
// contact from the checkout's billing values. The other modes show the field, and its number is
// saved with the address.
bool EditOneClickAddrController::showsMobile() const {
    return addrType != AddressType::editBilling && addrType != AddressType::newBilling;
}

// Which of the two records is read depends on addrType: the billing one also serves a shipping
// address kept in the billing list, and the new modes read neither. The texts go into parts made
// by loadView, so the view has to be loaded before this is called.
void EditOneClickAddrController::configure(const std::optional<CustomerDTO>& billingAddress,
                                           const std::optional<CustomerAddressList>& shippingAddress) {
    auto title = [this](const char* key) { setSheetLabel(titleLbl, localized(key)); };
    switch (addrType) {
        case AddressType::editBilling:
        case AddressType::editShippingInBilling: {
            title(addrType == AddressType::editBilling ? "EDIT_BILLING" : "EDIT_BILINGSHIPPING");
            // A missing record is replaced by an empty one, so the sheet then opens with that
            // record's default values instead of failing.
            const CustomerDTO record = billingAddress.value_or(CustomerDTO{});
            setFieldText(nameTF, record.customerName);
            setFieldText(mobileTF, record.customerMobile);
            setFieldText(addressTF, record.customerAddress);
            setFieldText(zipCodeTF, record.customerZip);
            setFieldText(cityTF, record.customerCity);
            setFieldText(stateTF, record.customerState);
            setFieldText(countryTF, record.customerCountry);
            // The flag is looked up from the text now in the country field, so this has to come
            // after the field is set.
            setSheetLabel(flagLbl, flagEmojiForCountryName(fieldText(countryTF), screenValues.countryList));
            break;
        }
        case AddressType::editShipping: {
            title("EDIT_SHIPPING");
            const CustomerAddressList record = shippingAddress.value_or(CustomerAddressList{});
            setFieldText(nameTF, record.addrCustomerName);
            setFieldText(addressTF, record.addrAddress);
            setFieldText(zipCodeTF, record.addrZip);
            setFieldText(cityTF, record.addrCity);
            setFieldText(stateTF, record.addrState);
            setFieldText(countryTF, record.addrCountry);
            setSheetLabel(flagLbl, flagEmojiForCountryName(fieldText(countryTF), screenValues.countryList));
            setFieldText(mobileTF, record.addrPhone);
            // Kept for saveAddress, which puts the same id on the changed record so that it still
            // stands for the same address. A record without an id gets 0.
            shippingAddrId = record.addrID.value_or(0);
            break;
        }
        case AddressType::newBilling:
        case AddressType::newShipping:
            title(addrType == AddressType::newBilling ? "ADD_BILLING_ADDR" : "ADD_SHIPPING_ADDR");
            // The fields are emptied one by one, so a sheet that showed another address before
            // does not carry its texts into the new one.
            for (const auto& field : {nameTF, addressTF, zipCodeTF, cityTF, stateTF, countryTF, mobileTF})
                setFieldText(field, std::string());
            setSheetLabel(flagLbl, "");
            break;
    }
}

// Runs the tests of the shown fields first and reads the error lines afterwards, so that one press
// of the button brings up every message. A hidden mobile field is not tested, but its error line
// is still read.
bool EditOneClickAddrController::validateAllFields() {
    for (auto kind : {FieldKind::name, FieldKind::address, FieldKind::zipCode, FieldKind::city,
                      FieldKind::state, FieldKind::country})
        if (auto f = fieldFor(kind)) validateField(f.get());
    auto row = mobileStackV.lock();
    if (row && !row->isHidden())
        if (auto f = mobileTF.lock()) validateField(f.get());
    for (auto kind : sheetKinds) {
        auto label = errorLabelFor(kind).lock();
        // A missing error line cannot show that its field is valid.
        if (!label || !label->text().empty()) return false;
    }
    return true;
}

// Works in two steps: the first switch builds one record from the fields, the second hands it to
// the delegate. Both branch on the same addrType, and each case of the second uses the record its
// case in the first has filled; a new mode has to be added to both, or an empty optional would be
// read. With a failing field nothing is built and the sheet stays open.
void EditOneClickAddrController::saveAddress() {
    if (!validateAllFields()) return;
    const std::string name = fieldText(nameTF), address = fieldText(addressTF), zip = fieldText(zipCodeTF),
                      city = fieldText(cityTF), state = fieldText(stateTF), country = fieldText(countryTF),
                      mobile = fieldText(mobileTF);
    std::optional<CustomerDTO> billing;
    std::optional<CustomerAddressList> shipping;
    switch (addrType) {
        case AddressType::editBilling:
        case AddressType::newBilling:
        case AddressType::editShippingInBilling: {
            CustomerDTO record;
            record.customerName = name;
            // A shipping address in the billing list carries its own mobile number, typed into the
            // shown field, and an empty e-mail, as the sheet has no field for one.
            if (addrType == AddressType::editShippingInBilling) {
                record.customerEmail = std::string();
                record.customerMobile = mobile;
            } else {
                // The hidden mobile field is not read: the billing row takes the checkout's contact,
                // what the customer gave at login.
                record.customerEmail = screenValues.billing.email.value_or("");
                record.customerMobile = screenValues.billing.tel.value_or("");
            }
            record.customerAddress = address;
            record.customerCity = city;
            record.customerState = state;
            record.customerZip = zip;
            record.customerCountry = country;
            billing = std::move(record);
            break;
        }
        case AddressType::editShipping:
        case AddressType::newShipping: {
            CustomerAddressList record;
            // A changed address keeps the id that configure stored, while a new one gets a random
            // id.
            record.addrID = addrType == AddressType::editShipping ? shippingAddrId : randomAddressID();
            record.addrCustomerName = name;
            record.addrAddress = address;
            record.addrCity = city;
            record.addrState = state;
            record.addrZip = zip;
            record.addrCountry = country;
            record.addrPhone = mobile;
            shipping = std::move(record);
            break;
        }
    }
    auto owner = delegate.lock();
    // Without a delegate there is no list to change and no one to remove the sheet, so it stays as
    // it is.
    if (!owner) return;
    // The sheet slides away only if the owner still holds it; the list is changed in either case.
    // The record was built before this, so the closing cannot affect what is saved.
    if (owner->holdsEditAddressSheet()) startClosing();
    // The list changes at once, while the sheet slides away.
    switch (addrType) {
        case AddressType::newBilling:
            owner->addBillingAddress(*billing);
            break;
        case AddressType::editBilling:
        case AddressType::editShippingInBilling:
            owner->replaceBillingAddress(*billing);
            break;
        case AddressType::newShipping:
            owner->addShippingAddress(*shipping);
            break;
        case AddressType::editShipping:
            owner->replaceShippingAddress(*shipping);
            break;
    }
}

// Does nothing unless the owner holds the sheet, because the owner is the one that removes it when
// the slide ends. The typed texts are dropped without a question.
void EditOneClickAddrController::close() {
    auto owner = delegate.lock();
    if (!owner || !owner->holdsEditAddressSheet()) return;
    startClosing();
}

void EditOneClickAddrController::closeOnOutsideTap() { close(); }

// Slides the panel out over 0.3 seconds and then asks the owner to remove the sheet. The delegate
// is copied at the start, so the call goes to the owner of that moment. Both pointers are weak: if
// either the sheet or the owner is gone by the end, there is nothing left to remove.
void EditOneClickAddrController::startClosing() {
    std::weak_ptr<EditOneClickAddrController> weakSelf =
        std::static_pointer_cast<EditOneClickAddrController>(shared_from_this());
    std::weak_ptr<EditOneClickAddrDelegate> weakOwner = delegate;
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn,
        [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->slideDown();
        },
        [weakSelf, weakOwner](bool) {
            auto sheet = weakSelf.lock();
            auto owner = weakOwner.lock();
            if (sheet && owner) owner->removeEditAddressSheet(*sheet);
        });
}

void EditOneClickAddrController::slideIn() {
    if (auto holder = holderView.lock()) holder->setFrame(holder->bounds());
}

// Puts the panel's top at the screen's lower edge, so on a screen 812 high it ends at y = 812,
// fully out of sight. viewIfLoaded is used so that closing does not build a view that was never
// shown.
void EditOneClickAddrController::slideDown() {
    auto holder = holderView.lock();
    auto root = viewIfLoaded();
    if (!holder || !root) return;
    holder->setFrame(kit::Rect(0, root->frame().height(), holder->frame().width(), holder->frame().height()));
}

bool EditOneClickAddrController::isTouchOnOwnView(const kit::View* touched) const {
    // Compares the views themselves, so a touch on the panel or anything inside it is not a match;
    // just the dimmed area around the panel is.
    return touched == viewIfLoaded().get();
}

void EditOneClickAddrController::showCountryPicker(const std::shared_ptr<kit::View>& from) {
    auto self = std::static_pointer_cast<EditOneClickAddrController>(shared_from_this());
    // The picker is kept so that it can be dismissed later: by didSelectCountry after a choice, or
    // by the destructor if the sheet goes first.
    countryListVC = presentCountryPicker(*this, from, std::static_pointer_cast<CountryListDelegate>(self));
}

// Takes over the chosen country, then closes the picker. The flag comes straight from the
// country's two-letter code, not from a search by name as in configure, and is blank for a country
// without a code. The field is tested at once, so that its error line fits the new country.
void EditOneClickAddrController::didSelectCountry(const Country& country) {
    setFieldText(countryTF, country.countryName);
    setSheetLabel(flagLbl, country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : "");
    if (auto f = countryTF.lock()) validateField(f.get());
    if (countryListVC) {
        // The member is emptied before the picker is dismissed, so that the sheet no longer refers
        // to it during that call, and the local pointer keeps the picker alive until the call
        // returns.
        auto picker = std::move(countryListVC);
        countryListVC.reset();
        picker->dismiss(true);
    }
}

void EditOneClickAddrController::applyZipDetails(bool success, const std::optional<ZipCodeDetails>& details) {
    // The sheet's own flag label is handed along, since the country can change with the zip
    // details and the flag stands beside it.
    fillFromZipDetails(success, details, flagLbl);
}

// Decides on an edit from the text it would lead to, before the field shows it. If that text
// cannot be worked out, the edit is refused.
bool EditOneClickAddrController::shouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                        const std::string& replacement) {
    const auto wouldBe = textAfterEdit(field.text(), range, replacement);
    if (!wouldBe) return false;
    const auto kind = kindOf(&field);
    // The limit applies to the result, not to the typed part: a text of 22 characters is accepted
    // and one of 23 refused, pasted text included. Deleting or replacing is possible as long as
    // the result stays within the limit.
    if (kind == FieldKind::mobileNumber) return typedCharacterCount(*wouldBe) <= sheetMobileLimit;
    if (kind == FieldKind::zipCode) {
        // Only six ASCII digits are sent; digits typed with spaces go without them.
        auto zip = zipLookupText(*wouldBe);
        auto owner = delegate.lock();
        if (zip && owner) {
            // The answer can come after the sheet has closed, so the completion holds it weakly
            // and drops the details then. The edit itself does not wait for the answer: the method
            // goes on and allows it.
            std::weak_ptr<EditOneClickAddrController> weakSelf =
                std::static_pointer_cast<EditOneClickAddrController>(shared_from_this());
            owner->fetchZipDetails(*zip,
                                   [weakSelf](bool success, const std::optional<ZipCodeDetails>& details) {
                                       if (auto sheet = weakSelf.lock())
                                           sheet->applyZipDetails(success, details);
                                   });
        }
    }
    return true;
}

bool EditOneClickAddrController::textFieldShouldBeginEditing(kit::TextField& field) {
    // Remembered for keyboardShown, which passes the field on with the scroll view when it sets
    // the insets.
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

// Return closes the keyboard; it neither saves nor moves on to the next field.
bool EditOneClickAddrController::textFieldShouldReturn(kit::TextField& field) {
    field.resignFirstResponder();
    return true;
}

void EditOneClickAddrController::keyboardShown(const kit::Notification& notification) {
    // The sheet covers the whole screen, bottom bar included: the whole keyboard is inset.
    insetForKeyboard(notification, {.wholeKeyboard = true}, {}, scrollView, viewIfLoaded(), activeTextField);
}

void EditOneClickAddrController::keyboardHidden() { resetKeyboardInsets(scrollView); }

}  // namespace korvanta
