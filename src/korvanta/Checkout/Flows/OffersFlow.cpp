// OffersFlow: the offers sheet, the applied pop-up, the offer banner, the order summary of a choice and
// pricing again after an offer change.
#include "korvanta/Checkout/Flows/OffersFlow.h"

#include "kit/Animation.h"
#include "kit/Strings.h"
#include "kit/Window.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/OfferBanner.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// Whether an offer's payment type belongs to `option` (the card pair takes either card code; the
// empty option takes every offer when `emptyTakesAll`).
bool offerBelongsTo(const PromotionList& offer, const std::string& option, bool emptyTakesAll) {
    // Tested before the type is looked at, so with an empty option even an offer without a payment
    // type is taken.
    if (option.empty() && emptyTakesAll) return true;
    if (!offer.promoPayOptType) return false;
    if (option == optionCode::cardPair) return optionCode::isCardCode(*offer.promoPayOptType);
    return *offer.promoPayOptType == option;
}

// "N OFFER(S)_ON <mode>" for a count of the mode's offers.
std::string offersOnText(int64_t count, const std::string& option) {
    // Anything below 2 takes the singular text, zero included: 1 uses OFFER_ON and 3 uses
    // OFFERS_ON.
    return std::to_string(count) + " " + localized(count < 2 ? "OFFER_ON" : "OFFERS_ON") + " " +
           MainModel::shared().titleKey(option);
}

// The promoCount of the first row of `option`; 0 without one.
int64_t promoCountOf(const std::vector<UpdatedPaymentOptions>& rows, const std::string& option) {
    // The first row of the option settles the count; if it carries none the result is 0, even when
    // a later row of that option has one.
    for (const auto& row : rows)
        if (row.payOpt == option) return row.promoCount.value_or(0);
    return 0;
}

std::vector<std::string> splitNames(const std::string& text) {
    // Empty pieces are dropped, so "A||B" gives just A and B.
    std::vector<std::string> names;
    for (auto& name : kit::split(text, "|"))
        if (!name.empty()) names.push_back(name);
    return names;
}

}  // namespace

OffersFlow::OffersFlow(FlowContext& context, Links links) : context_(context), links_(std::move(links)) {}

// ---- The offers sheet ----

void OffersFlow::showPromotions() {
    const auto& lists = context_.session().optionLists();
    const std::string& selected = context_.session().transaction().selectedPaymentOptn;
    // The offers of the chosen mode, in list order; all of them before a mode is chosen.
    std::vector<PromotionList> offers;
    for (const auto& offer : lists.promotionListArray) {
        const std::string type = offer.promoPayOptType.value_or("");
        // Before a mode is chosen every offer passes, with or without a type. For a single mode
        // the optional itself is compared, so an offer without a type does not match.
        const bool matches =
            selected.empty() || (selected == optionCode::cardPair ? optionCode::isCardCode(type)
                                                                  : offer.promoPayOptType == selected);
        if (matches) offers.push_back(offer);
    }
    // The heading's number comes from the option's row, not from the offers gathered above.
    const int64_t count = promoCountOf(lists.paymentOptnsArray, selected);

    auto& sheet = promotionVC;
    sheet = instantiateScreen<PromotionViewController>();
    if (!sheet) return;
    sheet->delegate = weak_from_this();
    auto checkout = context_.checkoutScreen();
    auto root = checkout->viewIfLoaded();
    // The sheet becomes a child only in dialog mode and with the checkout's view loaded, since its
    // frame is measured from that view. Otherwise it is presented, and `dismissPromotions` later
    // tells the two apart by the sheet's parent.
    if (isDialogMode(context_.session().order().korvantaOrder()) && root) {
        // Slides up from below inside the checkout screen.
        const double width = root->frame().width(), height = root->frame().height();
        checkout->addChild(sheet);
        auto sheetView = sheet->view();
        // Starts just below the visible area: in a root 700 high it begins at y 700 and the
        // animation brings it to 0.
        sheetView->setFrame(kit::Rect(0, height, width, height));
        root->addSubview(sheetView);
        sheet->didMove(checkout);
        kit::animateWithSpring(0.3, 0, 0.9, 0.6, kit::animationCurveEaseOut, [sheetView, width, height] {
            sheetView->setFrame(kit::Rect(0, 0, width, height));
        });
    } else {
        sheet->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
        // A custom presentation with no presentation controller of its own fills the window.
        if (auto window = kit::Window::keyWindow()) sheet->view()->setFrame(window->bounds());
        // Presented from the top-most controller, because one that already presents another cannot
        // present a second. The checkout screen is the fallback.
        std::shared_ptr<kit::ViewController> presenter = topMostViewController();
        if (!presenter) presenter = checkout;
        presenter->present(sheet, true);
    }

    sheet->promotionDataArray = offers;
    sheet->discountDataArray = lists.discountListArray;
    // The view has to be loaded before the heading and the list are filled in.
    sheet->loadViewIfNeeded();
    // The flag is true when the mode's count differs from the whole list: a count of 2 out of 5
    // offers gives true, 5 out of 5 gives false. The general heading passes false.
    if (selected.empty() || count == 0)
        sheet->setHeader(localized("APPLY_COUPONS_OFFERS"), false);
    else
        sheet->setHeader(offersOnText(count, selected),
                         count != static_cast<int64_t>(lists.promotionListArray.size()));
    sheet->reloadOffers();
    // Placed again now that its heading and titles are in (a longer heading takes more lines, a longer
    // Apply more width): the presentation laid it out before, and in dialog mode nothing does.
    sheet->view()->layoutIfNeeded();
}

