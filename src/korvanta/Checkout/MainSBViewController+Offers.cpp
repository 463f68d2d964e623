// MainSBViewController: the offer banner, the applied pop-up, the toast and the order summary of a
// chosen offer or coupon.
#include <cstdio>

#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Checkout/MainSBViewController+StepParts.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {

namespace {

using steps::setHidden;

// "INR" is shown as the rupee sign; any other currency as sent.
std::string currencySign(const std::optional<std::string>& currency) {
    // A missing currency adds nothing, so the text reads "Get 50.00 discount" rather than showing
    // a placeholder sign.
    if (!currency) return "";
    return *currency == "INR" ? "\u20B9" : *currency;
}

// Whether an offer's payment type belongs to `option` (the card pair takes either card code; the
// empty option takes every offer when `emptyTakesAll`).
bool offerBelongsTo(const PromotionList& offer, const std::string& option, bool emptyTakesAll) {
    // Just the applied pop-up passes true for emptyTakesAll, because a code can be applied before
    // a mode is chosen. The banner's own list passes false and gets no such pass.
    if (option.empty() && emptyTakesAll) return true;
    if (!offer.promoPayOptType) return false;
    // The card pair is one row on screen, while an offer may name a single card code. A plain
    // equality test would drop those offers.
    if (option == optionCode::cardPair) return optionCode::isCardCode(*offer.promoPayOptType);
    return *offer.promoPayOptType == option;
}

// The banner's end icon and buttons: removable (an "xmark") or inviting (a chevron).
void setBannerButtons(MainSBViewController& s, bool removable) {
    // The two buttons take opposite states from one flag, so a tap on the banner either removes
    // the offer or opens the choice, never both. The icon below follows the same flag.
    setHidden(s.selectPromotionBtn, removable);
    setHidden(s.removePromotionBtn, !removable);
    if (auto icon = s.removePromotionsImageV.lock()) {
        icon->setHidden(false);
        icon->setImage(kit::Image::systemNamed(removable ? "xmark" : "chevron.forward"));
        icon->setTintColor(ThemeManager::shared().fontColor());
    }
}

void setBannerText(MainSBViewController& s, const std::string& text) {
    if (auto label = s.promoCodeLbl.lock()) label->setText(text);
}

// A decimal text as a number; texts that do not read count as 0.
double amountOf(const std::string& text) { return kit::parseDecimal(text).value_or(0); }

// Formats an amount for the summary, for example 849.5 as "849.50". The size passed to snprintf
// cuts an over-long number short instead of writing past the buffer.
std::string twoDecimals(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return buffer;
}

}  // namespace

// Collects copies in the order of promotionListArray. An offer without a payment type is left out,
// since it belongs to no mode here.
std::vector<PromotionList> MainSBViewController::offersForSelectedOption() const {
    std::vector<PromotionList> offers;
    for (const auto& offer : promotionListArray)
        if (offerBelongsTo(offer, selectedPaymentOptn, false)) offers.push_back(offer);
    return offers;
}

// Puts the offer state back to what the order itself brings: the pop-up flags and the coupon are
// dropped, and both promotion codes are read again from the order. The codes must be set before
// the banner is redrawn, because updatePromotionBanner() picks its look from them.
void MainSBViewController::refreshPromotionBanner() {
    isPromoApplyFromList = false;
    showPromoApplyPopup = false;
    discountCode.clear();
    const auto& order = currentOrder();
    // The host's own offer stays for the whole checkout, even while the banner is off.
    promoCode = order ? order->promoCode.value_or("") : "";
    skuCode = order ? order->skuCode.value_or("") : "";
    updatePromotionBanner();
}

