// PaymentOptions: the payment instruments open to one order, as the payment-options reply carries them.
//
// PaymentOptionsModel (the reply envelope) holds a PaymentDataClass, which holds one PaymentOptions:
// the instruments grouped by option code (PayOptionMap of CardNameObjectPOJO), the EMI offers, and
// the customer's saved cards, the promotions and the coupons. Every record is a plain value decoded
// by the strict rules of korvanta/Models/Decoding.h; member names equal the JSON keys unless a
// comment names the key. An absent optional means the key was absent or null.
#pragma once

#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/Result.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/PromotionList.h"
#include "korvanta/Models/VaultSettingList.h"

namespace korvanta {

class KeyedDecodingContainer;

// The corporate net-banking entry of a bank; its values replace the bank's own when the customer
// chooses the corporate account.
struct CorpNBKObjectPOJO {
    std::optional<std::string> card_name;
    std::optional<std::string> account_data_at;
    std::optional<std::string> account_corp;
    std::optional<std::string> card_disp_order;
    std::optional<std::string> account_status;
    std::optional<std::string> card_status_message;
    std::optional<std::string> account_upiqr;

    bool operator==(const CorpNBKObjectPOJO&) const = default;
};

// One payment instrument: a card type, bank, wallet, UPI app, ...
struct CardNameObjectPOJO {
    std::optional<std::string> pay_opt_type;  // option code of the group (OPTNBK, OPTWLT, ...)
    std::optional<std::string> pay_opt_desc;
    std::optional<std::string> payOptUIDesc;  // display title of the group
    std::optional<std::string> card_type;
    std::optional<std::string> card_name;
    std::optional<std::string> account_data_at;  // "Korvanta" (any case): the data is accepted by the gateway
    std::optional<std::string>
        account_status;  // "DOWN" (upper-cased) marks an instrument that cannot be used now
    std::optional<std::string> pay_opt_disp_order;  // integer text
    std::optional<std::string> card_status_message;
    std::optional<std::string> card_disp_order;  // position within the group, as text
    std::optional<std::string> account_si;
    std::optional<std::string> gtw_integration;
    std::optional<std::string> account_upiqr;  // letters naming the UPI and QR modes ("I", "B", "N", "Q")
    std::optional<std::string> account_otp;
    std::optional<std::string> optim_flag;
    std::optional<std::string> gtw_id;
    std::optional<std::string> whereToFindUPI;
    std::optional<std::vector<std::string>> upiHandler;
    std::optional<std::string> account_corp;  // "Y" (upper-cased) marks a bank's corporate entry
    std::optional<std::string> card_display_name;
    std::optional<std::string> card_display_short_name;
    std::optional<CorpNBKObjectPOJO>
        corpBankObj;  // filled by the checkout when it merges a bank's two entries
    std::optional<std::string> schemeUrl;

    bool operator==(const CardNameObjectPOJO&) const = default;
};

// The instruments by option code: ten fixed keys, not an open map, and the codes kept with
// keepOptionFamily (none in the framework itself). Other codes in the reply (OPTEMI, OPTBQR, ...) are
// ignored; the EMI offers come from emiOptionGroupingList.
struct PayOptionMap {
    std::optional<std::vector<CardNameObjectPOJO>> OPTMOBP;   // mobile payments
    std::optional<std::vector<CardNameObjectPOJO>> OPTWLT;    // wallets
    std::optional<std::vector<CardNameObjectPOJO>> OPTIVRS;   // IVRS payments
    std::optional<std::vector<CardNameObjectPOJO>> OPTUPI;    // UPI apps
    std::optional<std::vector<CardNameObjectPOJO>> OPTDBCRD;  // debit-card types
    std::optional<std::vector<CardNameObjectPOJO>> OPTCASHC;  // cash cards
    std::optional<std::vector<CardNameObjectPOJO>> OPTNBK;    // net-banking banks
    std::optional<std::vector<CardNameObjectPOJO>> OPTNEFT;   // NEFT/RTGS
    std::optional<std::vector<CardNameObjectPOJO>> OPTCRDC;   // credit-card types
    std::optional<std::vector<CardNameObjectPOJO>> OPTPL;     // pay-later services
    // The kept codes the reply lists, in the order they were kept, each with its instruments.
    std::vector<std::pair<std::string, std::vector<CardNameObjectPOJO>>> keptFamilies;

