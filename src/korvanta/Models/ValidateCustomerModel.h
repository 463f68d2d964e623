// ValidateCustomerModel: the gateway's reply to the one-click customer validation, telling whether
// it knows the customer's e-mail address and mobile number.
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"

namespace korvanta {

class KeyedDecodingContainer;

// The two flags choose the OTP channel: e-mail only when the e-mail address is known ("Y") and the
// mobile number is not ("N"), both compared upper-cased; the mobile number otherwise.
struct CustomerDataClass {
    std::optional<std::string> isEmailExist;
    std::optional<std::string> isMobileNoExist;

    bool operator==(const CustomerDataClass&) const = default;
};

// The whole reply.
struct ValidateCustomerModel {
    std::optional<std::int64_t> code;  // 0 when the validation succeeded
    std::optional<std::string> message;
    std::optional<CustomerDataClass> data;
    std::optional<std::string> messageDesc;  // the failure text the login step shows

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<ValidateCustomerModel> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document): one parse per
    // reply, the same strictness and the same error texts. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<ValidateCustomerModel> decode(const JSON& json);

    bool operator==(const ValidateCustomerModel&) const = default;
};
extern template kit::Result<ValidateCustomerModel> ValidateCustomerModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, CustomerDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, ValidateCustomerModel& out);

}  // namespace korvanta
