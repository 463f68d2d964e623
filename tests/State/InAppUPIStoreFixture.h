// InAppUPIStoreFixture: the standard user defaults and keychain moved to files of the test's own.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "kit/Keychain.h"
#include "kit/TempFolder.h"
#include "kit/UserDefaults.h"

namespace korvanta::testing {

class InAppUPIStoreFixture : public ::testing::Test {
  protected:
    void SetUp() override { useStores(folder_.path()); }
    // Flushes before the paths are reset, so pending values go to the test's own file. A test that
    // depends on the write asserts synchronize() itself.
    void TearDown() override {
        (void)kit::UserDefaults::standard()->synchronize();
        kit::UserDefaults::setStandardPath(std::nullopt);
        kit::Keychain::setStandardPath(std::nullopt);
    }

    // The two names must match defaultsFile() and keychainFile(), which tests open directly.
    static void useStores(const std::filesystem::path& folder) {
        kit::UserDefaults::setStandardPath(folder / "defaults.json");
        kit::Keychain::setStandardPath(folder / "keychain.json");
    }

    std::filesystem::path defaultsFile() const { return folder_ / "defaults.json"; }
    std::filesystem::path keychainFile() const { return folder_ / "keychain.json"; }

    // Empty when the file cannot be opened, so a search for absent text proves something only
    // after a successful synchronize().
    static std::string contentsOf(const std::filesystem::path& file) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Built before SetUp() and destroyed after TearDown(), so the stores never point at a folder
    // already gone.
    TempFolder folder_;
};

}  // namespace korvanta::testing
