// AmountText: the currency prefix of amount texts and the discounted amount.
#include "korvanta/Toolkit/AmountText.h"

#include <algorithm>
#include <cstdio>

#include "kit/Numbers.h"
#include "kit/Strings.h"

namespace korvanta {

std::string amountText(std::string_view currency, std::string_view amount) {
    std::string text;
    if (currency.empty() || kit::uppercased(std::string(currency)) == "INR")
        text = "\u20B9";
    else
        text = currency;
    text += ' ';
    text += amount;
    return text;
}

std::string amountLessDiscount(const std::string& amount, const std::string& discount) {
    const double left = kit::parseDecimal(amount).value_or(0) - kit::parseDecimal(discount).value_or(0);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", std::max(0.0, left));
    return buffer;
}

}  // namespace korvanta
