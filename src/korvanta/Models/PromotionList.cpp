// PromotionList: decoding, keys in the gateway's order.
#include "korvanta/Models/PromotionList.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Fills one promotion from a keyed JSON object by pairing each key with its member. Every member
// is an optional string, so a reply may leave keys out, and nothing here checks that a promotion
// has an id or a code. A member added to PromotionList needs its own read here, or it stays empty
// whatever the reply holds.
void decodeRecord(KeyedDecodingContainer& container, PromotionList& out) {
    container.decodeIfPresent("promo_id", out.promoID);
    // The one key without the promo_ prefix, so the prefix cannot be applied by rule.
    container.decodeIfPresent("reg_id", out.regID);
    container.decodeIfPresent("promo_type", out.promoType);
    container.decodeIfPresent("promo_discount_type", out.promoDiscountType);
    container.decodeIfPresent("promo_pay_opt_type", out.promoPayOptType);
    container.decodeIfPresent("promo_card_name", out.promoCardName);
    container.decodeIfPresent("promo_bank", out.promoBank);
    container.decodeIfPresent("promo_method", out.promoMethod);
    // Values, limits and dates stay as the text received: nothing is converted or compared here,
    // so code that calculates with them has to parse them first.
    container.decodeIfPresent("promo_discount_value", out.promoDiscountValue);
    container.decodeIfPresent("promo_min_ord_amt", out.promoMinOrdAmt);
    container.decodeIfPresent("promo_validity_from", out.promoValidityFrom);
    container.decodeIfPresent("promo_validity_to", out.promoValidityTo);
    container.decodeIfPresent("promo_analytics_code", out.promoAnalyticsCode);
    container.decodeIfPresent("promo_status", out.promoStatus);
    container.decodeIfPresent("promo_curr", out.promoCurr);
    container.decodeIfPresent("promo_bin", out.promoBin);
    container.decodeIfPresent("promo_desc", out.promoDesc);
    container.decodeIfPresent("promo_term_condition", out.promoTermCondition);
    container.decodeIfPresent("promo_code", out.promoCode);
    container.decodeIfPresent("promo_name", out.promoName);
    container.decodeIfPresent("promo_max_discount", out.promoMaxDiscount);
    container.decodeIfPresent("promo_sku_code", out.promoSKUCode);
    container.decodeIfPresent("promo_final_discount", out.promoFinalDiscount);
    container.decodeIfPresent("promo_discount_percentage", out.promoDiscountPercentage);
}

}  // namespace korvanta
