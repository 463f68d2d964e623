// CheckoutHeaderOutlets: the parts of the checkout screen's own view (header, merchant details,
// countdown, offers strip, amount bar, step container) that its code and its flows' context reach.
//
// Threading: main queue only. Ownership: weak links into the checkout screen's view tree, set when
// the view is built; each view's identifier is its outlet's name.
#pragma once

#include <memory>

namespace korvanta {

namespace kit {
class Button;
class ImageView;
class Label;
class StackView;
class View;
}  // namespace kit

struct CheckoutHeaderOutlets {
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::View> timerHolderV;
    std::weak_ptr<kit::ImageView> stopwatchIcon;
    std::weak_ptr<kit::View> languageView;
    std::weak_ptr<kit::Label> currLanguageName;
    std::weak_ptr<kit::ImageView> languageDropDownIcon;
    std::weak_ptr<kit::View> MerchantDetailsView;
    std::weak_ptr<kit::Label> logoImageNameLbl;
    std::weak_ptr<kit::ImageView> companyLogoImageV;
    std::weak_ptr<kit::Label> legalEntityName;
    std::weak_ptr<kit::Label> orderIdNumber;
    std::weak_ptr<kit::ImageView> closeBtnImageV;
    std::weak_ptr<kit::Button> closeBtn;
    // payBtn and bottomView: see CommonDelegate.
    std::weak_ptr<kit::Label> orderAmtLbl;
    std::weak_ptr<kit::Label> merchantParamDisplayedLbl;
    std::weak_ptr<kit::Button> viewDetailsBtn;
    std::weak_ptr<kit::ImageView> offersImageView;
    std::weak_ptr<kit::Label> promoCodeLbl;
    std::weak_ptr<kit::Button> selectPromotionBtn;
    std::weak_ptr<kit::Button> removePromotionBtn;
    std::weak_ptr<kit::View> bottomBorder;
    std::weak_ptr<kit::View> containerView;
    std::weak_ptr<kit::StackView> promoHolderStackV;
    std::weak_ptr<kit::View> promotionView;
    std::weak_ptr<kit::ImageView> removePromotionsImageV;
    std::weak_ptr<kit::Label> viewDetailsLbl;
    std::weak_ptr<kit::ImageView> viewDetailsImageV;
    std::weak_ptr<kit::View> backBtnV;
    std::weak_ptr<kit::ImageView> backBtnImageV;
    std::weak_ptr<kit::Button> backBtn;
    std::weak_ptr<kit::Label> titleLbl;
    std::weak_ptr<kit::Label> timerLbl;
    std::weak_ptr<kit::View> accountBtnV;
    std::weak_ptr<kit::ImageView> accountBtnImageV;
    std::weak_ptr<kit::Button> accountBtn;
    std::weak_ptr<kit::ImageView> upiTitleImageV;
};

}  // namespace korvanta
