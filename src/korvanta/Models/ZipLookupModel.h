// ZipLookupModel: the gateway's reply to a postal-code lookup, whose place fills city, state and
// country in the address forms.
#pragma once

#include <concepts>
#include <cstdint>
#include <functional>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"

namespace korvanta {

class KeyedDecodingContainer;

// The place found for the code; handed on its own to the address form that asked.
struct ZipCodeDetails {
    std::optional<std::string> state;
    std::optional<std::string> countryAlpha2Code;  // key "country_alpha2_code"; the form shows its flag
    std::optional<std::string> city;
    std::optional<std::string> countryName;  // key "country_name"

    bool operator==(const ZipCodeDetails&) const = default;
};

struct ZipDataClass {
    std::optional<ZipCodeDetails> zipCodeDetails;  // without it the lookup counts as failed

    bool operator==(const ZipDataClass&) const = default;
};

// The whole reply. Its code is not examined; only the place matters.
struct ZipDetails {
    std::optional<std::string> message;
    std::optional<ZipDataClass> data;
    std::optional<std::int64_t> code;

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<ZipDetails> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document): one parse per
    // reply, the same strictness and the same error texts. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<ZipDetails> decode(const JSON& json);

    bool operator==(const ZipDetails&) const = default;
};
extern template kit::Result<ZipDetails> ZipDetails::decode<nlohmann::json>(const nlohmann::json&);

// How a zip lookup answers, once, on the main queue: success and the place found.
using ZipLookupCompletion = std::function<void(bool success, const std::optional<ZipCodeDetails>& details)>;

void decodeRecord(KeyedDecodingContainer& container, ZipCodeDetails& out);
void decodeRecord(KeyedDecodingContainer& container, ZipDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, ZipDetails& out);

}  // namespace korvanta
