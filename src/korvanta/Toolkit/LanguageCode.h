// LanguageCode: the eight languages of the checkout, their two-letter codes and their own names.
#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace korvanta {

enum class LanguageCode { english, hindi, marathi, bangla, gujarati, tamil, telugu, kannada };

// All cases, in declaration order.
inline constexpr std::array<LanguageCode, 8> allLanguageCodes{
    LanguageCode::english,  LanguageCode::hindi, LanguageCode::marathi, LanguageCode::bangla,
    LanguageCode::gujarati, LanguageCode::tamil, LanguageCode::telugu,  LanguageCode::kannada};

// "en", "hi", "mr", "bn", "gu", "ta", "te", "kn".
std::string_view rawValue(LanguageCode code);

// The language's name in its own script ("English", "हिंदी"...), as the language picker lists it.
std::string_view languageName(LanguageCode code);

// The case whose code equals `raw` exactly; nothing for any other text.
std::optional<LanguageCode> languageCode(std::string_view raw);

}  // namespace korvanta
