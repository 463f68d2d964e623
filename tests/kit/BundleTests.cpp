// The resources bundle: finding resources, language sub-bundles, string tables with their
// fall-backs, the info file, and where the main bundle comes from.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "TempFolder.h"
#include "kit/Bundle.h"

using namespace korvanta::kit;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, so a nested file such as Images.bundle/visa.jpg needs no
// set-up of its own. The stream is a temporary that closes at the end of the statement, so the
// text is in the file before a test reads it.
void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Every test gets a fresh folder with two languages, a nested bundle, an info file and a faulty
// table, so no test sees files written by another.
class BundleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        write(dir / "Info.json", R"({"CFBundleShortVersionString": "1.0", "CFBundleVersion": 7})");
        write(dir / "Images.bundle" / "visa.jpg", "jpeg");
        write(dir / "en.lproj" / "Localizable.strings",
              "\"PAY_NOW\" = \"Pay Now\";\n\"LANGUAGE\" = \"Language\";\n");
        write(dir / "hi.lproj" / "Localizable.strings", "/* Hindi */\n\"PAY_NOW\" = \"अभी भुगतान करें\";\n");
        write(dir / "Broken.strings", "\"A\" = \"a\";\n\"B\" = \"b\"\n");
    }

    // Must stay above dir: members are initialised in the order they are declared, and dir refers
    // to the path this object owns.
    korvanta::testing::TempFolder folder;
    const fs::path& dir = folder.path();
};

TEST_F(BundleTest, FindsResourcesInsideItsFolderOnly) {
    auto bundle = Bundle::atPath(dir);
    ASSERT_TRUE(bundle);
    // The expected paths start from bundlePath() and not from dir, so the test does not depend on
    // both spelling the folder alike.
    EXPECT_EQ(bundle->pathForResource("Info", "json"), bundle->bundlePath() / "Info.json");
    EXPECT_EQ(bundle->pathForResource("hi", "lproj"), bundle->bundlePath() / "hi.lproj");
    EXPECT_EQ(bundle->pathForResource("Images.bundle", ""), bundle->bundlePath() / "Images.bundle");
    // Names that must find nothing: a missing folder, a file asked for without its extension, an
    // empty name, and separators or ".." in either part. Images.bundle/visa.jpg does exist on
    // disk, yet a name may not reach into a nested folder; that takes a bundle of its own, as
    // below. Only the first entry spells out std::pair, and the rest take their type from it.
    for (auto [name, type] : {std::pair{"fr", "lproj"},
                              {"Info", ""},
                              {"", "json"},
                              {"..", ""},
                              {"../x", "strings"},
                              {"Images.bundle/visa", "jpg"},
                              {"Info", "json/.."}}) {
        EXPECT_EQ(bundle->pathForResource(name, type), std::nullopt) << name << "." << type;
    }

    auto images = Bundle::atPath(*bundle->pathForResource("Images", "bundle"));
    ASSERT_TRUE(images);
    EXPECT_TRUE(images->pathForResource("visa", "jpg").has_value());
    EXPECT_FALSE(Bundle::atPath(dir / "Info.json"));
    EXPECT_FALSE(Bundle::atPath(dir / "missing"));
}

TEST_F(BundleTest, LanguageSubBundleLooksUpItsOwnTable) {
    auto main = Bundle::atPath(dir);
    auto hindi = Bundle::atPath(*main->pathForResource("hi", "lproj"));
    ASSERT_TRUE(hindi);
    EXPECT_EQ(hindi, Bundle::atPath(dir / "hi.lproj"));  // one object per folder
    EXPECT_EQ(hindi->localizedString("PAY_NOW", "", "Localizable"), "अभी भुगतान करें");
    // No fall-back to English for a key missing in this language.
    EXPECT_EQ(hindi->localizedString("LANGUAGE"), "LANGUAGE");
    // A non-empty default replaces the key as the answer; an empty one, as passed for "A" in the
    // broken table below, counts as no default.
    EXPECT_EQ(hindi->localizedString("LANGUAGE", "Default"), "Default");
    EXPECT_EQ(Bundle::atPath(dir / "en.lproj")->localizedString("LANGUAGE"), "Language");
    // The main folder has no table of its own.
    EXPECT_EQ(main->localizedString("PAY_NOW"), "PAY_NOW");
    EXPECT_FALSE(main->stringsTable("Localizable").ok());
}

