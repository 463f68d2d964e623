// BankInitials: where a bank's initials stand over its round logo holder.
#include "korvanta/Card/BankInitials.h"

#include <algorithm>
#include <cmath>

namespace korvanta {

kit::Rect initialsFrame(const kit::Label& initials, double side, double widest) {
    const double width =
        std::clamp(std::ceil(initials.intrinsicContentSize().width), side, std::max(side, widest));
    return kit::Rect((side - width) / 2, 0, width, side);
}

}  // namespace korvanta
