/*
 * Sets a cell's separator inset from its index path, with an overload that first runs the owning
 * controller's layout hook.
 */
#include "korvanta/Toolkit/TableRows.h"

namespace korvanta {

void hideLastRowSeparator(kit::TableView& table, kit::TableViewCell& cell, kit::IndexPath indexPath) {
    // With two sections and three rows in the second, just section 1, row 2 matches.
    const bool last = indexPath.section == table.numberOfSections() - 1 &&
                      indexPath.row == table.numberOfRows(indexPath.section) - 1;
    cell.setSeparatorInset(last ? kit::EdgeInsets{0, 0, 0, cell.frame().width()} : kit::EdgeInsets{});
}

void hideLastRowSeparator(kit::ViewController& owner, kit::TableView& table, kit::TableViewCell& cell,
                          kit::IndexPath indexPath) {
    owner.viewWillLayoutSubviews();
    hideLastRowSeparator(table, cell, indexPath);
}

}  // namespace korvanta
