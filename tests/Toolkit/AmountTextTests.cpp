// Amount texts as the customer reads them, and the amount left after a discount.
#include <gtest/gtest.h>

#include "korvanta/Toolkit/AmountText.h"

namespace korvanta {
namespace {

TEST(AmountTextTest, TheRupeeSignForINRAndTheCodeForAnyOtherCurrency) {
    struct Case {
        const char* currency;
        const char* amount;
        const char* shown;
    };
    const Case cases[] = {
        {"INR", "100.00", "\u20B9 100.00"},
        {"inr", "100.00", "\u20B9 100.00"},  // a code in lower case is still the rupee
        {"", "0.00", "\u20B9 0.00"},         // no currency named: the gateway's own, the rupee
        {"USD", "100.00", "USD 100.00"},
        {"usd", "5", "usd 5"},  // any other code as the order wrote it
        {"AED", "1800.0", "AED 1800.0"},
        {"EUR", "", "EUR "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountText(c.currency, c.amount), c.shown) << c.currency << " " << c.amount;
}

TEST(AmountTextTest, AnAmountLessADiscountIsNeverBelowZero) {
    struct Case {
        const char* amount;
        const char* discount;
        const char* left;
    };
    const Case cases[] = {
        {"100.00", "10.00", "90.00"}, {"100.00", "100.00", "0.00"},
        {"100.00", "250.00", "0.00"},  // a coupon worth more than the order
        {"100.00", "100.01", "0.00"}, {"2999.99", "0.01", "2999.98"},
        {"100.00", "", "100.00"},  // no value: nothing off
        {"abc", "10.00", "0.00"},  // an amount that does not read counts as 0
        {"100", "abc", "100.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(amountLessDiscount(c.amount, c.discount), c.left) << c.amount << " - " << c.discount;
}

}  // namespace
}  // namespace korvanta