    bool operator==(const PayOptionMap&) const = default;
};

// Keeps the instruments of an option code beyond the ten above, for a payment mode made outside the
// framework: each reply decoded afterwards holds them in keptFamilies, and they make a row of the
// option list. Called before the first checkout starts; a code kept twice is kept once.
void keepOptionFamily(std::string code);

// The payload.
struct PaymentOptions {
    std::optional<std::string> netAmt;
    std::optional<PayOptionMap> payOptionMap;
    std::optional<std::string> description;
    std::optional<std::string> accessCode;
    std::optional<std::string> merchantID;  // key "merchantId"
    std::optional<std::vector<VaultSettingList>> vaultSettingList;
    std::optional<std::vector<PromotionList>> promotionList;
    std::optional<std::string> promoSkuCode;
    std::optional<std::string> customerID;  // key "customerId"
    std::optional<std::string> promoCode;
    std::optional<std::vector<EmiOptionList>> emiOptionList;
    std::optional<std::vector<DiscountCouponList>> discountCouponList;
    std::optional<std::string> payOptType;
    std::optional<std::string> tID;  // key "tId"
    std::optional<EmiOptionGroupingList> emiOptionGroupingList;
    std::optional<std::string> currency;
    std::optional<std::int64_t> status;

    bool operator==(const PaymentOptions&) const = default;
};

struct PaymentDataClass {
    PaymentOptions paymentOptions;  // key "PaymentOptions", required

    bool operator==(const PaymentDataClass&) const = default;
};

// The reply envelope of the payment-options request. The reply is accepted only when code is 0.
struct PaymentOptionsModel {
    std::optional<std::string> message;
    std::optional<std::string> messageDesc;
    std::optional<PaymentDataClass> data;
    std::optional<std::int64_t> code;

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<PaymentOptionsModel> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document): one parse per
    // reply, the same strictness and the same error texts. Takes a nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<PaymentOptionsModel> decode(const JSON& json);

    bool operator==(const PaymentOptionsModel&) const = default;
};
extern template kit::Result<PaymentOptionsModel> PaymentOptionsModel::decode<nlohmann::json>(
    const nlohmann::json&);

// A row's instruments, read like an optional list and shared by every copy of the row: the rows
// are copied whole (the option list screen keeps its own) while a list never changes once made.
class SharedInstruments {
  public:
    using List = std::vector<CardNameObjectPOJO>;

    SharedInstruments() = default;
    SharedInstruments(std::nullopt_t) {}
    SharedInstruments(List list) : list_(std::make_shared<const List>(std::move(list))) {}
    SharedInstruments(std::initializer_list<CardNameObjectPOJO> list) : SharedInstruments(List(list)) {}
    SharedInstruments(std::optional<List> list) {
        if (list) list_ = std::make_shared<const List>(std::move(*list));
    }

    bool has_value() const { return list_ != nullptr; }
    explicit operator bool() const { return has_value(); }
    const List& operator*() const { return *list_; }
    const List* operator->() const { return list_.get(); }
    List value_or(List fallback) const {
        if (list_) return *list_;
        return fallback;
    }

    // Equal lists, or both absent.
    bool operator==(const SharedInstruments& other) const {
        return list_ == other.list_ || (list_ && other.list_ && *list_ == *other.list_);
    }

  private:
    std::shared_ptr<const List> list_;
};

// One row of the payment-option list, built by the checkout screen; never decoded.
struct UpdatedPaymentOptions {
    SharedInstruments cardsList;
    std::optional<std::string> payOpt;        // "OPTCRDC|OPTDBCRD" for the merged card row
    std::optional<std::string> payOptUIDesc;  // row title before localization
    std::optional<std::int64_t> payOptDisplayOrder;
    std::optional<std::int64_t> promoCount;  // promotions that apply; positive shows the badge

    bool operator==(const UpdatedPaymentOptions&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, CorpNBKObjectPOJO& out);
void decodeRecord(KeyedDecodingContainer& container, CardNameObjectPOJO& out);
void decodeRecord(KeyedDecodingContainer& container, PayOptionMap& out);
void decodeRecord(KeyedDecodingContainer& container, PaymentOptions& out);
void decodeRecord(KeyedDecodingContainer& container, PaymentDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, PaymentOptionsModel& out);

}  // namespace korvanta
