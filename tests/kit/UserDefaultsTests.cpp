// The persistent store: values survive a reopen with their types, the file is private and written
// atomically, and a corrupt or unwritable file never breaks the store.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "PlantedFifo.h"
#include "ReadFile.h"
#include "TempFolder.h"
#include "kit/UserDefaults.h"

using namespace korvanta::kit;
namespace fs = std::filesystem;

namespace {

using korvanta::testing::readFile;

class UserDefaultsTest : public ::testing::Test {
  protected:
    korvanta::testing::TempFolder folder;
    fs::path file = folder / "config/korvanta/defaults.json";
};

TEST_F(UserDefaultsTest, ValuesSurviveAReopenWithTheirTypes) {
    const Bytes data{0x00, 0x7B, 0xFF, 0x22};
    const nlohmann::json record = {{"banks", nlohmann::json::array()}, {"code", 0}};
    {
        UserDefaults store(file);
        store.setString("kr_currentLanguage", "hi");
        store.setString("QUIVO_UPI_NPCI_TOKEN", "");
        store.setBool("flag", true);
        store.setInteger("big", INT64_MIN);
        store.setInteger("count", 12);
        store.setDouble("ratio", 2.5);
        store.setData("lastlistkeysModel", data);
        store.setJson("record", record);
        store.setString("gone", "soon");
        store.removeObject("gone");
        store.setString("kr_currentLanguage", "bn");  // replaces
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.stringForKey("kr_currentLanguage"), "bn");
    EXPECT_EQ(reopened.stringForKey("QUIVO_UPI_NPCI_TOKEN"), "");  // stored empty is not absent
    EXPECT_EQ(reopened.boolForKey("flag"), true);
    EXPECT_EQ(reopened.integerForKey("big"), INT64_MIN);
    EXPECT_EQ(reopened.integerForKey("count"), 12);
    EXPECT_EQ(reopened.doubleForKey("ratio"), 2.5);
    EXPECT_EQ(reopened.doubleForKey("count"), 12.0);
    EXPECT_EQ(reopened.dataForKey("lastlistkeysModel"), data);
    EXPECT_EQ(reopened.jsonForKey("record"), record);
    EXPECT_FALSE(reopened.hasKey("gone"));

    // A getter of another type finds nothing.
    EXPECT_EQ(reopened.integerForKey("kr_currentLanguage"), std::nullopt);
    EXPECT_EQ(reopened.stringForKey("lastlistkeysModel"), std::nullopt);
    EXPECT_EQ(reopened.dataForKey("record"), std::nullopt);
    EXPECT_EQ(reopened.boolForKey("count"), std::nullopt);
    EXPECT_EQ(reopened.integerForKey("ratio"), std::nullopt);
}

TEST_F(UserDefaultsTest, FileIsPrivateAndReplacedWholeWithNoTemporaryLeftBehind) {
    UserDefaults store(file);
    store.setString("a", "1");
    store.setString("b", "2");
    ASSERT_TRUE(store.synchronize().ok());
    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(file.parent_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    std::vector<fs::path> entries(fs::directory_iterator(file.parent_path()), fs::directory_iterator());
    EXPECT_EQ(entries, std::vector<fs::path>{file});
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"a", "1"}, {"b", "2"}}));
}

TEST_F(UserDefaultsTest, OnlyARealChangeRewritesTheFile) {
    // A marker put in the file by hand stays until the store writes the file again. (Inode numbers
    // cannot tell: a file system may hand a freed one to the next replacement.)
    const std::string marker = "written by the test\n";
    UserDefaults store(file);
    store.setString("kr_currentLanguage", "en");
    store.setInteger("count", 1);
    store.setDouble("zero", 0.0);
    store.setJson("record", {{"n", 1}});
    ASSERT_TRUE(store.synchronize().ok());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << marker;

    store.setString("kr_currentLanguage", "en");
    store.setInteger("count", 1);
    store.setDouble("zero", 0.0);
    store.setJson("record", {{"n", 1}});
    store.removeObject("absent");
    ASSERT_TRUE(store.synchronize().ok());
    EXPECT_EQ(readFile(file), marker);

    // Equal as JSON numbers but not the same entry: each is stored and read back as what it now is.
    store.setDouble("count", 1.0);
    store.setDouble("zero", -0.0);
    store.setJson("record", {{"n", 1.0}});
    ASSERT_TRUE(store.synchronize().ok());
    EXPECT_NE(readFile(file), marker);
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.integerForKey("count"), std::nullopt);
    EXPECT_TRUE(std::signbit(*reopened.doubleForKey("zero")));
    EXPECT_TRUE(reopened.jsonForKey("record")->at("n").is_number_float());
}

