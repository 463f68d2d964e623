// Tests of the payment-type and option-code tables.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "korvanta/Toolkit/MainModel.h"

namespace korvanta {
namespace {

// Checks two lookups of the shared model: from a payment-type word to an option code, and from an
// option code to a title in the stored language. The first needs no setup and answers an unknown
// word with an empty string. The second reads string tables, so its test writes small English and
// Hindi ones and stores a language before each group of lookups.
TEST(MainModelTest, PaymentTypeWordsMapToOptionCodesExactly) {
    const std::pair<const char*, const char*> cases[] = {
        {"creditcard", "OPTCRDC"},
        {"debitcard", "OPTDBCRD"},
        {"card", "OPTCRDC|OPTDBCRD"},
        {"netbanking", "OPTNBK"},
        {"wallet", "OPTWLT"},
        {"paytm", "OPTWLT"},
        {"paylater", "OPTPL"},
        {"cashcard", "OPTCASHC"},
        {"mobilepayments", "OPTMOBP"},
        {"upi", "OPTUPI"},
        {"bharatqr", "OPTBQR"},
        {"emi", "OPTEMI"},
        {"neft", "OPTNEFT"},
        {"all", "ALL"},
        {"all-upi", "ALL-"},
        {"xall-y", "ALL-"},
        {"all-", "ALL-"},
        // The caller normalises; the table itself compares exactly.
        {"CreditCard", ""},
        {"mobilepayment", ""},
        {"allupi", ""},
        {" upi", ""},
        {"", ""},
        {"ALL-UPI", ""},
    };
    // The bare word all gives ALL, while all- inside a longer word gives ALL-, as xall-y shows;
    // allupi lacks the hyphen and matches nothing.
    for (const auto& [word, code] : cases)
        EXPECT_EQ(MainModel::shared().optionCode(word), code) << '"' << word << '"';
}

class MainModelTitleTest : public testing::LanguageFixture {};

TEST_F(MainModelTitleTest, OptionCodesTitleThroughTheChosenLanguage) {
    writeTable("en", {{"CARDS", "Cards"}, {"NETBANKING", "Net Banking"}, {"NEFT_RTGS", "NEFT/RTGS"}});
    writeTable("hi", {{"CARDS", "कार्ड"}});
    useResources();

    setStoredLanguage("en");
    EXPECT_EQ(MainModel::shared().titleKey("OPTCRDC|OPTDBCRD"), "Cards");
    EXPECT_EQ(MainModel::shared().titleKey("OPTNBK"), "Net Banking");
    // A code with no title gives an empty string, unlike a titled code whose text is missing.
    EXPECT_EQ(MainModel::shared().titleKey("OPTIVRS"), "");
    EXPECT_EQ(MainModel::shared().titleKey("optnbk"), "");

    setStoredLanguage("hi");
    EXPECT_EQ(MainModel::shared().titleKey("OPTCRDC|OPTDBCRD"), "कार्ड");
    // Missing from the chosen table: the key itself, not the English text.
    EXPECT_EQ(MainModel::shared().titleKey("OPTNEFT"), "NEFT_RTGS");
}

}  // namespace
}  // namespace korvanta
