// VerifyOneClickModel: the one-click customer the gateway knows (profile and saved addresses), and
// the module-wide one-click record.
//
// The fields only; reading them from a gateway reply is done by the one-click login.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvanta {

// The customer's profile and billing data.
struct CustomerDTO {
    std::optional<int64_t> customerID;  // key "customer_id"
    std::optional<std::string> customerName;
    std::optional<std::string> customerEmail;
    std::optional<std::string> customerMobile;
    std::optional<std::string> customerAddress;
    std::optional<std::string> customerCity;
    std::optional<std::string> customerState;
    std::optional<std::string> customerZip;
    std::optional<std::string> customerCountry;
    std::optional<std::string> customerBillingEmail;
    std::optional<std::string> customerBillingPhone;
    std::optional<std::string> customerMobileVerified;  // "Y" when verified
    std::optional<std::string> customerEmailVerified;   // "Y" when verified
    std::optional<int64_t> customerMobileCountryIsdCode;

    bool operator==(const CustomerDTO&) const = default;
};

// One saved delivery address.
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

// The whole verification reply; profile and addresses stand at its top level.
struct VerifyOneClickModel {
    std::optional<int64_t> code;  // 0 when the verification succeeded
    std::optional<std::string> message;
    std::optional<std::vector<CustomerAddressList>> customerAddressList;
    std::optional<CustomerDTO> customerDTO;
    std::optional<std::string> messageDesc;

    bool operator==(const VerifyOneClickModel&) const = default;
};

}  // namespace korvanta
