// ScreenValues: the module-wide values a flow hands to the screens it makes.
#include "korvanta/Checkout/Flows/ScreenValues.h"

#include "kit/Strings.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

// Gathers module-wide settings and customer data into plain value structs, so that a screen gets a
// snapshot when it is made. Each function works without merchant settings: the fields that depend
// on them then keep their defaults. Here an absent editing rule or "y" makes the prefilled data
// editable, while "N" does not.
CustomerScreenValues customerScreenValues(const CustomerChoices& choices) {
    CustomerScreenValues values;
    const auto& settings = currentMerchantSettings;
    if (settings) {
        values.populatedDataEditable = !settings->setting_edit_populated_data ||
                                       kit::uppercased(*settings->setting_edit_populated_data) == "Y";
        values.countryList = settings->countryList;
    }
    values.billing = choices.billing;
    values.delivery = choices.delivery;
    values.signedInCustomer = oneClickCustomer;
    return values;
}

MerchantCardSettings merchantCardSettings() {
    const auto& settings = currentMerchantSettings;
    // Without merchant settings the result is a value-initialised struct, so callers need no null
    // test.
    if (!settings) return {};
    return {settings->maxCardLength, settings->cardBinLength, settings->setting_si_autocheck,
            settings->displayCardName};
}

UPIScreenValues upiScreenValues() {
    UPIScreenValues values;
    // These four come from module state rather than the merchant settings, so they are filled in
    // even when no settings exist.
    values.upiOptimFlags = upiOptimFlags;
    values.upiCollectAllowed = upiCollectAllowed;
    values.upiGatewayId = upiGatewayId;
    values.upiGatewayFromMobileVpaList = upiGatewayFromMobileVpaList;
    if (const auto& settings = currentMerchantSettings) {
        values.allowMobileVpaRegex = settings->allowMobileVpaRegex;
        values.allowVerifyVpaRegex = settings->allowVerifyVpaRegex;
        values.settingVpaBlockList = settings->settingVpaBlockList;
        values.siAutoCheck = settings->setting_si_autocheck;
    }
    return values;
}

}  // namespace korvanta
