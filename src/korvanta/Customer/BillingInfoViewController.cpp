/*
 * Lays out and runs the billing-address form on top of AddressFormController, adding two tick
 * boxes below the shared rows. Loading builds the views first, then sets texts, colours and
 * actions; configure then fills in the values and hides the rows that do not apply. The selected
 * state of the two box buttons holds the customer's choices, and their pictures are repainted from
 * it. Validation writes its results into the error lines and then reads them back. Saving does not
 * test the fields itself, so validateAllFields has to be called before it.
 */
#include "korvanta/Customer/BillingInfoViewController.h"

#include "kit/Layout.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// The picture is drawn as a template, so it takes the tint colour that showTickBox sets: the
// theme's colour when ticked, the border colour when not.
kit::Image tickBoxImage(bool ticked) {
    return KRVUtilities::image(ticked ? "checkbox-check" : "check-box", std::nullopt,
                               kit::RenderingMode::alwaysTemplate);
}

void showTickBox(const std::weak_ptr<kit::ImageView>& image, bool ticked) {
    if (auto v = image.lock()) {
        v->setImage(tickBoxImage(ticked));
        v->setTintColor(ticked ? ThemeManager::shared().appColor() : paletteBorderColor());
    }
}

// A box row: picture, text and a button over both.
std::shared_ptr<kit::View> tickBoxRow(const std::string& holderName, const std::string& buttonName,
                                      const std::string& imageName, const std::string& labelName,
                                      std::weak_ptr<kit::Button>& button,
                                      std::weak_ptr<kit::ImageView>& image,
                                      std::weak_ptr<kit::Label>& label) {
    auto holder = std::make_shared<kit::View>();
    holder->setIdentifier(holderName);
    auto picture = addStepScreenPart<kit::ImageView>(*holder, imageName, {0, 12, 20, 20});
    auto text = addStepScreenPart<kit::Label>(*holder, labelName, {30, 0, 300, 44});
    text->setNumberOfLines(0);
    // The button is added last and covers the full 330 by 44 area, so a tap on the text ticks the
    // box just as a tap on the picture does.
    auto tap = addStepScreenPart<kit::Button>(*holder, buttonName, {0, 0, 330, 44});
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({holder->heightAnchor().constraintEqualToConstant(44)});
    // The outlets are weak and the parts belong to the holder, so the caller has to put the
    // returned holder into a view before letting it go; otherwise the outlets go empty.
    button = tap;
    image = picture;
    label = text;
    return holder;
}

}  // namespace

void BillingInfoViewController::loadView() {
    auto rows = buildRows({"contryFlag", "countryErrLbl", "countryholderV"}, true);
    // These two rows are kept because configure hides them in one-click mode and validateAllFields
    // asks whether they are shown before it tests their fields.
    mobileStackView = rows.mobile;
    emailStackView = rows.email;
    std::weak_ptr<kit::Label> gstLabel;
    auto shippingBox = tickBoxRow("shippingcheckBoxHolderV", "checkBoxBtn", "checkBoxImageV",
                                  "shippingAddMsgLbl", checkBoxBtn, checkBoxImageV, shippingAddMsgLbl);
    auto gstBox = tickBoxRow("gstCheckboxHolderV", "gstInvoiceBtn", "gstInvoiceCheckBoxImageV",
                             "gstInvoiceLbl", gstInvoiceBtn, gstInvoiceCheckBoxImageV, gstInvoiceLbl);
    rows.column->addArrangedSubview(shippingBox);
    rows.column->addArrangedSubview(gstBox);
    shippingcheckBoxHolderV = shippingBox;
    gstCheckboxHolderV = gstBox;
}

// The base class sets itself up first, and the texts and colours follow before the actions are
// connected.
void BillingInfoViewController::viewDidLoad() {
    AddressFormController::viewDidLoad();
    setupFields();
    applyTheme();
    resetDiallingCode();
    connectFields();
    // The buttons belong to this screen's own view tree and keep their actions. A strong pointer
    // in an action would make the screen hold itself alive, so each action locks a weak one and
    // does nothing once the screen is gone.
    std::weak_ptr<BillingInfoViewController> weak =
        std::static_pointer_cast<BillingInfoViewController>(shared_from_this());
    if (auto b = checkBoxBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak](kit::Control& sender) {
            if (auto s = weak.lock()) s->actionForCheckBoxBtn(static_cast<kit::Button&>(sender));
        });
    if (auto b = gstInvoiceBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak](kit::Control& sender) {
            if (auto s = weak.lock()) s->actionForRequiredGSTInvoice(static_cast<kit::Button&>(sender));
        });
}

void BillingInfoViewController::setupFields() {
    // Read once while the view loads, so screenValues has to be handed in before that.
    setEditable(screenValues.populatedDataEditable);
    if (auto l = shippingAddMsgLbl.lock()) l->setText(localized("SHIPPING_ADDRESS_DIFFERENT"));
    if (auto l = gstInvoiceLbl.lock()) l->setText(localized("REQUIRE_GST_INVOICE"));
    const std::pair<std::weak_ptr<UITextFieldX>, const char*> placeholders[] = {
        {nameTF, "NAME"},        {mobileTF, "MOBILE#"}, {emailTF, "EMAIL#"}, {addressTF, "ADDRESS"},
        {zipCodeTF, "ZIP_CODE"}, {cityTF, "CITY"},      {stateTF, "STATE"},  {countryTF, "COUNTRY"}};
    for (const auto& [field, key] : placeholders)
        if (auto f = field.lock()) f->setPlaceholder(localized(key));
    if (auto f = mobileTF.lock()) f->setKeyboardType(kit::KeyboardType::phonePad);
    if (auto f = emailTF.lock()) f->setKeyboardType(kit::KeyboardType::emailAddress);
    if (auto f = zipCodeTF.lock()) f->setKeyboardType(kit::KeyboardType::numberPad);
}

