// OptionCodes: the gateway's payment-option codes, as the option rows, the order's payment type and
// the checkout screen's choice spell them.
#pragma once

#include <string>
#include <string_view>

namespace korvanta::optionCode {

inline constexpr std::string_view creditCard = "OPTCRDC";
inline constexpr std::string_view debitCard = "OPTDBCRD";
// Credit and debit cards offered as one option.
inline constexpr std::string_view cardPair = "OPTCRDC|OPTDBCRD";
inline constexpr std::string_view netBanking = "OPTNBK";
inline constexpr std::string_view neft = "OPTNEFT";
inline constexpr std::string_view wallet = "OPTWLT";
inline constexpr std::string_view upi = "OPTUPI";
inline constexpr std::string_view emi = "OPTEMI";
inline constexpr std::string_view payLater = "OPTPL";
inline constexpr std::string_view bharatQR = "OPTBQR";
inline constexpr std::string_view cashCard = "OPTCASHC";
inline constexpr std::string_view mobilePayments = "OPTMOBP";
// Every option, and every option but the ones named after "all-".
inline constexpr std::string_view all = "ALL";
inline constexpr std::string_view allExcept = "ALL-";

// A lone credit or debit card code stands for the card pair; any other code is kept.
inline std::string pairedCardCode(std::string code) {
    if (code == creditCard || code == debitCard) return std::string(cardPair);
    return code;
}

inline bool isCardCode(std::string_view code) { return code == creditCard || code == debitCard; }

}  // namespace korvanta::optionCode
