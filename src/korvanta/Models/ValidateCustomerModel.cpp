// ValidateCustomerModel: decoding of the customer-validation reply.
#include "korvanta/Models/ValidateCustomerModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Decodes the customer-validation reply, from bytes or from a parsed document, into a status and
// two existence flags. The flags are kept as text exactly as received, so comparing them,
// upper-casing included, is left to the reader of the record.
void decodeRecord(KeyedDecodingContainer& container, CustomerDataClass& out) {
    container.decodeIfPresent("isEmailExist", out.isEmailExist);
    container.decodeIfPresent("isMobileNoExist", out.isMobileNoExist);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateCustomerModel& out) {
    container.decodeIfPresent("code", out.code);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("messageDesc", out.messageDesc);
}

kit::Result<ValidateCustomerModel> ValidateCustomerModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    // A parse failure is passed on unchanged; json may be dereferenced only after this check.
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<ValidateCustomerModel> ValidateCustomerModel::decode(const JSON& json) {
    return decodeModelFromJSON<ValidateCustomerModel>(json);
}
// Matches the extern template in the header, which keeps including files from instantiating it
// themselves.
template kit::Result<ValidateCustomerModel> ValidateCustomerModel::decode<nlohmann::json>(
    const nlohmann::json&);

}  // namespace korvanta
