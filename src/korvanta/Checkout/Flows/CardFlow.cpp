// CardFlow: card entry, the saved cards, the CVV sheet, the scanner, the card requests and the card
// pay routines.
#include "korvanta/Checkout/Flows/CardFlow.h"

#include <algorithm>

#include "kit/AlertController.h"
#include "kit/Animation.h"
#include "korvanta/Card/CardScannerController.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutGateway.h"
#include "korvanta/Checkout/Flows/FlowContext.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/APIEndpoint.h"
#include "korvanta/Network/ServiceInterface.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

namespace {

// A saved card posts only the last four digits of its number.
std::string lastFour(const std::optional<std::string>& number) {
    // An absent number counts as empty text, and a text of four characters or fewer passes whole,
    // which keeps the subtraction below from wrapping. With 16 digits, substr starts at 12 and
    // yields the last four.
    const std::string text = number.value_or("");
    return text.size() <= 4 ? text : text.substr(text.size() - 4);
}

}  // namespace

// Of the links, only pricePlanAgain is tested before it is called. The others are called directly,
// so they must be set by whoever makes the flow; calling an empty std::function throws.
CardFlow::CardFlow(FlowContext& context, Links links) : context_(context), links_(std::move(links)) {}

// ---- Showing ----

void CardFlow::showCards() {
    // Both conditions must hold: some cards in the list and a vault flag of exactly "Y". With
    // three cards and a flag of "N", card entry opens. showCard() uses the same test for its link,
    // so the link never leads to a list this choice would have refused.
    if (!context_.session().optionLists().saveCardArray.empty() &&
        context_.session().order().isVaultEnabled == "Y")
        showSavedCards();
    else
        showCard();
}

void CardFlow::showCard() {
    auto& held = cardVC;
    // The holder is overwritten before the check, so when no screen can be made the earlier card
    // entry is dropped too and cardVC stays empty.
    held = instantiateScreen<CardViewController>();
    if (!held) return;
    held->merchantCardSettings = merchantCardSettings();
    held->view()->setTag(tagOf(CheckoutStep::card));
    held->delegate = weak_from_this();
    held->commonDelegate = context_.commonDelegate();
    context_.stage().embedStepScreen(held->view());
    const OrderValues& order = context_.session().order();
    held->setSavedCardsLinkShown(!context_.session().optionLists().saveCardArray.empty() &&
                                 order.isVaultEnabled == "Y");
    // Only the exact text "on" turns the standing instruction on for the form.
    held->configure(order.saveSiDetails == "on", links_.isSaveCardAllowed(), order.allowNonSiTxns);
}

// Unlike showCards(), this tests neither the vault flag nor an empty list; callers decide that
// first. The rows come from the session's saveCardArray at this moment, so a list shown again
// reflects deletions made in between.
void CardFlow::showSavedCards() {
    auto& held = savedCardVC;
    held = instantiateScreen<SavedCardViewController>();
    if (!held) return;
    held->view()->setTag(tagOf(CheckoutStep::savedCards));
    held->delegate = weak_from_this();
    held->commonDelegate = context_.commonDelegate();
    context_.stage().embedStepScreen(held->view());
    held->setSavedCards(context_.session().optionLists().saveCardArray);
}

// The sheet is embedded as a child screen with no step tag, so heldScreen() and release() do not
// know it; didCloseInternationalCard() is what clears its holder. It keeps the card and label it
// was opened with, and payWithInternationalCard() later reads the card from there rather than from
// the list's selection.
void CardFlow::showInternationalCard(const VaultSettingList& card, const std::string& label) {
    auto& held = internationalVC;
    held = instantiateScreen<InternationalCardViewController>();
    if (!held) return;
    held->delegate = weak_from_this();
    held->savedCardData = card;
    held->saveCardName = label;
    context_.stage().embedChildScreen(held->view());
}

void CardFlow::didCloseInternationalCard() {
    auto sheet = internationalVC;
    if (!sheet) return;
    // The animation block holds the sheet strongly so it lives through the slide, while the end
    // handler reaches the flow weakly: if the checkout drops the flow during those 0.3 s, the
    // handler does nothing.
    std::weak_ptr<CardFlow> weak = weak_from_this();
    kit::animate(
        0.3, 0, kit::animationCurveEaseIn, [sheet] { sheet->slideDown(); },
        [weak](bool) {
            if (auto self = weak.lock()) releaseHeldScreen(self->internationalVC);
        });
}