// Chooses the banner's look in a fixed order: promotions off or none listed, then the host's own
// offer, then an applied offer, then the invitation from setupOffersView(). The first case that
// fits ends the method, so the host's offer wins over one picked on screen.
void MainSBViewController::updatePromotionBanner() {
    setHidden(promotionView, true);
    if (!isPromotionSettingEnabled || promotionListArray.empty()) {
        // The banner has just been hidden, but setupOffersView() can show it again when there are
        // coupons, which do not depend on the promotion setting.
        setupOffersView();
        return;
    }
    setHidden(promotionView, false);
    const auto& order = currentOrder();
    if (order && order->promoCode && !order->promoCode->empty()) {
        // The host's own offer can be neither changed nor removed.
        promoCode = *order->promoCode;
        // A coupon cannot stand beside the host's offer, so any coupon code is dropped here.
        discountCode.clear();
        setBannerText(*this, promoCode);
        setHidden(selectPromotionBtn, true);
        setHidden(removePromotionBtn, true);
        if (auto icon = removePromotionsImageV.lock()) {
            icon->setHidden(true);
            icon->setImage(std::nullopt);
            icon->setTintColor(ThemeManager::shared().fontColor());
        }
        return;
    }
    if (promoCode.empty()) {
        setupOffersView();
        return;
    }
    setBannerText(*this, promoCode);
    setBannerButtons(*this, true);
}

// Draws the banner when no promotion is applied: an applied coupon's code, or else an invitation
// with the number of offers for the chosen mode. It can also hide the banner again after
// updatePromotionBanner() has shown it.
void MainSBViewController::setupOffersView() {
    const UpdatedPaymentOptions* row = nullptr;
    for (const auto& candidate : paymentOptnsArray) {
        if (candidate.payOpt == selectedPaymentOptn) {
            row = &candidate;
            break;
        }
    }
    // A mode without a row, or a row without a count, counts as zero offers.
    const int64_t rowCount = row ? row->promoCount.value_or(0) : 0;
    // Coupons are not tied to a payment mode, so having some shows the banner even where the
    // chosen mode has no offers of its own.
    if (isDiscountSettingEnabled && !discountListArray.empty()) {
        setHidden(promotionView, false);
        if (!discountCode.empty()) {
            setBannerText(*this, discountCode);
            setBannerButtons(*this, true);
            return;
        }
    } else if (!selectedPaymentOptn.empty() && rowCount <= 0) {
        // Without coupons, a chosen mode with no offers has nothing to invite to. When no mode is
        // chosen yet, this branch is skipped and the general invitation is used.
        setHidden(promotionView, true);
        return;
    }
    // This size only decides which wording is used; the number shown is the row's own count. A
    // count of 1 takes the "OFFER_ON" text and 3 takes "OFFERS_ON".
    const size_t offers = isPromotionSettingEnabled ? offersForSelectedOption().size() : 0;
    std::string text;
    if (offers != 0) {
        text = std::to_string(rowCount) + " " + localized(rowCount < 2 ? "OFFER_ON" : "OFFERS_ON") + " " +
               MainModel::shared().titleKey(selectedPaymentOptn);
    } else {
        text = localized("APPLY_COUPONS_OFFERS");
    }
    setBannerText(*this, text);
    setBannerButtons(*this, false);
}

// The codes are reset first, so the fee reset and removePromotion() both run with the coupon gone
// and the promotion back to the order's own.
void MainSBViewController::actionForRemovePromotions() {
    refreshPromotionBanner();
    resetFees();
    removePromotion();
}

