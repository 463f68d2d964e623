// UPICollectionCell: a tile of the UPI app grid.
#include "korvanta/PaymentModes/UPICollectionCell.h"

#include <algorithm>

#include "kit/Image.h"
#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Shows one app as a bordered tile with its picture on the left and its short name beside it. The
// constructor builds the box and the label once, while replaceImageView makes a new picture view
// for each item, so that an icon arriving late for an earlier item cannot land on the current one.
// setItem chooses the picture and the label text, and configure applies the fonts, colours and
// border that depend on the selection. A caller reusing a tile needs both calls, since neither
// does the other's work.
std::string blankFree(std::string_view name) {
    std::string out = kit::trimmed(name);
    std::erase(out, ' ');
    return out;
}

}  // namespace

UPICollectionCell::UPICollectionCell() {
    setReuseIdentifier(reuseIdentifierName);
    auto holder = std::make_shared<kit::View>();
    holder->setIdentifier("holderView");
    holder->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto name = std::make_shared<kit::Label>();
    name->setIdentifier("upiNameLbl");
    name->setTranslatesAutoresizingMaskIntoConstraints(false);
    holder->addSubview(name);
    const auto& content = contentView();
    content->addSubview(holder);
    // The label starts at 48, clear of the picture that replaceImageView places at 10 with a width
    // of 30: 10 + 30 leaves a gap of 8.
    kit::LayoutConstraint::activate({
        holder->topAnchor().constraintEqualTo(content->topAnchor()),
        holder->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        holder->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        holder->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        name->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 48),
        name->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -8),
        name->centerYAnchor().constraintEqualTo(holder->centerYAnchor()),
    });
    holderView = holder;
    upiNameLbl = name;
    // Comes after holderView is set, because replaceImageView puts the picture into that view and
    // returns without doing anything when the link is empty.
    replaceImageView();
}

// Takes the old picture view out of the box and puts a fresh, empty one in its place, with the
// same identifier and constraints.
void UPICollectionCell::replaceImageView() {
    auto holder = holderView.lock();
    if (!holder) return;
    if (auto old = upiImageView.lock()) old->removeFromSuperview();
    auto image = std::make_shared<kit::ImageView>();
    image->setIdentifier("upiImageView");
    image->setTranslatesAutoresizingMaskIntoConstraints(false);
    image->setContentMode(kit::ContentMode::scaleAspectFit);
    // Index 0 puts the picture beneath the label, the same stacking after each replacement.
    holder->insertSubview(image, 0);
    kit::LayoutConstraint::activate({
        image->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 10),
        image->centerYAnchor().constraintEqualTo(holder->centerYAnchor()),
        image->widthAnchor().constraintEqualToConstant(30),
        image->heightAnchor().constraintEqualToConstant(30),
    });
    upiImageView = image;
}

void UPICollectionCell::setItem(const CardNameObjectPOJO& item, bool isOtherAppsTile) {
    // A reused cell may still await the icon of the app it showed before: that load keeps the old
    // image view, which leaves the cell here.
    replaceImageView();
    auto imageView = upiImageView.lock();
    if (imageView) {
        // Tested before the name, because the tile for the other apps carries a card_name too and
        // would otherwise be treated as an app and looked up.
        if (isOtherAppsTile) {
            imageView->setImage(
                KRVUtilities::image("bhim", std::nullopt, kit::RenderingMode::alwaysOriginal));
        } else if (item.card_name) {
            // A picture already at hand is shown directly and starts no lookup.
            if (auto image =
                    KRVUtilities::existingImage(*item.card_name, kit::RenderingMode::alwaysOriginal)) {
                imageView->setImage(*image);
            } else {
                // The app's name drawn as text stands in while the app-store icon is looked up.
                const auto& theme = ThemeManager::shared();
                kit::ParagraphStyle centred;
                centred.alignment = kit::TextAlignment::center;
                TextAttributes attributes{openSansFont(AppFontWeight::regular, 14),
                                          theme.textColor.value_or(kit::Color::black()), centred};
                kit::Image placeholder = makeTextImage(*item.card_name, attributes);
                // Set before the load starts, so that the placeholder cannot overwrite an icon
                // that the load delivers.
                imageView->setImage(placeholder);
                // The lookup name has its outer blanks trimmed and its inner spaces removed: " My
                // Pay " is looked up as "MyPay". The drawn placeholder keeps the name as it was
                // given.
                loadAppIcon(imageView, blankFree(*item.card_name), placeholder);
            }
        } else {
            imageView->setImage(
                KRVUtilities::image("bank-card", std::nullopt, kit::RenderingMode::alwaysOriginal));
        }
    }
    // An absent short name clears the label, so a reused tile does not keep the text of its
    // previous app.
    if (auto label = upiNameLbl.lock()) label->setText(item.card_display_short_name.value_or(""));
}

// Touches only the look, so it can be repeated for a changed selection without starting another
// icon load.
void UPICollectionCell::configure(bool isSelected) {
    const auto& theme = ThemeManager::shared();
    if (auto holder = holderView.lock()) {
        holder->setBorderWidth(1);
        holder->setCornerRadius(5);
        holder->setBorderColor(isSelected ? theme.appColor() : *theme.borderColor);
    }
    if (auto label = upiNameLbl.lock()) {
        label->setTextColor(*theme.textColor);
        label->setFont(openSansFont(AppFontWeight::regular, 14));
    }
}

}  // namespace korvanta