// The pay button is disabled and the fees reset because both belonged to the saved card chosen
// before; the new form has no card yet. The list stays in savedCardVC, so both screens may be held
// at once, which is why the charge methods below look at cardVC first.
void CardFlow::showCardEntryFromSavedCards() {
    context_.setPayButtonEnabled(false);
    if (auto& list = savedCardVC) list->putAway();
    showCard();
    context_.pricing().resetFees();
    links_.refreshPromotionBanner();
}

void CardFlow::showSavedCardsFromCardEntry() {
    // This test comes before any change, so with no saved cards the customer stays on card entry
    // with the button and fees as they were.
    if (context_.session().optionLists().saveCardArray.empty()) return;
    context_.setPayButtonEnabled(false);
    // Card entry is removed before the list is shown. While cardVC is held, cardCharged(),
    // cardChargeRefused() and chargeCardAgain() choose it over the list, so leaving it there would
    // send the saved card's answers to the wrong screen.
    context_.stage().removeStep(CheckoutStep::card);
    showSavedCards();
    context_.pricing().resetFees();
    links_.refreshPromotionBanner();
}

// ---- Paying ----

void CardFlow::payWithCard() {
    const auto& screen = cardVC;
    if (!screen || !screen->validateCardDetails()) return;
    // The details are a local copy whose texts are moved into the transaction, so they must not be
    // read again after these assignments. The name is not part of them and is asked of the screen
    // separately.
    CardViewController::CardDetails details = screen->cardDetails();
    TransactionValues& t = context_.session().transaction();
    t.cardNumber = std::move(details.number);
    t.cardCVV = std::move(details.cvv);
    t.expiryMonth = std::move(details.expiryMonth);
    t.expiryYear = std::move(details.expiryYear);
    t.saveCard = details.saveCard;
    t.siCardCheckFlag = details.siConsent;
    t.nameOnCard = screen->nameOnCard();
    // The gateway tells a new card's kind from the number itself.
    t.payOption.clear();
    // These may still hold the values of a saved card tried earlier, since the saved-card routines
    // fill the same fields; left in place they would go out with the new number.
    t.cardType.clear();
    t.cardName.clear();
    context_.openPaymentWebView();
}

void CardFlow::payWithSavedCard() {
    const auto& list = savedCardVC;
    // A selected row is required even though the card is then found by id, so a recorded cell
    // without a selection pays nothing.
    if (!list || !list->selectedIndexPath) return;
    const auto& cards = list->savedCardArray;
    const VaultSettingList* card = nullptr;
    // The row's recorded id names the card: a list that changed since the choice cannot swap it.
    const auto& chosen = list->selectedSavedCell;
    if (chosen && !chosen->cardId.empty()) {
        // When the id matches no card, `card` stays null and the payment stops below; the row
        // number is not tried instead, as it could point at a different card.
        for (const auto& candidate : cards)
            if (candidate.customer_card_id == chosen->cardId) card = &candidate;
    } else {
        // The row is used only when no id was recorded. It is checked for a negative value before
        // the cast to size_t, which would turn -1 into a huge index. With two cards, rows 0 and 1
        // pass and row 2 leaves `card` null.
        const int row = list->selectedIndexPath->row;
        if (row >= 0 && size_t(row) < cards.size()) card = &cards[size_t(row)];
    }
    if (!card) return;
    // Only a cvvLess equal to true skips the sheet; any other value leads to
    // showInternationalCard(), where the customer types the CVV.
    if (chosen && chosen->cvvLess == true) {
        TransactionValues& t = context_.session().transaction();
        t.cardName = card->customer_card_name.value_or("");
        t.cardType = card->customer_card_type.value_or("");
        t.payOption = card->customer_pay_opt_type.value_or("");
        t.cardNumber.assign(lastFour(card->customer_card_no));
        // Clears any CVV left by an earlier attempt, so this payment carries none.
        t.cardCVV.reset();
        context_.openPaymentWebView();
        return;
    }
    // `card` points into the list's own array, so it is valid only while that array is unchanged;
    // the sheet stores its own savedCardData for use after this call returns.
    showInternationalCard(*card, list->selectedCardLabelText().value_or(""));
}

