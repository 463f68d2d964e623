// DiscountCouponList: one discount coupon open to the order, from the payment-options reply.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

class KeyedDecodingContainer;

// Plain value decoded by the strict rules of korvanta/Models/Decoding.h. The discount value comes
// under two keys of two types, each read only under its own key and type.
struct DiscountCouponList {
    std::optional<double> couponDiscountvalue;  // a JSON number only
    std::optional<std::string> regID;           // key "regId"
    std::optional<std::string> couponID;        // key "couponId"
    std::optional<std::string> couponCode;
    std::optional<std::string> couponCurrency;
    std::optional<std::string> couponDiscountType;
    std::optional<std::string> couponMaximumDiscount;
    std::optional<std::string> couponMinimumOrderAmount;
    std::optional<std::string> couponDiscountvalueString;  // a JSON string only
    std::optional<std::string> couponFinalDiscountValue;
    std::optional<std::string> couponDiscountPercentage;

    bool operator==(const DiscountCouponList&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, DiscountCouponList& out);

}  // namespace korvanta