void OffersFlow::dismissPromotions() {
    auto& held = promotionVC;
    if (!held) return;
    // Goes by how the sheet is shown, not by the order: tear-down clears the order first, and a
    // dismiss from a child would reach the host's presentation.
    if (held->parent()) {
        // Local copies keep the sheet and its view alive until the slide ends, even if the holder
        // is given another sheet meanwhile.
        auto sheet = held;
        auto sheetView = sheet->viewIfLoaded();
        auto root = context_.checkoutScreen()->viewIfLoaded();
        if (!sheetView || !root) return;
        const double height = root->frame().height();
        // The holder keeps the sheet; it leaves the checkout once it is out of sight.
        kit::animate(
            0.25,
            [sheetView, height] {
                auto frame = sheetView->frame();
                sheetView->setFrame(kit::Rect(frame.origin.x, height, frame.width(), frame.height()));
            },
            [sheet, sheetView](bool) {
                // Leaving a parent goes in this order: the sheet is told first, its view comes
                // out, then the link to the parent is cut.
                sheet->willMove(nullptr);
                sheetView->removeFromSuperview();
                sheet->removeFromParent();
            });
        return;
    }
    // A sheet that has already slid out has neither parent nor presenter, so a further call skips
    // the dismiss and just empties the holder.
    if (held->presentingViewController()) held->dismiss(true);
    if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    held.reset();
}