void CardFlow::payWithInternationalCard() {
    const auto& sheet = internationalVC;
    // Without the card stored by showInternationalCard() there is nothing to pay with, and the
    // transaction is left as it was.
    if (!sheet || !sheet->savedCardData) return;
    const VaultSettingList& card = *sheet->savedCardData;
    TransactionValues& t = context_.session().transaction();
    t.cardName = card.customer_card_name.value_or("");
    t.cardType = card.customer_card_type.value_or("");
    t.payOption = card.customer_pay_opt_type.value_or("");
    t.cardNumber.assign(lastFour(card.customer_card_no));
    t.cardCVV = sheet->typedCVV();
    // The sheet pays in the order's currency, not a fixed one.
    context_.session().takeCurrencyOfCurrentOrder();
    context_.openPaymentWebView();
}

// ---- Pricing ----

void CardFlow::getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                   const std::string& cardType, const std::string& customerToken,
                                   const std::string& cvvLessMid, const std::string& paymentOption,
                                   bool removePromotion) {
    context_.pricing().getChargeToCustomer(cardNumber, cardName, cardType, customerToken, cvvLessMid,
                                           paymentOption, removePromotion);
}

// Prices with the card's whole stored number, whereas paying posts only the last four digits.
// Absent fields become empty texts, and the applied offer is kept because removePromotion is
// false.
void CardFlow::getChargeForSavedCard(const VaultSettingList& card, const std::string& cvvLessMid) {
    context_.pricing().getChargeToCustomer(
        kit::SensitiveString(card.customer_card_no.value_or("")), card.customer_card_name.value_or(""),
        card.customer_card_type.value_or(""), card.customer_token.value_or(""), cvvLessMid,
        card.customer_pay_opt_type.value_or(""), false);
}

// Holding card entry decides the branch, not whether its number is complete: with a half-typed
// number nothing is priced, and the saved card is not tried in its place. The typed card goes out
// with empty name, type and token, and with "N" because it has no CVV-less check.
void CardFlow::chargeCardAgain(bool removePromotion) {
    if (const auto& screen = cardVC) {
        if (auto digits = screen->wholeCardNumber())
            context_.pricing().getChargeToCustomer(*digits, "", "", "", "N",
                                                   context_.session().transaction().selectedPaymentOptn,
                                                   removePromotion);
    } else {
        chargeSavedCardAgain(removePromotion);
    }
}

bool CardFlow::chargeSavedCardAgain(bool removePromotion) {
    const auto& list = savedCardVC;
    if (!list) return false;
    // By the chosen card's id: a card deleted since the choice may have moved its row.
    const auto chosen = list->selectedCard();
    if (!chosen) return false;
    const auto& [card, cvvLess] = *chosen;
    // An empty text counts as missing here. The number, name and token are required; the type and
    // payment option may be absent and are then sent empty.
    const auto filled = [](const std::optional<std::string>& v) { return v && !v->empty(); };
    if (!filled(card.customer_card_no) || !filled(card.customer_card_name) || !filled(card.customer_token))
        return false;
    context_.pricing().getChargeToCustomer(kit::SensitiveString(*card.customer_card_no),
                                           *card.customer_card_name, card.customer_card_type.value_or(""),
                                           *card.customer_token, cvvLess ? "Y" : "N",
                                           card.customer_pay_opt_type.value_or(""), removePromotion);
    // True means the request was handed to pricing, not that the gateway accepted it. The answer
    // comes back through cardCharged() or cardChargeRefused().
    return true;
}

// ---- Card requests ----

void CardFlow::validateCard(const std::string& cardNumber, ValidateCardCompletion completion) {
    FormBody fields;
    fields.add("cardNumber", cardNumber).add("customerToken", "");
    // Weak: the continuation owes the checkout nothing (no overlay), only the caller its answer.
    context_.gateway().post(
        std::weak_ptr<kit::ViewController>(context_.checkoutScreen()), APIEndpoint::validateCard, fields,
        &ServiceInterface::handleValidateCardResponse, {.sequence = CheckoutGateway::Sequence::cardLookup},
        [completion = std::move(completion)](kit::ViewController&, bool, const ValidateCardModel& model) {
            // The success flag is ignored and the model is passed on either way, so the caller
            // must cope with absent fields after a failed lookup.
            if (completion) completion(model);
        });
}

