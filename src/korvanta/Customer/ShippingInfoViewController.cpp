/*
 * Fills, styles, checks and hands over the shipping address form, on top of the shared behaviour
 * of AddressFormController. configure() is the way in: it loads the view, picks a text for each
 * field from the saved, delivery and billing values, and then decides whether the form may be
 * edited. From then on the text fields hold the address, and deliveryValues() reads it back from
 * them. Saving and zip lookups go out through the weakly held delegate, and saving does not
 * validate first, so a caller that needs checked values runs validateAllFields() before it.
 */
#include "korvanta/Customer/ShippingInfoViewController.h"

#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

namespace {

// A value is used when it holds more than white space; it is then used untrimmed.
std::optional<std::string> usedValue(const std::optional<std::string>& value) {
    if (!value || kit::trimmed(*value).empty()) return std::nullopt;
    return value;
}

std::optional<std::string> firstUsedValue(const std::optional<std::string>& preferred,
                                          const std::optional<std::string>& fallback) {
    // Only the preferred value is tested. The fallback is returned as it is, so it may be absent
    // or blank.
    if (auto v = usedValue(preferred)) return v;
    return fallback;
}

}  // namespace

void ShippingInfoViewController::loadView() {
    auto rows = buildRows({"countryFlag", "coutryErrLbl", "countryHolderV"}, false);
    // The mobile row comes last in this form.
    rows.column->removeArrangedSubview(rows.mobile);
    // The row leaves the column completely before it is added again, so it appears once, at the
    // end.
    rows.mobile->removeFromSuperview();
    rows.column->addArrangedSubview(rows.mobile);
}

void ShippingInfoViewController::viewDidLoad() {
    AddressFormController::viewDidLoad();
    // Each outlet is paired with its localization key; a field that does not exist is skipped.
    const std::pair<std::weak_ptr<UITextFieldX>, const char*> placeholders[] = {
        {nameTF, "NAME"},   {addressTF, "ADDRESS"}, {zipCodeTF, "ZIP_CODE"}, {cityTF, "CITY"},
        {stateTF, "STATE"}, {mobileTF, "MOBILE#"},  {countryTF, "COUNTRY"}};
    for (const auto& [field, key] : placeholders)
        if (auto f = field.lock()) f->setPlaceholder(localized(key));
    if (auto f = mobileTF.lock()) f->setKeyboardType(kit::KeyboardType::phonePad);
    if (auto f = zipCodeTF.lock()) f->setKeyboardType(kit::KeyboardType::numberPad);
    resetDiallingCode();
    applyTheme();
    connectFields();
}

void ShippingInfoViewController::prefillFields(const BillingValues& billing, const DeliveryValues& delivery,
                                               const std::optional<CustomerAddressList>& savedAddress) {
    // A saved address first, the delivery values for what it lacks; else the delivery values first,
    // the billing ones for what they lack.
    const AddressTexts typed{delivery.name,  delivery.address, delivery.zip, delivery.city,
                             delivery.state, delivery.country, delivery.tel};
    // AddressTexts is filled by position: name, address, zip, city, state, country, phone. Every
    // source must keep this order, as the loop below matches entries by index.
    AddressTexts preferred = typed;
    AddressTexts fallback{billing.name,  billing.address, billing.zip, billing.city,
                          billing.state, billing.country, billing.tel};
    if (savedAddress) {
        const auto& a = *savedAddress;
        preferred = {a.addrCustomerName, a.addrAddress, a.addrZip,  a.addrCity,
                     a.addrState,        a.addrCountry, a.addrPhone};
        // With a saved address the billing values drop out entirely: a city missing from both the
        // saved address and the delivery values is not taken from billing.
        fallback = typed;
    }
    AddressTexts shown;
    // The choice is made field by field, so the result can mix sources: a saved city of " " with a
    // delivery city of "Pune" shows "Pune" beside the saved street.
    for (size_t i = 0; i < shown.size(); ++i) shown[i] = firstUsedValue(preferred[i], fallback[i]);
    showAddress(shown);
}

void ShippingInfoViewController::applyTheme() {
    const kit::Color border = paletteBorderColor();
    const kit::Color text = paletteTextColor();
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& holder : {countryHolderV, nameHolderV, addressHolderV, mobileHolderV})
        if (auto v = holder.lock()) v->setBorderColor(border);
    // These three fields draw their own border, while the others get it from the holder around
    // them.
    for (const auto& field : {zipCodeTF, cityTF, stateTF})
        if (auto f = field.lock()) f->setBorderColor(border);
    if (auto v = separatorView.lock()) v->setBackgroundColor(border);
    for (const auto& label : {countryFlagLbl, countryCodeLbl})
        if (auto l = label.lock()) l->setTextColor(text);
    if (auto l = countryCodeLbl.lock()) l->setFont(openSansFont(AppFontWeight::regular, 14));
}

void ShippingInfoViewController::configure(bool isShippingAddressDifferent, const BillingValues& billing,
                                           const DeliveryValues& delivery,
                                           const std::optional<CustomerAddressList>& savedAddress) {
    // The outlets are empty until the view is loaded, so prefilling earlier would reach no field.
    loadViewIfNeeded();
    prefillFields(billing, delivery, savedAddress);
    // The parameter hides the member of the same name, hence "this->".
    this->isShippingAddressDifferent = isShippingAddressDifferent;
    setEditable(isShippingAddressDifferent && screenValues.populatedDataEditable);
}

bool ShippingInfoViewController::validateAllFields() {
    if (!isViewLoaded()) return false;
    // All fields are validated before any label is read. Stopping at the first failure would leave
    // later fields without their error. The verdict comes from the labels, and a form that was
    // never loaded counts as invalid.
    for (const auto& field : {nameTF, addressTF, zipCodeTF, cityTF, stateTF, mobileTF, countryTF})
        if (auto f = field.lock()) validateField(f.get());
    for (const auto& label :
         {nameErrLbl, mobileErrLbl, addErrLbl, zipErrLbl, cityErrLbl, stateErrLbl, countryErrLbl})
        if (!hasNoError(label)) return false;
    return true;
}

DeliveryValues ShippingInfoViewController::deliveryValues() const {
    // Filled by position, with the phone second, unlike AddressTexts where it is last.
    return {fieldText(nameTF), fieldText(mobileTF), fieldText(addressTF), fieldText(zipCodeTF),
            fieldText(cityTF), fieldText(stateTF),  fieldText(countryTF)};
}

void ShippingInfoViewController::saveShippingDetails() {
    if (auto owner = delegate.lock()) owner->didShippingDetailsChange(deliveryValues());
}

bool ShippingInfoViewController::lookUpZip(const std::string& zip, ZipLookupCompletion completion) {
    auto owner = delegate.lock();
    // False means no owner took the request, and the completion is then dropped without being
    // called. True only says that the request was handed over.
    if (!owner) return false;
    owner->fetchZipDetails(zip, std::move(completion));
    return true;
}

}  // namespace korvanta
