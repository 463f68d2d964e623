// BankInitials: a bank's initials over its round logo holder, whole in every script.
#pragma once

#include "kit/Geometry.h"
#include "kit/Label.h"

namespace korvanta {

// The frame, in the holder's coordinates, of the initials over a round holder of side `side`: the
// holder's own square, or, for a text wider than it (a bank's letter and a card type's Tamil
// syllables), as wide as the text up to `widest` and centred over the holder. The holder must not
// clip it then: the text runs over the circle's edge in its own font and size.
kit::Rect initialsFrame(const kit::Label& initials, double side, double widest);

}  // namespace korvanta