void CardFlow::checkCvvLessMid(const VaultSettingList& card, std::weak_ptr<SavedCardViewController> screen) {
    // The card is captured by value because the reply may arrive after the list has changed, and
    // handleCvvLessResult() needs to know which card was asked about. The screen is held weakly,
    // so a list that is gone gets no answer.
    auto answer = [card, screen](const std::string& cvvLessMid) {
        if (auto list = screen.lock()) list->handleCvvLessResult(card, cvvLessMid);
    };
    // An expired card, or one the gateway could not look up, cannot skip its CVV: no request.
    const bool eligible = card.customer_card_expiry &&
                          !KRVUtilities::equalsIgnoringCase(*card.customer_card_expiry, "Expired") &&
                          card.customer_card_no && card.customer_card_name && card.customer_token;
    if (!eligible) {
        // This answer is delivered before checkCvvLessMid() returns, unlike the gateway's, so a
        // caller must be ready for handleCvvLessResult() to run inside its own call.
        answer("N");
        return;
    }
    const OrderValues& order = context_.session().order();
    FormBody fields;
    fields.add("regId", order.merchantId)
        .add("orderId", order.orderId)
        .add("paymentOption", card.customer_pay_opt_type.value_or(""))
        .add("cardName", *card.customer_card_name)
        .add("cardType", card.customer_card_type.value_or(""))
        .add("accountSi", "")
        .add("emiPlanId", "")
        .add("binCountry", card.binCountry.value_or(""));
    // The success flag is dropped because the text alone carries the result, with "N" standing for
    // failure. The dereference of the card name above relies on the eligibility test having
    // passed.
    sendCvvLessMidCheck(fields, [answer](bool, const std::string& cvvLessMid) { answer(cvvLessMid); });
}

void CardFlow::sendCvvLessMidCheck(const FormBody& fields, CvvLessMidCompletion completion) {
    // Weak: the answer matters only to a saved-card list the checkout still shows.
    context_.gateway().post(
        std::weak_ptr<kit::ViewController>(context_.checkoutScreen()), APIEndpoint::checkCvvLessMid, fields,
        &ServiceInterface::handleCvvLessMidResponse, {.overlay = true},
        [completion = std::move(completion)](kit::ViewController&, bool ok, const std::string& text) {
            if (completion) completion(ok, text);
        });
}

void CardFlow::deleteCustomerCard(const std::string& customerCardId) {
    // The order may be null, in which case the vault customer id is sent empty and the request
    // still goes out.
    const auto& order = context_.session().order().korvantaOrder();
    FormBody fields;
    fields.add("regId", context_.session().order().merchantId)
        .add("customerCardId", customerCardId)
        .add("customerIdVault", order ? order->customerId.value_or("") : "");
    // Strong on the checkout: the deletion must come back to hide its overlay and update the saved
    // cards; the checkout keeps this flow.
    context_.gateway().post(
        context_.checkoutScreen(), APIEndpoint::deleteCustomerCard, fields,
        &ServiceInterface::handleDeleteCardResponse, {.overlay = true},
        [weak = weak_from_this(), customerCardId](kit::ViewController&, bool ok, const std::string& message) {
            // The card id travels with the callback because the reply supplies only a flag and a
            // message. The flow is reached weakly, so a late answer cannot touch a flow that has
            // ended.
            if (auto self = weak.lock()) self->deleteCardDidComplete(ok, customerCardId, message);
        });
}

void CardFlow::deleteCardDidComplete(bool ok, const std::string& cardId, const std::string& message) {
    // On failure the list is left untouched, since the card still exists at the gateway; the
    // customer only sees the message.
    if (!ok) {
        auto alert = std::make_shared<kit::AlertController>("", message, kit::AlertControllerStyle::alert);
        alert->addAction({localized("OKAY"), kit::AlertActionStyle::defaultStyle, {}});
        // Presenting from the top-most screen lets the alert appear over whatever is open; the
        // checkout screen is used when no top-most one is found.
        std::shared_ptr<kit::ViewController> presenter = topMostViewController();
        if (!presenter) presenter = context_.checkoutScreen();
        presenter->present(alert, true);
        return;
    }
    // The card is gone at the gateway: it leaves the list whether or not the list is shown.
    auto& cards = context_.session().optionLists().saveCardArray;
    // Every entry with this id goes, and an entry without an id never matches. An id that is no
    // longer present removes nothing, so a repeated answer does no harm to the list.
    std::erase_if(cards, [&](const VaultSettingList& card) { return card.customer_card_id == cardId; });
    const auto& list = savedCardVC;
    // A list that is not held or has no loaded view needs no redraw: showSavedCards() reads
    // saveCardArray afresh when it next opens.
    if (!list || !list->viewIfLoaded()) return;
    // With one card saved, deleting it empties the array and card entry takes over; with two, the
    // remaining one is listed again.
    if (cards.empty())
        showCardEntryFromSavedCards();
    else
        list->setSavedCards(cards);
}

