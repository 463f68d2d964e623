// CardEMIOptionModel: the gateway's reply to the EMI-plan request for one card: the EMI offer of
// the card's bank, if any. Unlike most replies it carries no messageDesc.
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"

namespace korvanta {

class KeyedDecodingContainer;

// Spelled with a lower-case c, as the gateway's own client names it.
struct cardEMIDataClass {
    std::optional<EMIOptionCardNamePOJO> emiOption;

    bool operator==(const cardEMIDataClass&) const = default;
};

// The whole reply; code 0 for success.
struct CardEMIOptionModel {
    std::optional<std::string> message;
    std::optional<cardEMIDataClass> data;
    std::optional<std::int64_t> code;

    // Strict decode of the reply bytes; a fault anywhere, inside the offer included, fails it all.
    static kit::Result<CardEMIOptionModel> decode(std::string_view bytes);
    // The same decode of the document the gateway client parsed already. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<CardEMIOptionModel> decode(const JSON& json);

    bool operator==(const CardEMIOptionModel&) const = default;
};
extern template kit::Result<CardEMIOptionModel> CardEMIOptionModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, cardEMIDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, CardEMIOptionModel& out);

}  // namespace korvanta
