// CardViewControllerDelegate: what CardViewController asks of the checkout screen, which implements it: the
// card lookup, EMI plans, charges, the scanner and the saved cards.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work, and the delegate
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the screen (CardViewController) strongly; the screen holds its delegate weakly
// (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed. The
// completions the screen hands over hold it weakly, so one that runs after the screen is gone does nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "kit/SensitiveString.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/ValidateCardModel.h"

namespace korvanta {

class CardViewControllerDelegate {
  public:
    virtual void validateCard(const std::string& cardNumber,
                              std::function<void(const ValidateCardModel& model)> completion) = 0;
    virtual void getEmiPlans(
        const kit::SensitiveString& cardNumber,
        std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)> completion) = 0;
    // Prices the card; the owner's verdict comes back through markCardNumberValid() or the number's
    // error label.
    virtual void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                                     const std::string& cardType, const std::string& customerToken,
                                     const std::string& cvvLessMid, const std::string& paymentOption,
                                     bool removePromotion) = 0;
    // The payment option chosen in the list (the charge request carries it).
    virtual std::string selectedPaymentOption() const = 0;
    // The order's standing instruction, as the consent message shows it.
    struct StandingInstruction {
        std::string siType;
        std::string siFrequencyType;
        std::string siBillCycle;
        std::string siAmount;
    };
    virtual StandingInstruction standingInstruction() const = 0;
    // A plain alert with one button that only closes it.
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;
    // Presents the card scanner; `completion` gets the digits and "MM/YY" (an empty number when the
    // customer closed it).
    virtual void showCardScanner(
        std::function<void(const kit::SensitiveString& number, const std::string& expiry)> completion) = 0;
    // Opens the EMI plan table for the card's bank.
    virtual void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption, bool isPaymentOptionCard,
                              const std::optional<std::string>& cardType) = 0;
    // The saved cards replace card entry.
    virtual void showSavedCardsFromCardEntry() = 0;

  protected:
    virtual ~CardViewControllerDelegate() = default;
};

}  // namespace korvanta
