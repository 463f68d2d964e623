// ListSelection: the one selected index path of a list view (TableView or CollectionView) and the
// rule a finger's tap follows, shared by both.
//
// Threading: main queue only, like the views that own it.
#pragma once

#include <optional>

#include "kit/IndexPath.h"

namespace korvanta::kit {

class ListSelection {
  public:
    const std::optional<IndexPath>& current() const { return selected_; }
    void clear() { selected_.reset(); }

    // A tap on `indexPath`: a different selected entry is deselected first (its cell unmarked, then
    // `didDeselect`), then this one is selected, marked and `didSelect` told.
    // markCell(IndexPath, bool) marks a visible cell; the reports run after the state is set.
    template <class MarkCell, class DidDeselect, class DidSelect>
    void tap(IndexPath indexPath, MarkCell markCell, DidDeselect didDeselect, DidSelect didSelect) {
        if (selected_ && *selected_ != indexPath) {
            IndexPath previous = *selected_;
            selected_.reset();
            markCell(previous, false);
            didDeselect(previous);
        }
        selected_ = indexPath;
        markCell(indexPath, true);
        didSelect(indexPath);
    }

    // Moves the mark without telling anyone (a screen restoring its own choice).
    template <class MarkCell>
    void mark(std::optional<IndexPath> indexPath, MarkCell markCell) {
        if (selected_) markCell(*selected_, false);
        selected_ = indexPath;
        if (selected_) markCell(*selected_, true);
    }

    // Clears the selection when it is `indexPath`.
    template <class MarkCell>
    void deselect(IndexPath indexPath, MarkCell markCell) {
        if (selected_ != indexPath) return;
        selected_.reset();
        markCell(indexPath, false);
    }

  private:
    std::optional<IndexPath> selected_;
};

}  // namespace korvanta::kit
