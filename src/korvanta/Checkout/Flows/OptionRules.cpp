// The option table.
#include "korvanta/Checkout/Flows/OptionRules.h"

#include <deque>

#include "kit/NoDestructor.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

namespace {

using F = StepFlow;

// Answers which flow and which preset texts belong to an option code. The built-in rows are fixed
// at compile time, and further rows are kept in a separate container that grows through
// addOptionRule. Lookup walks the built-in rows first and the added ones second, and adding
// refuses a code that either holds, so each code has at most one row.
constexpr OptionRule optionRules[] = {
    {optionCode::cardPair, F::cards, "", "", nullptr},
    {optionCode::netBanking, F::netBanking, "NBK", "OPTNBK", nullptr},
    {optionCode::cashCard, F::checkout, "CASHC", "OPTCASHC", nullptr},
    {optionCode::mobilePayments, F::checkout, "MOBP", "OPTMOBP", nullptr},
    {"OPTPTM", F::checkout, nullptr, nullptr, nullptr},
    {optionCode::wallet, F::walletsAndPayLater, "WLT", "OPTWLT", nullptr},
    {optionCode::upi, F::upi, "UPI", "OPTUPI", "UPI"},
    {optionCode::emi, F::emi, "EMI", "OPTEMI", nullptr},
    {optionCode::payLater, F::walletsAndPayLater, "PL", "OPTPL", nullptr},
    {optionCode::bharatQR, F::bharatQR, "BQR", "OPTBQR", nullptr},
    {optionCode::neft, F::netBanking, "NEFT", "OPTNEFT", nullptr},
};

// The rows added after the built-in ones; a deque, so that a row found once stays where it is.
std::deque<OptionRule>& addedOptionRules() {
    // Built on the first call and shared by lookup and adding.
    static kit::NoDestructor<std::deque<OptionRule>> added;
    return *added;
}

}  // namespace

const OptionRule* optionRule(std::string_view code) {
    for (const auto& rule : optionRules)
        if (rule.code == code) return &rule;
    // An unknown code, such as an empty one, falls through both loops to null, which callers must
    // test for.
    for (const auto& rule : addedOptionRules())
        if (rule.code == code) return &rule;
    return nullptr;
}

bool addOptionRule(const OptionRule& rule) {
    // The check covers both tables: adding "OPTPTM" returns false because a built-in row has it.
    if (optionRule(rule.code)) return false;
    addedOptionRules().push_back(rule);
    keepOptionFamily(std::string(rule.code));
    return true;
}

}  // namespace korvanta
