// VerifyOneClickModel: decoding of the OTP verification reply.
#include "korvanta/Models/VerifyOneClickModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Turns the OTP verification reply into a VerifyOneClickModel. Bytes are parsed to JSON first,
// then both decode overloads meet in decodeModelFromJSON, so a reply decodes alike whether or not
// it was parsed beforehand. The decodeRecord overloads bind keys to members for the profile, a
// saved address and the whole reply; the type of the member selects what is read, an integer for
// customer_id but text for customer_zip.
void decodeRecord(KeyedDecodingContainer& container, CustomerDTO& out) {
    container.decodeIfPresent("customer_id", out.customerID);
    container.decodeIfPresent("customer_name", out.customerName);
    container.decodeIfPresent("customer_email", out.customerEmail);
    container.decodeIfPresent("customer_mobile", out.customerMobile);
    container.decodeIfPresent("customer_address", out.customerAddress);
    container.decodeIfPresent("customer_city", out.customerCity);
    container.decodeIfPresent("customer_state", out.customerState);
    container.decodeIfPresent("customer_zip", out.customerZip);
    container.decodeIfPresent("customer_country", out.customerCountry);
    container.decodeIfPresent("customer_billing_email", out.customerBillingEmail);
    container.decodeIfPresent("customer_billing_phone", out.customerBillingPhone);
    container.decodeIfPresent("customer_mobile_verified", out.customerMobileVerified);
    container.decodeIfPresent("customer_email_verified", out.customerEmailVerified);
    container.decodeIfPresent("customer_mobile_country_isd_code", out.customerMobileCountryIsdCode);
}

void decodeRecord(KeyedDecodingContainer& container, CustomerAddressList& out) {
    container.decodeIfPresent("customer_id", out.customerID);
    container.decodeIfPresent("addr_id", out.addrID);
    container.decodeIfPresent("addr_type", out.addrType);
    container.decodeIfPresent("addr_customer_name", out.addrCustomerName);
    container.decodeIfPresent("addr_address", out.addrAddress);
    container.decodeIfPresent("addr_city", out.addrCity);
    container.decodeIfPresent("addr_state", out.addrState);
    container.decodeIfPresent("addr_zip", out.addrZip);
    container.decodeIfPresent("addr_country", out.addrCountry);
    container.decodeIfPresent("addr_date", out.addrDate);
    container.decodeIfPresent("addr_phone", out.addrPhone);
    container.decodeIfPresent("addr_default", out.addrDefault);
}

// The top-level keys are in camel case while those inside the nested records use underscores, so a
// key's spelling can't be derived from its neighbours.
void decodeRecord(KeyedDecodingContainer& container, VerifyOneClickModel& out) {
    container.decodeIfPresent("code", out.code);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("customerAddressList", out.customerAddressList);
    container.decodeIfPresent("customerDTO", out.customerDTO);
    container.decodeIfPresent("messageDesc", out.messageDesc);
}

kit::Result<VerifyOneClickModel> VerifyOneClickModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    // The parse error is passed on unchanged, and the result is dereferenced only once it is known
    // to hold a document.
    if (!json.ok()) return json.error();
    return decode(*json);
}

// The constraint keeps this overload out of calls with text: nlohmann::json converts implicitly
// from strings, so a plain json parameter would make decode(std::string) ambiguous with the
// string_view overload.
template <std::same_as<nlohmann::json> JSON>
kit::Result<VerifyOneClickModel> VerifyOneClickModel::decode(const JSON& json) {
    return decodeModelFromJSON<VerifyOneClickModel>(json);
}
// The header only declares this instantiation extern, so callers elsewhere link against the one
// emitted here.
template kit::Result<VerifyOneClickModel> VerifyOneClickModel::decode<nlohmann::json>(const nlohmann::json&);

}  // namespace korvanta
