// MerchantSettings: decoding of the settings reply, field by field in the gateway's order.
#include "korvanta/Models/MerchantSettings.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Turns the gateway's settings reply into plain records, from the envelope inwards.
// MerchantSettingModel::decode parses the bytes, or takes a parsed document, and the decodeRecord
// overloads then fill one level each: envelope, DataClass, MerchantSettings, and the app and
// country lists inside it. The type of the member passed as out decides which JSON type a key must
// have, so changing a member's type in the header changes which replies are accepted. The
// overloads keep no state of their own between calls.
void decodeRecord(KeyedDecodingContainer& container, UpiIntentList& out) {
    container.decodeIfPresent("name", out.name);
    container.decodeIfPresent("name2", out.name2);
    container.decodeIfPresent("schemeUrl", out.schemeUrl);
    container.decodeIfPresent("priority", out.priority);
}

// One element of either list in IosUpiIntentList. The key is "schemeUrl" although the member is
// schemeURL, so the string must not be changed to follow the member's spelling.
void decodeRecord(KeyedDecodingContainer& container, DefaultIntentList& out) {
    container.decodeIfPresent("pkgName", out.pkgName);
    container.decodeIfPresent("schemeUrl", out.schemeURL);
    container.decodeIfPresent("appName", out.appName);
}

// The two lists are independent: a reply with "UPI" alone leaves nbbl absent, which differs from
// an empty "NBBL" array, where nbbl holds a list of no elements.
void decodeRecord(KeyedDecodingContainer& container, IosUpiIntentList& out) {
    container.decodeIfPresent("UPI", out.upi);
    container.decodeIfPresent("NBBL", out.nbbl);
}

void decodeRecord(KeyedDecodingContainer& container, Country& out) {
    container.decodeIfPresent("country_isd_code", out.countryIsdCode);
    container.decodeIfPresent("country_name", out.countryName);
    container.decodeIfPresent("country_alpha2_code", out.countryAlpha2Code);
}

