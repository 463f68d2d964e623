// PaymentOptions: decoding of the payment-options reply, field by field in the gateway's order.
#include "korvanta/Models/PaymentOptions.h"

#include <algorithm>

#include "kit/NoDestructor.h"
#include "korvanta/Models/Decoding.h"

namespace korvanta {

namespace {

// Decodes the payment-options reply and holds the list of extra option codes it should look for.
// keepOptionFamily adds to that list, which is shared by the whole process, and the decodeRecord
// for PayOptionMap walks it for each reply after reading the ten fixed codes. Registration must
// therefore come before decoding: a reply decoded earlier does not gain the new family. The other
// overloads fill one level each, from the envelope down to the single instrument.
std::vector<std::string>& keptFamilyCodes() {
    // Built on the first call, so a code can be registered even during static initialisation,
    // whatever order the source files are initialised in.
    static kit::NoDestructor<std::vector<std::string>> codes;
    return *codes;
}

}  // namespace

// Nothing here locks the list, so this must not run while a reply is being decoded on another
// thread. The code is not compared with the ten fixed ones: keeping "OPTUPI" would put the same
// instruments in both OPTUPI and keptFamilies.
void keepOptionFamily(std::string code) {
    auto& codes = keptFamilyCodes();
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(std::move(code));
}

void decodeRecord(KeyedDecodingContainer& container, CorpNBKObjectPOJO& out) {
    container.decodeIfPresent("card_name", out.card_name);
    container.decodeIfPresent("account_data_at", out.account_data_at);
    container.decodeIfPresent("account_corp", out.account_corp);
    container.decodeIfPresent("card_disp_order", out.card_disp_order);
    container.decodeIfPresent("account_status", out.account_status);
    container.decodeIfPresent("card_status_message", out.card_status_message);
    container.decodeIfPresent("account_upiqr", out.account_upiqr);
}

void decodeRecord(KeyedDecodingContainer& container, CardNameObjectPOJO& out) {
    container.decodeIfPresent("pay_opt_type", out.pay_opt_type);
    container.decodeIfPresent("pay_opt_desc", out.pay_opt_desc);
    container.decodeIfPresent("payOptUIDesc", out.payOptUIDesc);
    container.decodeIfPresent("card_type", out.card_type);
    container.decodeIfPresent("card_name", out.card_name);
    container.decodeIfPresent("account_data_at", out.account_data_at);
    container.decodeIfPresent("account_status", out.account_status);
    container.decodeIfPresent("pay_opt_disp_order", out.pay_opt_disp_order);
    container.decodeIfPresent("card_status_message", out.card_status_message);
    container.decodeIfPresent("card_disp_order", out.card_disp_order);
    container.decodeIfPresent("account_si", out.account_si);
    container.decodeIfPresent("gtw_integration", out.gtw_integration);
    container.decodeIfPresent("account_upiqr", out.account_upiqr);
    container.decodeIfPresent("account_otp", out.account_otp);
    container.decodeIfPresent("optim_flag", out.optim_flag);
    container.decodeIfPresent("gtw_id", out.gtw_id);
    container.decodeIfPresent("whereToFindUPI", out.whereToFindUPI);
    container.decodeIfPresent("upiHandler", out.upiHandler);
    container.decodeIfPresent("account_corp", out.account_corp);
    container.decodeIfPresent("card_display_name", out.card_display_name);
    container.decodeIfPresent("card_display_short_name", out.card_display_short_name);
    container.decodeIfPresent("corpBankObj", out.corpBankObj);
    container.decodeIfPresent("schemeUrl", out.schemeUrl);
}

void decodeRecord(KeyedDecodingContainer& container, PayOptionMap& out) {
    container.decodeIfPresent("OPTMOBP", out.OPTMOBP);
    container.decodeIfPresent("OPTWLT", out.OPTWLT);
    container.decodeIfPresent("OPTIVRS", out.OPTIVRS);
    container.decodeIfPresent("OPTUPI", out.OPTUPI);
    container.decodeIfPresent("OPTDBCRD", out.OPTDBCRD);
    container.decodeIfPresent("OPTCASHC", out.OPTCASHC);
    container.decodeIfPresent("OPTNBK", out.OPTNBK);
    container.decodeIfPresent("OPTNEFT", out.OPTNEFT);
    container.decodeIfPresent("OPTCRDC", out.OPTCRDC);
    container.decodeIfPresent("OPTPL", out.OPTPL);
    // Follows registration order, not the reply's order. With "OPTEMI" and then "OPTBQR" kept, a
    // reply listing only "OPTBQR" yields a single pair.
    for (const std::string& code : keptFamilyCodes()) {
        // Declared inside the loop so that a code missing from the reply cannot pick up the
        // instruments of the code before it.
        std::optional<std::vector<CardNameObjectPOJO>> instruments;
        container.decodeIfPresent(code, instruments);
        // An absent or null family adds no pair, whereas an empty array adds one with an empty
        // list. The code is copied because the registry needs it for later replies; the
        // instruments are moved.
        if (instruments) out.keptFamilies.emplace_back(code, std::move(*instruments));
    }
}

void decodeRecord(KeyedDecodingContainer& container, PaymentOptions& out) {
    container.decodeIfPresent("netAmt", out.netAmt);
    container.decodeIfPresent("payOptionMap", out.payOptionMap);
    container.decodeIfPresent("description", out.description);
    container.decodeIfPresent("accessCode", out.accessCode);
    container.decodeIfPresent("merchantId", out.merchantID);
    container.decodeIfPresent("vaultSettingList", out.vaultSettingList);
    container.decodeIfPresent("promotionList", out.promotionList);
    container.decodeIfPresent("promoSkuCode", out.promoSkuCode);
    container.decodeIfPresent("customerId", out.customerID);
    container.decodeIfPresent("promoCode", out.promoCode);
    container.decodeIfPresent("discountCouponList", out.discountCouponList);
    container.decodeIfPresent("payOptType", out.payOptType);
    container.decodeIfPresent("emiOptionList", out.emiOptionList);
    container.decodeIfPresent("tId", out.tID);
    container.decodeIfPresent("emiOptionGroupingList", out.emiOptionGroupingList);
    container.decodeIfPresent("currency", out.currency);
    container.decodeIfPresent("status", out.status);
}

// Required within data: an envelope without "data" decodes, but a data object lacking
// "PaymentOptions" fails.
void decodeRecord(KeyedDecodingContainer& container, PaymentDataClass& out) {
    container.decode("PaymentOptions", out.paymentOptions);
}

void decodeRecord(KeyedDecodingContainer& container, PaymentOptionsModel& out) {
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("messageDesc", out.messageDesc);
    container.decodeIfPresent("data", out.data);
    // Optional here, unlike the code of MerchantSettingModel, so a reply without it still decodes
    // and the caller has to treat an absent code as not 0.
    container.decodeIfPresent("code", out.code);
}

kit::Result<PaymentOptionsModel> PaymentOptionsModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    if (!json.ok()) return json.error();
    // Passes the parsed document to the template overload, so both entry points share one decoding
    // path.
    return decode(*json);
}

// Constrained to exactly nlohmann::json so that text arguments go to the string_view overload and
// not through the library's implicit conversion.
template <std::same_as<nlohmann::json> JSON>
kit::Result<PaymentOptionsModel> PaymentOptionsModel::decode(const JSON& json) {
    return decodeModelFromJSON<PaymentOptionsModel>(json);
}
// The header declares this instantiation extern, so its definition has to be emitted here for
// other source files to link.
template kit::Result<PaymentOptionsModel> PaymentOptionsModel::decode<nlohmann::json>(const nlohmann::json&);

}  // namespace korvanta
