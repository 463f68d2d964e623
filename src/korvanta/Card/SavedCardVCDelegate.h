// SavedCardVCDelegate: what SavedCardViewController asks of the checkout screen, which implements it: the
// CVV-less check, charges and the way to card entry.
//
// Threading: main queue only. The screen calls its delegate from its own main-queue work, and the delegate
// runs each completion it is handed at most once, on the main queue.
//
// Ownership: the owner holds the screen (SavedCardViewController) strongly; the screen holds its delegate
// weakly (its `delegate`) and calls it only while the delegate lives, and never once the screen is destroyed.
// The completions the screen hands over hold it weakly, so one that runs after the screen is gone does
// nothing.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "kit/SensitiveString.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Toolkit/PayButtonTitleKind.h"

namespace korvanta {

class SavedCardViewController;

class SavedCardVCDelegate {
  public:
    // The saved cards give way to card entry.
    virtual void showCardEntryFromSavedCards() = 0;
    // Prices a saved card with its CVV-less answer ("Y" or "N").
    virtual void getChargeForSavedCard(const VaultSettingList& card, const std::string& cvvLessMid) = 0;
    // Asks the gateway whether `card` may be paid without a CVV; the answer reaches `screen`'s
    // handleCvvLessResult on the main queue unless the screen is gone.
    virtual void checkCvvLessMid(const VaultSettingList& card,
                                 std::weak_ptr<SavedCardViewController> screen) = 0;
    // The EMI offer of a card's bank, completed on the main queue.
    virtual void getEmiPlans(
        const kit::SensitiveString& cardNumber,
        std::function<void(bool success, const std::optional<EMIOptionCardNamePOJO>& offer)> completion) = 0;
    // Deletes the saved card with this id; on success the list comes back through setSavedCards.
    virtual void deleteCustomerCard(const std::string& customerCardId) = 0;
    // Opens the CVV sheet for a card that needs its CVV, under the row's label.
    virtual void showInternationalCard(const VaultSettingList& card, const std::string& label) = 0;
    // A plain alert with one button that only closes it.
    virtual void showAlert(const std::string& title, const std::optional<std::string>& message,
                           const std::string& buttonTitle) = 0;
    // The pay button's title; its state is kept.
    virtual void setPayButtonTitle(PayButtonTitleKind kind) = 0;

  protected:
    virtual ~SavedCardVCDelegate() = default;
};

}  // namespace korvanta
