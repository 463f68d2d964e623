// Amount texts as the customer reads them, and the amount left after a discount.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "korvanta/Toolkit/AmountText.h"

namespace korvanta {
namespace {

TEST(AmountTextTest, EachSignReadsTheCurrencyByItsOwnRule) {
    struct Case {
        std::optional<std::string> currency;  // none: the record names none
        const char* orderSign;                // the order's currency in the rupee's place
        const char* exactSign;                // a record's, only "INR" the rupee
        const char* anyCaseSign;              // a record's, "INR" in any case the rupee
    };
    const Case cases[] = {
        {"INR", "\u20B9", "\u20B9", "\u20B9"}, {"inr", "inr", "inr", "\u20B9"},
        {"Inr", "Inr", "Inr", "\u20B9"},       {"USD", "USD", "USD", "USD"},
        {"usd", "usd", "usd", "usd"},          {"", "\u20B9", "", ""},
        {std::nullopt, "\u20B9", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.currency.value_or("(none)"));
        EXPECT_EQ(orderCurrencySign(c.currency.value_or("")), c.orderSign);
        EXPECT_EQ(recordSignExactINR(c.currency), c.exactSign);
        EXPECT_EQ(recordSignAnyCaseINR(c.currency), c.anyCaseSign);
    }
    // The header's and the summary's amounts keep the blank after the sign, and the figure as given.
    EXPECT_EQ(orderAmountText("INR", "100.00"), "\u20B9 100.00");
    EXPECT_EQ(orderAmountText("USD", "9795.5"), "USD 9795.5");
    EXPECT_EQ(orderAmountText("inr", "0.00"), "inr 0.00");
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
