// CardFlow: the card mode: card entry, the saved cards, the CVV sheet of a saved card, the card
// scanner, the card requests those screens ask for (lookup, CVV-less check, deletion) and the card
// pay routines.
//
// Threading: main queue only; every completion it hands over runs there, at most once.
//
// Ownership: the checkout owns the flow (shared, as the card screens link back to it weakly as their
// delegate); the flow holds its context by reference (see FlowContext.h) and keeps its screens in the
// context's held screens (cardVC, savedCardVC, internationalVC), where the step table's rows can
// release them. Requests hold the checkout screen as the gateway's owner and reach the flow weakly.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/SensitiveString.h"
#include "korvanta/Card/CardViewControllerDelegate.h"
#include "korvanta/Card/InternationalCardDelegate.h"
#include "korvanta/Card/SavedCardVCDelegate.h"
#include "korvanta/Checkout/Flows/PaymentFlow.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/ValidateCardModel.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Network/FormBody.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"

namespace korvanta {

class CardScannerController;
class FlowContext;
class SavedCardViewController;

class CardViewController;
class InternationalCardViewController;

class CardFlow : public PaymentFlow,
                 public CardViewControllerDelegate,
                 public SavedCardVCDelegate,
                 public InternationalCardDelegate,
                 public std::enable_shared_from_this<CardFlow> {
  public:
    // What the card flow asks of the offers, the charge and the EMI flow, handed to it when it is made.
    struct Links {
        // Drops the applied offer and coupon and redraws the offer banner.
        std::function<void()> refreshPromotionBanner;
        // The EMI plans the gateway offers for a typed card.
        std::function<void(
            const kit::SensitiveString& cardNumber,
            std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)>)>
            getEmiPlans;
        std::function<void(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                           const std::optional<std::string>& cardType)>
            showEMIPlans;
        // Prices the EMI plan shown for the typed card again, true when there is one.
        std::function<bool(bool removePromotion)> pricePlanAgain;
        // Whether saving a card may be offered.
        std::function<bool()> isSaveCardAllowed;
    };
    CardFlow(FlowContext& context, Links links);

    // Whether saving a card may be offered (the card and EMI card forms).
    bool isSaveCardAllowed() const { return links_.isSaveCardAllowed(); }
    ~CardFlow() override = default;

    // ---- Its screens ----
    // Registers the flow's screens under their storyboards.
    static void registerScreens();
    // Its screens and sheets, absent until shown. Making a screen for a holder releases what it held.
    std::shared_ptr<SavedCardViewController> savedCardVC;
    std::shared_ptr<CardViewController> cardVC;
    std::shared_ptr<InternationalCardViewController> internationalVC;
    // The screen held for one of its steps, and the step's removal.
    std::shared_ptr<kit::ViewController> heldScreen(CheckoutStep step) const override;
    void release(CheckoutStep step) override;
    // The card steps' removal: card entry detaches its field delegates before it is released; the
    // saved cards drop their view and keep their screen.
    void releaseCardEntry();
    void putAwaySavedCards();
    // A card step in front again: the card pair is the chosen option; on card entry a whole number
    // typed is priced again under it.
    void cameToFront(CheckoutStep step) override;
    // Whether card entry is held and its form complete.
    bool cardFormComplete() const;

    // ---- Showing ----
    // The cards option was chosen: the saved cards when the vault is on and holds some, else card entry.
    void showCards();
    // Card entry as the step in front; its link to the saved cards shows when there are some to go to.
    void showCard();
    // The saved cards as the step in front, listing saveCardArray.
    void showSavedCards();
    // The CVV sheet over the checkout for a saved card that needs its CVV, under the row's label.
    void showInternationalCard(const VaultSettingList& card, const std::string& label) override;
    // Slides the CVV sheet down for 0.3 s and removes it when the slide ends.
    void didCloseInternationalCard() override;
    // The saved cards give way to card entry (their screen object stays held), and back again.
    void showCardEntryFromSavedCards() override;
    void showSavedCardsFromCardEntry() override;

