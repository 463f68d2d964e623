// Font: faces from the registry, the system font, and registration through fontconfig.
#include "kit/Font.h"

#include <fcntl.h>
#include <fontconfig/fontconfig.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unordered_map>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

int cssWeight(FontWeight weight) {
    switch (weight) {
        case FontWeight::light:
            return 300;
        case FontWeight::regular:
            return 400;
        case FontWeight::medium:
            return 500;
        case FontWeight::semibold:
            return 600;
        case FontWeight::bold:
            return 700;
    }
    return 400;
}

std::string_view weightName(FontWeight weight) {
    switch (weight) {
        case FontWeight::light:
            return "light";
        case FontWeight::regular:
            return "regular";
        case FontWeight::medium:
            return "medium";
        case FontWeight::semibold:
            return "semibold";
        case FontWeight::bold:
            return "bold";
    }
    return "regular";
}

namespace {

FontWeight nearestWeight(int css) {
    if (css <= 350) return FontWeight::light;
    if (css <= 450) return FontWeight::regular;
    if (css <= 550) return FontWeight::medium;
    if (css <= 650) return FontWeight::semibold;
    return FontWeight::bold;
}

std::string patternString(FcPattern* p, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, 0, &value) == FcResultMatch && value)
        return reinterpret_cast<const char*>(value);
    return {};
}

FontFace faceFromPattern(FcPattern* p, const std::string& file) {
    FontFace face;
    face.postScriptName = patternString(p, FC_POSTSCRIPT_NAME);
    face.fullName = patternString(p, FC_FULLNAME);
    face.family = patternString(p, FC_FAMILY);
    face.file = file;
    double weight = FC_WEIGHT_REGULAR;
    if (FcPatternGetDouble(p, FC_WEIGHT, 0, &weight) != FcResultMatch) {
        int w = FC_WEIGHT_REGULAR;
        if (FcPatternGetInteger(p, FC_WEIGHT, 0, &w) == FcResultMatch) weight = w;
    }
    face.weight = static_cast<int>(FcWeightToOpenTypeDouble(weight));
    int slant = FC_SLANT_ROMAN;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) == FcResultMatch) face.italic = slant != FC_SLANT_ROMAN;
    return face;
}

std::string formatSize(double size) {
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, size);
    return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

}  // namespace

std::optional<Font> Font::named(std::string_view name, double size) {
    auto face = FontRegistry::shared().face(name);
    if (!face) return std::nullopt;
    Font font;
    font.name_ = face->postScriptName;
    font.family_ = face->family;
    font.size_ = size;
    font.cssWeight_ = face->weight;
    font.weight_ = nearestWeight(face->weight);
    font.italic_ = face->italic;
    return font;
}

Font Font::system(double size, FontWeight weight) {
    Font font;
    font.name_ = "System";
    font.family_ = "sans-serif";
    font.size_ = size;
    font.weight_ = weight;
    font.cssWeight_ = kit::cssWeight(weight);
    font.system_ = true;
    return font;
}

Font Font::withSize(double size) const {
    Font copy = *this;
    copy.size_ = size;
    return copy;
}

std::string Font::description() const {
    if (system_) return "System-" + std::string(weightName(weight_)) + " " + formatSize(size_);
    return name_ + " " + formatSize(size_);
}

namespace {

// The faces text may fall back to, by script: the sans-serif face of Latin text, digits and "₹" (of
// which DejaVu Sans alone also draws the "●" and "✕" that Open Sans lacks), and
// the faces that draw the scripts of the checkout's languages (Devanagari for Hindi and Marathi,
// Bengali, Gujarati, Kannada, Tamil, Telugu) where a machine has them, each script's families in the
// order they are preferred. Whatever files hold them are found in the font folders at run time;
// families the machine lacks are simply absent.
struct ScriptFaces {
    const char* script;
    const char* languages;
    std::array<const char*, 2> families;
};
constexpr ScriptFaces kScriptFaces[] = {
    {"Latin", "English", {"Noto Sans", "DejaVu Sans"}},
    {"Devanagari", "Hindi and Marathi", {"Noto Sans Devanagari", "Lohit Devanagari"}},
    {"Bengali", "Bengali", {"Noto Sans Bengali", "Lohit Bengali"}},
    {"Gujarati", "Gujarati", {"Noto Sans Gujarati", "Lohit Gujarati"}},
    {"Kannada", "Kannada", {"Noto Sans Kannada", "Lohit Kannada"}},
    {"Tamil", "Tamil", {"Noto Sans Tamil", "Lohit Tamil"}},
    {"Telugu", "Telugu", {"Noto Sans Telugu", "Lohit Telugu"}},
};

std::vector<const char*> fallbackFamilies() {
    std::vector<const char*> out;
    for (const auto& script : kScriptFaces)
        out.insert(out.end(), script.families.begin(), script.families.end());
    return out;
}

std::string xmlEscaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '&')
            out += "&amp;";
        else if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}