void OffersFlow::applyPromotion(const std::optional<PromotionList>& offer) {
    // The summary shows the offer's figures at once, before the mode is priced again at the end.
    showPromotionMessage(offer);
    dismissPromotions();

    const std::string& selected = context_.session().transaction().selectedPaymentOptn;
    std::string target;
    if (offer && offer->promoPayOptType) {
        const std::string& type = *offer->promoPayOptType;
        // Either card code becomes the card pair, the form in which the selected option is held;
        // otherwise a card offer would look like a change of mode. An offer without a type leaves
        // the target empty.
        target = optionCode::isCardCode(type) ? std::string(optionCode::cardPair) : type;
    }
    // An offer of another mode starts the checkout over: screens go, the options return, fees and
    // old codes are cleared, and only then is the new mode selected. The offer's code must be
    // stored after this block, because `refreshPromotionBanner` clears the codes and both flags.
    if (target != selected) {
        context_.stage().removeAllChildScreens();
        links_.showPaymentOptions();
        context_.pricing().resetFees();
        refreshPromotionBanner();
        links_.paymentOptionSelected(target);
    } else if (selected == optionCode::netBanking) {
        // Within net banking the full bank list is taken away, so the bank screen is in front when
        // the offer's bank is chosen.
        context_.stage().removeStep(CheckoutStep::bankList);
    }

    auto& values = context_.session().offers();
    const std::string code = offer ? offer->promoCode.value_or("") : "";
    context_.header().setBannerText(code);
    // An offer and a coupon exclude each other: storing one code clears the other, here and in
    // `applyDiscountCoupon`.
    values.promoCode = code;
    values.discountCode.clear();
    values.skuCode = offer ? offer->promoSKUCode.value_or("") : "";

    // Comes after the codes are stored, because the banner is drawn from them. A code on the
    // host's order replaces the chosen one here.
    updatePromotionBanner();
    // Both flags must be set before pricing starts: this one lets `promoParameters` return the
    // code, the next lets `promoAppliedPopup` show its message.
    values.isPromoApplyFromList = true;
    values.showPromoApplyPopup = true;
    reapplySelectedOption(offer ? offer->promoCardName.value_or("") : "", false);
}

void OffersFlow::applyDiscountCoupon(const std::optional<DiscountCouponList>& coupon) {
    showDiscountMessage(coupon);
    auto& values = context_.session().offers();
    const std::string code = coupon ? coupon->couponCode.value_or("") : "";
    context_.header().setBannerText(code);
    values.discountCode = code;
    values.promoCode.clear();
    // A coupon is not an offer from the list, so `promoParameters` gives "" for it unless the
    // order carries a code of its own.
    values.isPromoApplyFromList = false;
    values.showPromoApplyPopup = true;
    const auto& order = context_.session().order().korvantaOrder();
    // The SKU goes back to the order's, so that of an offer applied earlier does not stay with the
    // coupon.
    values.skuCode = order ? order->skuCode.value_or("") : "";

    dismissPromotions();
    updatePromotionBanner();
    // The true marks a coupon, so the selected mode is priced as it stands and no bank or wallet
    // is looked for.
    reapplySelectedOption("", true);
}

const std::vector<PromotionList>& OffersFlow::allPromotions() const {
    return context_.session().optionLists().promotionListArray;
}

// ---- The applied pop-up ----

void OffersFlow::promoAppliedPopup(const std::string& offerCode, const std::string& couponCode,
                                   const std::string& paymentOption) {
    // The flag is raised by applying an offer or coupon and lowered when the pop-up is removed, so
    // pricing at other times shows nothing.
    if (!context_.session().offers().showPromoApplyPopup) return;
    if (auto root = context_.checkoutScreen()->viewIfLoaded()) root->endEditing(true);
    const auto& lists = context_.session().optionLists();
    // The offer code takes precedence; the coupon is considered only without one. A code that
    // matches no listed entry shows no pop-up.
    if (offerCode.empty()) {
        if (couponCode.empty()) return;
        const std::string wanted = kit::uppercased(couponCode);
        for (const auto& coupon : lists.discountListArray) {
            if (!coupon.couponCode || kit::uppercased(*coupon.couponCode) != wanted) continue;
            const std::string text = "Get " + recordSignExactINR(coupon.couponCurrency) +
                                     coupon.couponFinalDiscountValue.value_or("0.00") + " discount";
            // A coupon names no banks or wallets, so its own code stands in the list of names.
            showPromoApplied({coupon.couponCode.value_or("")}, text, true);
            return;
        }
        return;
    }
    const std::string wanted = kit::uppercased(offerCode);
    for (const auto& offer : lists.promotionListArray) {
        // The mode is checked along with the code, so where modes share a code the text comes from
        // the right offer. An empty payment option lets the first offer with that code through.
        if (!offerBelongsTo(offer, paymentOption, true)) continue;
        if (!offer.promoCode || kit::uppercased(*offer.promoCode) != wanted) continue;
        // The kind ends the sentence in lower case: "CASHBACK" with a value of 50.00 reads "Get",
        // the currency sign, then "50.00 cashback". A missing kind reads "discount".
        const std::string kind = offer.promoType ? kit::lowercased(*offer.promoType) : "discount";
        const std::string text = "Get " + recordSignExactINR(offer.promoCurr) +
                                 offer.promoFinalDiscount.value_or("0.00") + " " + kind;
        showPromoApplied(splitNames(offer.promoCardName.value_or("")), text, false);
        return;
    }
}

