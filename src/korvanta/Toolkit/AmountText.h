// AmountText: how an amount reads where the customer sees it, and the amount left after a discount.
//
// Stateless.
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// "₹ 100.00" for an INR amount (the code in any letter case, or none), "USD 100.00" for any other
// currency: its code as the order names it, a blank, then the amount as given. The figure is never
// reformatted: what the gateway or the order wrote is what shows.
std::string amountText(std::string_view currency, std::string_view amount);

// `amount` less `discount`, with two decimals, never below 0.00: a discount worth more than the order
// leaves nothing to pay. A text that does not read as a number counts as 0.
std::string amountLessDiscount(const std::string& amount, const std::string& discount);

}  // namespace korvanta
