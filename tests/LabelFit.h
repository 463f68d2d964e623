// LabelFit: whether a label shows its whole text, as a customer would read it.
#pragma once

#include <sstream>
#include <string>

#include "kit/Label.h"
#include "kit/TextLayout.h"

namespace korvanta::testing {

// The text measured in the label's font at the label's width needs no more lines than the label
// holds and no more height than its frame (half a point of rounding allowed).
inline bool showsWholeText(const kit::Label& label) {
    constexpr double slack = 0.5;
    const double width = label.frame().width();
    const kit::Size all =
        kit::measureText(label.attributedText().withDefaults(label.font(), label.textColor()), width, 0);
    const kit::Size shown = label.sizeThatFits(kit::Size{width, 0});
    return all.height <= shown.height + slack && all.height <= label.frame().height() + slack;
}

inline bool overlap(const kit::Rect& a, const kit::Rect& b) {
    return a.minX() < b.maxX() && b.minX() < a.maxX() && a.minY() < b.maxY() && b.minY() < a.maxY();
}

inline std::string frameText(const kit::Rect& r) {
    std::ostringstream out;
    out << "(" << r.minX() << ", " << r.minY() << ", " << r.width() << ", " << r.height() << ")";
    return out.str();
}

}  // namespace korvanta::testing
