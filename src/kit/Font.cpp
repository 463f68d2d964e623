// Font: faces from the registry, the system font, and registration through fontconfig.
#include "kit/Font.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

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

// The faces text may fall back to, by family: the sans-serif face of Latin text, digits and "₹", and
// the faces that draw the scripts of the checkout's languages (Devanagari for Hindi and Marathi,
// Bengali, Gujarati, Kannada, Tamil, Telugu) where a machine has them. Whatever files hold them are
// found in the font folders at run time; families the machine lacks are simply absent.
constexpr const char* kFallbackFamilies[] = {
    "Noto Sans",       "DejaVu Sans",        "Noto Sans Devanagari", "Lohit Devanagari",  "Noto Sans Bengali",
    "Lohit Bengali",   "Noto Sans Gujarati", "Lohit Gujarati",       "Noto Sans Kannada", "Lohit Kannada",
    "Noto Sans Tamil", "Lohit Tamil",        "Noto Sans Telugu",     "Lohit Telugu",
};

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
    std::string families;
    for (const char* family : kFallbackFamilies) families += "<family>" + xmlEscaped(family) + "</family>";
    // The machine's Open Sans too, so that the bundle's links to it are known as they are.
    std::string accepted = "<pattern><patelt name=\"family\"><string>Open Sans</string></patelt></pattern>";
    for (const char* family : kFallbackFamilies)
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

}  // namespace

void useTextConfiguration() {
    static const bool done = [] {
        if (FcConfig* config = makeConfiguration()) {
            (void)FcConfigSetCurrent(config);
            FcConfigDestroy(config);  // the current configuration holds its own reference
        }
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
    filesForFontconfig_.push_back(path);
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
