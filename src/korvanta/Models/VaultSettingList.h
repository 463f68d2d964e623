// VaultSettingList: one saved card of the customer, from the payment-options reply.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

class KeyedDecodingContainer;

// Plain value decoded by the strict rules of korvanta/Models/Decoding.h; key and member names are equal.
struct VaultSettingList {
    std::optional<std::string> customer_card_id;  // names the card in a deletion
    std::optional<std::string> customer_card_label;
    std::optional<std::string> customer_pay_opt_type;
    std::optional<std::string> customer_card_type;
    std::optional<std::string> customer_card_name;
    std::optional<std::string> customer_card_no;
    std::optional<std::string> customer_card_issuing_bank;
    std::optional<std::string>
        customer_card_expiry;  // "Expired" (any case) marks a card that can no longer be used
    std::optional<std::string> customer_token;
    std::optional<std::string> binCountry;
    std::optional<std::string> shortIssuingBank;

    bool operator==(const VaultSettingList&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, VaultSettingList& out);

}  // namespace korvanta