// ---- The card scanner ----

void CardFlow::showCardScanner(ScanCompletion completion) {
    auto scanner = std::make_shared<CardScannerController>();
    // The scanner owns the three callbacks below, so they capture it weakly. A strong capture
    // would make it keep itself alive after being dismissed.
    std::weak_ptr<CardScannerController> weakScanner = scanner;
    scanner->onCardDetected = [weakScanner, completion](const kit::SensitiveString& number,
                                                        const std::string& expiry) {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        if (completion) completion(number, expiry);
    };
    scanner->onCloseButton = [weakScanner, completion] {
        if (auto s = weakScanner.lock()) s->dismiss(true);
        // Closing still reports back, with an empty number and expiry, so the card screen can tell
        // that no card was read and is not left waiting.
        if (completion) completion(kit::SensitiveString(), "");
    };
    std::weak_ptr<CardFlow> weak = weak_from_this();
    // This callback does not dismiss the scanner itself as the other two do; handleCameraDenied()
    // has to tie the alert to the end of that dismissal. If the flow or the scanner is gone,
    // nothing is reported.
    scanner->onPermissionDenied = [weak, weakScanner, completion] {
        auto self = weak.lock();
        auto s = weakScanner.lock();
        if (self && s) self->handleCameraDenied(s, completion);
    };
    scanner->setModalPresentationStyle(kit::ModalPresentationStyle::custom);
    std::shared_ptr<kit::ViewController> presenter = topMostViewController();
    if (!presenter) presenter = context_.checkoutScreen();
    presenter->present(scanner, true);
}

// The alert waits until the scanner is gone: presented while the scanner is still leaving, it would
// sit on a screen that is going away.
void CardFlow::handleCameraDenied(const std::shared_ptr<CardScannerController>& scanner,
                                  const ScanCompletion& completion) {
    std::weak_ptr<CardFlow> weak = weak_from_this();
    // The completion is called whether or not the flow still exists; only the alert needs the
    // flow.
    auto tellCustomer = [weak, completion] {
        if (completion) completion(kit::SensitiveString(), "");
        if (auto self = weak.lock())
            self->showAlert("Camera Access Needed",
                            "Please enable camera access in Settings to scan your card.", localized("OKAY"));
    };
    // The dismissal carries the message only when the scanner is presented and not already
    // leaving. Otherwise there is no dismissal to start here, so the customer is told at once.
    if (scanner && scanner->presentingViewController() && !scanner->isBeingDismissed())
        scanner->dismiss(true, tellCustomer);
    else
        tellCustomer();
}

// ---- What the card screens read of the checkout ----

std::string CardFlow::selectedPaymentOption() const {
    return context_.session().transaction().selectedPaymentOptn;
}

CardViewControllerDelegate::StandingInstruction CardFlow::standingInstruction() const {
    const StandingInstructionValues& si = context_.session().standingInstruction();
    return {si.siType, si.siFrequencyType, si.siBillCycle, si.siAmount};
}

void CardFlow::showAlert(const std::string& title, const std::optional<std::string>& message,
                         const std::string& buttonTitle) {
    context_.showAlert(title, message, buttonTitle);
}

void CardFlow::setPayButtonTitle(PayButtonTitleKind kind) { context_.setPayButtonTitle(kind); }

// ---- EMI ----

void CardFlow::getEmiPlans(
    const kit::SensitiveString& cardNumber,
    std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)> completion) {
    links_.getEmiPlans(cardNumber, std::move(completion));
}

