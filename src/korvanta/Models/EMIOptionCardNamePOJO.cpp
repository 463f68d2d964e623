// EMIOptionCardNamePOJO: decoding of the EMI records, keys in the gateway's order.
#include "korvanta/Models/EMIOptionCardNamePOJO.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Maps the JSON objects of two EMI layouts onto records, with one decodeRecord overload for each
// record. The type of out picks the overload, and EmiPlanDetail and emiPlanDetail differ only in
// the case of their first letter, so a slip there selects the other layout. In one layout
// EmiOptionGroupingList holds lists of EMIOptionCardNamePOJO, which hold EmiPlanDetail; in the
// other EmiOptionList holds emiDataObject, which holds emiPlanDetail.
void decodeRecord(KeyedDecodingContainer& container, EmiPlanDetail& out) {
    container.decodeIfPresent("emiAmount", out.emiAmount);
    container.decodeIfPresent("cashBackAmt", out.cashBackAmt);
    container.decodeIfPresent("tenureCashbackFlat", out.tenureCashbackFlat);
    container.decodeIfPresent("total", out.total);
    container.decodeIfPresent("tenureDuration", out.tenureDuration);
    container.decodeIfPresent("processingFeePercent", out.processingFeePercent);
    container.decodeIfPresent("tenureDiscType", out.tenureDiscType);
    container.decodeIfPresent("tenureCashbackPerc", out.tenureCashbackPerc);
    container.decodeIfPresent("tenureAmtGreaterThan", out.tenureAmtGreaterThan);
    // The key ends in "Id" while the member ends in "ID"; in emiPlanDetail the two spellings
    // agree.
    container.decodeIfPresent("tenureId", out.tenureID);
    container.decodeIfPresent("emiProcessingFee", out.emiProcessingFee);
    container.decodeIfPresent("currency", out.currency);
    container.decodeIfPresent("emiDiscount", out.emiDiscount);
}

void decodeRecord(KeyedDecodingContainer& container, EMIOptionCardNamePOJO& out) {
    container.decodeIfPresent("emi_plan_id", out.emiPlanID);
    container.decodeIfPresent("gtw_name", out.gtwName);
    container.decodeIfPresent("emi_plan_mastercard", out.emiPlanMastercard);
    container.decodeIfPresent("emi_plan_diners", out.emiPlanDiners);
    container.decodeIfPresent("emi_plan_subvention", out.emiPlanSubvention);
    container.decodeIfPresent("emi_plan_jcb", out.emiPlanJcb);
    container.decodeIfPresent("emi_bins", out.emiBins);
    container.decodeIfPresent("emi_plan_amex", out.emiPlanAmex);
    container.decodeIfPresent("emi_order", out.emiOrder);
    container.decodeIfPresent("emi_plan_bank", out.emiPlanBank);
    container.decodeIfPresent("emi_card_type", out.emiCardType);
    container.decodeIfPresent("emi_plan_visa", out.emiPlanVisa);
    // The one field read with decode instead of decodeIfPresent: its member is a plain vector,
    // which has no state for "absent". An offer without tenures has to carry an empty array here.
    container.decode("emi_plan_details", out.emiPlanDetails);
    // The only camel-case key among the snake-case ones of this record.
    container.decodeIfPresent("emiShortBankName", out.emiShortBankName);
}

// Each group is an optional vector, so a group that was not sent stays distinct from one sent as
// an empty list; callers have to check the optional before walking the list.
void decodeRecord(KeyedDecodingContainer& container, EmiOptionGroupingList& out) {
    container.decodeIfPresent("NoCost", out.NoCost);
    container.decodeIfPresent("DBCRD", out.DBCRD);
    container.decodeIfPresent("CRDC", out.CRDC);
    container.decodeIfPresent("PL", out.PL);
    container.decodeIfPresent("CRDLES", out.CRDLES);
}

void decodeRecord(KeyedDecodingContainer& container, emiPlanDetail& out) {
    container.decodeIfPresent("tenureId", out.tenureId);
    container.decodeIfPresent("tenureDuration", out.tenureDuration);
    container.decodeIfPresent("emiProcessingFee", out.emiProcessingFee);
    container.decodeIfPresent("processingFeePercent", out.processingFeePercent);
    container.decodeIfPresent("tenureAmtGreaterThan", out.tenureAmtGreaterThan);
    container.decodeIfPresent("tenureCashbackPerc", out.tenureCashbackPerc);
    // Goes into a double, so 12.5 can be held, which the integer member of the same name in
    // EmiPlanDetail cannot do.
    container.decodeIfPresent("tenureCashbackFlat", out.tenureCashbackFlat);
    container.decodeIfPresent("tenureDiscType", out.tenureDiscType);
    container.decodeIfPresent("emiAmount", out.emiAmount);
    container.decodeIfPresent("total", out.total);
    container.decodeIfPresent("currency", out.currency);
    container.decodeIfPresent("cashBackAmt", out.cashBackAmt);
}

void decodeRecord(KeyedDecodingContainer& container, emiDataObject& out) {
    container.decodeIfPresent("emi_plan_id", out.emi_plan_id);
    container.decodeIfPresent("emi_plan_bank", out.emi_plan_bank);
    container.decodeIfPresent("emi_plan_visa", out.emi_plan_visa);
    container.decodeIfPresent("emi_plan_mastercard", out.emi_plan_mastercard);
    container.decodeIfPresent("emi_plan_amex", out.emi_plan_amex);
    container.decodeIfPresent("emi_plan_jcb", out.emi_plan_jcb);
    container.decodeIfPresent("emi_plan_diners", out.emi_plan_diners);
    container.decodeIfPresent("gtw_name", out.gtw_name);
    container.decodeIfPresent("emi_plan_subvention", out.emi_plan_subvention);
    container.decodeIfPresent("emi_bins", out.emi_bins);
    // Optional here, so code shared with EMIOptionCardNamePOJO cannot take the list for granted.
    container.decodeIfPresent("emi_plan_details", out.emi_plan_details);
    container.decodeIfPresent("emi_card_type", out.emi_card_type);
    container.decodeIfPresent("emi_order", out.emi_order);
}

// The gateway name is "gtwName" at this level but "gtw_name" inside each entry of data.
void decodeRecord(KeyedDecodingContainer& container, EmiOptionList& out) {
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("gtwName", out.gtwName);
}

}  // namespace korvanta