void OffersFlow::showPromoApplied(const std::vector<std::string>& names, const std::string& message,
                                  bool isCoupon) {
    auto& popup = promoAppliedVC;
    // A pop-up still showing gives way to the new one.
    if (popup) {
        if (auto old = popup->viewIfLoaded()) old->removeFromSuperview();
        // Without this the old pop-up's animation could still report its end and close the new
        // one.
        popup->animationCompleted = nullptr;
    }
    popup = instantiateScreen<PromoAppliedViewController>();
    if (!popup) return;
    context_.stage().embedChildScreen(popup->view());
    popup->configure(names, message, isCoupon);
    // The flow holds the pop-up and the pop-up holds this callback, so a strong capture would keep
    // both alive.
    popup->animationCompleted = [weak = weak_from_this()] {
        if (auto self = weak.lock()) self->closePromoApplied();
    };
}

// A pop-up closes once: its report is dropped when the closing starts, so a tap during the slide or
// the animation ending after a tap changes nothing more.
void OffersFlow::closePromoApplied() {
    auto popup = promoAppliedVC;
    // A callback that is still set marks the pop-up as open; once it is cleared, later calls
    // return here.
    if (!popup || !popup->animationCompleted) return;
    popup->animationCompleted = nullptr;
    // Weak, so the animation does not keep alive a pop-up that has been replaced in the meantime.
    std::weak_ptr<PromoAppliedViewController> closing = popup;
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn,
        [closing] {
            if (auto p = closing.lock()) p->moveContainerOffScreen();
        },
        [weak = weak_from_this(), closing](bool) {
            auto self = weak.lock();
            if (!self) return;
            // A newer pop-up that took this one's place is not the one to remove.
            const auto& held = self->promoAppliedVC;
            // The null test matters: with the holder empty and the closing pop-up gone, two null
            // pointers would compare equal.
            if (held && held == closing.lock()) self->removePromoApplied();
        });
}

void OffersFlow::removePromoApplied() {
    auto& popup = promoAppliedVC;
    if (popup) {
        if (auto v = popup->viewIfLoaded()) v->removeFromSuperview();
    }
    popup.reset();
    // Lowered only here and in `refreshPromotionBanner`, so the next pop-up waits for another
    // offer or coupon to be applied.
    context_.session().offers().showPromoApplyPopup = false;
}

// ---- The banner ----

void OffersFlow::refreshPromotionBanner() {
    auto& values = context_.session().offers();
    values.isPromoApplyFromList = false;
    values.showPromoApplyPopup = false;
    values.promoCode.clear();
    values.discountCode.clear();
    const auto& order = context_.session().order().korvantaOrder();
    // An applied offer may have put its own SKU here, so the order's is restored, or "" without an
    // order.
    values.skuCode = order ? order->skuCode.value_or("") : "";
    // The host's own offer comes back only through the banner, while offers are on and listed:
    // with offers off it is not posted with the payment.
    updatePromotionBanner();
}

