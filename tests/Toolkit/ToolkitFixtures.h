// ToolkitFixtures: a framework bundle and a user-defaults store of the test's own.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "kit/Bundle.h"
#include "kit/TempFolder.h"
#include "kit/UserDefaults.h"

namespace korvanta::testing {

// Debian's Open Sans faces (fonts-open-sans), which the font tests register or copy.
inline const std::filesystem::path kDebianFonts = "/usr/share/fonts/truetype/open-sans";

// Points the framework bundle at an empty folder of the test and the standard user defaults at a
// file of the test; both are restored afterwards.
class BundleFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        if (const char* env = getenv("KORVANTA_RESOURCES")) savedEnvironment_ = env;
        unsetenv("KORVANTA_RESOURCES");
        std::filesystem::create_directories(resources());
        kit::UserDefaults::setStandardPath(folder_ / "defaults.json");
    }
    void TearDown() override {
        kit::Bundle::setMainResourcesPath(std::nullopt);
        kit::UserDefaults::setStandardPath(std::nullopt);
        if (savedEnvironment_) setenv("KORVANTA_RESOURCES", savedEnvironment_->c_str(), 1);
    }

    std::filesystem::path resources() const { return folder_ / "resources"; }
    void useResources() { kit::Bundle::setMainResourcesPath(resources()); }

    TempFolder folder_;

  private:
    std::optional<std::string> savedEnvironment_;
};

class LanguageFixture : public BundleFixture {
  protected:
    // Writes "<code>.lproj/Localizable.strings" with the given pairs.
    void writeTable(const std::string& code,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
        auto dir = resources() / (code + ".lproj");
        std::filesystem::create_directories(dir);
        std::ofstream out(dir / "Localizable.strings");
        for (const auto& [key, text] : entries) out << '"' << key << "\" = \"" << text << "\";\n";
    }
    void setStoredLanguage(const std::string& code) {
        kit::UserDefaults::standard()->setString("kr_currentLanguage", code);
    }
};

}  // namespace korvanta::testing
