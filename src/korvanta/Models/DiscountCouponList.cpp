// DiscountCouponList: decoding, keys in the gateway's order.
#include "korvanta/Models/DiscountCouponList.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Copies a coupon's JSON fields one by one into the members of out, each through decodeIfPresent
// into an optional, so a coupon may lack some of them. Two keys are spelled unlike their members,
// "regId" for regID and "couponId" for couponID, so renaming a member must leave its key string
// alone.
void decodeRecord(KeyedDecodingContainer& container, DiscountCouponList& out) {
    container.decodeIfPresent("couponDiscountvalue", out.couponDiscountvalue);
    container.decodeIfPresent("couponMaximumDiscount", out.couponMaximumDiscount);
    container.decodeIfPresent("regId", out.regID);
    container.decodeIfPresent("couponCode", out.couponCode);
    container.decodeIfPresent("couponCurrency", out.couponCurrency);
    container.decodeIfPresent("couponDiscountType", out.couponDiscountType);
    container.decodeIfPresent("couponMinimumOrderAmount", out.couponMinimumOrderAmount);
    container.decodeIfPresent("couponId", out.couponID);
    container.decodeIfPresent("couponDiscountvalueString", out.couponDiscountvalueString);
    container.decodeIfPresent("couponFinalDiscountValue", out.couponFinalDiscountValue);
    container.decodeIfPresent("couponDiscountPercentage", out.couponDiscountPercentage);
}

}  // namespace korvanta