// No key is required at this level, so an empty object decodes to a record with every field
// absent, and readers have to handle each missing value themselves. The order of the reads decides
// which fault is met first: if both "minTransactionAmt" and "orderId" have the wrong type, the
// error names "minTransactionAmt". A new setting needs a member in the header and a read here; the
// defaulted operator== then covers it without further change.
void decodeRecord(KeyedDecodingContainer& container, MerchantSettings& out) {
    container.decodeIfPresent("settingSeamlessIntegration", out.settingSeamlessIntegration);
    container.decodeIfPresent("privacyPolicyUrl", out.privacyPolicyUrl);
    container.decodeIfPresent("setting_term_condition_url", out.setting_term_condition_url);
    container.decodeIfPresent("setting_show_term_condition", out.setting_show_term_condition);
    container.decodeIfPresent("status", out.status);
    container.decodeIfPresent("settingBillingAddr", out.settingBillingAddr);
    container.decodeIfPresent("settingShippingAddr", out.settingShippingAddr);
    container.checkIfPresent<std::string>("workingKey");  // checked, never kept
    // Both limits are read as text, not as JSON numbers, and stay unparsed here; code that
    // compares amounts has to convert them first.
    container.decodeIfPresent("minTransactionAmt", out.minTransactionAmt);
    container.decodeIfPresent("maxTransactionAmt", out.maxTransactionAmt);
    // The two app lists differ in shape: this one is a plain array of UpiIntentList, while
    // "iosUpiIntentList" is an object that holds its arrays under "UPI" and "NBBL".
    container.decodeIfPresent("upiIntentList", out.upiIntentList);
    container.decodeIfPresent("iosUpiIntentList", out.iosUpiIntentList);
    container.decodeIfPresent("settingVault", out.settingVault);
    container.decodeIfPresent("optimizationFeature", out.optimizationFeature);
    container.decodeIfPresent("regRslCode", out.regRslCode);
    container.decodeIfPresent("autoApplyDiscount", out.autoApplyDiscount);
    container.decodeIfPresent("allowSIOnDemand", out.allowSIOnDemand);
    container.decodeIfPresent("settingAllowVpa", out.settingAllowVpa);
    container.decodeIfPresent("orderUrl", out.orderUrl);
    container.decodeIfPresent("altIdProvidersConfiguration", out.altIdProvidersConfiguration);
    container.decodeIfPresent("regId", out.regId);
    container.decodeIfPresent("settingDuplicateTIDCheck", out.settingDuplicateTIDCheck);
    container.decodeIfPresent("accessCode", out.accessCode);
    container.decodeIfPresent("nonSiTransaction", out.nonSiTransaction);
    container.decodeIfPresent("settingEnableAltId", out.settingEnableAltId);
    container.decodeIfPresent("settingFeeCharged", out.settingFeeCharged);
    container.decodeIfPresent("allowSI", out.allowSI);
    container.decodeIfPresent("settingPromotion", out.settingPromotion);
    container.decodeIfPresent("description", out.description);
    container.decodeIfPresent("settingDiscount", out.settingDiscount);
    container.decodeIfPresent("settingDisplayDiscountList", out.settingDisplayDiscountList);
    container.decodeIfPresent("settingShowWidgetDiscount", out.settingShowWidgetDiscount);
    // The two timers are the only fields of this record read as floating-point numbers. Other
    // number-like settings, such as "maxCardLength" and "cardBinLength", are read as text.
    container.decodeIfPresent("timer", out.timer);
    container.decodeIfPresent("setting_one_click_timer", out.setting_one_click_timer);
    container.decodeIfPresent("merchantName", out.merchantName);
    container.decodeIfPresent("settingLogoLocation", out.settingLogoLocation);
    container.decodeIfPresent("settingShowKorvLogo", out.settingShowKorvLogo);
    container.decodeIfPresent("setting_one_click", out.setting_one_click);
    container.decodeIfPresent("setting_order_whatsapp_customer", out.setting_order_whatsapp_customer);
    container.decodeIfPresent("orderReturnUrl", out.orderReturnUrl);
    container.decodeIfPresent("maxCardLength", out.maxCardLength);
    container.decodeIfPresent("setting_si_autocheck", out.setting_si_autocheck);
    container.decodeIfPresent("setting_edit_populated_data", out.setting_edit_populated_data);
    container.decodeIfPresent("serviceTax", out.serviceTax);
    container.decodeIfPresent("allowVerifyVpaRegex", out.allowVerifyVpaRegex);
    container.decodeIfPresent("allowMobileVpa", out.allowMobileVpa);
    container.decodeIfPresent("allowVerifyVPAs", out.allowVerifyVPAs);
    container.decodeIfPresent("allowMobileVpaRegex", out.allowMobileVpaRegex);
    container.decodeIfPresent("merchantParam1", out.merchantParam1);
    container.decodeIfPresent("merchantParam2", out.merchantParam2);
    container.decodeIfPresent("merchantParam3", out.merchantParam3);
    container.decodeIfPresent("merchantParam4", out.merchantParam4);
    container.decodeIfPresent("merchantParam5", out.merchantParam5);
    container.decodeIfPresent("displayCardName", out.displayCardName);
    container.decodeIfPresent("displayMerchantParam", out.displayMerchantParam);
    container.decodeIfPresent("resellerLogo", out.resellerLogo);
    container.decodeIfPresent("paymentTitle", out.paymentTitle);
    container.decodeIfPresent("setting_quivo_upi", out.setting_quivo_upi);
    container.decodeIfPresent("countryList", out.countryList);
    container.decodeIfPresent("billing_name", out.billing_name);
    container.decodeIfPresent("billing_address", out.billing_address);
    container.decodeIfPresent("billing_city", out.billing_city);
    container.decodeIfPresent("billing_state", out.billing_state);
    container.decodeIfPresent("billing_zip", out.billing_zip);
    container.decodeIfPresent("billing_country", out.billing_country);
    container.decodeIfPresent("billing_tel", out.billing_tel);
    container.decodeIfPresent("billing_email", out.billing_email);
    container.decodeIfPresent("billing_notes", out.billing_notes);
    container.decodeIfPresent("delivery_name", out.delivery_name);
    container.decodeIfPresent("delivery_address", out.delivery_address);
    container.decodeIfPresent("delivery_city", out.delivery_city);
    container.decodeIfPresent("delivery_state", out.delivery_state);
    container.decodeIfPresent("delivery_zip", out.delivery_zip);
    container.decodeIfPresent("delivery_country", out.delivery_country);
    container.decodeIfPresent("delivery_tel", out.delivery_tel);
    container.decodeIfPresent("settingVpaBlockList", out.settingVpaBlockList);
    container.decodeIfPresent("orderId", out.orderId);
    container.decodeIfPresent("cardBinLength", out.cardBinLength);
}

// Once the envelope carries a data object, the settings inside it are mandatory. {"code":0}
// decodes with data absent, but {"code":0,"data":{}} fails because "MerchantSettings" is missing.
void decodeRecord(KeyedDecodingContainer& container, DataClass& out) {
    container.decode("MerchantSettings", out.merchantSettings);
}

void decodeRecord(KeyedDecodingContainer& container, MerchantSettingModel& out) {
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("data", out.data);
    // The one required key of the envelope. The member's default of 0 therefore never stands in
    // for a missing code: a 0 in a decoded model was sent by the gateway.
    container.decode("code", out.code);
    container.decodeIfPresent("messageDesc", out.messageDesc);
}

kit::Result<MerchantSettingModel> MerchantSettingModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    // A parse failure is passed on unchanged, before any record is touched.
    if (!json.ok()) return json.error();
    // The argument is a parsed document, so overload resolution picks the template below and this
    // function does not call itself.
    return decode(*json);
}

// The constraint keeps text away from this overload. A plain const nlohmann::json& parameter would
// also accept a string through the library's implicit conversion, making decode("...") ambiguous
// with the string_view overload.
template <std::same_as<nlohmann::json> JSON>
kit::Result<MerchantSettingModel> MerchantSettingModel::decode(const JSON& json) {
    return decodeModelFromJSON<MerchantSettingModel>(json);
}
// Pairs with the extern template declaration in the header. Callers elsewhere see only the
// declaration, so without this instantiation their calls would not link.
template kit::Result<MerchantSettingModel> MerchantSettingModel::decode<nlohmann::json>(
    const nlohmann::json&);

}  // namespace korvanta
