// Localization: the customer's chosen language and the text lookup every screen uses.
//
// Threading: main queue. The choice is kept in the standard user defaults.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "kit/Bundle.h"
#include "korvanta/Toolkit/LanguageCode.h"

namespace korvanta {

class Localization {
  public:
    // The user-defaults key of the chosen language's code.
    const std::string currentLanguageKey = "kr_currentLanguage";

    // Stores the code of `language` under currentLanguageKey.
    void setLanguage(LanguageCode language);

    // The stored code, "en" when none is stored (not checked against the eight codes).
    std::string currentLanguage() const;

    // The "<code>.lproj" bundle of the stored language; the English one when that folder is missing;
    // the framework bundle itself when English is missing too. Never null.
    std::shared_ptr<kit::Bundle> languageBundle() const;
};

// The text for `key` in the "Localizable" table of the chosen language, the language bundle being
// fetched anew for each lookup; the key itself when the table lacks it (no English fallback).
std::string localized(std::string_view key);

}  // namespace korvanta
