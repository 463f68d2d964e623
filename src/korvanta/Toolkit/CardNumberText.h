// CardNumberText: a card number as the number fields of the card entry and EMI card screens show it.
//
// Threading: any thread (pure).
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// Digits in groups of four joined by single blanks; the last group may be shorter.
inline std::string groupedCardNumber(std::string_view digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); i += 4) {
        if (i) out.push_back(' ');
        out.append(digits.substr(i, 4));
    }
    return out;
}

}  // namespace korvanta
