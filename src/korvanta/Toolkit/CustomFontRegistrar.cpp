// CustomFontRegistrar: registers the bundle's OpenSans files and looks fonts up with a fallback.
#include "korvanta/Toolkit/CustomFontRegistrar.h"

#include <mutex>

#include "kit/Bundle.h"
#include "korvanta/Toolkit/AmountText.h"

namespace korvanta {

std::string_view rawValue(AppFontWeight weight) {
    switch (weight) {
        case AppFontWeight::regular:
            return "";
        case AppFontWeight::semibold:
            return "Semibold";
        case AppFontWeight::bold:
            return "Bold";
    }
    return "";
}

std::string openSansFontName(AppFontWeight weight) {
    std::string_view raw = rawValue(weight);
    return raw.empty() ? std::string("OpenSans") : "OpenSans-" + std::string(raw);
}

kit::Font fallbackFont(AppFontWeight weight, double size) {
    switch (weight) {
        case AppFontWeight::semibold:
            return kit::Font::system(size, kit::FontWeight::semibold);
        case AppFontWeight::bold:
            return kit::Font::system(size, kit::FontWeight::bold);
        case AppFontWeight::regular:
            break;
    }
    return kit::Font::system(size, kit::FontWeight::regular);
}

kit::Font openSansFont(AppFontWeight weight, double size) {
    if (auto font = kit::Font::named(openSansFontName(weight), size)) return *font;
    return fallbackFont(weight, size);
}

void CustomFontRegistrar::registerFont(std::string_view named, std::string_view withExtension) {
    if (kit::Font::named(named, 18)) return;
    auto path = kit::Bundle::main()->pathForResource(named, withExtension);
    if (!path) return;
    // A file that cannot be registered leaves the fallback in place; nothing to report.
    (void)kit::FontRegistry::shared().registerFile(path->string());
}

void CustomFontRegistrar::registerBundledFonts() {
    static std::mutex registering;
    std::lock_guard lock(registering);
    registerFont("OpenSans", "ttf");
    registerFont("OpenSans-Bold", "ttf");
    registerFont("OpenSans-Semibold", "ttf");
}

std::vector<kit::AttributedString> CustomFontRegistrar::firstStepTexts(std::string_view currency) {
    using enum AppFontWeight;
    const std::string text = "Aa 0123456789";
    return {
        kit::AttributedString(orderAmountText(currency, text),
                              openSansFont(bold, 17)),  // the header's amount
        kit::AttributedString(text, openSansFont(regular, 13)),
        // The option list's, in the order it lays them out: its title (text with no font of its own),
        // the in-app UPI block, the rows, the offers badge, the footer.
        kit::AttributedString(text, kit::Font::system(17)),
        kit::AttributedString(text, openSansFont(semibold, 14)),
        kit::AttributedString(text, openSansFont(regular, 12)),
        kit::AttributedString(text, openSansFont(semibold, 15)),
        kit::AttributedString(text, openSansFont(regular, 11)),
        kit::AttributedString(text, openSansFont(regular, 10)),
        // Sizes the first steps show further down.
        kit::AttributedString(text, openSansFont(regular, 14)),
        kit::AttributedString(text, openSansFont(bold, 14)),
    };
}

}  // namespace korvanta
