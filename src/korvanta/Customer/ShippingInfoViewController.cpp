#include "korvanta/Customer/ShippingInfoViewController.h"

#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"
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
    if (auto v = usedValue(preferred)) return v;
    return fallback;
}

}  // namespace

void ShippingInfoViewController::loadView() {
    auto rows = buildRows({"countryFlag", "coutryErrLbl", "countryHolderV"}, false);
    // The mobile row comes last in this form.
    rows.column->removeArrangedSubview(rows.mobile);
    rows.mobile->removeFromSuperview();
    rows.column->addArrangedSubview(rows.mobile);
}

void ShippingInfoViewController::viewDidLoad() {
    AddressFormController::viewDidLoad();
    const std::pair<std::weak_ptr<UITextFieldX>, const char*> placeholders[] = {
        {nameTF, "NAME"},   {addressTF, "ADDRESS"}, {zipCodeTF, "ZIP_CODE"}, {cityTF, "CITY"},
        {stateTF, "STATE"}, {mobileTF, "MOBILE#"},  {countryTF, "COUNTRY"}};
    for (const auto& [field, key] : placeholders)
        if (auto f = field.lock()) f->setPlaceholder(localized(key));
    if (auto f = mobileTF.lock()) f->setKeyboardType(kit::KeyboardType::phonePad);
    if (auto f = zipCodeTF.lock()) f->setKeyboardType(kit::KeyboardType::numberPad);
    prefillFields();
    applyTheme();
    connectFields();
}

void ShippingInfoViewController::prefillFields() {
    resetDiallingCode();
    const auto& s = currentMerchantSettings;
    const auto setting = [&](std::optional<std::string> MerchantSettings::*member) {
        return s ? (*s).*member : std::nullopt;
    };
    const auto& customer = oneClickCustomer;
    if (customer && customer->customerAddressList && !customer->customerAddressList->empty()) {
        const auto& a = customer->customerAddressList->front();
        setFieldText(nameTF, firstUsedValue(a.addrCustomerName, setting(&MerchantSettings::delivery_name)));
        setFieldText(addressTF, firstUsedValue(a.addrAddress, setting(&MerchantSettings::delivery_address)));
        setFieldText(zipCodeTF, firstUsedValue(a.addrZip, setting(&MerchantSettings::delivery_zip)));
        setFieldText(cityTF, firstUsedValue(a.addrCity, setting(&MerchantSettings::delivery_city)));
        setFieldText(stateTF, firstUsedValue(a.addrState, setting(&MerchantSettings::delivery_state)));
        setFieldText(countryTF, firstUsedValue(a.addrCountry, setting(&MerchantSettings::delivery_country)));
        if (auto l = countryFlagLbl.lock()) l->setText(flagEmojiForCountryName(fieldText(countryTF)));
        setFieldText(mobileTF, firstUsedValue(a.addrPhone, setting(&MerchantSettings::delivery_tel)));
        return;
    }
    const auto either = [&](std::optional<std::string> MerchantSettings::*delivery,
                            std::optional<std::string> MerchantSettings::*billing) {
        return firstUsedValue(setting(delivery), setting(billing));
    };
    setFieldText(nameTF, either(&MerchantSettings::delivery_name, &MerchantSettings::billing_name));
    setFieldText(addressTF, either(&MerchantSettings::delivery_address, &MerchantSettings::billing_address));
    setFieldText(zipCodeTF, either(&MerchantSettings::delivery_zip, &MerchantSettings::billing_zip));
    setFieldText(cityTF, either(&MerchantSettings::delivery_city, &MerchantSettings::billing_city));
    setFieldText(stateTF, either(&MerchantSettings::delivery_state, &MerchantSettings::billing_state));
    setFieldText(countryTF, either(&MerchantSettings::delivery_country, &MerchantSettings::billing_country));
    if (auto l = countryFlagLbl.lock()) l->setText(flagEmojiForCountryName(fieldText(countryTF)));
    setFieldText(mobileTF, either(&MerchantSettings::delivery_tel, &MerchantSettings::billing_tel));
}

void ShippingInfoViewController::applyTheme() {
    const kit::Color border = paletteBorderColor();
    const kit::Color text = paletteTextColor();
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& holder : {countryHolderV, nameHolderV, addressHolderV, mobileHolderV})
        if (auto v = holder.lock()) v->setBorderColor(border);
    for (const auto& field : {zipCodeTF, cityTF, stateTF})
        if (auto f = field.lock()) f->setBorderColor(border);
    if (auto v = separatorView.lock()) v->setBackgroundColor(border);
    for (const auto& label : {countryFlagLbl, countryCodeLbl})
        if (auto l = label.lock()) l->setTextColor(text);
    if (auto l = countryCodeLbl.lock()) l->setFont(openSansFont(AppFontWeight::regular, 14));
}

void ShippingInfoViewController::configure(bool isShippingAddressDifferent) {
    loadViewIfNeeded();
    this->isShippingAddressDifferent = isShippingAddressDifferent;
    setEditable(isShippingAddressDifferent && populatedDataEditable());
}

bool ShippingInfoViewController::validateAllFields() {
    if (!isViewLoaded()) return false;
    for (const auto& field : {nameTF, addressTF, zipCodeTF, cityTF, stateTF, mobileTF, countryTF})
        if (auto f = field.lock()) validateField(f.get());
    for (const auto& label :
         {nameErrLbl, mobileErrLbl, addErrLbl, zipErrLbl, cityErrLbl, stateErrLbl, countryErrLbl})
        if (!hasNoError(label)) return false;
    return true;
}

void ShippingInfoViewController::saveShippingDetails() {
    auto& s = currentMerchantSettings;
    if (!s) return;
    s->delivery_name = fieldText(nameTF);
    s->delivery_address = fieldText(addressTF);
    s->delivery_zip = fieldText(zipCodeTF);
    s->delivery_city = fieldText(cityTF);
    s->delivery_state = fieldText(stateTF);
    s->delivery_country = fieldText(countryTF);
    s->delivery_tel = fieldText(mobileTF);
}

bool ShippingInfoViewController::lookUpZip(const std::string& zip, ZipLookupCompletion completion) {
    auto owner = delegate.lock();
    if (!owner) return false;
    owner->fetchZipDetails(zip, std::move(completion));
    return true;
}

void ShippingInfoViewController::storePickedCountry(const std::optional<std::string>& name) {
    currentMerchantSettings->delivery_country = name;
}

}  // namespace korvanta
