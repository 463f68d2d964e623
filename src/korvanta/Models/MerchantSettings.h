// MerchantSettings: the merchant's configuration for one order, as the settings reply carries it.
//
// MerchantSettingModel (the reply envelope) holds a DataClass, which holds one MerchantSettings.
// Every record is a plain value decoded by the strict rules of korvanta/Models/Decoding.h; member
// names are the framework's field names, JSON keys are the gateway's (the same here unless a
// comment says otherwise). An absent optional means the key was absent or null.
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"

namespace korvanta {

class KeyedDecodingContainer;

// One UPI app chosen by the merchant.
struct UpiIntentList {
    std::optional<std::string> name;
    std::optional<std::string> name2;
    std::optional<std::string> schemeUrl;
    std::optional<std::string> priority;  // integer text

    bool operator==(const UpiIntentList&) const = default;
};

// One default app of the gateway's lists.
struct DefaultIntentList {
    std::optional<std::string> pkgName;
    std::optional<std::string> schemeURL;  // key "schemeUrl"
    std::optional<std::string> appName;

    bool operator==(const DefaultIntentList&) const = default;
};

// The gateway's default app lists.
struct IosUpiIntentList {
    std::optional<std::vector<DefaultIntentList>> upi;   // key "UPI"
    std::optional<std::vector<DefaultIntentList>> nbbl;  // key "NBBL"

    bool operator==(const IosUpiIntentList&) const = default;
};

// One entry of the country list; also the element of the country pickers.
struct Country {
    std::optional<std::string> countryIsdCode;     // key "country_isd_code", no plus sign
    std::optional<std::string> countryName;        // key "country_name"
    std::optional<std::string> countryAlpha2Code;  // key "country_alpha2_code"

    bool operator==(const Country&) const = default;
};

// The payload. The merchant's "workingKey" is type-checked while decoding but never kept: nothing
// in the checkout needs it, and a secret not held cannot leak.
struct MerchantSettings {
    std::optional<std::string> settingSeamlessIntegration;
    std::optional<std::string> privacyPolicyUrl;
    std::optional<std::string> setting_term_condition_url;
    std::optional<std::string> setting_show_term_condition;
    std::optional<std::int64_t> status;
    std::optional<std::string> settingBillingAddr;
    std::optional<std::string> settingShippingAddr;
    std::optional<std::string> minTransactionAmt;
    std::optional<std::string> maxTransactionAmt;
    std::optional<std::vector<UpiIntentList>> upiIntentList;
    std::optional<IosUpiIntentList> iosUpiIntentList;
    std::optional<std::string> settingVault;
    std::optional<std::string> optimizationFeature;
    std::optional<std::string> regRslCode;
    std::optional<std::string> autoApplyDiscount;
    std::optional<std::string> allowSIOnDemand;
    std::optional<std::string> settingAllowVpa;
    std::optional<std::string> orderUrl;
    std::optional<std::string> altIdProvidersConfiguration;
    std::optional<std::string> regId;
    std::optional<std::string> settingDuplicateTIDCheck;
    std::optional<std::string> accessCode;
    std::optional<std::string> nonSiTransaction;
    std::optional<std::string> settingEnableAltId;
    std::optional<std::string> settingFeeCharged;
    std::optional<std::string> allowSI;
    std::optional<std::string> settingPromotion;
    std::optional<std::string> description;
    std::optional<std::string> settingDiscount;
    std::optional<std::string> settingDisplayDiscountList;
    std::optional<std::string> settingShowWidgetDiscount;
    std::optional<double> timer;
    std::optional<double> setting_one_click_timer;
    std::optional<std::string> merchantName;
    std::optional<std::string> settingLogoLocation;
    std::optional<std::string> settingShowKorvLogo;
    std::optional<std::string> setting_one_click;
    std::optional<std::string> setting_order_whatsapp_customer;
    std::optional<std::string> orderReturnUrl;
    std::optional<std::string> maxCardLength;
    std::optional<std::string> setting_si_autocheck;
    std::optional<std::string> setting_edit_populated_data;
    std::optional<std::string> serviceTax;
    std::optional<std::string> allowVerifyVpaRegex;
    std::optional<std::string> allowMobileVpa;
    std::optional<std::string> allowVerifyVPAs;
    std::optional<std::string> allowMobileVpaRegex;
    std::optional<std::string> merchantParam1;
    std::optional<std::string> merchantParam2;
    std::optional<std::string> merchantParam3;
    std::optional<std::string> merchantParam4;
    std::optional<std::string> merchantParam5;
    std::optional<std::string> displayCardName;
    std::optional<std::string> displayMerchantParam;
    std::optional<std::string> resellerLogo;
    std::optional<std::string> paymentTitle;
    std::optional<std::string> setting_quivo_upi;
    std::optional<std::vector<Country>> countryList;
    std::optional<std::string> billing_name;
    std::optional<std::string> billing_address;
    std::optional<std::string> billing_city;
    std::optional<std::string> billing_state;
    std::optional<std::string> billing_zip;
    std::optional<std::string> billing_country;
    std::optional<std::string> billing_tel;
    std::optional<std::string> billing_email;
    std::optional<std::string> billing_notes;
    std::optional<std::string> delivery_name;
    std::optional<std::string> delivery_address;
    std::optional<std::string> delivery_city;
    std::optional<std::string> delivery_state;
    std::optional<std::string> delivery_zip;
    std::optional<std::string> delivery_country;
    std::optional<std::string> delivery_tel;
    std::optional<std::string> settingVpaBlockList;
    std::optional<std::string> orderId;
    std::optional<std::string> cardBinLength;

    bool operator==(const MerchantSettings&) const = default;
};

struct DataClass {
    MerchantSettings merchantSettings;  // key "MerchantSettings", required

    bool operator==(const DataClass&) const = default;
};

// The reply envelope of the merchant-settings request.
struct MerchantSettingModel {
    std::optional<std::string> message;
    std::optional<DataClass> data;
    std::int64_t code = 0;  // required
    std::optional<std::string> messageDesc;

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<MerchantSettingModel> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document): one parse per
    // reply, the same strictness and the same error texts. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<MerchantSettingModel> decode(const JSON& json);

    bool operator==(const MerchantSettingModel&) const = default;
};
extern template kit::Result<MerchantSettingModel> MerchantSettingModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, UpiIntentList& out);
void decodeRecord(KeyedDecodingContainer& container, DefaultIntentList& out);
void decodeRecord(KeyedDecodingContainer& container, IosUpiIntentList& out);
void decodeRecord(KeyedDecodingContainer& container, Country& out);
void decodeRecord(KeyedDecodingContainer& container, MerchantSettings& out);
void decodeRecord(KeyedDecodingContainer& container, DataClass& out);
void decodeRecord(KeyedDecodingContainer& container, MerchantSettingModel& out);

}  // namespace korvanta
