// Tests of the bundle's font registration and of the lookup with its system-font fallback.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "kit/Font.h"
#include "kit/Label.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"

namespace korvanta {
namespace {

using testing::kDebianFonts;

// Checks bundled font registration against the process-wide font registry, and the lookup that
// answers with a system font where a face is not registered. The registry outlives a test, so the
// fixture empties it before and after each one; otherwise a face registered earlier would hide a
// missing file. A test first fills the resources folder, then makes it the bundle with
// useResources(), then registers, and last reads fonts through openSansFont or the registry
// itself.
class FontRegistrationTest : public testing::BundleFixture {
  protected:
    void SetUp() override {
        BundleFixture::SetUp();
        kit::FontRegistry::shared().resetForTesting();
    }
    void TearDown() override {
        kit::FontRegistry::shared().resetForTesting();
        BundleFixture::TearDown();
    }
};

TEST(AppFontWeightTest, NamesAndFallbacksFollowTheWeight) {
    struct Case {
        AppFontWeight weight;
        const char* raw;
        const char* face;
        kit::FontWeight system;
    };
    for (const Case& c :
         {Case{AppFontWeight::regular, "", "OpenSans", kit::FontWeight::regular},
          Case{AppFontWeight::semibold, "Semibold", "OpenSans-Semibold", kit::FontWeight::semibold},
          Case{AppFontWeight::bold, "Bold", "OpenSans-Bold", kit::FontWeight::bold}}) {
        EXPECT_EQ(rawValue(c.weight), c.raw);
        EXPECT_EQ(openSansFontName(c.weight), c.face);
        EXPECT_EQ(fallbackFont(c.weight, 13), kit::Font::system(13, c.system));
    }
}

TEST_F(FontRegistrationTest, ShippedBundleRegistersTheThreeFacesOnce) {
    // The bundle of the source tree, whose font files come from Debian's fonts-open-sans.
    kit::Bundle::setMainResourcesPath(std::nullopt);
    // Registration has to come before the lookups below, which would otherwise get system fonts
    // and fail the isSystem() check.
    CustomFontRegistrar::registerBundledFonts();
    for (auto weight : {AppFontWeight::regular, AppFontWeight::semibold, AppFontWeight::bold}) {
        auto font = openSansFont(weight, 14);
        EXPECT_FALSE(font.isSystem()) << openSansFontName(weight);
        EXPECT_EQ(font.name(), openSansFontName(weight));
        EXPECT_EQ(font.size(), 14);
    }
    // A second checkout in the same process registers nothing.
    unsigned generation = kit::FontRegistry::shared().generation();
    // The registry's generation serves as the evidence: if the second call had registered a face
    // again, the number would no longer match the one saved before it.
    CustomFontRegistrar::registerBundledFonts();
    EXPECT_EQ(kit::FontRegistry::shared().generation(), generation);
}

TEST_F(FontRegistrationTest, MissingFilesLeaveLabelsWithTheSystemFontOfTheSameSizeAndWeight) {
    // Only the bold face is in this bundle.
    std::filesystem::create_symlink(kDebianFonts / "OpenSans-Bold.ttf", resources() / "OpenSans-Bold.ttf");
    useResources();
    CustomFontRegistrar::registerBundledFonts();

    // Each label gets its own size, so a fallback that mixed up sizes or weights would show:
    // regular and semibold must come back as system fonts of 14 and 16, bold as the real face at
    // 18.
    kit::Label regular, semibold, bold;
    regular.setFont(openSansFont(AppFontWeight::regular, 14));
    semibold.setFont(openSansFont(AppFontWeight::semibold, 16));
    bold.setFont(openSansFont(AppFontWeight::bold, 18));
    EXPECT_EQ(regular.font(), kit::Font::system(14, kit::FontWeight::regular));
    EXPECT_EQ(semibold.font(), kit::Font::system(16, kit::FontWeight::semibold));
    EXPECT_EQ(bold.font().name(), "OpenSans-Bold");
    EXPECT_EQ(bold.font().size(), 18);
}

TEST_F(FontRegistrationTest, FaceTheHostAlreadyHasIsNotRegisteredAgain) {
    // The host registered its own copy of the regular face from another file.
    auto ownCopy = folder_ / "HostOpenSans.ttf";
    std::filesystem::copy_file(kDebianFonts / "OpenSans-Regular.ttf", ownCopy);
    ASSERT_EQ(kit::FontRegistry::shared().registerFile(ownCopy.string()).outcome,
              kit::FontRegistry::Outcome::registered);
    // The bundle offers the same face under a different path, so the file path recorded in the
    // registry tells which of the two registrations holds the name.
    std::filesystem::create_symlink(kDebianFonts / "OpenSans-Regular.ttf", resources() / "OpenSans.ttf");
    useResources();

    CustomFontRegistrar::registerFont("OpenSans", "ttf");
    auto face = kit::FontRegistry::shared().face("OpenSans");
    ASSERT_TRUE(face);
    EXPECT_EQ(face->file, ownCopy.string());
}

}  // namespace
}  // namespace korvanta