// A configuration of this process's own: the machine's font folders read through their caches, only
// the fallback families and the registered files in it, and the rendering settings the text is
// measured and drawn with. Loading and running the machine's whole configuration (dozens of files,
// every family alias) costs more than the checkout's first screen.
FcConfig* makeConfiguration() {
    const auto fallback = fallbackFamilies();
    std::string families;
    for (const char* family : fallback) families += "<family>" + xmlEscaped(family) + "</family>";
    // The machine's Open Sans too, so that the bundle's links to it are known as they are.
    std::string accepted = "<pattern><patelt name=\"family\"><string>Open Sans</string></patelt></pattern>";
    for (const char* family : fallback)
        accepted +=
            "<pattern><patelt name=\"family\"><string>" + xmlEscaped(family) + "</string></patelt></pattern>";
    const std::string xml =
        "<?xml version=\"1.0\"?><fontconfig>"
        "<dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
        "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
        "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>"
        "<cachedir>~/.fontconfig</cachedir>"
        "<selectfont><acceptfont>" +
        accepted +
        "</acceptfont>"
        "<rejectfont><pattern></pattern></rejectfont></selectfont>"
        // Any family without a generic name falls back to sans-serif, and that to the faces above.
        "<match target=\"pattern\"><test qual=\"all\" name=\"family\" compare=\"not_eq\">"
        "<string>sans-serif</string></test><edit name=\"family\" mode=\"append_last\">"
        "<string>sans-serif</string></edit></match>"
        "<alias><family>sans-serif</family><prefer>" +
        families +
        "</prefer></alias>"
        "<match target=\"pattern\"><edit name=\"antialias\" mode=\"append\"><bool>true</bool></edit>"
        "<edit name=\"hinting\" mode=\"append\"><bool>true</bool></edit>"
        "<edit name=\"hintstyle\" mode=\"append\"><const>hintslight</const></edit>"
        "<edit name=\"lcdfilter\" mode=\"append\"><const>lcddefault</const></edit></match>"
        // A bold asked of a family with no bold face is drawn emboldened.
        "<match target=\"font\"><test name=\"weight\" compare=\"less_eq\"><const>medium</const></test>"
        "<test target=\"pattern\" name=\"weight\" compare=\"more_eq\"><const>bold</const></test>"
        "<edit name=\"embolden\" mode=\"assign\"><bool>true</bool></edit>"
        "<edit name=\"weight\" mode=\"assign\"><const>bold</const></edit></match>"
        "</fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (!config) return nullptr;
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcTrue) ||
        !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// The machine's faces of the text configuration, by file size, kept as the configuration is made so
// that registration can read them without fontconfig's lock.
using MachineFaces = std::unordered_multimap<std::uintmax_t, FontFace>;  // the face's file is the machine's

struct TextConfigurationState {
    std::mutex mutex;
    std::condition_variable made;
    enum class Stage { none, making, made } stage = Stage::none;
    MachineFaces machineFaces;  // written once, before the stage becomes made
};

TextConfigurationState& textConfigurationState() {
    static NoDestructor<TextConfigurationState> state;
    return *state;
}

MachineFaces machineFacesOf(FcConfig* config) {
    MachineFaces faces;
    const FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcChar8* file = nullptr;
        int index = 0;
        FcBool variable = FcFalse;
        if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file ||
            FcPatternGetInteger(p, FC_INDEX, 0, &index) != FcResultMatch || index != 0 ||
            (FcPatternGetBool(p, FC_VARIABLE, 0, &variable) == FcResultMatch && variable))
            continue;
        const std::string path = reinterpret_cast<const char*>(file);
        std::error_code ec;
        const auto size = std::filesystem::file_size(path, ec);
        auto face = faceFromPattern(p, path);
        if (!ec && !face.postScriptName.empty()) faces.emplace(size, std::move(face));
    }
    return faces;
}

// Every family name of the configuration's faces.
std::vector<std::string> familiesOf(FcConfig* config) {
    std::vector<std::string> families;
    const FcFontSet* set = FcConfigGetFonts(config, FcSetSystem);
    for (int i = 0; set && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        for (int n = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, n, &family) == FcResultMatch; ++n)
            if (family) families.emplace_back(reinterpret_cast<const char*>(family));
    }
    return families;
}

// Text of a script without its face is laid out as boxes, narrower or wider than its letters, which
// no screen shows anywhere as it should: said once, a line for each such script.
void reportScriptsWithoutFace(const std::vector<std::string>& families) {
    static std::atomic<bool> reported{false};
    const auto lines = scriptsWithoutFace(families);
    if (lines.empty() || reported.exchange(true)) return;
    std::string text;
    for (const auto& line : lines) text += line + "\n";
    std::fputs(text.c_str(), stderr);
}

