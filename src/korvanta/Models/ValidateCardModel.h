// ValidateCardModel: the gateway's reply to a card lookup by the first digits of a card: its brand,
// kind and the lengths of its number and CVV.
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

// What the gateway knows of the card. The card screens read the brand and the two lengths only.
struct CardDetails {
    std::optional<std::string> cardType;
    std::optional<std::string> status;
    std::optional<std::string> country;
    std::optional<std::string> cardTypeName;
    std::optional<std::string> cardBrand;
    std::optional<std::string> description;
    std::optional<std::string> otpEnabled;
    std::optional<std::string> issuingOrganization;
    std::optional<std::int64_t> cardLength;     // the screens use 16 when absent
    std::optional<std::int64_t> cardCvvLength;  // the screens use 3 when absent

    bool operator==(const CardDetails&) const = default;
};

struct ValidateCardDataClass {
    std::optional<CardDetails> cardDetails;

    bool operator==(const ValidateCardDataClass&) const = default;
};

// The whole reply; code 0 means the card was found. The value with every field absent stands for a
// failed lookup.
struct ValidateCardModel {
    std::optional<std::string> message;
    std::optional<std::string> messageDesc;
    std::optional<ValidateCardDataClass> data;
    std::optional<std::int64_t> code;

    // The details of a reply whose code is 0, else nothing.
    const CardDetails* foundDetails() const;

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<ValidateCardModel> decode(std::string_view bytes);
    // The same decode of the document the gateway client parsed already. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<ValidateCardModel> decode(const JSON& json);

    bool operator==(const ValidateCardModel&) const = default;
};
extern template kit::Result<ValidateCardModel> ValidateCardModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, CardDetails& out);
void decodeRecord(KeyedDecodingContainer& container, ValidateCardDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, ValidateCardModel& out);

}  // namespace korvanta
