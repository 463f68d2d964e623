// EMIFigures: the EMI group kinds and the figures the EMI screens show: the amount texts, the two
// number forms, the lowest monthly plan and the "starting at" messages.
//
// Stateless; main queue only (the messages are localized).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "korvanta/Models/EMIOptionCardNamePOJO.h"

namespace korvanta {

// The EMI groups in their display order; the raw value is also the localization key of the title.
enum class emiCardType { CRDC, DBCRD, CRDLES, PL, NOCOST };

inline constexpr emiCardType emiCardTypeOrder[] = {emiCardType::CRDC, emiCardType::DBCRD, emiCardType::CRDLES,
                                                   emiCardType::PL, emiCardType::NOCOST};

// "Credit Card", "Debit Card", "Cardless", "PayLater", "No Cost".
std::string rawValue(emiCardType type);
// The raw value matched exactly (case and blanks count); any other text gives none.
std::optional<emiCardType> emiCardTypeFromRawValue(const std::string& raw);
// The group's bank list in the grouping list; none when the list or the group is absent.
const std::optional<std::vector<EMIOptionCardNamePOJO>>* groupBanks(const EmiOptionGroupingList& list,
                                                                    emiCardType type);
// The groups that hold at least one bank, in display order.
std::vector<emiCardType> nonEmptyGroups(const std::optional<EmiOptionGroupingList>& list);

// "%.02f".
std::string fixedForm(double value);
// The shortest text that reads back as the same number, always with a decimal point (1000.0).
std::string plainForm(double value);

// The plan of the lowest emiAmount (absent counts as 0; the earlier of equal ones); none for none.
std::optional<EmiPlanDetail> lowestPlan(const std::vector<EmiPlanDetail>& plans);
// "<sign><plain amount>/<MONTH>" of a plan, no blank after the sign: "₹1800.0/month", "USD1800.0/month".
std::string perMonthText(const EmiPlanDetail& plan);
// Every plan of the banks, banks in order and plans in theirs; with `withDiscountOnly`, only those
// carrying an emiDiscount (any value, zero included).
std::vector<EmiPlanDetail> plansOf(const std::vector<EMIOptionCardNamePOJO>& banks, bool withDiscountOnly);

// A plan is no-cost when its emiDiscount is above 0, a discount plan when its tenureDiscType is
// "discount" in any case.
bool isNoCostPlan(const EmiPlanDetail& plan);
bool isDiscountPlan(const EmiPlanDetail& plan);

// A bank's "No Cost EMI starting at ..." line from its plans that carry an emiDiscount; empty when
// there is no bank or no such plan.
std::string noCostStartingAtMessage(const std::optional<EMIOptionCardNamePOJO>& bank);

// What the order costs with a plan: the amount less the no-cost discount, else less a discount
// plan's cash back, else the amount. An amount that does not read counts as 0. Computed in whole
// paise, so that the plain form reads as the figure does.
double netAmount(const std::string& amount, const std::optional<EmiPlanDetail>& plan);
// A no-cost plan's "instead of" sum: the amount plus the plan's emiDiscount, in whole paise.
double amountBeforeDiscount(const std::string& amount, const EmiPlanDetail& plan);

}  // namespace korvanta
