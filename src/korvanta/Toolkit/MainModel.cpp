// MainModel: option-code titles and payment-type words.
#include "korvanta/Toolkit/MainModel.h"

#include <array>
#include <utility>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// The second text is a localization key, not the title itself. titledOptionCodes() returns the
// codes in this order.
constexpr std::array<Pair, 12> titleKeys{{
    {optionCode::cardPair, "CARDS"},
    {"OPTCRDC", "CREDIT_CARD"},
    {"OPTDBCRD", "DEBIT_CARD"},
    {"OPTNBK", "NETBANKING"},
    {"OPTWLT", "WALLET"},
    {"OPTPL", "PAYLATER"},
    {"OPTCASHC", "CASHCARD"},
    {"OPTMOBP", "MOBILEPAYMENT"},
    {"OPTUPI", "UPI"},
    {"OPTBQR", "BHARATQR"},
    {"OPTEMI", "EMI"},
    {"OPTNEFT", "NEFT_RTGS"},
}};

// The words must be written as normalisedPaymentType() leaves them, or they never match. Several
// may share a code: "wallet" and "paytm" both give "OPTWLT".
constexpr std::array<Pair, 14> optionCodes{{
    {"creditcard", "OPTCRDC"},
    {"debitcard", "OPTDBCRD"},
    {"card", optionCode::cardPair},
    {"netbanking", "OPTNBK"},
    {"wallet", "OPTWLT"},
    {"paylater", "OPTPL"},
    {"cashcard", "OPTCASHC"},
    {"mobilepayments", "OPTMOBP"},
    {"upi", "OPTUPI"},
    {"paytm", "OPTWLT"},
    {"bharatqr", "OPTBQR"},
    {"emi", "OPTEMI"},
    {"neft", "OPTNEFT"},
    {"all", "ALL"},
}};

}  // namespace

MainModel& MainModel::shared() {
    static kit::NoDestructor<MainModel> instance;
    return *instance;
}

// Looks the text up on each call, so a language change shows in the next title.
std::string MainModel::titleKey(std::string_view forOptionCode) const {
    for (const auto& [code, key] : titleKeys)
        if (code == forOptionCode) return localized(key);
    return "";
}

std::vector<std::string_view> MainModel::titledOptionCodes() {
    std::vector<std::string_view> codes;
    codes.reserve(titleKeys.size());
    for (const auto& entry : titleKeys) codes.push_back(entry.first);
    return codes;
}

std::string MainModel::normalisedPaymentType(std::string_view name) {
    // Trimming handles the ends, new lines included; the erase then removes spaces inside, so "
    // Net Banking\n" becomes "netbanking".
    std::string out = kit::trimmed(name);
    std::erase(out, ' ');
    return kit::lowercased(out);
}

std::string MainModel::optionCode(std::string_view forPaymentType) const {
    for (const auto& [word, code] : optionCodes)
        if (word == forPaymentType) return std::string(code);
    // Tried after the table, so plain "all" has already given "ALL". The match may be anywhere in
    // the word: "all-cards" gives "ALL-".
    if (kit::contains(forPaymentType, "all-")) return "ALL-";
    return "";
}

}  // namespace korvanta
