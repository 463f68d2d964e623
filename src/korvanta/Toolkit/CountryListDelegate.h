// CountryListDelegate: what the country picker (CountryListViewController) tells the screen that
// presents it: the country of a tapped row. The presenting screen dismisses the picker.
//
// Threading: main queue only. The picker calls its delegate from its own main-queue work.
//
// Ownership: the presenting screen owns the picker; the picker holds its delegate weakly (its
// `delegate`), calls it only while the delegate lives and never once the picker is destroyed.
#pragma once

#include "korvanta/Models/MerchantSettings.h"

namespace korvanta {

class CountryListDelegate {
  public:
    virtual ~CountryListDelegate() = default;
    // Once per tap, with the tapped row's country.
    virtual void didSelectCountry(const Country& country) = 0;
};

}  // namespace korvanta