// Shows the pop-up for the first listed entry whose code matches, ignoring case, so "save10" finds
// "SAVE10". An offer code takes precedence over a coupon code, and a code that is not in the list
// shows nothing.
void MainSBViewController::promoAppliedPopup(const std::string& offerCode, const std::string& couponCode,
                                             const std::string& paymentOption) {
    if (!showPromoApplyPopup) return;
    if (auto root = viewIfLoaded()) root->endEditing(true);
    if (offerCode.empty()) {
        if (couponCode.empty()) return;
        const std::string wanted = kit::uppercased(couponCode);
        for (const auto& coupon : discountListArray) {
            if (!coupon.couponCode || kit::uppercased(*coupon.couponCode) != wanted) continue;
            const std::string text = "Get " + currencySign(coupon.couponCurrency) +
                                     coupon.couponFinalDiscountValue.value_or("0.00") + " discount";
            showPromoApplied({coupon.couponCode.value_or("")}, text, true);
            return;
        }
        return;
    }
    const std::string wanted = kit::uppercased(offerCode);
    for (const auto& offer : promotionListArray) {
        if (!offerBelongsTo(offer, paymentOption, true)) continue;
        if (!offer.promoCode || kit::uppercased(*offer.promoCode) != wanted) continue;
        std::vector<std::string> names;
        // Card names come as one text separated by bars. Empty pieces are dropped, so "A||B" gives
        // two names and a missing text gives none.
        for (auto& name : kit::split(offer.promoCardName.value_or(""), "|"))
            if (!name.empty()) names.push_back(name);
        const std::string kind = offer.promoType ? kit::lowercased(*offer.promoType) : "discount";
        const std::string text =
            "Get " + currencySign(offer.promoCurr) + offer.promoFinalDiscount.value_or("0.00") + " " + kind;
        showPromoApplied(names, text, false);
        return;
    }
}

void MainSBViewController::showToast(const std::optional<std::string>& message, ToastPosition position) {
    // With no loaded view there is nothing to lay the toast on, and the call ends quietly.
    auto root = viewIfLoaded();
    if (!root) return;
    ToastStyle style;
    style.backgroundColor = kit::Color::black().withAlphaComponent(0.8);
    style.messageColor = kit::Color::white();
    auto toast = toastViewForMessage(*root, message, std::nullopt, std::nullopt, style);
    if (!toast) return;  // nothing to show is not worth a report
    auto view = toast.value();
    // The namespace is needed: inside this method a bare showToast would find the member itself,
    // not the free function.
    korvanta::showToast(root, view, 1.0, centerPoint(*root, position, *view));
}

// Rebuilds the order summary for an offer, starting from reset fees so that figures of an earlier
// choice do not add up. A missing offer is treated as one worth "0.00".
void MainSBViewController::showPromotionMessage(const std::optional<PromotionList>& offer) {
    resetFees();
    const PromotionList none;
    const PromotionList& o = offer ? *offer : none;
    const std::string currency = currencySign(o.promoCurr);
    const std::string value = o.promoFinalDiscount.value_or("0.00");
    if (!viewDetailsDict) {
        setNetAmount({});
        return;
    }
    // Works on a copy, so the stored details keep their own figures and the next offer starts from
    // them again.
    auto figures = *viewDetailsDict;
    // Cashback does not lower what is paid now, so only a message is added and the net amount is
    // left alone. Any other type is taken off the amount: 1000 with an offer of 150.5 gives
    // "849.50".
    if (kit::uppercased(o.promoType.value_or("")) == "CASHBACK") {
        figures["cashbackMessage"] = "Cashback of " + currency + " " + value + " applies.";
    } else {
        figures["promoDiscountValue"] = value;
        figures["promoType"] = localized("DISCOUNT");
        figures["netAmt"] = twoDecimals(amountOf(amount) - amountOf(value));
    }
    setNetAmount(figures);
}

// The coupon counterpart of showPromotionMessage(). It has no cashback case, so the value is
// always taken off the amount once the order details are there.
void MainSBViewController::showDiscountMessage(const std::optional<DiscountCouponList>& coupon) {
    resetFees();
    const std::string value = coupon ? coupon->couponFinalDiscountValue.value_or("") : "";
    if (!viewDetailsDict) {
        setNetAmount({});
        return;
    }
    auto figures = *viewDetailsDict;
    figures["promoDiscountValue"] = value;
    figures["promoType"] = localized("DISCOUNT");
    figures["netAmt"] = twoDecimals(amountOf(amount) - amountOf(value));
    setNetAmount(figures);
}

}  // namespace korvanta
