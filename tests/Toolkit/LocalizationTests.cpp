// Tests of the stored language, the choice of string table and the text lookup.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "korvanta/Toolkit/LanguageCode.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"

namespace korvanta {
namespace {

TEST(LanguageCodeTest, CodesMapBothWaysExactly) {
    const char* codes[] = {"en", "hi", "mr", "bn", "gu", "ta", "te", "kn"};
    for (size_t i = 0; i < allLanguageCodes.size(); ++i) {
        EXPECT_EQ(rawValue(allLanguageCodes[i]), codes[i]);
        EXPECT_EQ(languageCode(codes[i]), allLanguageCodes[i]);
    }
    for (const char* other : {"fr", "EN", " en", ""}) EXPECT_EQ(languageCode(other), std::nullopt) << other;
}

class LocalizationTest : public testing::LanguageFixture {
  protected:
    void SetUp() override {
        LanguageFixture::SetUp();
        writeTable("en", {{"YES", "Yes"}, {"DONE", "Done"}});
        writeTable("hi", {{"YES", "हाँ"}});
        useResources();
    }
};

TEST_F(LocalizationTest, StoredCodeChoosesTheTableAndUnknownCodesGetEnglish) {
    Localization localization;
    EXPECT_EQ(localization.currentLanguageKey, "kr_currentLanguage");
    // Nothing stored yet.
    EXPECT_EQ(localization.languageBundle()->bundlePath(), resources() / "en.lproj");
    EXPECT_EQ(localized("YES"), "Yes");

    localization.setLanguage(LanguageCode::hindi);
    EXPECT_EQ(kit::UserDefaults::standard()->stringForKey("kr_currentLanguage"), "hi");
    EXPECT_EQ(localization.languageBundle()->bundlePath(), resources() / "hi.lproj");
    EXPECT_EQ(localized("YES"), "हाँ");
    // Missing from Hindi: the key itself, although English has it.
    EXPECT_EQ(localized("DONE"), "DONE");

    // A code without a folder (one of the eight, or any other text) falls back to English.
    for (const char* code : {"fr", "ta", ""}) {
        setStoredLanguage(code);
        EXPECT_EQ(localization.languageBundle()->bundlePath(), resources() / "en.lproj") << code;
        EXPECT_EQ(localized("DONE"), "Done") << code;
    }
}

TEST_F(LocalizationTest, WithoutAnEnglishFolderTheFrameworkBundleIsUsed) {
    std::filesystem::remove_all(resources() / "en.lproj");
    setStoredLanguage("fr");
    EXPECT_EQ(Localization().languageBundle()->bundlePath(), resources());
    EXPECT_EQ(localized("YES"), "YES");
}

// The shipped tables: every key this code looks up has a text of its own in every language.
TEST(ShippedTablesTest, ToolkitKeysHaveTextsInEveryLanguage) {
    auto main = kit::Bundle::main();
    for (LanguageCode code : allLanguageCodes) {
        auto folder = main->pathForResource(rawValue(code), "lproj");
        ASSERT_TRUE(folder) << rawValue(code);
        auto bundle = kit::Bundle::atPath(*folder);
        for (const char* key :
             {"LANGUAGE", "CARDS", "CREDIT_CARD", "DEBIT_CARD", "NETBANKING", "WALLET", "PAYLATER",
              "CASHCARD", "MOBILEPAYMENT", "UPI", "BHARATQR", "EMI", "NEFT_RTGS"}) {
            auto table = bundle->stringsTable("Localizable");
            ASSERT_TRUE(table.ok()) << rawValue(code);
            EXPECT_TRUE((*table)->count(key)) << rawValue(code) << ": " << key;
        }
    }
}

}  // namespace
}  // namespace korvanta