    // ---- Paying ----
    // Each lets its screen check the input, copies the card's values into the transaction and opens
    // the payment web view; a failed check changes nothing.
    void payWithCard();
    // A CVV-less saved card pays at once; any other opens the CVV sheet.
    void payWithSavedCard();
    void payWithInternationalCard() override;

    // ---- Pricing ----
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string& customerToken,
                             const std::string& cvvLessMid, const std::string& paymentOption,
                             bool removePromotion) override;
    void getChargeForSavedCard(const VaultSettingList& card, const std::string& cvvLessMid) override;
    // The charge answer for the card in front: a priced card entry marks its number valid and a priced
    // saved card opens its CVV sheet; a refused one shows `message` on whichever of them is held.
    void cardCharged(const std::string& cardName);
    void cardChargeRefused(const std::string& message);
    // Prices the card in front again after an offer changed: the typed card when its number is whole,
    // else the chosen saved card.
    void chargeCardAgain(bool removePromotion);
    // Sends one charge request for the chosen saved card and says so; false when no full card is chosen.
    bool chargeSavedCardAgain(bool removePromotion);

    // ---- Card requests ----
    // The card screens never talk to the gateway; these ask for them. Nothing is sent, and no answer
    // applies, once the checkout has ended.

    // What card the first digits belong to; sent in clear without an overlay. Only the answer to the
    // latest lookup applies; a failed lookup delivers the model with every field absent.
    using ValidateCardCompletion = std::function<void(const ValidateCardModel& model)>;
    void validateCard(const std::string& cardNumber, ValidateCardCompletion completion) override;
    // Sends the card's CVV-less check (none for an expired card or one missing its expiry, number,
    // name or token: "N" at once); the answer, "N" for any failure, reaches `screen` on the main
    // queue after the overlay is hidden, unless the screen is gone.
    void checkCvvLessMid(const VaultSettingList& card,
                         std::weak_ptr<SavedCardViewController> screen) override;
    // Sends a CVV-less check's own fields to the gateway under the overlay; the answer ("Y" or "N")
    // reaches `completion` after the overlay is hidden, while the checkout screen lives.
    using CvvLessMidCompletion = std::function<void(bool success, const std::string& cvvLessMid)>;
    void sendCvvLessMidCheck(const FormBody& fields, CvvLessMidCompletion completion);
    // Asks the gateway to delete a saved card; the answer goes to deleteCardDidComplete().
    void deleteCustomerCard(const std::string& customerCardId) override;
    // Hides the overlay; a failure shows its message in an alert; a success drops the card from
    // saveCardArray (shown or not) and from a shown list, or leads to card entry when none remain.
    void deleteCardDidComplete(bool ok, const std::string& cardId, const std::string& message);

    // ---- The card scanner ----
    // What the card screen is handed back: the card's digits and expiry, or two empty texts.
    using ScanCompletion = std::function<void(const kit::SensitiveString& number, const std::string& expiry)>;
    // Presents a new card scanner from the top-most screen; its one report reaches `completion` on
    // the main queue after the scanner has been dismissed.
    void showCardScanner(ScanCompletion completion) override;
    // The scanner's permission-denied report: dismiss, two empty texts, then "Camera Access Needed".
    void handleCameraDenied(const std::shared_ptr<CardScannerController>& scanner,
                            const ScanCompletion& completion);

    // ---- What the card screens read of the checkout ----
    std::string selectedPaymentOption() const override;
    StandingInstruction standingInstruction() const override;
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override;
    void setPayButtonTitle(PayButtonTitleKind kind) override;

    // ---- EMI, which the card screens offer and the checkout answers ----
    void getEmiPlans(const kit::SensitiveString& cardNumber,
                     std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)>
                         completion) override;
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                      const std::optional<std::string>& cardType) override;

    // ---- As a PaymentFlow ----
    void show(const std::string& code) override;
    void proceedFrom(CheckoutStep step) override;
    void priced(const std::string& option, const std::string& cardName) override;
    bool priceRefused(const std::string& option, const std::string& message) override;
    // The EMI plan shown for the card when there is one, else the card.
    void priceChosenAgain(const std::string& option, bool removePromotion) override;

  private:
    FlowContext& context_;
    Links links_;
};

}  // namespace korvanta
