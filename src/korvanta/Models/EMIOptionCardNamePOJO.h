// EMIOptionCardNamePOJO: a bank's EMI offer and its tenures, and the older snake-case EMI layout.
//
// The payment-options reply carries the EMI banks grouped by kind (EmiOptionGroupingList) and, in
// an older layout, per gateway (EmiOptionList); the card EMI reply carries one
// EMIOptionCardNamePOJO. Plain values decoded by the strict rules of korvanta/Models/Decoding.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvanta {

class KeyedDecodingContainer;

// One tenure of a bank's EMI offer.
struct EmiPlanDetail {
    std::optional<double> emiAmount;
    std::optional<double> cashBackAmt;
    std::optional<std::int64_t> tenureCashbackFlat;  // an integer here, a double in emiPlanDetail
    std::optional<double> total;
    std::optional<std::string> tenureDuration;
    std::optional<std::string> processingFeePercent;
    std::optional<std::string> tenureDiscType;
    std::optional<double> tenureCashbackPerc;
    std::optional<std::string> tenureAmtGreaterThan;
    std::optional<std::string> tenureID;  // key "tenureId"
    std::optional<std::string> emiProcessingFee;
    std::optional<std::string> currency;
    std::optional<double> emiDiscount;

    bool operator==(const EmiPlanDetail&) const = default;
};

// The EMI offer of one bank. JSON keys are snake case ("emi_plan_id" ...).
struct EMIOptionCardNamePOJO {
    std::optional<std::string> emiPlanID;
    std::optional<std::string> gtwName;
    std::optional<std::string> emiPlanMastercard;
    std::optional<std::string> emiPlanDiners;
    std::optional<std::string> emiPlanSubvention;
    std::optional<std::string> emiPlanJcb;
    std::optional<std::string> emiBins;  // BINs separated by "|"
    std::optional<std::string> emiPlanAmex;
    std::optional<std::string> emiOrder;
    std::optional<std::string> emiPlanBank;
    std::optional<std::string> emiPlanVisa;
    std::optional<std::string> emiCardType;
    std::optional<std::string> emiShortBankName;  // key "emiShortBankName"
    std::vector<EmiPlanDetail> emiPlanDetails;    // key "emi_plan_details", required (may be empty)

    bool operator==(const EMIOptionCardNamePOJO&) const = default;
};

// The EMI banks of an order grouped by EMI kind.
struct EmiOptionGroupingList {
    std::optional<std::vector<EMIOptionCardNamePOJO>> NoCost;
    std::optional<std::vector<EMIOptionCardNamePOJO>> DBCRD;
    std::optional<std::vector<EMIOptionCardNamePOJO>> CRDC;
    std::optional<std::vector<EMIOptionCardNamePOJO>> PL;
    std::optional<std::vector<EMIOptionCardNamePOJO>> CRDLES;

    bool operator==(const EmiOptionGroupingList&) const = default;
};

// One tenure in the older layout.
struct emiPlanDetail {
    std::optional<std::string> tenureId;
    std::optional<std::string> tenureDuration;
    std::optional<std::string> emiProcessingFee;
    std::optional<std::string> processingFeePercent;
    std::optional<std::string> tenureAmtGreaterThan;
    std::optional<double> tenureCashbackPerc;
    std::optional<double> tenureCashbackFlat;
    std::optional<std::string> tenureDiscType;
    std::optional<double> emiAmount;
    std::optional<double> total;
    std::optional<std::string> currency;
    std::optional<double> cashBackAmt;

    bool operator==(const emiPlanDetail&) const = default;
};

// One EMI plan in the older layout; unlike EMIOptionCardNamePOJO its plan list may be absent.
struct emiDataObject {
    std::optional<std::string> emi_plan_id;
    std::optional<std::string> emi_plan_bank;
    std::optional<std::string> emi_plan_visa;
    std::optional<std::string> emi_plan_mastercard;
    std::optional<std::string> emi_plan_amex;
    std::optional<std::string> emi_plan_jcb;
    std::optional<std::string> emi_plan_diners;
    std::optional<std::string> gtw_name;
    std::optional<std::string> emi_plan_subvention;
    std::optional<std::string> emi_bins;
    std::optional<std::vector<emiPlanDetail>> emi_plan_details;
    std::optional<std::string> emi_card_type;
    std::optional<std::string> emi_order;

    bool operator==(const emiDataObject&) const = default;
};

// One gateway's EMI plans in the older layout.
struct EmiOptionList {
    std::optional<std::vector<emiDataObject>> data;
    std::optional<std::string> gtwName;

    bool operator==(const EmiOptionList&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, EmiPlanDetail& out);
void decodeRecord(KeyedDecodingContainer& container, EMIOptionCardNamePOJO& out);
void decodeRecord(KeyedDecodingContainer& container, EmiOptionGroupingList& out);
void decodeRecord(KeyedDecodingContainer& container, emiPlanDetail& out);
void decodeRecord(KeyedDecodingContainer& container, emiDataObject& out);
void decodeRecord(KeyedDecodingContainer& container, EmiOptionList& out);

}  // namespace korvanta
