// IndexPath: a row (or item) in a section of a table or collection.
#pragma once

#include <compare>

namespace korvanta::kit {

struct IndexPath {
    int section = 0;
    int row = 0;
    // Collections call the row an item.
    int item() const { return row; }
    static IndexPath forItem(int item, int section) { return IndexPath{section, item}; }
    // The defaulted comparison's own code compares with a literal 0; no pointer is involved.
    auto operator<=>(const IndexPath&) const = default;  // NOLINT(modernize-use-nullptr)
};

}  // namespace korvanta::kit
