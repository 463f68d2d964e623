// LanguageCode: the eight languages of the checkout and their two-letter codes.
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

// The case whose code equals `raw` exactly; nothing for any other text.
std::optional<LanguageCode> languageCode(std::string_view raw);

}  // namespace korvanta