// Whether two font files of one size hold the same font: the same table directory, whose records
// give each table's place, length and checksum. Reading the directory alone keeps this far cheaper
// than reading either font.
bool sameFont(const std::string& a, const std::string& b) {
    auto head = [](const std::string& path, std::array<unsigned char, 4096>& bytes) -> size_t {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return 0;
        const ssize_t n = ::pread(fd, bytes.data(), bytes.size(), 0);
        ::close(fd);
        return n > 0 ? static_cast<size_t>(n) : 0;
    };
    std::array<unsigned char, 4096> x{}, y{};
    const size_t n = head(a, x);
    if (n < 12 || head(b, y) != n || std::memcmp(x.data(), y.data(), n) != 0) return false;
    const uint32_t tag = uint32_t(x[0]) << 24 | uint32_t(x[1]) << 16 | uint32_t(x[2]) << 8 | x[3];
    const size_t tables = size_t(x[4]) << 8 | x[5];
    const bool sfnt = tag == 0x00010000 || tag == 0x74727565 /* true */ || tag == 0x4F54544F /* OTTO */;
    return sfnt && tables > 0 && 12 + 16 * tables <= n;
}

// The machine's face of which `path` is a copy (same size, same table directory; a font collection or a
// variable font is never taken for one). The copy draws exactly as the machine's face, which fontconfig
// holds already, so handing it to fontconfig would only read the file once more; its names come from
// the machine's face, read once already.
std::optional<FontFace> machineTwin(const std::string& path) {
    auto& state = textConfigurationState();
    {
        // Registration waits only for a configuration another thread is making already.
        std::unique_lock lock(state.mutex);
        state.made.wait(lock, [&] { return state.stage != TextConfigurationState::Stage::making; });
        if (state.stage != TextConfigurationState::Stage::made) return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec) return std::nullopt;
    // Never written again once made, so read without the lock.
    auto [begin, end] = state.machineFaces.equal_range(size);
    for (auto it = begin; it != end; ++it) {
        if (!sameFont(path, it->second.file)) continue;
        FontFace face = it->second;
        face.file = path;
        return face;
    }
    return std::nullopt;
}

}  // namespace

std::vector<std::string> scriptsWithoutFace(const std::vector<std::string>& families) {
    const auto present = [&](std::string_view family) {
        return std::find(families.begin(), families.end(), family) != families.end();
    };
    const auto drawn = [&](const ScriptFaces& script) {
        return std::any_of(script.families.begin(), script.families.end(), present);
    };
    // Every face of an Indian script draws "₹"; of the kit's faces only DejaVu Sans draws "●" and "✕",
    // which Open Sans lacks too.
    static_assert(std::string_view(kScriptFaces[0].script) == "Latin");
    const bool rupeeDrawn = std::any_of(std::begin(kScriptFaces) + 1, std::end(kScriptFaces), drawn);
    const bool signsDrawn = present("DejaVu Sans");
    std::vector<std::string> lines;
    for (const auto& script : kScriptFaces) {
        const bool latin = std::string_view(script.script) == "Latin";
        if (drawn(script)) {
            if (latin && !signsDrawn)
                lines.push_back(
                    "Korvanta Checkout: no font face on this machine draws \"●\" and \"✕\", so they show "
                    "as boxes; install DejaVu Sans (Debian's fonts-dejavu-core).");
            continue;
        }
        // Latin text still has the bundle's Open Sans, which every configuration holds; only the
        // signs it lacks are left without a face. An Indian script has no face at all.
        if (latin) {
            lines.push_back(
                std::string("Korvanta Checkout: no system font face draws the Latin script on this "
                            "machine, so ") +
                script.languages +
                " text is drawn in the bundle's Open Sans, which lacks \"₹\", \"●\" and \"✕\": " +
                (rupeeDrawn ? "\"●\" and \"✕\" show as boxes (a face of an Indian script draws \"₹\")"
                            : "they show as boxes") +
                "; install DejaVu Sans (Debian's fonts-dejavu-core), which draws the three of them.");
            continue;
        }
        lines.push_back(std::string("Korvanta Checkout: no face draws the ") + script.script +
                        " script on this machine, so " + script.languages + " text shows as boxes; install " +
                        script.families[0] + " (Debian's fonts-noto-core) or " + script.families[1] + ".");
    }
    return lines;
}

