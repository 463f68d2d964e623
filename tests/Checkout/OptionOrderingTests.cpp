// The orderings of the payment-options reply and the merge of the credit and debit rows into the
// card row.
#include <gtest/gtest.h>

#include <algorithm>

#include "korvanta/Checkout/OptionOrdering.h"

namespace korvanta {
namespace {

// Sets only the name and the order text and leaves the other fields absent, so a card from here
// has no payOptUIDesc unless a test adds one.
CardNameObjectPOJO card(const char* name, std::optional<std::string> optionOrder = "1") {
    CardNameObjectPOJO entry;
    entry.card_name = name;
    entry.pay_opt_disp_order = std::move(optionOrder);
    return entry;
}

// The list is always set, so passing {} gives a present but empty one. A row whose list is absent
// has to be built by hand, as the merge test below does.
UpdatedPaymentOptions row(const char* code, std::optional<int64_t> order,
                          std::vector<CardNameObjectPOJO> cards,
                          std::optional<int64_t> promos = std::nullopt) {
    UpdatedPaymentOptions r;
    r.payOpt = code;
    r.payOptDisplayOrder = order;
    r.cardsList = std::move(cards);
    r.promoCount = promos;
    return r;
}

// An absent list reads as an empty one, and a card without a name still takes up a place in the
// result.
std::vector<std::string> cardNames(const UpdatedPaymentOptions& r) {
    std::vector<std::string> out;
    for (const auto& c : r.cardsList.value_or(std::vector<CardNameObjectPOJO>{}))
        out.push_back(c.card_name.value_or("(none)"));
    return out;
}

// The row orders 2, 3 and 1 all differ from the first credit card's own "0", so an order of 0 on
// the merged row can only come from that card.
TEST(OptionOrderingTest, CreditAndDebitRowsMergeIntoOneCardRowPlacedByItsOwnOrder) {
    CardNameObjectPOJO credit = card("Visa", "0");
    credit.payOptUIDesc = "Credit/Debit Card";
    // The debit row stands before the credit row on purpose: Visa still has to come out first,
    // which shows that credit cards lead whatever order the rows arrive in.
    std::vector<UpdatedPaymentOptions> rows{
        row("OPTNBK", 2, {card("HDFC")}, 4),
        row("OPTDBCRD", 3, {card("RuPay", "5"), card("Maestro", "5")}, 1),
        row("OPTCRDC", 1, {credit}, 2),
    };
    auto merged = mergeCardOptionRows(rows);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0], rows[0]);
    const auto& cards = merged[1];
    EXPECT_EQ(cards.payOpt, "OPTCRDC|OPTDBCRD");
    EXPECT_EQ(cardNames(cards), (std::vector<std::string>{"Visa", "RuPay", "Maestro"}));
    EXPECT_EQ(cards.payOptUIDesc, "Credit/Debit Card");
    EXPECT_EQ(cards.payOptDisplayOrder, 0);  // the first card's own order, not its row's
    // 1 from the debit row plus 2 from the credit row; counting net banking's 4 as well would give
    // 7.
    EXPECT_EQ(cards.promoCount, 3);          // the net-banking offers are not the cards'

    // The final ordering puts the card row by its own order: before net banking.
    std::stable_sort(merged.begin(), merged.end(), byOptionRowOrder);
    EXPECT_EQ(merged[0].payOpt, "OPTCRDC|OPTDBCRD");
    EXPECT_EQ(merged[1].payOpt, "OPTNBK");

    // Card rows without cards give no card row at all.
    auto none = mergeCardOptionRows({row("OPTCRDC", 1, {}), row("OPTNBK", 2, {card("HDFC")}),
                                     UpdatedPaymentOptions{std::nullopt, "OPTDBCRD", std::nullopt, 2, 5}});
    // One card row has an empty list and the other an absent one. Both vanish, even though the
    // second carries an order and a promo count.
    ASSERT_EQ(none.size(), 1u);
    EXPECT_EQ(none[0].payOpt, "OPTNBK");
}

