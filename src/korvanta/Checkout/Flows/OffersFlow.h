// OffersFlow: offers and coupons: the offers sheet, the applied pop-up, the header's offer banner, the
// order summary of a chosen offer or coupon, the offer code a charge carries, and pricing the chosen
// mode again after an offer or coupon is applied or removed.
//
// Threading: main queue only. Ownership: the checkout owns the flow (shared, as the sheet links back to
// it weakly as its delegate and the pop-up's closures hold it weakly); the flow holds its context by
// reference (see FlowContext.h) and keeps the sheet and the pop-up in the context's held screens
// (promotionVC, promoAppliedVC). The banner's views stay the checkout's (OfferBanner).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "korvanta/Checkout/PromotionViewControllerDelegate.h"
#include "korvanta/Models/DiscountCouponList.h"
#include "korvanta/Models/PromotionList.h"

namespace korvanta {

class FlowContext;

class PromoAppliedViewController;
class PromotionViewController;

class OffersFlow : public PromotionViewControllerDelegate, public std::enable_shared_from_this<OffersFlow> {
  public:
    // What the offers ask of the charge, handed to them when they are made.
    struct Links {
        // Prices the chosen mode again from what its step screen holds, the request marked as removing
        // the offer when `removePromotion`; nothing is sent when the screen holds no full choice.
        std::function<void(bool removePromotion)> priceSelectedModeAgain;
        // Selects again the bank or wallet of the chosen mode that one of `names` names (the customer's
        // own choice first), which prices it. False when none of the names is in the mode's list.
        std::function<bool(const std::vector<std::string>& names)> selectOfferedInstrument;
        // The checkout's option list shown, then `code` chosen there.
        std::function<void()> showPaymentOptions;
        std::function<void(const std::string& code)> paymentOptionSelected;
    };
    OffersFlow(FlowContext& context, Links links);
    ~OffersFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<PromotionViewController> promotionVC;
    std::shared_ptr<PromoAppliedViewController> promoAppliedVC;

    // ---- The offers sheet ----
    // The chosen mode's offers (all of them before a mode is chosen) and the coupons, counted in the
    // sheet's header; slid up inside the checkout in dialog mode, else presented.
    void showPromotions();
    // Closes the sheet: slid down inside the checkout in dialog mode, else dismissed.
    void dismissPromotions() override;
    // The customer chose an offer (another mode's offer starts again from the option list with that
    // mode chosen) or a coupon; the banner shows it and the mode is priced again with it.
    void applyPromotion(const std::optional<PromotionList>& offer) override;
    void applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) override;
    const std::vector<PromotionList>& allPromotions() const override;

    // ---- The applied pop-up ----
    // While a choice waits for its confirmation: the pop-up for the offer (of `paymentOption`) or the
    // coupon a charge answer applied; nothing for codes the lists do not hold.
    void promoAppliedPopup(const std::string& offerCode, const std::string& couponCode,
                           const std::string& paymentOption);
    // Lays the pop-up over the checkout, fills it and closes it when it reports that it is done.
    void showPromoApplied(const std::vector<std::string>& names, const std::string& message, bool isCoupon);
    // Slides the pop-up's card away (0.3 s, ease-in), then removePromoApplied(). Nothing without a
    // pop-up or while one is already going away.
    void closePromoApplied();
    // Takes the pop-up's view away and clears promoAppliedVC and showPromoApplyPopup.
    void removePromoApplied();

    // ---- The banner ----
    // Drops the applied offer and coupon (the order's SKU code comes back) and redraws the banner.
    void refreshPromotionBanner();
    void updatePromotionBanner();
    // The banner when no list offer is applied: the applied coupon, an invitation, or hidden.
    void setupOffersView();
    // The banner's remove button: drops the offer or coupon, resets the fees and prices again.
    void actionForRemovePromotions();
    // The banner's select button: the offers sheet.
    void actionForPromotionBtn();

    // ---- The order summary and the charge request ----
    // The offers of promotionListArray that belong to selectedPaymentOptn, in list order.
    std::vector<PromotionList> offersForSelectedOption() const;
    // The order summary with the chosen offer's or coupon's discount (or cashback line).
    void showPromotionMessage(const std::optional<PromotionList>& offer);
    void showDiscountMessage(const std::optional<DiscountCouponList>& coupon);
    // The offer code a charge request for this option and bank or wallet name carries.
    std::string promoParameters(const std::string& option, const std::string& cardName) const;

    // ---- Pricing again ----
    // Prices the current mode again after a choice: re-selects the bank or wallet an offer names
    // (`offerCardNames`, "|"-separated), or asks the charge with what the step screen holds. An offer
    // whose names match nothing is dropped. Nothing is sent when the screen holds no full choice.
    void reapplySelectedOption(const std::string& offerCardNames, bool isCoupon);
    // The same after removal, each request marked as removing the offer.
    void removePromotion();

  private:
    FlowContext& context_;
    Links links_;
};

}  // namespace korvanta