void OffersFlow::updatePromotionBanner() {
    auto& banner = context_.header();
    auto& values = context_.session().offers();
    // Hidden first, so each path below has to show the banner on purpose.
    banner.setBannerHidden(true);
    // No usable offers does not settle the matter: `setupOffersView` can still show the banner for
    // coupons.
    if (!values.isPromotionSettingEnabled || context_.session().optionLists().promotionListArray.empty()) {
        setupOffersView();
        return;
    }
    banner.setBannerHidden(false);
    const auto& order = context_.session().order().korvantaOrder();
    if (order && order->promoCode && !order->promoCode->empty()) {
        // The host's own offer can be neither changed nor removed.
        values.promoCode = *order->promoCode;
        values.discountCode.clear();
        banner.setBannerText(values.promoCode);
        banner.setBannerEnd(OfferBanner::End::fixed);
        return;
    }
    // No offer code is stored, but a coupon may be, and `setupOffersView` is where its code is
    // drawn.
    if (values.promoCode.empty()) {
        setupOffersView();
        return;
    }
    banner.setBannerText(values.promoCode);
    banner.setBannerEnd(OfferBanner::End::removable);
}

void OffersFlow::setupOffersView() {
    auto& banner = context_.header();
    const auto& values = context_.session().offers();
    const auto& lists = context_.session().optionLists();
    const std::string& selected = context_.session().transaction().selectedPaymentOptn;
    const int64_t rowCount = promoCountOf(lists.paymentOptnsArray, selected);
    // With coupons on and listed the banner shows whatever the mode's offer count. An applied
    // coupon takes it over with the remove button; otherwise the invitation below follows.
    if (values.isDiscountSettingEnabled && !lists.discountListArray.empty()) {
        banner.setBannerHidden(false);
        if (!values.discountCode.empty()) {
            banner.setBannerText(values.discountCode);
            banner.setBannerEnd(OfferBanner::End::removable);
            return;
        }
    } else if (!selected.empty() && rowCount <= 0) {
        // Without coupons a chosen mode with no offers has nothing to invite to. Before a mode is
        // chosen the banner keeps the visibility `updatePromotionBanner` gave it.
        banner.setBannerHidden(true);
        return;
    }
    // The offers found decide only which heading is used; the number printed is the row's count.
    // With promotions off none are counted, so the general text appears.
    const size_t offers = values.isPromotionSettingEnabled ? offersForSelectedOption().size() : 0;
    banner.setBannerText(offers != 0 ? offersOnText(rowCount, selected) : localized("APPLY_COUPONS_OFFERS"));
    banner.setBannerEnd(OfferBanner::End::inviting);
}

void OffersFlow::actionForRemovePromotions() {
    // The codes are cleared before the mode is priced again, so `promoParameters` no longer
    // returns the removed offer.
    refreshPromotionBanner();
    context_.pricing().resetFees();
    removePromotion();
}

void OffersFlow::actionForPromotionBtn() { showPromotions(); }

// ---- The order summary and the charge request ----

std::vector<PromotionList> OffersFlow::offersForSelectedOption() const {
    const std::string& selected = context_.session().transaction().selectedPaymentOptn;
    std::vector<PromotionList> offers;
    // The false keeps an empty option from taking every offer, unlike in `promoAppliedPopup`.
    for (const auto& offer : context_.session().optionLists().promotionListArray)
        if (offerBelongsTo(offer, selected, false)) offers.push_back(offer);
    return offers;
}

void OffersFlow::showPromotionMessage(const std::optional<PromotionList>& offer) {
    context_.pricing().resetFees();
    // Stands in for a missing offer, so the fields read below fall back to their defaults, such as
    // "0.00" for the value.
    const PromotionList none;
    const PromotionList& o = offer ? *offer : none;
    const std::string value = o.promoFinalDiscount.value_or("0.00");
    const auto& summary = context_.session().viewDetailsDict();
    if (!summary) {
        context_.pricing().setNetAmount({});
        return;
    }
    // Worked on as a copy: the session's summary stays free of the offer, and a second choice
    // starts from the same base instead of adding to the first.
    auto figures = *summary;
    // Cashback only adds its message and leaves the net amount alone, while any other kind, a
    // missing one included, is treated as a discount and changes it.
    if (kit::uppercased(o.promoType.value_or("")) == "CASHBACK") {
        figures["cashbackMessage"] =
            "Cashback of " + recordSignExactINR(o.promoCurr) + " " + value + " applies.";
    } else {
        figures["promoDiscountValue"] = value;
        figures["promoType"] = localized("DISCOUNT");
        // Worked out from the order's amount, not from the summary's own figure, so a discount is
        // not taken off twice.
        figures["netAmt"] = amountLessDiscount(context_.session().order().amount, value);
    }
    context_.pricing().setNetAmount(figures);
}

