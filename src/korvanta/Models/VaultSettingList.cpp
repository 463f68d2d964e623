// VaultSettingList: decoding, keys in the gateway's order.
#include "korvanta/Models/VaultSettingList.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Fills one saved-card record from a keyed container, reading each key into an optional text
// member of the same name. No call's outcome is checked here, so reporting a fault is left to the
// container. Values pass through uninterpreted: an expiry of "Expired" is stored as text like any
// other.
void decodeRecord(KeyedDecodingContainer& container, VaultSettingList& out) {
    container.decodeIfPresent("customer_card_id", out.customer_card_id);
    container.decodeIfPresent("customer_card_label", out.customer_card_label);
    container.decodeIfPresent("customer_pay_opt_type", out.customer_pay_opt_type);
    container.decodeIfPresent("customer_card_type", out.customer_card_type);
    container.decodeIfPresent("customer_card_name", out.customer_card_name);
    container.decodeIfPresent("customer_card_no", out.customer_card_no);
    container.decodeIfPresent("customer_card_issuing_bank", out.customer_card_issuing_bank);
    container.decodeIfPresent("customer_card_expiry", out.customer_card_expiry);
    container.decodeIfPresent("customer_token", out.customer_token);
    container.decodeIfPresent("binCountry", out.binCountry);
    container.decodeIfPresent("shortIssuingBank", out.shortIssuingBank);
}

}  // namespace korvanta
