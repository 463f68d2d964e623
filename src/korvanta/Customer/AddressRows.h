// AddressRows: what the one-click billing and shipping lists share: placing their parts, building and
// painting one bordered address row, and redrawing their table. Threading: main queue only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TableView.h"
#include "kit/TableViewCell.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

// A part laid out by constraints, added to `parent` and kept in `outlet`.
template <class T>
std::shared_ptr<T> addConstrainedPart(kit::View& parent, const std::string& identifier,
                                      std::weak_ptr<T>& outlet) {
    auto part = addStepScreenPart<T>(parent, identifier);
    part->setTranslatesAutoresizingMaskIntoConstraints(false);
    outlet = part;
    return part;
}

// The parts of one address row (the cell's view tree holds them).
struct AddressRowParts {
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::View> border;
    std::weak_ptr<kit::Label> nameLbl, addressLbl, mobileAndEmailLbl;
    std::weak_ptr<kit::Button> editBtn;
    std::weak_ptr<kit::View> gstHolderView;
    std::weak_ptr<kit::ImageView> gstIcon;
    std::weak_ptr<kit::Label> gstLbl;
    std::weak_ptr<kit::Button> gstCheckBtn;
};

// Builds a row in `cell`: a bordered holder with the name, address and contact lines, an edit button
// (placed after the name when `editAfterName`, else after the contact line) and a hidden GST box whose
// icon is named `gstIconIdentifier`.
AddressRowParts addAddressRowParts(kit::TableViewCell& cell, const std::string& gstIconIdentifier,
                                   bool editAfterName);

// A row's height for its address and contact texts: both lines take the lines their texts need at the
// row's text width (at least the layout's two and one), the GST box and the holder's bottom below them.
// The lists give it to their tables, and the row places its parts by it.
struct AddressRowHeights {
    double address = 0;
    double contact = 0;
    double row = 0;
};
AddressRowHeights addressRowHeights(const std::string& address, const std::string& contact);

// The three texts, the selection colours, the edit button (shown when `isEditable`) and the GST icon
// for its box's state; the address and contact lines and what is below them placed for the texts.
void configureAddressRow(const AddressRowParts& parts, const std::string& name, const std::string& address,
                         const std::string& contact, bool isSelected, bool isEditable);

// Redraws a list's rows and lays out its screen at once.
void reloadAddressRows(const std::weak_ptr<kit::TableView>& table, const std::shared_ptr<kit::View>& root);

// Puts `row` at `index` when the list has one there.
template <class Row>
bool replaceAddressRow(std::vector<Row>& rows, int64_t index, const Row& row) {
    if (index < 0 || static_cast<size_t>(index) >= rows.size()) return false;
    rows[static_cast<size_t>(index)] = row;
    return true;
}

}  // namespace korvanta
