// VerifyOneClickModel: the one-click customer the gateway knows (profile and saved addresses), as
// the three OTP verifications answer it.
//
// Unlike most replies it has no "data" envelope: profile and addresses stand at the top level. The
// module-wide one-click record (oneClickCustomer, State/ModuleState.h) holds the latest reply that
// answered code 0.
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

// The customer's profile and billing data. The billing-address list and the checkout's
// selectedBillingDTO use it as a plain value too.
struct CustomerDTO {
    std::optional<int64_t> customerID;  // key "customer_id"; sent back as "customerId"
    std::optional<std::string> customerName;
    std::optional<std::string> customerEmail;
    std::optional<std::string> customerMobile;
    // Unless it is the empty text (absent does not count as empty), the saved-address list is
    // offered after verification.
    std::optional<std::string> customerAddress;
    std::optional<std::string> customerCity;
    std::optional<std::string> customerState;
    std::optional<std::string> customerZip;
    std::optional<std::string> customerCountry;
    std::optional<std::string> customerBillingEmail;
    std::optional<std::string> customerBillingPhone;
    std::optional<std::string> customerMobileVerified;  // "Y" (upper-cased) when verified
    std::optional<std::string> customerEmailVerified;   // "Y" (upper-cased) when verified
    std::optional<int64_t> customerMobileCountryIsdCode;

    bool operator==(const CustomerDTO&) const = default;
};

// One saved delivery address. The shipping-address list and the checkout's selectedShippingDTO use
// it as a plain value too.
struct CustomerAddressList {
    std::optional<int64_t> customerID;  // key "customer_id"
    std::optional<int64_t> addrID;      // key "addr_id"
    std::optional<std::string> addrType;
    std::optional<std::string> addrCustomerName;
    std::optional<std::string> addrAddress;
    std::optional<std::string> addrCity;
    std::optional<std::string> addrState;
    std::optional<std::string> addrZip;
    std::optional<std::string> addrCountry;
    std::optional<std::string> addrDate;
    std::optional<std::string> addrPhone;
    std::optional<std::string> addrDefault;

    bool operator==(const CustomerAddressList&) const = default;
};

// The whole verification reply.
struct VerifyOneClickModel {
    std::optional<int64_t> code;  // 0 when the verification succeeded
    std::optional<std::string> message;
    std::optional<std::vector<CustomerAddressList>> customerAddressList;
    std::optional<CustomerDTO> customerDTO;
    std::optional<std::string> messageDesc;  // the failure text shown to the customer

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<VerifyOneClickModel> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document): one parse per
    // reply, the same strictness and the same error texts. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<VerifyOneClickModel> decode(const JSON& json);

    // True when the reply answers code 0, the only reply the one-click record keeps.
    bool succeeded() const { return code == 0; }

    bool operator==(const VerifyOneClickModel&) const = default;
};
extern template kit::Result<VerifyOneClickModel> VerifyOneClickModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, CustomerDTO& out);
void decodeRecord(KeyedDecodingContainer& container, CustomerAddressList& out);
void decodeRecord(KeyedDecodingContainer& container, VerifyOneClickModel& out);

}  // namespace korvanta
