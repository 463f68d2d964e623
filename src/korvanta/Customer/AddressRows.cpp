// AddressRows: the parts and looks the one-click address lists share.
#include "korvanta/Customer/AddressRows.h"

#include "korvanta/Customer/AddressFormController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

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
    if (editAfterName) addEdit();
    auto address = addStepScreenPart<kit::Label>(*holder, "addressLbl", kit::Rect(15, 30, 320, 40));
    address->setNumberOfLines(2);
    parts.addressLbl = address;
    parts.mobileAndEmailLbl =
        addStepScreenPart<kit::Label>(*holder, "mobileAndEmailLbl", kit::Rect(15, 70, 320, 20));
    if (!editAfterName) addEdit();
    auto gst = addStepScreenPart<kit::View>(*holder, "gstHolderView", kit::Rect(15, 90, 320, 20));
    gst->setHidden(true);
    parts.gstHolderView = gst;
    parts.gstIcon = addStepScreenPart<kit::ImageView>(*gst, gstIconIdentifier, kit::Rect(0, 2, 16, 16));
    auto gstLabel = addStepScreenPart<kit::Label>(*gst, "gstLbl", kit::Rect(22, 0, 290, 20));
    parts.gstLbl = gstLabel;
    parts.gstCheckBtn = addStepScreenPart<kit::Button>(*gst, "gstCheckBtn", kit::Rect(0, 0, 320, 20));
    gstLabel->setText(localized("GST_INVOICE"));
    cell.setSelectionStyle(kit::TableViewCell::SelectionStyle::none);
    return parts;
}

void configureAddressRow(const AddressRowParts& parts, const std::string& name, const std::string& address,
                         const std::string& contact, bool isSelected, bool isEditable) {
    const kit::Color mark = isSelected ? ThemeManager::shared().appColor() : paletteBorderColor();
    if (auto holder = parts.holderView.lock()) setBorderColorV(*holder, mark);
    if (auto line = parts.border.lock()) line->setBackgroundColor(mark);
    const std::pair<std::weak_ptr<kit::Label>, AppFontWeight> labels[] = {
        {parts.nameLbl, AppFontWeight::semibold},
        {parts.addressLbl, AppFontWeight::regular},
        {parts.mobileAndEmailLbl, AppFontWeight::semibold},
    };
    const std::string texts[] = {name, address, contact};
    for (size_t i = 0; i < 3; ++i) {
        auto label = labels[i].first.lock();
        if (!label) continue;
        label->setTextColor(paletteTextColor());
        label->setFont(openSansFont(labels[i].second, 14));
        label->setText(texts[i]);
    }
    if (auto label = parts.gstLbl.lock()) label->setFont(openSansFont(AppFontWeight::regular, 13));
    if (auto edit = parts.editBtn.lock()) {
        edit->setTintColor(paletteTextColor());
        edit->setImage(KRVUtilities::image("pencil", std::nullopt, kit::RenderingMode::alwaysTemplate));
        edit->setHidden(!isEditable);
    }
    auto box = parts.gstCheckBtn.lock();
    if (auto icon = parts.gstIcon.lock()) paintCheckBox(box && box->isSelected(), *icon);
}

void reloadAddressRows(const std::weak_ptr<kit::TableView>& table, const std::shared_ptr<kit::View>& root) {
    if (auto list = table.lock()) list->reloadData();
    if (root) root->layoutIfNeeded();
}

}  // namespace korvanta
