// Tests of the card-number rules: brand detection while typing and for a complete number, Luhn.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "korvanta/Toolkit/CardRules.h"

namespace korvanta {
namespace {

using T = CardType;

CardState ident(CardType type) { return CardState::identified(type); }
CardState maybe(std::vector<CardType> types) { return CardState::indeterminate(std::move(types)); }

TEST(CardRulesTest, PrefixStatesWhileTyping) {
    const struct {
        const char* typed;
        CardState state;
    } cases[] = {
        {"", maybe({T::rupay, T::visa, T::masterCard, T::maestro, T::amex, T::diners, T::discover, T::jcb})},
        {"2", ident(T::masterCard)},
        {"3", maybe({T::rupay, T::amex, T::diners, T::jcb})},
        {"4", ident(T::visa)},
        {"5", maybe({T::rupay, T::masterCard, T::maestro})},
        {"6", maybe({T::rupay, T::maestro, T::discover})},
        {"8", ident(T::rupay)},
        {"0", CardState::invalid()},
        {"1", CardState::invalid()},
        {"7", CardState::invalid()},
        {"9", CardState::invalid()},
        {"21", CardState::invalid()},
        {"272", ident(T::masterCard)},
        {"2721", CardState::invalid()},
        {"35", maybe({T::rupay, T::jcb})},
        {"3538", maybe({T::rupay, T::jcb})},
        {"601", maybe({T::maestro, T::discover})},
        {"6011", ident(T::discover)},
        {"606", maybe({T::rupay, T::maestro})},
        {"6061", ident(T::rupay)},
        {"654", ident(T::discover)},
        {"306", ident(T::diners)},
        {"309", ident(T::diners)},
        {"307", CardState::invalid()},
        {"6767", CardState::invalid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        EXPECT_EQ(QuivoLuhn::cardStateForPrefix(c.typed), c.state);
    }
}

TEST(CardRulesTest, FullNumbersOfEveryBrandAndTheirLimits) {
    const struct {
        const char* number;
        CardState state;
    } cases[] = {
        {"4111111111111111", ident(T::visa)},       {"4222222222222", ident(T::visa)},  // 13 digits
        {"4111111111111111110", ident(T::visa)},                                        // 19 digits
        {"411111111111116", CardState::invalid()},   // 15 digits, correct check digit
        {"4111111111111112", CardState::invalid()},  // wrong check digit
        {"378282246310005", ident(T::amex)},        {"30500000000003", ident(T::diners)},
        {"30600000000001", CardState::invalid()},  // the pattern stops at 305
        {"6011111111111117", ident(T::discover)},   {"6511111111111112", ident(T::discover)},
        {"6533000000000003", ident(T::rupay)},  // discover's pattern matches too; rupay comes first
        {"3530111333300000", ident(T::jcb)},        {"5555555555554444", ident(T::masterCard)},
        {"51051051051051", ident(T::masterCard)},                                                 // 14 digits
        {"2221000000000009", CardState::invalid()}, {"50180000000000000009", ident(T::maestro)},  // 20 digits
        {"5018000000000009", CardState::invalid()},  // maestro takes 20 digits only
        {"6304000000000000", CardState::invalid()}, {"6061000000000003", ident(T::rupay)},
        {"8172000000000005", ident(T::rupay)},      {"", CardState::invalid()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QuivoLuhn::cardStateForFullNumber(c.number), c.state);
    }
}

TEST(CardRulesTest, LastMatchedBrandFollowsPatternsNotValidity) {
    QuivoLuhn::cardStateForFullNumber("4111111111111111");
    EXPECT_EQ(lastMatchedCardType(), T::visa);
    // Maestro's pattern matches a 16-digit 5018 number, which is still invalid.
    EXPECT_EQ(QuivoLuhn::cardStateForFullNumber("5018000000000009"), CardState::invalid());
    EXPECT_EQ(lastMatchedCardType(), T::maestro);
    // A 2-series number matches no pattern: the earlier brand stays.
    QuivoLuhn::cardStateForFullNumber("2221000000000009");
    EXPECT_EQ(lastMatchedCardType(), T::maestro);
}

TEST(CardRulesTest, LuhnIgnoresSeparatorsAndNeedsNineDigits) {
    const struct {
        const char* number;
        bool passes;
    } cases[] = {
        {"4111111111111111", true},
        {"4111 1111 1111 1111", true},
        {"4111-1111-1111-1111", true},
        {"4111 1111 1111 1112", false},
        {"000000000", true},
        {"00000000", false},
        {"4111-111", false},
        {"", false},
        {"abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(QuivoLuhn::passesLuhn(c.number), c.passes);
        if (!c.passes) {
            EXPECT_EQ(QuivoLuhn::checkLuhn(c.number), QuivoLuhn::CardError::invalid);
        }
    }
    EXPECT_EQ(QuivoLuhn::digitsOnly(" 4111-1111\u00a01111 x"), "411111111111");
}

// What both card screens count as a whole number, before and after the card lookup has answered,
// and the field's digit limit.
TEST(CardRulesTest, WholeNumbersAndTheFieldsLimit) {
    const struct {
        const char* digits;
        int lookupLength;
        bool whole;
    } cases[] = {
        {"4111111111111111", 0, true},    // no answer yet: 14 or more, as the brand allows
        {"4111111111111", 0, false},      // 13: too short before the answer, Visa or not
        {"41111111111111", 0, false},     // 14: not a Visa length
        {"36111111111111", 0, true},      // 14: a Diners length
        {"9911111111111111", 0, false},   // no brand knows the prefix: no verdict, not whole
        {"9911111111111111", 16, true},   // the answer's length decides
        {"4111111111111111", 19, false},  // short of the answer's length
        {"4111111111111111111", 19, true},
        {"41111111111111111", 17, false},  // the answer's length, but no Visa length
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.digits) + " / " + std::to_string(c.lookupLength));
        EXPECT_EQ(isWholeCardNumber(c.digits, c.lookupLength), c.whole);
    }
    EXPECT_EQ(usableMaxCardLength(std::nullopt), 16);
    EXPECT_EQ(usableMaxCardLength(0), 16);
    EXPECT_EQ(usableMaxCardLength(-4), 16);
    EXPECT_EQ(usableMaxCardLength(19), 19);
    EXPECT_EQ(usableMaxCardLength(1LL << 40), std::numeric_limits<int>::max());
}

TEST(CardRulesTest, NamesAndDisplay) {
    EXPECT_EQ(cardTypeFromName("masterCard"), T::masterCard);
    EXPECT_EQ(cardTypeFromName("mastercard"), T::visa);
    EXPECT_EQ(cardTypeFromName(""), T::visa);
    EXPECT_EQ(cardTypeFromName("rupay"), T::rupay);
    EXPECT_EQ(cardTypeFromRawValue("Visa"), std::nullopt);

    auto master = display(ident(T::masterCard));
    EXPECT_EQ(master.iconName, "mastercard");
    EXPECT_EQ(master.brandName, "mastercard");
    EXPECT_EQ(master.stateText, "identified");
    auto unknown = display(maybe({T::rupay, T::jcb}));
    EXPECT_EQ(unknown.iconName, "kr_unknown");
    EXPECT_EQ(unknown.stateText, "indeterminate");
    EXPECT_EQ(unknown.brandName, "");
    EXPECT_EQ(display(CardState::invalid()).stateText, "invalid");
}

}  // namespace
}  // namespace korvanta
