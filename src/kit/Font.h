// Font: a face and a point size, and the process's registry of font faces.
//
// A face is found by its PostScript name ("OpenSans-Bold") or its full name ("Open Sans Bold"),
// and only once it has been registered with FontRegistry: a face the system happens to have
// installed does not count, so lookups behave the same on every machine. The system font is always
// available and is drawn with the platform's sans-serif family.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

enum class FontWeight { light, regular, medium, semibold, bold };

// The CSS/OpenType number of a weight (regular 400, semibold 600, bold 700, ...).
int cssWeight(FontWeight weight);
std::string_view weightName(FontWeight weight);

struct FontFace {
    std::string postScriptName;  // "OpenSans-Semibold"
    std::string fullName;        // "Open Sans Semibold"
    std::string family;          // "Open Sans": what text drawing asks fontconfig for
    int weight = 400;            // CSS weight of the face
    bool italic = false;
    std::string file;
    bool operator==(const FontFace&) const = default;
};

class Font {
  public:
    // The registered face named `name` at `size` points; nothing when no such face is registered.
    static std::optional<Font> named(std::string_view name, double size);
    // The system font; always available.
    static Font system(double size, FontWeight weight = FontWeight::regular);

    // The PostScript name of the face, or "System" for the system font.
    const std::string& name() const { return name_; }
    double size() const { return size_; }
    FontWeight weight() const { return weight_; }
    bool isSystem() const { return system_; }
    Font withSize(double size) const;

    // What text drawing uses: the face's family and CSS weight (the system font: "sans-serif").
    const std::string& family() const { return family_; }
    int cssWeight() const { return cssWeight_; }
    bool italic() const { return italic_; }

    // "OpenSans-Bold 14" or "System-semibold 16".
    std::string description() const;

    bool operator==(const Font&) const = default;

  private:
    Font() = default;
    std::string name_;
    std::string family_;
    double size_ = 0;
    FontWeight weight_ = FontWeight::regular;
    int cssWeight_ = 400;
    bool italic_ = false;
    bool system_ = false;
};

// Held around every use of fontconfig's configuration and of pango's font maps, which must not be
// used from two threads at once (text layout, the faces handed to fontconfig, their removal).
std::mutex& fontconfigMutex();

// A line for each script of the checkout's languages (Latin and the Indian scripts) that none of
// `families` draws, naming the script, its languages and the faces that would, and, when Latin has a
// face but DejaVu Sans is missing, one for "●" and "✕", which no other face draws; each line says
// what shows as boxes. Empty when every script and sign has a face. Said once on standard error when
// the text configuration is made.
std::vector<std::string> scriptsWithoutFace(const std::vector<std::string>& families);

// Makes fontconfig's current configuration the one text is laid out with (the fallback faces and the
// registered files, not the machine's whole configuration); once per process, with
// fontconfigMutex() held.
void useTextConfiguration();

// The process's font faces. Thread-safe; registration lasts for the process.
class FontRegistry {
  public:
    enum class Outcome { registered, alreadyRegistered, failed };
    struct Registration {
        Outcome outcome = Outcome::failed;
        std::vector<FontFace> faces;  // the file's faces (registered now or before)
        std::string error;            // why it failed
    };

    static FontRegistry& shared();

    // Registers every face of a font file for this process. A file whose faces are all registered
    // already is left alone and reported as alreadyRegistered. Lookups find the faces at once; the
    // file reaches fontconfig (as an application font) when text is next laid out, so registering
    // does not make fontconfig load its configuration. While another thread is loading it, though,
    // registering waits for it: a copy of a face of the machine's font folders (same PostScript name,
    // version and file size) is then known by that face, read once already, and not handed to
    // fontconfig again.
    Registration registerFile(const std::string& path);

    // Hands the files registered since the last call to fontconfig. Called by text layout with
    // fontconfigMutex() held, before it builds a font map for a new generation.
    void applyToFontconfig();

    std::optional<FontFace> face(std::string_view name) const;
    std::vector<FontFace> faces() const;

    // Moves on with every registration, so drawing code knows to refresh its font caches.
    unsigned generation() const;

    // Forgets every registered face and drops the application fonts from fontconfig. For tests
    // that need the state of a process that registered nothing.
    void resetForTesting();

  private:
    friend class NoDestructor<FontRegistry>;  // the one instance
    Registration record(Registration result, std::optional<std::string> fileForFontconfig);
    FontRegistry() = default;
    mutable std::mutex mutex_;
    std::vector<FontFace> faces_;
    std::vector<std::string> filesForFontconfig_;  // registered, not yet handed to fontconfig
    unsigned generation_ = 0;
};

}  // namespace korvanta::kit
