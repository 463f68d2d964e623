// UPICollectionCell: one tile of the UPI screen's app grid: the app's icon above its short name, in a
// bordered box whose border shows whether the tile is the chosen one.
//
// Threading: main queue only. Ownership: the cell owns its views; the outlets are weak links into them.
#pragma once

#include <memory>

#include "kit/CollectionViewCell.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/View.h"
#include "korvanta/Models/PaymentOptions.h"

namespace korvanta {

class UPICollectionCell : public kit::CollectionViewCell {
  public:
    static constexpr const char* reuseIdentifierName = "UPICollectionCell";

    UPICollectionCell();
    std::string kindName() const override { return "UPICollectionCell"; }

    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::ImageView> upiImageView;
    std::weak_ptr<kit::Label> upiNameLbl;

    // The tile of `item`: its picture and its label. `isOtherAppsTile` marks the tile that opens the
    // full grid, which shows the BHIM picture.
    void setItem(const CardNameObjectPOJO& item, bool isOtherAppsTile);
    // The box and label look; the border in the app colour when selected, else the palette's border
    // colour.
    void configure(bool isSelected);

  private:
    void replaceImageView();
};

}  // namespace korvanta
