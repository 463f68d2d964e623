// LanguageCell: a row of the language picker.
#include "korvanta/Toolkit/LanguageCell.h"

namespace korvanta {

LanguageCell::LanguageCell() { setReuseIdentifier(reuseIdentifierName); }

void LanguageCell::buildViews() { built_ = true; }

void LanguageCell::configure(const std::string& /*name*/, LanguageCode /*code*/, const std::string& /*selectedCode*/) {
    if (!built_) buildViews();
}

}  // namespace korvanta