void CardFlow::showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                            const std::optional<std::string>& cardType) {
    links_.showEMIPlans(emiOption, isPaymentOptionCard, cardType);
}

// Card entry wins when both screens are held, as happens after showCardEntryFromSavedCards(),
// where the list is put away but kept. For a saved card, a successful price is what opens the CVV
// step.
void CardFlow::cardCharged(const std::string& cardName) {
    if (cardVC) {
        cardVC->markCardNumberValid(cardName);
    } else if (savedCardVC) {
        savedCardVC->showCvvSheetForSelectedCard();
    }
}

// Uses the same precedence as cardCharged(), so a refusal appears on the screen whose card was
// priced. With neither screen held, the message is dropped.
void CardFlow::cardChargeRefused(const std::string& message) {
    if (cardVC) {
        cardVC->rejectCardNumber(message);
    } else if (savedCardVC) {
        savedCardVC->showMessage(message);
    }
}

// ---- Its screens ----

void CardFlow::releaseCardEntry() {
    // The text field delegates are detached first, while the screen still exists to do it; once
    // releaseHeldScreen() has run, cardVC can no longer be used for that.
    if (cardVC) cardVC->detachTextFieldDelegates();
    releaseHeldScreen(cardVC);
}

void CardFlow::putAwaySavedCards() {
    if (savedCardVC) savedCardVC->putAway();
}

void CardFlow::cameToFront(CheckoutStep step) {
    // Set before any pricing, because the charge request below reads it back through
    // selectedPaymentOption(). Coming back from another payment mode, the old option would
    // otherwise be priced.
    context_.session().transaction().selectedPaymentOptn = std::string(optionCode::cardPair);
    if (step != CheckoutStep::card) return;
    const auto& card = cardVC;
    if (!card) return;
    // An incomplete number sends no request. The offer is kept, since removePromotion is false.
    // The saved cards never reach this point: for them only the option is set.
    if (auto digits = card->wholeCardNumber())
        context_.pricing().getChargeToCustomer(*digits, "", "", "", "N", selectedPaymentOption(), false);
}

bool CardFlow::cardFormComplete() const {
    const auto& card = cardVC;
    return card && card->isFormComplete();
}

void CardFlow::registerScreens() {
    registerScreen<SavedCardViewController>();
    registerScreen<CardViewController>();
    registerScreen<InternationalCardViewController>();
}

// ---- As a PaymentFlow ----

void CardFlow::show(const std::string&) { showCards(); }

void CardFlow::proceedFrom(CheckoutStep step) {
    // Each card step has its own pay routine, and any other step is ignored. The CVV sheet does
    // not come through here; it calls payWithInternationalCard() as its delegate.
    if (step == CheckoutStep::savedCards)
        payWithSavedCard();
    else if (step == CheckoutStep::card)
        payWithCard();
}

void CardFlow::priced(const std::string&, const std::string& cardName) { cardCharged(cardName); }

bool CardFlow::priceRefused(const std::string&, const std::string& message) {
    // An empty message is replaced by a general one so the customer always has something to read.
    // The result is true in every case, even when no card screen was held to show it.
    cardChargeRefused(message.empty() ? "Please enter valid debit/credit card number" : message);
    return true;
}

void CardFlow::priceChosenAgain(const std::string&, bool removePromotion) {
    // A shown EMI plan takes precedence: when the link answers true it has already priced the
    // plan, and pricing the card as well would send a second charge request. An unset link or
    // false falls through to the card.
    if (links_.pricePlanAgain && links_.pricePlanAgain(removePromotion)) return;
    chargeCardAgain(removePromotion);
}

// ---- Its screens ----

std::shared_ptr<kit::ViewController> CardFlow::heldScreen(CheckoutStep step) const {
    if (step == CheckoutStep::savedCards) return savedCardVC;
    if (step == CheckoutStep::card) return cardVC;
    return nullptr;
}

void CardFlow::release(CheckoutStep step) {
    // The two steps are released differently: the saved cards only drop their view, so
    // heldScreen() can still return their screen afterwards, while card entry is let go entirely.
    // Code that needs to know whether the list is visible must therefore check its view, as
    // deleteCardDidComplete() does.
    if (step == CheckoutStep::savedCards)
        putAwaySavedCards();
    else if (step == CheckoutStep::card)
        releaseCardEntry();
}

}  // namespace korvanta
