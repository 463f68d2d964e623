// Localization: the stored language choice and the string lookup.
#include "korvanta/Toolkit/Localization.h"

#include "kit/UserDefaults.h"

namespace korvanta {
namespace {

std::shared_ptr<kit::Bundle> lprojBundle(const kit::Bundle& framework, std::string_view code) {
    auto path = framework.pathForResource(code, "lproj");
    return path ? kit::Bundle::atPath(*path) : nullptr;
}

}  // namespace

void Localization::setLanguage(LanguageCode language) {
    kit::UserDefaults::standard()->setString(currentLanguageKey, rawValue(language));
}

std::string Localization::currentLanguage() const {
    return kit::UserDefaults::standard()->stringForKey(currentLanguageKey).value_or("en");
}

std::shared_ptr<kit::Bundle> Localization::languageBundle() const {
    auto framework = kit::Bundle::main();
    if (auto bundle = lprojBundle(*framework, currentLanguage())) return bundle;
    if (auto bundle = lprojBundle(*framework, "en")) return bundle;
    return framework;
}

std::string localized(std::string_view key) {
    return Localization().languageBundle()->localizedString(key, key, "Localizable");
}

}  // namespace korvanta
