// AddressRows: the parts and looks the one-click address lists share.
#include "korvanta/Customer/AddressRows.h"

#include <algorithm>
#include <cmath>

#include "kit/TextLayout.h"
#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// The row's layout: the holder inset 5 points at the top and bottom, the lines 15 points in and 320
// wide, the name's line above the address and the GST box under the contact line.
constexpr double holderInset = 5;
// These sizes feed both the frames set when a row is built and the sums made when it is
// configured, so a change here moves both together. The holder is 345 wide: text from 15 to 335
// leaves 10 points free on the right.
constexpr double textLeading = 15;
constexpr double textWidth = 320;
constexpr double addressTop = 30;
constexpr double addressLeastHeight = 40;
constexpr double contactLeastHeight = 20;
constexpr double gstHeight = 20;
constexpr double rowTextSize = 14;

// The measuring in addressRowHeights and the drawing in configureAddressRow both take their fonts
// from these two helpers. If one of them used another font, the measured heights would no longer
// fit the drawn text.
kit::Font addressFont() { return openSansFont(AppFontWeight::regular, rowTextSize); }
kit::Font contactFont() { return openSansFont(AppFontWeight::semibold, rowTextSize); }

// Gives the height a text takes when wrapped at the row's text width, rounded up to a whole point
// so that its last line is not cut. With a least height of 40, a text measuring 57.2 gives 58 and
// one measuring 19.1 gives 40. An empty text takes the least height without being measured.
double wrappedHeight(const std::string& text, const kit::Font& font, double least) {
    if (text.empty()) return least;
    return std::max(least,
                    std::ceil(kit::measureText(kit::AttributedString(text, font), textWidth, 0).height));
}

}  // namespace

AddressRowHeights addressRowHeights(const std::string& address, const std::string& contact) {
    AddressRowHeights heights;
    heights.address = wrappedHeight(address, addressFont(), addressLeastHeight);
    heights.contact = wrappedHeight(contact, contactFont(), contactLeastHeight);
    // For two short texts this is 5 + 30 + 40 + 20 + 20 + 5 = 120. The GST box's 20 points are
    // counted whether the box is shown or hidden, so showing it does not change the row's height.
    heights.row = holderInset + addressTop + heights.address + heights.contact + gstHeight + holderInset;
    return heights;
}

// Each call adds another holder to the cell, so a cell that is used again should keep the parts it
// got the first time and go through configureAddressRow alone.
AddressRowParts addAddressRowParts(kit::TableViewCell& cell, const std::string& gstIconIdentifier,
                                   bool editAfterName) {
    AddressRowParts parts;
    auto content = cell.contentView();
    auto holder = addStepScreenPart<kit::View>(*content, "holderView", kit::Rect(0, 5, 345, 110));
    holder->setBorderWidth(1);
    holder->setCornerRadius(8);
    parts.holderView = holder;
    parts.border = addStepScreenPart<kit::View>(*holder, "border", kit::Rect(0, 0, 4, 110));
    parts.nameLbl = addStepScreenPart<kit::Label>(*holder, "nameLbl", kit::Rect(15, 8, 280, 22));
    const auto addEdit = [&] {
        parts.editBtn = addStepScreenPart<kit::Button>(*holder, "editBtn", kit::Rect(305, 5, 35, 35));
    };
    // The order of adding decides which part lies on top where they meet: the button reaches from
    // 5 down to 40, while the address line starts at 30.
    if (editAfterName) addEdit();
    // Both lines take the lines their texts need (configureAddressRow places them): a customer tells two
    // addresses apart by their ends, and the contact line ends in the e-mail.
    auto address = addStepScreenPart<kit::Label>(
        *holder, "addressLbl", kit::Rect(textLeading, addressTop, textWidth, addressLeastHeight));
    address->setNumberOfLines(0);
    parts.addressLbl = address;
    auto contact = addStepScreenPart<kit::Label>(
        *holder, "mobileAndEmailLbl",
        kit::Rect(textLeading, addressTop + addressLeastHeight, textWidth, contactLeastHeight));
    contact->setNumberOfLines(0);
    parts.mobileAndEmailLbl = contact;
    if (!editAfterName) addEdit();
    auto gst = addStepScreenPart<kit::View>(
        *holder, "gstHolderView",
        kit::Rect(textLeading, addressTop + addressLeastHeight + contactLeastHeight, textWidth, gstHeight));
    // The box starts hidden and configureAddressRow does not show it; a list that offers GST
    // invoices has to unhide it through the returned parts.
    gst->setHidden(true);
    parts.gstHolderView = gst;
    parts.gstIcon = addStepScreenPart<kit::ImageView>(*gst, gstIconIdentifier, kit::Rect(0, 2, 16, 16));
    auto gstLabel = addStepScreenPart<kit::Label>(*gst, "gstLbl", kit::Rect(22, 0, 290, 20));
    parts.gstLbl = gstLabel;
    // Added last and as wide as the whole box, so that it lies over both the icon and the label
    // and a tap on either one reaches it.
    parts.gstCheckBtn = addStepScreenPart<kit::Button>(*gst, "gstCheckBtn", kit::Rect(0, 0, 320, 20));
    gstLabel->setText(localized("GST_INVOICE"));
    cell.setSelectionStyle(kit::TableViewCell::SelectionStyle::none);
    return parts;
}

