// File operations: atomic writes with their mode, listing, copying and removal with errors as
// values, and the private temporary folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TempFolder.h"
#include "kit/FileManager.h"

using namespace korvanta::kit;
namespace fs = std::filesystem;

namespace {

TEST(FileManagerTest, AtomicWriteReplacesContentsWithTheGivenMode) {
    korvanta::testing::TempFolder folder;
    fs::path file = folder / "keys.json";
    ASSERT_TRUE(FileManager::writeAtomically(file, "first", 0600).ok());
    // The literal holds a NUL after "second", and the text read back stops before it. The mode
    // differs from the first write's 0600, so the check below shows that the replacing write's
    // mode wins.
    ASSERT_TRUE(FileManager::writeAtomically(file, bytesOf("second\0x"), 0640).ok());
    EXPECT_EQ(textOf(FileManager::readBytes(file).valueOr(Bytes{})), "second");

    struct stat info {};
    ASSERT_EQ(stat(file.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    // The target is the sole entry left, so replacing it leaves no helper file behind in the
    // folder.
    EXPECT_EQ(FileManager::contentsOfDirectory(folder.path()).valueOr({}), std::vector<fs::path>{file});

    // Missing parent folders are not created by a write; the system's error code comes back in the
    // result.
    auto intoMissingFolder = FileManager::writeAtomically(folder / "no/such/file", "x");
    ASSERT_FALSE(intoMissingFolder.ok());
    EXPECT_EQ(intoMissingFolder.error().code, ENOENT);
}

TEST(FileManagerTest, ListCopyAndRemoveReportFailures) {
    korvanta::testing::TempFolder folder;
    ASSERT_TRUE(FileManager::createDirectory(folder / "tree/sub").ok());
    ASSERT_TRUE(FileManager::writeBytes(folder / "tree/sub/b.jpg", "b").ok());
    ASSERT_TRUE(FileManager::writeBytes(folder / "tree/.a", "a").ok());

    // Only direct children are listed, dot files included: "b.jpg" inside "sub" is absent. The
    // comparison depends on order, with ".a" before "sub".
    EXPECT_EQ(FileManager::contentsOfDirectory(folder / "tree").valueOr({}),
              (std::vector<fs::path>{folder / "tree/.a", folder / "tree/sub"}));
    EXPECT_FALSE(FileManager::contentsOfDirectory(folder / "missing").ok());

    ASSERT_TRUE(FileManager::copyItem(folder / "tree", folder / "copy").ok());
    EXPECT_EQ(textOf(FileManager::readBytes(folder / "copy/sub/b.jpg").valueOr(Bytes{})), "b");
    // The folder copy above already made "copy/.a", so copying onto it is refused with EEXIST
    // instead of overwriting.
    auto onto = FileManager::copyItem(folder / "tree/.a", folder / "copy/.a");
    ASSERT_FALSE(onto.ok());
    EXPECT_EQ(onto.error().code, EEXIST);

    ASSERT_TRUE(FileManager::removeItem(folder / "tree").ok());
    EXPECT_FALSE(FileManager::fileExists(folder / "tree"));
    // Removing something already gone is an error here, unlike std::filesystem::remove_all, which
    // just returns a count of zero.
    auto again = FileManager::removeItem(folder / "tree");
    ASSERT_FALSE(again.ok());
    EXPECT_EQ(again.error().code, ENOENT);
    EXPECT_FALSE(FileManager::readBytes(folder / "tree/.a").ok());
}

// Sets TMPDIR for one test and puts the previous value back.
class ScopedTmpdir {
  public:
    explicit ScopedTmpdir(const fs::path& folder) {
        // The value is copied into a string because the pointer from getenv may no longer be valid
        // after setenv changes the variable.
        if (const char* saved = std::getenv("TMPDIR")) previous_ = saved;
        setenv("TMPDIR", folder.c_str(), 1);
    }
    ~ScopedTmpdir() {
        if (previous_) {
            setenv("TMPDIR", previous_->c_str(), 1);
        } else {
            // TMPDIR was not set before, so it is removed again; setting it to an empty string
            // would be a different state.
            unsetenv("TMPDIR");
        }
    }

  private:
    std::optional<std::string> previous_;
};

// Uses lstat so that a symbolic link fails the directory test even when it leads to a private
// folder. The mode must be exactly 0700, and the owner the effective user.
bool isPrivate(const fs::path& folder) {
    struct stat info {};
    return lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 0777) == 0700;
}

TEST(FileManagerTest, TemporaryFolderIsTheOverrideElseAPrivateFolderInTmpdir) {
    korvanta::testing::TempFolder folder;
    const std::string owner = "korvanta-" + std::to_string(geteuid());
    {
        ScopedTmpdir tmpdir(folder.path());
        EXPECT_EQ(FileManager::temporaryDirectory(), folder / owner);
        EXPECT_TRUE(isPrivate(folder / owner));
    }
    {
        // TMPDIR names a folder that does not exist, so the choice falls back to /tmp with the
        // same per-user name.
        ScopedTmpdir tmpdir(folder / "missing");
        EXPECT_EQ(FileManager::temporaryDirectory(), fs::path("/tmp") / owner);
        FileManager::setTemporaryDirectory(folder / "override");
        EXPECT_EQ(FileManager::temporaryDirectory(), folder / "override");
        // The override is held by FileManager, not by this scope, so it must be cleared by hand or
        // later tests would still get it.
        FileManager::setTemporaryDirectory(std::nullopt);
    }
}

TEST(FileManagerTest, TemporaryFolderThatOthersCouldReachIsNotUsed) {
    const std::string owner = "korvanta-" + std::to_string(geteuid());
    struct Case {
        const char* name;
        // Puts an obstacle at the path the temporary folder would normally take, before
        // FileManager is asked for it. The second folder serves as the target of the link case.
        std::function<void(const fs::path& place, const fs::path& elsewhere)> plant;
    };
    std::vector<Case> cases = {
        {"a link to another folder",
         [](auto& place, auto& elsewhere) { fs::create_directory_symlink(elsewhere, place); }},
        {"a folder open to others",
         [](auto& place, auto&) {
             fs::create_directory(place);
             // Folder creation is subject to the umask, which usually strips write access for
             // others; chmod sets the open mode regardless.
             chmod(place.c_str(), 0777);
         }},
        {"a file", [](auto& place, auto&) { std::ofstream(place) << "x"; }},
    };
    // Only root can give a folder away.
    if (geteuid() == 0)
        cases.push_back({"another user's folder", [](auto& place, auto&) {
                             fs::create_directory(place);
                             // With mode 0700 the owner is the one thing wrong with this folder,
                             // so the case tests the ownership check alone.
                             chmod(place.c_str(), 0700);
                             ASSERT_EQ(chown(place.c_str(), 65534, 65534), 0);
                         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        korvanta::testing::TempFolder base, elsewhere;
        c.plant(base / owner, elsewhere.path());
        // Declared after the two folders, so it is destroyed first and TMPDIR is restored while
        // they still exist.
        ScopedTmpdir tmpdir(base.path());

        const fs::path used = FileManager::temporaryDirectory();
        EXPECT_NE(used, base / owner);
        // The replacement is a sibling of the refused path, still inside TMPDIR, and not the /tmp
        // fallback used when TMPDIR is missing.
        EXPECT_EQ(used.parent_path(), base.path());
        EXPECT_TRUE(isPrivate(used));
        EXPECT_EQ(FileManager::temporaryDirectory(), used);  // the same for the rest of the run
        // Matters for the link case: nothing may have been created through the link in the folder
        // it leads to.
        EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    }
}

}  // namespace