TEST_F(BundleTest, BrokenTableGivesNothingButTheFallBacks) {
    auto bundle = Bundle::atPath(dir);
    auto table = bundle->stringsTable("Broken");
    ASSERT_FALSE(table.ok());
    EXPECT_NE(table.error().message.find("line 3"), std::string::npos) << table.error().message;
    // "A" stands on a well-formed line before the error, so getting the key back and not "a" shows
    // that one bad entry rejects the whole table.
    EXPECT_EQ(bundle->localizedString("A", "", "Broken"), "A");  // not half a table
    EXPECT_EQ(bundle->localizedString("A", "fallback", "Broken"), "fallback");
}

TEST_F(BundleTest, InfoValuesAreTextsFromInfoJson) {
    auto bundle = Bundle::atPath(dir);
    EXPECT_EQ(bundle->infoValue("CFBundleShortVersionString"), "1.0");
    EXPECT_EQ(bundle->infoValue("CFBundleVersion"), std::nullopt);  // a number, not a text
    EXPECT_EQ(bundle->infoValue("Missing"), std::nullopt);
    // The language folder has no Info.json, and the value is not borrowed from the folder around
    // it.
    EXPECT_EQ(Bundle::atPath(dir / "hi.lproj")->infoValue("CFBundleShortVersionString"), std::nullopt);
}

TEST_F(BundleTest, MainBundleFolderComesFromEnvironmentThenSettingThenDefault) {
    const char* saved = std::getenv("KORVANTA_RESOURCES");
    // Copied into a string before the first unsetenv, since changing the environment may
    // invalidate the pointer getenv returned.
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;
    unsetenv("KORVANTA_RESOURCES");

    fs::path defaultFolder = Bundle::mainResourcesPath();
    EXPECT_EQ(defaultFolder.filename(), "resources");

    Bundle::setMainResourcesPath(dir / "hi.lproj");
    EXPECT_EQ(Bundle::main()->localizedString("PAY_NOW"), "अभी भुगतान करें");

    // The setting still names hi.lproj here, so the English text proves that the environment wins
    // and that main() looks at it again on each of these calls.
    setenv("KORVANTA_RESOURCES", (dir / "en.lproj").c_str(), 1);
    EXPECT_EQ(Bundle::main()->localizedString("PAY_NOW"), "Pay Now");

    // A folder that does not exist still outranks the setting: falling back to hi.lproj would give
    // the Hindi text and not the key.
    setenv("KORVANTA_RESOURCES", (dir / "missing").c_str(), 1);
    auto missing = Bundle::main();
    ASSERT_TRUE(missing);  // never null, finds nothing
    EXPECT_EQ(missing->localizedString("PAY_NOW"), "PAY_NOW");

    unsetenv("KORVANTA_RESOURCES");
    Bundle::setMainResourcesPath(std::nullopt);
    EXPECT_EQ(Bundle::mainResourcesPath(), defaultFolder);
    if (previous) setenv("KORVANTA_RESOURCES", previous->c_str(), 1);
}

// Runs on the real main bundle and not on a temporary folder. Comparing whole sets catches both a
// key missing from a language and one that is not in the list.
TEST(ShippedBundleTest, EveryLanguageTableParsesWithExactlyTheListedKeys) {
    auto main = Bundle::main();
    std::ifstream list(main->bundlePath() / "strings-keys.txt");
    ASSERT_TRUE(list) << main->bundlePath();
    std::set<std::string> keys;
    for (std::string line; std::getline(list, line);) {
        if (!line.empty()) keys.insert(line);
    }
    ASSERT_FALSE(keys.empty());
    for (const char* code : {"en", "hi", "mr", "bn", "gu", "ta", "te", "kn"}) {
        auto folder = main->pathForResource(code, "lproj");
        ASSERT_TRUE(folder) << code;
        auto table = Bundle::atPath(*folder)->stringsTable("Localizable");
        // Has to come before the double dereference below, which reaches through the result and
        // then through the table pointer it holds.
        ASSERT_TRUE(table.ok()) << code << ": " << table.error().message;
        std::set<std::string> found;
        for (const auto& entry : **table) found.insert(entry.first);
        EXPECT_EQ(found, keys) << code;
    }
}

}  // namespace