// Sets both the selected and the unselected look in full, so a cell used again keeps nothing of
// its earlier row. Each part is locked on its own, and one that is gone is skipped.
void configureAddressRow(const AddressRowParts& parts, const std::string& name, const std::string& address,
                         const std::string& contact, bool isSelected, bool isEditable) {
    const kit::Color mark = isSelected ? ThemeManager::shared().appColor() : paletteBorderColor();
    if (auto holder = parts.holderView.lock()) setBorderColorV(*holder, mark);
    if (auto line = parts.border.lock()) line->setBackgroundColor(mark);
    const std::pair<std::weak_ptr<kit::Label>, kit::Font> labels[] = {
        {parts.nameLbl, openSansFont(AppFontWeight::semibold, rowTextSize)},
        {parts.addressLbl, addressFont()},
        {parts.mobileAndEmailLbl, contactFont()},
    };
    // The texts stand in the same order as the labels above, since the loop pairs them by index.
    const std::string texts[] = {name, address, contact};
    for (size_t i = 0; i < 3; ++i) {
        auto label = labels[i].first.lock();
        if (!label) continue;
        label->setTextColor(paletteTextColor());
        label->setFont(labels[i].second);
        label->setText(texts[i]);
    }
    // The lines as tall as their texts, each part below them moved down, the holder and its selection
    // border grown to the row's height less the insets (the list gives the table the same height).
    const AddressRowHeights heights = addressRowHeights(address, contact);
    const double contactTop = addressTop + heights.address;
    placeInColumn(parts.addressLbl, addressTop, heights.address);
    placeInColumn(parts.mobileAndEmailLbl, contactTop, heights.contact);
    placeInColumn(parts.gstHolderView, contactTop + heights.contact, gstHeight);
    placeInColumn(parts.holderView, holderInset, heights.row - 2 * holderInset);
    placeInColumn(parts.border, 0, heights.row - 2 * holderInset);
    if (auto label = parts.gstLbl.lock()) label->setFont(openSansFont(AppFontWeight::regular, 13));
    if (auto edit = parts.editBtn.lock()) {
        edit->setTintColor(paletteTextColor());
        edit->setImage(KRVUtilities::image("pencil", std::nullopt, kit::RenderingMode::alwaysTemplate));
        edit->setHidden(!isEditable);
    }
    // The button's selected state decides the tick, and the icon is repainted from it. Configuring
    // a row does not reset that state, and a missing button counts as not ticked.
    auto box = parts.gstCheckBtn.lock();
    if (auto icon = parts.gstIcon.lock()) paintCheckBox(box && box->isSelected(), *icon);
}

void reloadAddressRows(const std::weak_ptr<kit::TableView>& table, const std::shared_ptr<kit::View>& root) {
    if (auto list = table.lock()) list->reloadData();
    if (root) root->layoutIfNeeded();
}

}  // namespace korvanta
