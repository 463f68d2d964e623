// ValidateDeviceModel: the in-app UPI service's answer to device validation, naming the verified
// customer and the device's registration.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"
#include "kit/SensitiveString.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

class KeyedDecodingContainer;

struct Store {
    std::optional<bool> internationalUser;
    std::optional<std::string> countryCode;
    std::optional<std::string> country;
    std::optional<bool> isReferralCashBackAvailed;
    std::optional<bool> isReferred;
    std::optional<bool> notificationFor24Hr;  // key "notificationFor24hr"
    std::optional<bool> notificationFor48Hr;  // key "notificationFor48hr"
    std::optional<std::int64_t> count;
    std::optional<std::string> oldOS;  // key "oldOs"
    std::optional<bool> litePlatformChanged;

    bool operator==(const Store&) const = default;
};

struct Customer {
    std::optional<std::string> mobileNumber;
    std::optional<std::string> id;
    std::optional<Store> store;
    std::optional<std::string> createdAt;
    std::optional<std::string> updatedAt;
    std::optional<std::string> channel;
    std::optional<std::int64_t> editedVpaCount;
    std::optional<bool> ussdDeregistered;
    std::optional<bool> isBlocked;
    std::optional<bool> isrmduser;
    std::optional<bool> rmdNewUser;

    bool operator==(const Customer&) const = default;
};

// Under the same key as the RegistrationToken of device creation, but a record of its own.
struct ValidateRegistrationToken {
    std::optional<kit::SensitiveString> id;  // the device's registration id; kept in the keychain only
    std::optional<bool> verified;
    std::optional<std::string> expiresIn;
    std::optional<std::string> token;
    std::optional<std::string> packageName;
    std::optional<std::string> deviceID;    // key "DeviceId"
    std::optional<std::string> customerID;  // key "CustomerId"

    bool operator==(const ValidateRegistrationToken&) const = default;
};

struct ValidateDeviceModel {
    std::optional<Customer> customer;
    std::optional<ValidateRegistrationToken> registrationToken;
    std::optional<std::string> maskedAccountNumber;
    std::optional<std::string> decryptedValue;
    std::optional<std::string> bankCode;
    std::optional<std::string> bank;
    std::optional<std::int64_t> deleteRedisResponse;
    std::optional<bool> passcodeSet;
    std::optional<bool> accountExists;
    std::optional<std::vector<std::string>> senderId;
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;

    // The answer read out of the envelope's payload (see CreateDeviceResponse::decode).
    static kit::Result<ValidateDeviceModel> decode(const std::optional<BhimRes>& reply);
    static kit::Result<ValidateDeviceModel> decode(std::string_view bytes);

    bool operator==(const ValidateDeviceModel&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, Store& out);
void decodeRecord(KeyedDecodingContainer& container, Customer& out);
void decodeRecord(KeyedDecodingContainer& container, ValidateRegistrationToken& out);
void decodeRecord(KeyedDecodingContainer& container, ValidateDeviceModel& out);

}  // namespace korvanta
