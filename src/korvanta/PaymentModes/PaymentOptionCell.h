// PaymentOptionCell: one row of the payment-option list: the option's icon and title, the offers
// badge and up to three small icons of the brands, banks or apps behind the option.
//
// Threading: main queue only.
#pragma once

#include <memory>
#include <vector>

#include "kit/Image.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/TableViewCell.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

class PaymentOptionCell : public kit::TableViewCell {
  public:
    static constexpr const char* reuseIdentifierName = "paymentOptionCell";

    PaymentOptionCell();

    // Outlets; the cell builds and owns these views in its content view.
    std::weak_ptr<kit::ImageView> cardImgView;
    std::weak_ptr<kit::Label> paymentOptionLbl;
    std::weak_ptr<kit::View> offersView;
    std::weak_ptr<kit::ImageView> offersImgV;
    std::weak_ptr<kit::Label> offersLbl;
    std::weak_ptr<kit::View> icon1View;
    std::weak_ptr<kit::View> icon2View;
    std::weak_ptr<kit::View> icon3View;
    std::weak_ptr<kit::ImageView> icon1Image;
    std::weak_ptr<kit::ImageView> icon2Image;
    std::weak_ptr<kit::ImageView> icon3Image;

    // Fills the row. With n icons the icon views 1...n show and view k holds icon n - k + 1, so the
    // first icon sits nearest the title. The badge shows only with promotions on and an offer count
    // above 0.
    // The row's own pictures are looked up within `scan` when given (one scan for a list's rows).
    virtual void configure(const UpdatedPaymentOptions& option, const std::vector<kit::Image>& icons,
                           bool isPromoSettingEnable, KRVUtilities::ImageScan* scan = nullptr);

  private:
    void buildViews();
    bool built_ = false;
};

}  // namespace korvanta
