// MainModel: the fixed tables between the order's payment-type words, the gateway's option codes
// and the titles shown for them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "kit/NoDestructor.h"

namespace korvanta {

class MainModel {
  public:
    static MainModel& shared();

    // The localized title of an option code ("OPTNBK" gives the text under NETBANKING in the chosen
    // language); the empty text for a code without a title.
    std::string titleKey(std::string_view forOptionCode) const;
    // The option codes that have a title, in the table's order; a row of one of them shows the
    // picture of its code's name.
    static std::vector<std::string_view> titledOptionCodes();

    // The option code of a payment-type word already trimmed, without blanks and lower-cased
    // ("netbanking" gives "OPTNBK", "card" gives "OPTCRDC|OPTDBCRD"); "ALL" for "all", "ALL-" for
    // any word containing "all-", else the empty text.
    std::string optionCode(std::string_view forPaymentType) const;

    // A payment-type word as optionCode() takes it: trimmed of white space and new lines, every blank
    // removed, lower-cased.
    static std::string normalisedPaymentType(std::string_view name);

    MainModel(const MainModel&) = delete;
    MainModel& operator=(const MainModel&) = delete;

  private:
    friend class kit::NoDestructor<MainModel>;  // the one instance
    MainModel() = default;
};

}  // namespace korvanta
