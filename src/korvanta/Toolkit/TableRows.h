// TableRows: what the framework's lists do to a row about to be shown.
//
// Threading: main queue only, like the views themselves.
#pragma once

#include "kit/IndexPath.h"
#include "kit/TableView.h"
#include "kit/ViewController.h"

namespace korvanta {

// The separator of the last row of the last section is pushed out of sight (right inset the cell's
// width); every other row's separator runs the full width (zero insets).
void hideLastRowSeparator(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath);

// The same, after the owning screen's layout pass, for a list whose height follows its rows.
void hideLastRowSeparator(kit::ViewController& owner, kit::TableView& table, kit::TableViewCell& cell,
                          kit::IndexPath indexPath);

}  // namespace korvanta
