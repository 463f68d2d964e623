// LanguageViewControllerDelegate: what the language picker (LanguageViewController) tells the screen
// that presents it (the checkout screen): the language picked, or that the picker should close.
//
// Threading: main queue only. The picker calls its delegate from its own main-queue work.
//
// Ownership: the presenter owns the picker; the picker holds its delegate weakly (its `delegate`), calls
// it only while the delegate lives and never once the picker is destroyed. The picker never changes the
// stored language itself.
#pragma once

#include "korvanta/Toolkit/LanguageCode.h"

namespace korvanta {

class LanguageViewControllerDelegate {
  public:
    virtual ~LanguageViewControllerDelegate() = default;
    // A row was picked (the picker itself changes nothing).
    virtual void didSelectLanguage(LanguageCode language) = 0;
    // The close button or the background was tapped.
    virtual void closeLanguageView() = 0;
};

}  // namespace korvanta
