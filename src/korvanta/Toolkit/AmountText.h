// AmountText: the currency signs of the amount texts the customer reads, and the amount left after a
// discount.
//
// Two kinds of sign exist. The header, the order summary and the charge's cashback line write the rupee
// whatever the gateway says, so there the order's own currency takes the sign's place. Offers, coupons
// and EMI plans name their own currency, and each text reads it with its own letter-case rule. Where the
// blank between sign and figure goes differs from text to text, so the callers write it.
//
// Stateless.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanta {

// The order's currency in the sign's place: "₹" for exactly "INR", any other code as the order names it
// ("inr" included). No currency at all names no other one, so the rupee stays.
std::string orderCurrencySign(std::string_view orderCurrency);

// The header's and the order summary's amounts: the order's sign, a blank, the figure as given
// ("₹ 100.00", "USD 100.00"). The figure is never reformatted.
std::string orderAmountText(std::string_view orderCurrency, std::string_view amount);

// The sign of a record's own currency where only exactly "INR" is the rupee: any other code shows as
// sent ("inr" included), and an absent currency gives no sign.
std::string recordSignExactINR(const std::optional<std::string>& currency);

// As recordSignExactINR, except that "INR" in any letter case is the rupee.
std::string recordSignAnyCaseINR(const std::optional<std::string>& currency);

// `amount` less `discount`, with two decimals, never below 0.00: a discount worth more than the order
// leaves nothing to pay. A text that does not read as a number counts as 0.
std::string amountLessDiscount(const std::string& amount, const std::string& discount);

}  // namespace korvanta
