// CustomFontRegistrar: the framework's OpenSans faces, their registration for the process and the
// font lookup with its system-font fallback.
//
// Threading: main queue (registration runs when the host creates the checkout; lookups in screens).
#pragma once

#include <string>
#include <string_view>

#include "kit/Font.h"

namespace korvanta {

enum class AppFontWeight { regular, semibold, bold };

// "" for regular, "Semibold", "Bold".
std::string_view rawValue(AppFontWeight weight);

// "OpenSans", "OpenSans-Semibold" or "OpenSans-Bold".
std::string openSansFontName(AppFontWeight weight);

// The system font of that size and weight.
kit::Font fallbackFont(AppFontWeight weight, double size);

// The lookup every screen uses: the OpenSans face of that weight at `size`, or, when that face is
// not available, fallbackFont(weight, size).
kit::Font openSansFont(AppFontWeight weight, double size);

class CustomFontRegistrar {
  public:
    // Registers the bundle's font file "<name>.<extension>" for this process, unless a face of
    // that name is available already (a host's own copy wins) or the file is missing. Silent.
    static void registerFont(std::string_view named, std::string_view withExtension);

    // The three OpenSans faces, in the order the checkout registers them: regular, bold, semibold.
    static void registerBundledFonts();
};

}  // namespace korvanta
