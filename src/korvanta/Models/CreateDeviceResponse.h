// CreateDeviceResponse: the in-app UPI service's answer to device creation, carrying the text
// message the customer's phone sends to bind the device, and the numbers it may go to.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"
#include "kit/SensitiveString.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

class KeyedDecodingContainer;

struct Provider {
    std::optional<std::string> number;
    std::optional<std::string> content;

    bool operator==(const Provider&) const = default;
};

// The recipient number per mobile operator.
struct To {
    std::optional<Provider> airtel;
    std::optional<Provider> bsnl;
    std::optional<Provider> defaultProvider;  // key "default"

    bool operator==(const To&) const = default;
};

// One virtual mobile number the message can go to over one channel. Read as a SafeMultiVMN, so
// channel and priority are always present in a kept element.
struct MultiStrategyVMN {
    std::optional<std::string> channel;
    std::optional<std::string> priority;  // a number written as text
    std::optional<To> to;

    bool operator==(const MultiStrategyVMN&) const = default;
};

// The reading form of one element: channel and priority are required; a "to" that cannot be read,
// for whatever reason, is left absent instead of failing the answer.
struct SafeMultiVMN {
    std::string channel;
    std::string priority;
    std::optional<To> to;

    bool operator==(const SafeMultiVMN&) const = default;
};

// When "smsDetails" is present, all four keys are required. Elements whose channel is "ussd" in any
// letter case are dropped as they are read.
struct SMSDetails {
    std::optional<std::string> serviceProviderNumber;
    std::optional<std::string> content;
    std::optional<std::string> additionalContent;
    std::optional<std::vector<MultiStrategyVMN>> multistrategyVMNs;

    bool operator==(const SMSDetails&) const = default;
};

struct RegistrationToken {
    std::optional<kit::SensitiveString> id;  // the device's registration id
    std::optional<std::string> expiresIn;
    std::optional<SMSDetails> smsDetails;
    std::optional<std::string> token;

    bool operator==(const RegistrationToken&) const = default;
};

struct CreateDeviceResponse {
    std::optional<RegistrationToken> registrationToken;
    std::optional<std::string> vmnCountryCode;
    std::optional<std::string> validateVmnDigits;
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;

    // The answer read out of the envelope's payload; no payload, or a text that is not JSON within
    // the reply limits, fails like a record that does not decode.
    static kit::Result<CreateDeviceResponse> decode(const std::optional<BhimRes>& reply);
    // The same from the answer's bytes.
    static kit::Result<CreateDeviceResponse> decode(std::string_view bytes);

    bool operator==(const CreateDeviceResponse&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, Provider& out);
void decodeRecord(KeyedDecodingContainer& container, To& out);
void decodeRecord(KeyedDecodingContainer& container, SafeMultiVMN& out);
void decodeRecord(KeyedDecodingContainer& container, SMSDetails& out);
void decodeRecord(KeyedDecodingContainer& container, RegistrationToken& out);
void decodeRecord(KeyedDecodingContainer& container, CreateDeviceResponse& out);

}  // namespace korvanta
