// Localization: the stored language choice and the string lookup.
#include "korvanta/Toolkit/Localization.h"

#include <mutex>

#include "kit/NoDestructor.h"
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
    // Every text of every screen comes through here: the answer is kept for the framework bundle
    // and language it was found for, so a change of either finds it afresh.
    struct Chosen {
        std::shared_ptr<kit::Bundle> framework;
        std::string language;
        std::shared_ptr<kit::Bundle> bundle;
    };
    static kit::NoDestructor<std::mutex> mutex;
    static kit::NoDestructor<Chosen> chosen;
    auto framework = kit::Bundle::main();
    std::string language = currentLanguage();
    {
        std::lock_guard lock(*mutex);
        if (chosen->bundle && chosen->framework == framework && chosen->language == language)
            return chosen->bundle;
    }
    auto bundle = lprojBundle(*framework, language);
    if (!bundle) bundle = lprojBundle(*framework, "en");
    if (!bundle) bundle = framework;
    std::lock_guard lock(*mutex);
    *chosen = Chosen{std::move(framework), std::move(language), bundle};
    return bundle;
}

std::string localized(std::string_view key) {
    return Localization().languageBundle()->localizedString(key, key, "Localizable");
}

}  // namespace korvanta
