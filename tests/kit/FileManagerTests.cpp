// File operations: atomic writes with their mode, listing, copying and removal with errors as
// values, and the temporary folder override.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

#include "TempFolder.h"
#include "kit/FileManager.h"

using namespace korvanta::kit;
namespace fs = std::filesystem;

namespace {

TEST(FileManagerTest, AtomicWriteReplacesContentsWithTheGivenMode) {
    korvanta::testing::TempFolder folder;
    fs::path file = folder / "keys.json";
    ASSERT_TRUE(FileManager::writeAtomically(file, "first", 0600).ok());
    ASSERT_TRUE(FileManager::writeAtomically(file, bytesOf("second\0x"), 0640).ok());
    EXPECT_EQ(textOf(FileManager::readBytes(file).valueOr(Bytes{})), "second");

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()).valueOr({}), std::vector<fs::path>{file});

    auto intoMissingFolder = FileManager::writeAtomically(folder / "no/such/file", "x");
    ASSERT_FALSE(intoMissingFolder.ok());
    EXPECT_EQ(intoMissingFolder.error().code, ENOENT);
}

TEST(FileManagerTest, ListCopyAndRemoveReportFailures) {
    korvanta::testing::TempFolder folder;
    ASSERT_TRUE(FileManager::createDirectory(folder / "tree/sub").ok());
    ASSERT_TRUE(FileManager::writeBytes(folder / "tree/sub/b.jpg", "b").ok());
    ASSERT_TRUE(FileManager::writeBytes(folder / "tree/.a", "a").ok());

    EXPECT_EQ(FileManager::contentsOfDirectory(folder / "tree").valueOr({}),
              (std::vector<fs::path>{folder / "tree/.a", folder / "tree/sub"}));
    EXPECT_FALSE(FileManager::contentsOfDirectory(folder / "missing").ok());

    ASSERT_TRUE(FileManager::copyItem(folder / "tree", folder / "copy").ok());
    EXPECT_EQ(textOf(FileManager::readBytes(folder / "copy/sub/b.jpg").valueOr(Bytes{})), "b");
    auto onto = FileManager::copyItem(folder / "tree/.a", folder / "copy/.a");
    ASSERT_FALSE(onto.ok());
    EXPECT_EQ(onto.error().code, EEXIST);

    ASSERT_TRUE(FileManager::removeItem(folder / "tree").ok());
    EXPECT_FALSE(FileManager::fileExists(folder / "tree"));
    auto again = FileManager::removeItem(folder / "tree");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ENOENT);
    EXPECT_FALSE(FileManager::readBytes(folder / "tree/.a").ok());
}

TEST(FileManagerTest, TemporaryFolderIsTheOverrideElseTmpdir) {
    korvanta::testing::TempFolder folder;
    const char* saved = std::getenv("TMPDIR");
    std::optional<std::string> previous = saved ? std::optional<std::string>(saved) : std::nullopt;

    setenv("TMPDIR", folder.path().c_str(), 1);
    EXPECT_EQ(FileManager::temporaryDirectory(), folder.path());
    setenv("TMPDIR", (folder / "missing").c_str(), 1);
    EXPECT_EQ(FileManager::temporaryDirectory(), fs::path("/tmp"));
    FileManager::setTemporaryDirectory(folder / "override");
    EXPECT_EQ(FileManager::temporaryDirectory(), folder / "override");
    FileManager::setTemporaryDirectory(std::nullopt);

    if (previous) {
        setenv("TMPDIR", previous->c_str(), 1);
    } else {
        unsetenv("TMPDIR");
    }
}

}  // namespace