void OffersFlow::showDiscountMessage(const std::optional<DiscountCouponList>& coupon) {
    context_.pricing().resetFees();
    // A missing value stays "" here, where `showPromotionMessage` uses "0.00".
    const std::string value = coupon ? coupon->couponFinalDiscountValue.value_or("") : "";
    const auto& summary = context_.session().viewDetailsDict();
    if (!summary) {
        context_.pricing().setNetAmount({});
        return;
    }
    auto figures = *summary;
    figures["promoDiscountValue"] = value;
    figures["promoType"] = localized("DISCOUNT");
    figures["netAmt"] = amountLessDiscount(context_.session().order().amount, value);
    context_.pricing().setNetAmount(figures);
}

std::string OffersFlow::promoParameters(const std::string& option, const std::string& cardName) const {
    const auto& order = context_.session().order().korvantaOrder();
    // The order's own code comes first and is returned for every mode, without a look at the bank
    // or wallet.
    if (order && !kit::valueOrEmpty(order->promoCode).empty()) return *order->promoCode;
    const auto& values = context_.session().offers();
    if (!values.isPromoApplyFromList) return "";
    const std::string& promoCode = values.promoCode;
    if (promoCode.empty()) return promoCode;
    // Other modes get the code without a check against the card name; net banking and wallets must
    // find theirs in the offer below.
    if (option != optionCode::netBanking && option != optionCode::wallet) return promoCode;

    const std::string wanted = kit::uppercased(promoCode);
    for (const auto& offer : context_.session().optionLists().promotionListArray) {
        // The first offer with both the mode and the code settles the answer. If it names
        // "AAA|BBB", then "bbb" gets the code and "CCC" gets "". An offer that names nothing also
        // gives "".
        if (offer.promoPayOptType != option) continue;
        if (kit::uppercased(kit::valueOrEmpty(offer.promoCode)) != wanted) continue;
        if (!offer.promoCardName) return "";
        const std::string name = kit::uppercased(cardName);
        // Whole names are compared, so "AAA" does not match a piece such as "AAAX".
        for (const auto& part : kit::split(*offer.promoCardName, "|"))
            if (kit::uppercased(part) == name) return promoCode;
        return "";
    }
    return "";
}

// ---- Pricing again ----

void OffersFlow::reapplySelectedOption(const std::string& offerCardNames, bool isCoupon) {
    const std::string& option = context_.session().transaction().selectedPaymentOptn;
    // Net-banking and wallet offers name their banks or wallets: one of those is chosen instead.
    const bool namesInstrument = option == optionCode::netBanking || option == optionCode::wallet;
    if (namesInstrument && !offerCardNames.empty() && !isCoupon) {
        // When none of the named banks or wallets can be chosen, the offer is withdrawn: its code
        // and flags are cleared and the banner is redrawn. Neither outcome goes on to the pricing
        // call below.
        if (!links_.selectOfferedInstrument(splitNames(offerCardNames))) refreshPromotionBanner();
        return;
    }
    links_.priceSelectedModeAgain(false);
}

// The true asks for the price without the offer, where `reapplySelectedOption` passes false to
// keep it.
void OffersFlow::removePromotion() { links_.priceSelectedModeAgain(true); }

// ---- Its screens ----

void OffersFlow::registerScreens() {
    registerScreen<PromotionViewController>();
    registerScreen<PromoAppliedViewController>();
}

}  // namespace korvanta
