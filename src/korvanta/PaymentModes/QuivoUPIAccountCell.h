// QuivoUPIAccountCell: one linked bank account in the in-app UPI block of the payment-option list.
//
// Threading: main queue only.
#pragma once

#include <memory>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TableViewCell.h"
#include "korvanta/Models/Account.h"

namespace korvanta {

class QuivoUPIAccountCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifierName = "quivoUPIAccountCell";

    QuivoUPIAccountCell();

    // Outlets; the cell builds and owns these views in its content view.
    std::weak_ptr<kit::Button> selectBtn;
    std::weak_ptr<kit::ImageView> selectImageV;
    std::weak_ptr<kit::View> bankImgHolderV;
    std::weak_ptr<kit::ImageView> bankLogo;
    std::weak_ptr<kit::Label> bankLogoNameLbl;
    std::weak_ptr<kit::Label> accountNumberLbl;
    std::weak_ptr<kit::ImageView> upiLogo;
    std::weak_ptr<kit::ImageView> rightIconLogo;

    // Shows the account as "<bank> • <masked number>" with the tick of a selected or unselected row.
    virtual void configure(const Account& account, bool isSelected);

  private:
    void buildViews();
    bool built_ = false;
};

}  // namespace korvanta
