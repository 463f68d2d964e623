// MainSBViewController: the CVV-less check of a saved card the customer chose.
#include "kit/Animation.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace korvanta {

// Answers the saved-card list with a yes/no string, either "N" at once or the value that comes
// back from the gateway check. The list is held weakly, so an answer that arrives after it is gone
// is dropped. The card is copied into the answer so the list can tell which card it concerns.
void MainSBViewController::checkCvvLessMid(const VaultSettingList& card,
                                           std::weak_ptr<SavedCardViewController> screen) {
    auto answer = [card, screen](const std::string& cvvLessMid) {
        if (auto list = screen.lock()) list->handleCvvLessResult(card, cvvLessMid);
    };
    // An expired card, or one the gateway could not look up, cannot skip its CVV: no request.
    const bool eligible = card.customer_card_expiry &&
                          !KRVUtilities::equalsIgnoringCase(*card.customer_card_expiry, "Expired") &&
                          card.customer_card_no && card.customer_card_name && card.customer_token;
    if (!eligible) {
        answer("N");
        return;
    }
    FormBody body = gateway_.commonFields();
    // The two dereferenced values below were proved present by the eligibility test, while
    // optional fields that are absent go out as empty strings.
    body.add("regId", merchantId)
        .add("orderId", orderId)
        .add("paymentOption", card.customer_pay_opt_type.value_or(""))
        .add("cardName", *card.customer_card_name)
        .add("cardType", card.customer_card_type.value_or(""))
        .add("accountSi", "")
        .add("emiPlanId", "")
        .add("binCountry", card.binCountry.value_or(""));
    sendCvvLessMidCheck(body, [answer](bool, const std::string& cvvLessMid) { answer(cvvLessMid); });
}

// Slides the sheet down for 0.3 s and removes it only when the slide ends. The animation block
// owns its own reference, so the sheet outlives the slide even if the member is cleared meanwhile.
void MainSBViewController::didCloseInternationalCard() {
    auto sheet = internationalVC;
    if (!sheet) return;
    auto weakSelf = this->weakSelf();
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn, [sheet] { sheet->slideDown(); },
        [weakSelf](bool) {
            if (auto self = weakSelf.lock()) self->removeChildScreen(&MainSBViewController::internationalVC);
        });
}

}  // namespace korvanta