TEST(UserDefaultsExitTest, PendingChangesReachTheDiskWhenTheProcessExits) {
    // The child is a fresh run of this test (not a fork, whose queues would have no threads); it
    // finds the parent's file in the environment.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    constexpr const char* kVariable = "KORVANTA_TEST_EXIT_DEFAULTS";
    std::optional<korvanta::testing::TempFolder> folder;
    fs::path file;
    if (const char* inherited = std::getenv(kVariable)) {
        file = inherited;
    } else {
        folder.emplace();
        file = *folder / "defaults.json";
        setenv(kVariable, file.c_str(), 1);
    }
    EXPECT_EXIT(
        {
            // Never destroyed: only the exit itself can write it.
            auto* store = new UserDefaults(file);
            store->setString("kr_currentLanguage", "ta");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    unsetenv(kVariable);
    EXPECT_EQ(UserDefaults(file).stringForKey("kr_currentLanguage"), "ta");
}

TEST_F(UserDefaultsTest, CorruptFileGivesAnEmptyStoreReplacedOnNextWrite) {
    // A value nested far too deep would overflow the stack of the next write (or copy) of the store.
    std::string deep = "{\"a\": {\"json\": ";
    for (int i = 0; i < 100000; ++i) deep += "[{\"k\":";
    deep += "1";
    for (int i = 0; i < 100000; ++i) deep += "}]";
    deep += "}}";
    const std::string corrupt[] = {
        "", "{", "[1, 2]", "null", "\"text\"", "\xFF\xFE{}", "{\"a\": 1} trailing", deep};
    for (const auto& text : corrupt) {
        fs::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << text;
        UserDefaults store(file);
        EXPECT_FALSE(store.hasKey("a")) << text.substr(0, 40);
        store.setString("fresh", "yes");
        ASSERT_TRUE(store.synchronize().ok()) << text.substr(0, 40);
        EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"fresh", "yes"}}))
            << text.substr(0, 40);
    }

    // Entries in forms this store never writes are dropped; the rest survive.
    std::ofstream(file, std::ios::binary)
        << R"({"bad_data": {"data": "xyz"}, "bad_list": [1], "bad_null": null, "ok": "kept", "other": {"x": 1}})";
    UserDefaults store(file);
    EXPECT_EQ(store.stringForKey("ok"), "kept");
    for (const char* key : {"bad_data", "bad_list", "bad_null", "other"})
        EXPECT_FALSE(store.hasKey(key)) << key;
}

// A FIFO is no store file: reading it would hang the caller until someone wrote to it.
TEST_F(UserDefaultsTest, AFIFOInPlaceOfTheFileIsNeitherWaitedOnNorReadAndTheNextWriteReplacesIt) {
    fs::create_directories(file.parent_path());
    korvanta::testing::PlantedFifo fifo(file, R"({"kr_currentLanguage": "ta"})");
    ASSERT_TRUE(fifo.planted());
    std::optional<UserDefaults> store;
    ASSERT_TRUE(fifo.returnsInTime([&] { store.emplace(file); }));
    EXPECT_FALSE(store->hasKey("kr_currentLanguage"));
    EXPECT_TRUE(fifo.unread());

    store->setString("fresh", "yes");
    ASSERT_TRUE(store->synchronize().ok());
    EXPECT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(nlohmann::json::parse(readFile(file)), (nlohmann::json{{"fresh", "yes"}}));
}

TEST_F(UserDefaultsTest, JSONValuesNestedBeyondTheLimitAreNotStored) {
    auto nestedArrays = [](int depth) {
        nlohmann::json value = 1;
        for (int i = 0; i < depth; ++i) value = nlohmann::json::array({std::move(value)});
        return value;
    };
    {
        UserDefaults store(file);
        store.setJson("deepest", nestedArrays(64));
        store.setJson("too deep", nestedArrays(65));
        EXPECT_FALSE(store.hasKey("too deep"));
    }
    UserDefaults reopened(file);
    EXPECT_EQ(reopened.jsonForKey("deepest"), nestedArrays(64));
}

TEST_F(UserDefaultsTest, UnwritableFileKeepsValuesInMemoryAndReportsOnSynchronize) {
    std::ofstream(folder / "blocker") << "a file where a folder should be";
    UserDefaults store(folder / "blocker" / "defaults.json");
    store.setString("kr_currentLanguage", "ta");
    EXPECT_EQ(store.stringForKey("kr_currentLanguage"), "ta");
    auto synced = store.synchronize();
    ASSERT_FALSE(synced.ok());
    EXPECT_NE(synced.error().message.find("blocker"), std::string::npos) << synced.error().message;

    UserDefaults fine(file);
    fine.setBool("x", false);
    EXPECT_TRUE(fine.synchronize().ok());
}

TEST_F(UserDefaultsTest, StandardStoreLivesInTheConfigFolderUnlessMoved) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    setenv("XDG_CONFIG_HOME", (folder / "xdg").c_str(), 1);
    UserDefaults::setStandardPath(std::nullopt);
    EXPECT_EQ(UserDefaults::standardPath(), folder / "xdg/korvanta/defaults.json");

    UserDefaults::setStandardPath(file);
    auto standard = UserDefaults::standard();
    EXPECT_EQ(standard, UserDefaults::standard());
    standard->setString("kr_currentLanguage", "kn");
    EXPECT_EQ(UserDefaults(file).stringForKey("kr_currentLanguage"), "kn");

    UserDefaults::setStandardPath(std::nullopt);
    EXPECT_EQ(UserDefaults::standard()->path(), folder / "xdg/korvanta/defaults.json");
    if (previous) {
        setenv("XDG_CONFIG_HOME", previous->c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

}  // namespace
