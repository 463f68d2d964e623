// EMIFigures: group kinds, amount texts, number forms, lowest plans and the no-cost message.
#include "korvanta/EMI/EMIFigures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {

std::string rawValue(emiCardType type) {
    switch (type) {
        case emiCardType::CRDC:
            return "Credit Card";
        case emiCardType::DBCRD:
            return "Debit Card";
        case emiCardType::CRDLES:
            return "Cardless";
        case emiCardType::PL:
            return "PayLater";
        case emiCardType::NOCOST:
            return "No Cost";
    }
    // Reached only by a value outside the five enumerators, such as one cast from an integer. No
    // group has the empty text, so emiCardTypeFromRawValue("") finds nothing.
    return "";
}

std::optional<emiCardType> emiCardTypeFromRawValue(const std::string& raw) {
    for (emiCardType type : emiCardTypeOrder)
        if (rawValue(type) == raw) return type;
    return std::nullopt;
}

// The result points into `list` and is no copy, so it holds only while that list lives unchanged.
// The optional behind it may still be empty; callers test both, or take the type from
// nonEmptyGroups().
const std::optional<std::vector<EMIOptionCardNamePOJO>>* groupBanks(const EmiOptionGroupingList& list,
                                                                    emiCardType type) {
    switch (type) {
        case emiCardType::CRDC:
            return &list.CRDC;
        case emiCardType::DBCRD:
            return &list.DBCRD;
        case emiCardType::CRDLES:
            return &list.CRDLES;
        case emiCardType::PL:
            return &list.PL;
        case emiCardType::NOCOST:
            return &list.NoCost;
    }
    return nullptr;
}

std::vector<emiCardType> nonEmptyGroups(const std::optional<EmiOptionGroupingList>& list) {
    std::vector<emiCardType> groups;
    if (!list) return groups;
    for (emiCardType type : emiCardTypeOrder) {
        const auto* banks = groupBanks(*list, type);
        // The order of the tests matters: the pointer, then the optional, then the vector. An
        // empty credit card list beside two no-cost banks gives {NOCOST} alone. For a type
        // returned here, groupBanks() on the same list can be dereferenced twice without a test.
        if (banks && *banks && !(*banks)->empty()) groups.push_back(type);
    }
    return groups;
}

std::string fixedForm(double value) { return kit::formatFixed(value, 2); }

std::string plainForm(double value) { return kit::shortestDescription(value); }

std::optional<EmiPlanDetail> lowestPlan(const std::vector<EmiPlanDetail>& plans) {
    if (plans.empty()) return std::nullopt;
    // A copy is sorted, so the caller's plans keep their order. Monthly amounts of 1800, 950 and
    // 950 give the first of the two 950 plans, which the stable sort keeps in front.
    std::vector<EmiPlanDetail> sorted = plans;
    std::stable_sort(sorted.begin(), sorted.end(), [](const EmiPlanDetail& a, const EmiPlanDetail& b) {
        return a.emiAmount.value_or(0) < b.emiAmount.value_or(0);
    });
    return sorted.front();
}

std::string perMonthText(const EmiPlanDetail& plan) {
    return recordSignExactINR(plan.currency) + plainForm(plan.emiAmount.value_or(0)) + "/" +
           localized("MONTH");
}

std::vector<EmiPlanDetail> plansOf(const std::vector<EMIOptionCardNamePOJO>& banks, bool withDiscountOnly) {
    std::vector<EmiPlanDetail> plans;
    for (const auto& bank : banks)
        for (const auto& plan : bank.emiPlanDetails)
            if (!withDiscountOnly || plan.emiDiscount) plans.push_back(plan);
    return plans;
}

bool isNoCostPlan(const EmiPlanDetail& plan) { return plan.emiDiscount && *plan.emiDiscount > 0; }

bool isDiscountPlan(const EmiPlanDetail& plan) {
    return plan.tenureDiscType && kit::lowercased(*plan.tenureDiscType) == "discount";
}

std::string noCostStartingAtMessage(const std::optional<EMIOptionCardNamePOJO>& bank) {
    if (!bank) return "";
    const auto lowest = lowestPlan(plansOf({*bank}, true));
    if (!lowest) return "";
    return localized("No Cost") + " " + localized("EMI_STARTING_AT") + " " + perMonthText(*lowest);
}

namespace {

// Sums and differences of money are taken in whole paise: in binary fractions 2999.99 - 0.01 would
// read 2999.9799999999996.
int64_t paiseOf(double rupees) { return std::llround(rupees * 100); }
// The division comes once, after the sums: 299999 - 1 = 299998 paise gives 2999.98, which
// plainForm() prints just so.
double rupeesOf(int64_t paise) { return static_cast<double>(paise) / 100; }

}  // namespace

double netAmount(const std::string& amount, const std::optional<EmiPlanDetail>& plan) {
    // The amount goes through whole paise even without a plan, so a third decimal is rounded away:
    // "1000.129" comes back as 1000.13.
    const int64_t value = paiseOf(kit::parseDecimal(amount).value_or(0));
    if (!plan) return rupeesOf(value);
    // The no-cost test comes first, and only one reduction applies: on 5000, a plan with an
    // emiDiscount of 150 and a cash back of 100 gives 4850, not 4750.
    if (isNoCostPlan(*plan)) return rupeesOf(value - paiseOf(*plan->emiDiscount));
    if (isDiscountPlan(*plan)) return rupeesOf(value - paiseOf(plan->cashBackAmt.value_or(0)));
    return rupeesOf(value);
}

double amountBeforeDiscount(const std::string& amount, const EmiPlanDetail& plan) {
    return rupeesOf(paiseOf(kit::parseDecimal(amount).value_or(0)) + paiseOf(plan.emiDiscount.value_or(0)));
}

}  // namespace korvanta
