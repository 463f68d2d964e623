// The font registry: unknown faces give nothing, registered faces resolve by PostScript and full
// name, registering again is a reported no-op, and the system font is always there.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kit/Font.h"
#include "kit/TextLayout.h"

using namespace korvanta::kit;

namespace {

const std::string kOpenSansDir = "/usr/share/fonts/truetype/open-sans/";

TEST(FontTest, FacesResolveOnlyAfterRegistration) {
    FontRegistry::shared().resetForTesting();
    EXPECT_FALSE(Font::named("NoSuchFace-Bold", 14));
    // Installed on the machine, but not registered by this process.
    EXPECT_FALSE(Font::named("OpenSans-Bold", 14));

    for (const char* file : {"OpenSans-Regular.ttf", "OpenSans-Semibold.ttf", "OpenSans-Bold.ttf"}) {
        auto r = FontRegistry::shared().registerFile(kOpenSansDir + file);
        ASSERT_EQ(r.outcome, FontRegistry::Outcome::registered) << file << ": " << r.error;
    }
    struct Case {
        const char* name;
        const char* postScript;
        FontWeight weight;
    };
    for (const Case& c : {Case{"OpenSans", "OpenSans", FontWeight::regular},
                          Case{"OpenSans-Semibold", "OpenSans-Semibold", FontWeight::semibold},
                          Case{"OpenSans-Bold", "OpenSans-Bold", FontWeight::bold},
                          Case{"Open Sans Semibold", "OpenSans-Semibold", FontWeight::semibold}}) {
        auto font = Font::named(c.name, 16);
        ASSERT_TRUE(font) << c.name;
        EXPECT_EQ(font->name(), c.postScript);
        EXPECT_EQ(font->weight(), c.weight) << c.name;
        EXPECT_EQ(font->size(), 16);
        EXPECT_EQ(font->family(), "Open Sans");
        EXPECT_FALSE(font->isSystem());
    }
    EXPECT_FALSE(Font::named("NoSuchFace-Bold", 14));
}

TEST(FontTest, RegisteringTwiceIsReportedAndChangesNothing) {
    auto& registry = FontRegistry::shared();
    (void)registry.registerFile(kOpenSansDir + "OpenSans-Bold.ttf");
    unsigned before = registry.generation();
    size_t faces = registry.faces().size();
    auto again = registry.registerFile(kOpenSansDir + "OpenSans-Bold.ttf");
    EXPECT_EQ(again.outcome, FontRegistry::Outcome::alreadyRegistered);
    ASSERT_EQ(again.faces.size(), 1u);
    EXPECT_EQ(again.faces[0].postScriptName, "OpenSans-Bold");
    EXPECT_EQ(registry.generation(), before);
    EXPECT_EQ(registry.faces().size(), faces);
}

TEST(FontTest, OnlyFilesTheMachineLacksAreAddedToFontconfig) {
    // Text laid out once: fontconfig's configuration is made, so registration can tell copies apart.
    EXPECT_GT(measureText("Aa", Font::system(14)).width, 0);
    FontRegistry::shared().resetForTesting();
    const auto folder =
        std::filesystem::temp_directory_path() / ("korvanta-fonts-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    // A link to the machine's own file, as the bundle has; a copy of one, as a built bundle has; and a
    // file only this process knows (a copy with one table's checksum changed, which no reader checks).
    std::filesystem::create_symlink(kOpenSansDir + "OpenSans-Regular.ttf", folder / "OpenSans.ttf");
    std::filesystem::copy_file(kOpenSansDir + "OpenSans-Semibold.ttf", folder / "OpenSans-Semibold.ttf");
    std::filesystem::copy_file(kOpenSansDir + "OpenSans-Bold.ttf", folder / "OpenSans-Bold.ttf");
    {
        std::fstream bold(folder / "OpenSans-Bold.ttf", std::ios::in | std::ios::out | std::ios::binary);
        bold.seekg(16);  // the first table record's checksum
        const char byte = static_cast<char>(bold.get() ^ 0xFF);
        bold.seekp(16);
        bold.put(byte);
    }
    struct Case {
        const char* file;
        const char* postScript;
        const char* fullName;
    };
    for (const Case& c : {Case{"OpenSans.ttf", "OpenSans", "Open Sans"},
                          Case{"OpenSans-Semibold.ttf", "OpenSans-Semibold", "Open Sans Semibold"},
                          Case{"OpenSans-Bold.ttf", "OpenSans-Bold", "Open Sans Bold"}}) {
        auto r = FontRegistry::shared().registerFile((folder / c.file).string());
        ASSERT_EQ(r.outcome, FontRegistry::Outcome::registered) << c.file;
        ASSERT_EQ(r.faces.size(), 1u);
        EXPECT_EQ(r.faces[0].postScriptName, c.postScript);
        EXPECT_EQ(r.faces[0].fullName, c.fullName);
        EXPECT_EQ(r.faces[0].family, "Open Sans");
        EXPECT_EQ(r.faces[0].file, (folder / c.file).string());
    }

    // Layout hands the registered files to fontconfig.
    EXPECT_GT(measureText("Aa", *Font::named("OpenSans-Bold", 14)).width, 0);
    std::vector<std::string> added;
    if (const FcFontSet* set = FcConfigGetFonts(FcConfigGetCurrent(), FcSetApplication))
        for (int i = 0; i < set->nfont; ++i) {
            FcChar8* file = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                added.emplace_back(reinterpret_cast<const char*>(file));
        }
    EXPECT_EQ(added, std::vector<std::string>{(folder / "OpenSans-Bold.ttf").string()});
    EXPECT_GT(measureText("Aa", *Font::named("OpenSans", 14)).width, 0);
    EXPECT_GT(measureText("Aa", *Font::named("OpenSans-Semibold", 14)).width, 0);

    FontRegistry::shared().resetForTesting();
    std::filesystem::remove_all(folder);
}

TEST(FontTest, MissingOrBrokenFilesFailQuietly) {
    auto missing = FontRegistry::shared().registerFile("/nonexistent/OpenSans.ttf");
    EXPECT_EQ(missing.outcome, FontRegistry::Outcome::failed);
    EXPECT_FALSE(missing.error.empty());

    auto path = std::filesystem::temp_directory_path() / "korvanta-not-a-font.ttf";
    std::ofstream(path) << "not a font";
    auto broken = FontRegistry::shared().registerFile(path.string());
    std::filesystem::remove(path);
    EXPECT_EQ(broken.outcome, FontRegistry::Outcome::failed);
}

TEST(FontTest, SystemFontKeepsSizeAndWeight) {
    Font font = Font::system(20, FontWeight::bold);
    EXPECT_TRUE(font.isSystem());
    EXPECT_EQ(font.size(), 20);
    EXPECT_EQ(font.weight(), FontWeight::bold);
    EXPECT_EQ(font.description(), "System-bold 20");
    EXPECT_EQ(font.withSize(12.5).description(), "System-bold 12.5");
}

// Each script of the checkout's languages that none of the machine's families draws gets a line naming
// it, what its languages' text shows instead and the faces that would draw it; either of a script's
// families is enough, and other families of the same script are not the kit's. "●" and "✕", which of
// the kit's faces only DejaVu Sans draws, get a line of their own when Latin text has another face.
TEST(FontTest, ScriptsAndSignsWithoutAFaceAreNamed) {
    const std::vector<std::string> indian = {"Devanagari", "Bengali", "Gujarati",
                                             "Kannada",    "Tamil",   "Telugu"};
    std::vector<std::string> noto = {"Open Sans", "Noto Sans"}, lohit = {"DejaVu Sans"};
    for (const auto& script : indian) {
        noto.push_back("Noto Sans " + script);
        lohit.push_back("Lohit " + script);
    }
    std::vector<std::string> notoAndDejaVu = noto;
    notoAndDejaVu.push_back("DejaVu Sans");
    const auto scripts = [](std::vector<std::string> names) {
        for (auto& name : names) name = "draws the " + name + " script";
        return names;
    };
    const std::string signs = "no font face on this machine draws \"●\" and \"✕\", so they show as boxes";
    std::vector<std::string> everyScript = scripts(indian);
    everyScript.insert(everyScript.begin(), "draws the Latin script");
    struct Case {
        const char* name;
        std::vector<std::string> families;
        std::vector<std::string> lines;  // a part of each line, in order
    };
    const std::vector<Case> cases = {
        {"every Noto face and DejaVu Sans", notoAndDejaVu, {}},
        {"DejaVu Sans and the Lohit faces", lohit, {}},
        {"every Noto face", noto, {signs}},
        {"no face at all", {}, everyScript},
        {"Latin and Tamil only",
         {"Open Sans", "Noto Sans", "Lohit Tamil"},
         {signs, "Devanagari script", "Bengali script", "Gujarati script", "Kannada script",
          "Telugu script"}},
        {"other families of a script",
         {"Noto Sans", "Noto Serif Tamil", "Noto Sans Tamil UI", "Noto Sans Devanagari"},
         {signs, "Bengali script", "Gujarati script", "Kannada script", "Tamil script", "Telugu script"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto lines = scriptsWithoutFace(c.families);
        ASSERT_EQ(lines.size(), c.lines.size());
        for (size_t i = 0; i < lines.size(); ++i)
            EXPECT_NE(lines[i].find(c.lines[i]), std::string::npos) << lines[i];
    }
    // Latin text without its faces still has the bundle's Open Sans: only the signs it lacks are boxes,
    // "₹" not when a face of an Indian script draws it.
    const auto latin = scriptsWithoutFace({"Open Sans", "Lohit Tamil"})[0];
    EXPECT_NE(
        latin.find("English text is drawn in the bundle's Open Sans, which lacks \"₹\", \"●\" and \"✕\": "
                   "\"●\" and \"✕\" show as boxes (a face of an Indian script draws \"₹\"); install "
                   "DejaVu Sans (Debian's fonts-dejavu-core)"),
        std::string::npos)
        << latin;
    EXPECT_EQ(latin.find("English text shows as boxes"), std::string::npos) << latin;
    const auto bare = scriptsWithoutFace({"Open Sans"})[0];
    EXPECT_NE(bare.find("which lacks \"₹\", \"●\" and \"✕\": they show as boxes;"), std::string::npos)
        << bare;
    const auto lines = scriptsWithoutFace({"Noto Sans", "DejaVu Sans"});
    ASSERT_EQ(lines.size(), indian.size());
    EXPECT_NE(lines[0].find("so Hindi and Marathi text shows as boxes"), std::string::npos) << lines[0];
    EXPECT_NE(lines[4].find("Noto Sans Tamil (Debian's fonts-noto-core) or Lohit Tamil"), std::string::npos)
        << lines[4];
}

}  // namespace