void BillingInfoViewController::applyTheme() {
    const kit::Color border = paletteBorderColor();
    const kit::Color text = paletteTextColor();
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& holder : {nameHolderV, emailHolderV, addressHolderV, mobileHolderV, countryHolderV})
        if (auto v = holder.lock()) v->setBorderColor(border);
    for (const auto& field : {zipCodeTF, cityTF, stateTF})
        if (auto f = field.lock()) f->setBorderColor(border);
    if (auto v = separatorView.lock()) v->setBackgroundColor(border);
    for (const auto& label : {countryCodeLbl, shippingAddMsgLbl, gstInvoiceLbl})
        if (auto l = label.lock()) {
            l->setTextColor(text);
            l->setFont(openSansFont(AppFontWeight::regular, 14));
        }
    // Both pictures start unticked, which matches buttons that have not been selected yet.
    showTickBox(checkBoxImageV, false);
    showTickBox(gstInvoiceCheckBoxImageV, false);
}

// The e-mail is set on its own, as the values passed to showAddress do not include it. Those are
// matched by position, with the phone number last, unlike the order used in billingValues.
void BillingInfoViewController::prefillFields(const BillingValues& values) {
    setFieldText(emailTF, values.email);
    showAddress(
        {values.name, values.address, values.zip, values.city, values.state, values.country, values.tel});
}

void BillingInfoViewController::configure(bool isShippingEnabled, bool isOneClickEnabled,
                                          const BillingValues& values) {
    // The outlets are empty until the view exists. Without this, the hiding below would find
    // nothing to lock and would silently do nothing.
    loadViewIfNeeded();
    prefillFields(values);
    this->isShippingEnabled = isShippingEnabled;
    this->isOneClickEnabled = isOneClickEnabled;
    if (auto v = shippingcheckBoxHolderV.lock()) v->setHidden(!isShippingEnabled);
    for (const auto& row : {mobileStackView, emailStackView})
        if (auto v = row.lock()) v->setHidden(isOneClickEnabled);
    if (!screenValues.populatedDataEditable) {
        // The delivery details then follow the billing ones without a choice.
        if (auto b = checkBoxBtn.lock()) b->setSelected(true);
        // Comes after the general rule for this box above, so the box stays hidden here even when
        // shipping data is asked for.
        if (auto v = shippingcheckBoxHolderV.lock()) v->setHidden(true);
    }
}

void BillingInfoViewController::actionForCheckBoxBtn(kit::Button& sender) {
    sender.setSelected(!sender.isSelected());
    showTickBox(checkBoxImageV, sender.isSelected());
}

// The flag copies the button's new state, so that callers can read the choice without reaching for
// the button. Both have to change together.
void BillingInfoViewController::actionForRequiredGSTInvoice(kit::Button& sender) {
    sender.setSelected(!sender.isSelected());
    isGSTInvoiceRequire = sender.isSelected();
    showTickBox(gstInvoiceCheckBoxImageV, sender.isSelected());
}

BillingValues BillingInfoViewController::billingValues() const {
    // The values are matched by position, so this order has to follow the members of
    // BillingValues: a swap of two texts would still compile.
    return {fieldText(nameTF),    fieldText(mobileTF), fieldText(emailTF), fieldText(addressTF),
            fieldText(zipCodeTF), fieldText(cityTF),   fieldText(stateTF), fieldText(countryTF)};
}

// Without a living delegate the texts go nowhere and the caller is not told.
void BillingInfoViewController::saveBillingDetails() {
    if (auto owner = delegate.lock()) owner->didBillingDetailsChange(billingValues());
}

// Tests the fields before it looks at any result, so the customer sees the messages of all failing
// fields at once and not just the first. A form whose view is not loaded counts as not valid.
bool BillingInfoViewController::validateAllFields() {
    if (!isViewLoaded()) return false;
    for (const auto& field : {nameTF, addressTF, zipCodeTF, cityTF, stateTF, countryTF})
        if (auto f = field.lock()) validateField(f.get());
    const auto shown = [](const std::weak_ptr<kit::View>& row) {
        auto v = row.lock();
        return v && !v->isHidden();
    };
    if (shown(mobileStackView))
        if (auto f = mobileTF.lock()) validateField(f.get());
    if (shown(emailStackView))
        if (auto f = emailTF.lock()) validateField(f.get());
    // The lines of hidden rows are read too, so a message left in one of them also makes the
    // result false.
    for (const auto& label : {nameErrLbl, mobileErrLbl, emailErrLbl, addErrLbl, zipErrLbl, cityErrLbl,
                              stateErrLbl, countryErrLbl})
        if (!hasNoError(label)) return false;
    return true;
}

// The result says whether a lookup was handed on: false without a delegate, in which case the
// completion is not called from here. True does not mean that details were found; that comes
// through the completion.
bool BillingInfoViewController::lookUpZip(const std::string& zip, ZipLookupCompletion completion) {
    auto owner = delegate.lock();
    if (!owner) return false;
    owner->fetchZipDetails(zip, std::move(completion));
    return true;
}

}  // namespace korvanta
