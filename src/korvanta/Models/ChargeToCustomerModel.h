// ChargeToCustomerModel: the gateway's price of the chosen payment mode: gross amount, the fee and
// its tax, the net amount, and the offer or coupon the gateway applied.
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

// One priced mode. Every field is optional; the ones the checkout does not read are still decoded,
// so a value of the wrong type there fails the reply all the same. Numbers are 32-bit floats.
struct ChargeToCustomer {
    std::optional<std::string> paymentOption;  // compared with the order's card restriction
    std::optional<std::string> cardName;
    std::optional<std::string> cardType;  // "DBCRD" (any case) for a debit card
    std::optional<std::string> cardNumber;
    std::optional<std::string> orderType;
    std::optional<std::string> grossAmt;
    std::optional<std::string> transactionFee;
    std::optional<std::string> serviceTax;
    std::optional<float> netAmt;
    std::optional<std::string> accessCode;
    std::optional<std::string> shippingFee;
    std::optional<std::string> taxFee;
    std::optional<float> merSlabMax;
    std::optional<std::int64_t> status;
    std::optional<std::string> description;
    std::optional<std::string> message;  // the surcharge message
    std::optional<std::string> currency;
    std::optional<float> discountValue;
    std::optional<std::string> feesChargeTo;
    std::optional<float> emiDiscountAmount;
    std::optional<std::string> promoDiscountValue;
    std::optional<float> discountCouponValue;
    std::optional<std::string> promoType;
    std::optional<std::string> promoCode;
    std::optional<std::string> discountCoupon;
    std::optional<std::string> promoSkuCode;
    std::optional<std::string> gstInvoice;
    std::optional<std::string> emiDiscountAmountString;
    std::optional<std::string> netAmtString;
    std::optional<std::string> discountValueString;
    std::optional<std::string> discountCouponValueString;
    std::optional<std::string> merSlabMaxString;
    std::optional<std::string> displayMessage;

    bool operator==(const ChargeToCustomer&) const = default;
};

struct ChargeToCustomerDataClass {
    std::optional<ChargeToCustomer> chargeToCustomer;  // key "ChargeToCustomer", capital C

    bool operator==(const ChargeToCustomerDataClass&) const = default;
};

// The whole reply: code 0 is success, any other code or none a failure.
struct ChargeToCustomerModel {
    std::optional<std::int64_t> code;
    std::optional<std::string> message;
    std::optional<std::string> messageDesc;
    std::optional<ChargeToCustomerDataClass> data;

    // Strict decode of the reply bytes; the error names the key path of the first fault.
    static kit::Result<ChargeToCustomerModel> decode(std::string_view bytes);
    // The same decode of a reply parsed already (the gateway client's document). Takes a
    // nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<ChargeToCustomerModel> decode(const JSON& json);

    bool operator==(const ChargeToCustomerModel&) const = default;
};
extern template kit::Result<ChargeToCustomerModel> ChargeToCustomerModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomer& out);
void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomerDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomerModel& out);

}  // namespace korvanta
