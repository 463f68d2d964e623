// MainSBViewController: the offer banner, the applied pop-up and the toast, as far as the charge
// answer drives them. Dropping an applied offer is the banner's state; drawing the banner, the
// pop-up and the toast come with the offers sheet and the toasts.
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {

void MainSBViewController::refreshPromotionBanner() {
    isPromoApplyFromList = false;
    showPromoApplyPopup = false;
    promoCode.clear();
    discountCode.clear();
    const auto& order = currentOrder();
    skuCode = order ? order->skuCode.value_or("") : "";
    updatePromotionBanner();
}

void MainSBViewController::updatePromotionBanner() {}

void MainSBViewController::promoAppliedPopup(const std::string& /*offerCode*/,
                                             const std::string& /*couponCode*/,
                                             const std::string& /*paymentOption*/) {}

void MainSBViewController::showToast(const std::optional<std::string>& /*message*/) {}

}  // namespace korvanta
