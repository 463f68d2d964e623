// LanguageCode: the codes and own names of the eight languages.
#include "korvanta/Toolkit/LanguageCode.h"

namespace korvanta {

// Turns each language into its two-letter code or its own name, and a code back into its language.
// languageCode() has no table of its own: it runs rawValue() over allLanguageCodes, so both
// directions agree, but a language left out of that array would not be found.
std::string_view rawValue(LanguageCode code) {
    switch (code) {
        case LanguageCode::english:
            return "en";
        case LanguageCode::hindi:
            return "hi";
        case LanguageCode::marathi:
            return "mr";
        case LanguageCode::bangla:
            return "bn";
        case LanguageCode::gujarati:
            return "gu";
        case LanguageCode::tamil:
            return "ta";
        case LanguageCode::telugu:
            return "te";
        case LanguageCode::kannada:
            return "kn";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "en";
}

std::string_view languageName(LanguageCode code) {
    switch (code) {
        case LanguageCode::english:
            return "English";
        case LanguageCode::hindi:
            return "हिंदी";
        case LanguageCode::marathi:
            return "मराठी";
        case LanguageCode::bangla:
            return "বাংলা";
        case LanguageCode::gujarati:
            return "ગુજરાતી";
        case LanguageCode::tamil:
            return "தமிழ்";
        case LanguageCode::telugu:
            return "తెలుగు";
        case LanguageCode::kannada:
            return "ಕನ್ನಡ";
    }
    return "English";
}

// Case and length count: "hi" gives hindi, while "HI" and "hi-IN" give nothing.
std::optional<LanguageCode> languageCode(std::string_view raw) {
    for (LanguageCode code : allLanguageCodes)
        if (rawValue(code) == raw) return code;
    return std::nullopt;
}

}  // namespace korvanta
