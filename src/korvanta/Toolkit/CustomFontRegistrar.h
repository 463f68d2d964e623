// CustomFontRegistrar: the framework's OpenSans faces, their registration for the process and the
// font lookup with its system-font fallback.
//
// Threading: registration runs on the text warm-up thread when the host creates the checkout and again
// on the main queue as the checkout screen is built (the second call waits for the first and finds
// the faces registered); lookups in screens, on the main queue.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/AttributedString.h"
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
    // Calls from two threads run one after the other, so a file is never read twice at once.
    static void registerBundledFonts();

    // Text in each face and size the checkout's first steps lay out (its header, the billing form,
    // the option list), in the order they first show, the header's amount in the order's `currency`;
    // what the text warm-up lays out while the first requests are in flight.
    static std::vector<kit::AttributedString> firstStepTexts(std::string_view currency);
};

}  // namespace korvanta