TEST(OptionOrderingTest, TheCardRowTakesTheFirstCardsOrderAsAnIntegerElse901) {
    struct Case {
        std::optional<std::string> order;
        int64_t expected;
    };
    // The whole text must be an integer: a sign and leading zeros are accepted, while a leading
    // space or a fraction sends the value to 901 instead of being trimmed or cut to 1.
    const Case cases[] = {{"07", 7}, {"-3", -3},  {"+4", 4},    {"abc", 901},
                          {"", 901}, {" 5", 901}, {"1.5", 901}, {std::nullopt, 901}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order.value_or("(absent)"));
        // The row's own order is 1, which no case expects, so neither a parsed order nor the
        // fallback can be mistaken for it.
        auto merged = mergeCardOptionRows({row("OPTDBCRD", 1, {card("Visa", c.order)})});
        ASSERT_EQ(merged.size(), 1u);
        EXPECT_EQ(merged[0].payOptDisplayOrder, c.expected);
        // The card has no payOptUIDesc, so the merged row gets the default text.
        EXPECT_EQ(merged[0].payOptUIDesc, "Card");
    }
}

// Each list is sorted with the ordering and compared by a label per entry; equal keys keep their order.
TEST(OptionOrderingTest, OrderingsAreAscendingAndKeepTiesInTheirOrder) {
    // Takes the rows by value, so both orderings start from the same unsorted list. The label is
    // read without a check, so each row needs a payOpt.
    auto rowLabels = [](std::vector<UpdatedPaymentOptions> rows, auto ordering) {
        std::stable_sort(rows.begin(), rows.end(), ordering);
        std::vector<std::string> out;
        for (const auto& r : rows) out.push_back(*r.payOpt);
        return out;
    };
    const std::vector<UpdatedPaymentOptions> rows{row("three", 3, {}), row("absent", std::nullopt, {}),
                                                  row("one", 1, {}), row("three again", 3, {}),
                                                  row("minus", -1, {})};
    EXPECT_EQ(rowLabels(rows, byOptionRowOrder),
              (std::vector<std::string>{"minus", "one", "three", "three again", "absent"}));
    // The two orderings differ only in where an absent order goes: last above, but between -1 and
    // 1 here, as a 0 would.
    EXPECT_EQ(rowLabels(rows, byCardRowOrder),
              (std::vector<std::string>{"minus", "absent", "one", "three", "three again"}));

    auto entryLabels = [](std::vector<CardNameObjectPOJO> entries, auto ordering) {
        std::stable_sort(entries.begin(), entries.end(), ordering);
        std::vector<std::string> out;
        for (const auto& e : entries) out.push_back(e.payOptUIDesc.value_or(""));
        return out;
    };
    // The label sits in payOptUIDesc, which none of the three orderings tested here is expected to
    // use. Both order fields get the same text, so one expected list serves both display
    // orderings.
    auto entry = [](const char* label, std::optional<std::string> name, std::optional<std::string> order) {
        CardNameObjectPOJO e;
        e.payOptUIDesc = label;
        e.card_name = name;
        e.pay_opt_disp_order = order;
        e.card_disp_order = order;
        return e;
    };
    // Texts compare as texts: "10" before "9", "02" before "1", capitals before small letters.
    const std::vector<CardNameObjectPOJO> entries{
        entry("a", "axis", "9"), entry("b", "Axis", "10"), entry("c", std::nullopt, std::nullopt),
        entry("d", "Axis", "1"), entry("e", "Äxis", "02"), entry("f", "", "9")};
    // The absent and the empty name come first, the two "Axis" entries keep their input order, and
    // the accented name follows all the plain letters.
    EXPECT_EQ(entryLabels(entries, byCardName), (std::vector<std::string>{"c", "f", "b", "d", "a", "e"}));
    // Here an absent order goes last, the opposite of an absent name: "02", "1", "10", "9", "9",
    // then none.
    const std::vector<std::string> byText{"e", "d", "b", "a", "f", "c"};
    EXPECT_EQ(entryLabels(entries, byOptionDisplayOrder), byText);
    EXPECT_EQ(entryLabels(entries, byEntryDisplayOrder), byText);
}

}  // namespace
}  // namespace korvanta
