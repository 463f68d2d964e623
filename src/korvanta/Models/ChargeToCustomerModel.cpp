// ChargeToCustomerModel: decoding of the charge-to-customer reply.
#include "korvanta/Models/ChargeToCustomerModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Decodes the price reply through three nested records: the reply, its "data" wrapper and the
// priced mode. The bytes overload parses and hands over to the document overload, so both apply
// the same rules. Missing keys leave fields without a value, but a present value of the wrong type
// ends the decode, and the fields listed after it stay empty.
void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomer& out) {
    container.decodeIfPresent("paymentOption", out.paymentOption);
    container.decodeIfPresent("cardName", out.cardName);
    container.decodeIfPresent("cardType", out.cardType);
    container.decodeIfPresent("cardNumber", out.cardNumber);
    container.decodeIfPresent("orderType", out.orderType);
    // The gross amount is text and netAmt a number: 100 passes for netAmt but fails here, where
    // "100" is needed.
    container.decodeIfPresent("grossAmt", out.grossAmt);
    container.decodeIfPresent("transactionFee", out.transactionFee);
    container.decodeIfPresent("serviceTax", out.serviceTax);
    // Narrowed to 32 bits, so large amounts lose digits: 16777217 becomes 16777216. A number
    // beyond the float range, such as 1e39, fails the reply.
    container.decodeIfPresent("netAmt", out.netAmt);
    container.decodeIfPresent("accessCode", out.accessCode);
    container.decodeIfPresent("shippingFee", out.shippingFee);
    container.decodeIfPresent("taxFee", out.taxFee);
    container.decodeIfPresent("merSlabMax", out.merSlabMax);
    container.decodeIfPresent("status", out.status);
    container.decodeIfPresent("description", out.description);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("currency", out.currency);
    container.decodeIfPresent("discountValue", out.discountValue);
    container.decodeIfPresent("feesChargeTo", out.feesChargeTo);
    container.decodeIfPresent("emiDiscountAmount", out.emiDiscountAmount);
    container.decodeIfPresent("promoDiscountValue", out.promoDiscountValue);
    container.decodeIfPresent("discountCouponValue", out.discountCouponValue);
    container.decodeIfPresent("promoType", out.promoType);
    container.decodeIfPresent("promoCode", out.promoCode);
    container.decodeIfPresent("discountCoupon", out.discountCoupon);
    container.decodeIfPresent("promoSkuCode", out.promoSkuCode);
    container.decodeIfPresent("gstInvoice", out.gstInvoice);
    container.decodeIfPresent("emiDiscountAmountString", out.emiDiscountAmountString);
    // Read on its own from the reply, not derived from netAmt, so either one can be present
    // without the other.
    container.decodeIfPresent("netAmtString", out.netAmtString);
    container.decodeIfPresent("discountValueString", out.discountValueString);
    container.decodeIfPresent("discountCouponValueString", out.discountCouponValueString);
    container.decodeIfPresent("merSlabMaxString", out.merSlabMaxString);
    container.decodeIfPresent("displayMessage", out.displayMessage);
}

void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomerDataClass& out) {
    // This spelling is also what shows in an error's key path, as in data.ChargeToCustomer.netAmt.
    container.decodeIfPresent("ChargeToCustomer", out.chargeToCustomer);
}

void decodeRecord(KeyedDecodingContainer& container, ChargeToCustomerModel& out) {
    container.decodeIfPresent("code", out.code);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("messageDesc", out.messageDesc);
    container.decodeIfPresent("data", out.data);
}

kit::Result<ChargeToCustomerModel> ChargeToCustomerModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    // Bytes that are not JSON end here, with an error that has no key path because no value was
    // reached.
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<ChargeToCustomerModel> ChargeToCustomerModel::decode(const JSON& json) {
    return decodeModelFromJSON<ChargeToCustomerModel>(json);
}
template kit::Result<ChargeToCustomerModel> ChargeToCustomerModel::decode<nlohmann::json>(
    const nlohmann::json&);

}  // namespace korvanta
