// AmountText: the currency signs of amount texts and the discounted amount.
#include "korvanta/Toolkit/AmountText.h"

#include <algorithm>
#include <cstdio>

#include "kit/Numbers.h"
#include "kit/Strings.h"

namespace korvanta {

namespace {

// Builds amount texts by putting the rupee sign in place of "INR" and passing other codes through.
// The order's functions treat an empty currency as the rupee, while the record functions turn an
// absent one into an empty text.
constexpr std::string_view rupeeSign = "\u20B9";

}  // namespace

std::string orderCurrencySign(std::string_view orderCurrency) {
    return std::string(orderCurrency == "INR" || orderCurrency.empty() ? rupeeSign : orderCurrency);
}

std::string orderAmountText(std::string_view orderCurrency, std::string_view amount) {
    std::string text = orderCurrencySign(orderCurrency);
    text += ' ';
    text += amount;
    return text;
}

std::string recordSignExactINR(const std::optional<std::string>& currency) {
    if (!currency) return "";
    return *currency == "INR" ? std::string(rupeeSign) : *currency;
}

std::string recordSignAnyCaseINR(const std::optional<std::string>& currency) {
    if (!currency) return "";
    return kit::uppercased(*currency) == "INR" ? std::string(rupeeSign) : *currency;
}

// The figures are subtracted as doubles and rounded only when printed: "100" less "33.335" is cut
// to two decimals by the format, and "100" less "150" gives -50, which becomes "0.00".
std::string amountLessDiscount(const std::string& amount, const std::string& discount) {
    const double left = kit::parseDecimal(amount).value_or(0) - kit::parseDecimal(discount).value_or(0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::max(0.0, left));
    return buffer;
}

}  // namespace korvanta
