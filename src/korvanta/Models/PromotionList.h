// PromotionList: one promotion (offer) open to the order, from the payment-options reply.
#pragma once

#include <optional>
#include <string>

namespace korvanta {

class KeyedDecodingContainer;

// Plain value decoded by the strict rules of korvanta/Models/Decoding.h. Every member is read from
// the snake-case key of the same words (promoID from "promo_id", promoSKUCode from "promo_sku_code").
struct PromotionList {
    std::optional<std::string> promoID;
    std::optional<std::string> regID;
    std::optional<std::string> promoType;
    std::optional<std::string> promoDiscountType;
    std::optional<std::string> promoPayOptType;
    std::optional<std::string> promoCardName;
    std::optional<std::string> promoBank;
    std::optional<std::string> promoMethod;
    std::optional<std::string> promoDiscountValue;
    std::optional<std::string> promoMinOrdAmt;
    std::optional<std::string> promoValidityFrom;
    std::optional<std::string> promoValidityTo;
    std::optional<std::string> promoAnalyticsCode;
    std::optional<std::string> promoStatus;
    std::optional<std::string> promoCurr;
    std::optional<std::string> promoBin;
    std::optional<std::string> promoDesc;
    std::optional<std::string> promoTermCondition;
    std::optional<std::string> promoCode;
    std::optional<std::string> promoName;
    std::optional<std::string> promoMaxDiscount;
    std::optional<std::string> promoSKUCode;
    std::optional<std::string> promoFinalDiscount;
    std::optional<std::string> promoDiscountPercentage;

    bool operator==(const PromotionList&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, PromotionList& out);

}  // namespace korvanta
