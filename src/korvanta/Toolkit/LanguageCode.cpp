// LanguageCode: the codes of the eight languages.
#include "korvanta/Toolkit/LanguageCode.h"

namespace korvanta {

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
    return "en";
}

std::optional<LanguageCode> languageCode(std::string_view raw) {
    for (LanguageCode code : allLanguageCodes)
        if (rawValue(code) == raw) return code;
    return std::nullopt;
}

}  // namespace korvanta