void useTextConfiguration() {
    static const bool done = [] {
        auto& state = textConfigurationState();
        // Registration waiting for this configuration is let go however its making ends; should it
        // end in an exception, the next call makes it again.
        struct Publish {
            TextConfigurationState& state;
            MachineFaces faces;
            TextConfigurationState::Stage stage = TextConfigurationState::Stage::none;
            ~Publish() {
                {
                    std::lock_guard lock(state.mutex);
                    state.machineFaces = std::move(faces);
                    state.stage = stage;
                }
                state.made.notify_all();
            }
        } publish{state, {}};
        {
            std::lock_guard lock(state.mutex);
            state.stage = TextConfigurationState::Stage::making;
        }
        if (FcConfig* config = makeConfiguration()) {
            (void)FcConfigSetCurrent(config);
            publish.faces = machineFacesOf(config);
            reportScriptsWithoutFace(familiesOf(config));
            FcConfigDestroy(config);  // the current configuration holds its own reference
        }
        publish.stage = TextConfigurationState::Stage::made;
        return true;
    }();
    (void)done;
}

std::mutex& fontconfigMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}

FontRegistry& FontRegistry::shared() {
    static NoDestructor<FontRegistry> registry;
    return *registry;
}

FontRegistry::Registration FontRegistry::registerFile(const std::string& path) {
    Registration result;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        result.error = "no font file at " + path;
        return result;
    }
    // A copy of a face the machine holds is known by the machine's face, and fontconfig has it already.
    if (auto twin = machineTwin(path)) {
        result.faces.push_back(std::move(*twin));
        return record(std::move(result), std::nullopt);
    }
    // Read the file's faces first, so that a second registration of the same faces is a no-op.
    FcFontSet* set = FcFontSetCreate();
    int count = 0;
    const auto* file = reinterpret_cast<const FcChar8*>(path.c_str());
    FcFreeTypeQueryAll(file, static_cast<unsigned>(-1), nullptr, &count, set);
    for (int i = 0; i < set->nfont; ++i) {
        auto face = faceFromPattern(set->fonts[i], path);
        if (!face.postScriptName.empty()) result.faces.push_back(std::move(face));
    }
    FcFontSetDestroy(set);
    if (result.faces.empty()) {
        result.error = "not a font file: " + path;
        return result;
    }

    return record(std::move(result), path);
}

FontRegistry::Registration FontRegistry::record(Registration result,
                                                std::optional<std::string> fileForFontconfig) {
    std::lock_guard lock(mutex_);
    auto known = [this](const FontFace& f) {
        return std::any_of(faces_.begin(), faces_.end(),
                           [&](const FontFace& g) { return g.postScriptName == f.postScriptName; });
    };
    if (std::all_of(result.faces.begin(), result.faces.end(), known)) {
        result.outcome = Outcome::alreadyRegistered;
        return result;
    }
    for (auto& f : result.faces)
        if (!known(f)) faces_.push_back(f);
    if (fileForFontconfig) filesForFontconfig_.push_back(std::move(*fileForFontconfig));
    ++generation_;
    result.outcome = Outcome::registered;
    return result;
}

void FontRegistry::applyToFontconfig() {
    std::vector<std::string> files;
    {
        std::lock_guard lock(mutex_);
        files.swap(filesForFontconfig_);
    }
    // A file the machine's own fonts already include (the bundle may link to the system's copy) is
    // known to fontconfig as it is; adding it again would only read it once more.
    useTextConfiguration();
    FcConfig* config = FcConfigGetCurrent();
    auto isSystemFont = [config](const std::string& file) {
        std::error_code ec;
        const auto real = std::filesystem::canonical(file, ec);
        if (ec) return false;
        const FcFontSet* system = FcConfigGetFonts(config, FcSetSystem);
        for (int i = 0; system && i < system->nfont; ++i) {
            FcChar8* path = nullptr;
            if (FcPatternGetString(system->fonts[i], FC_FILE, 0, &path) == FcResultMatch && path &&
                real == reinterpret_cast<const char*>(path))
                return true;
        }
        return false;
    };
    // The file was read as a font already; should fontconfig still refuse it, its text draws in a
    // fallback face, as text in any face missing from the machine does.
    for (const auto& file : files)
        if (!isSystemFont(file))
            (void)FcConfigAppFontAddFile(config, reinterpret_cast<const FcChar8*>(file.c_str()));
}

std::optional<FontFace> FontRegistry::face(std::string_view name) const {
    std::lock_guard lock(mutex_);
    for (const auto& f : faces_)
        if (f.postScriptName == name) return f;
    for (const auto& f : faces_)
        if (f.fullName == name) return f;
    return std::nullopt;
}

std::vector<FontFace> FontRegistry::faces() const {
    std::lock_guard lock(mutex_);
    return faces_;
}

unsigned FontRegistry::generation() const {
    std::lock_guard lock(mutex_);
    return generation_;
}

void FontRegistry::resetForTesting() {
    std::lock_guard fontconfig(fontconfigMutex());
    std::lock_guard lock(mutex_);
    FcConfigAppFontClear(FcConfigGetCurrent());
    faces_.clear();
    filesForFontconfig_.clear();
    ++generation_;
}

}  // namespace korvanta::kit
