// CardViewController: the card-entry step: number, expiry, CVV and name, checked as they are typed.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/Card/CardViewControllerDelegate.h"
#include "korvanta/Card/MerchantCardSettings.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/ValidateCardModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places only
// its view; the links back to the checkout screen are weak. The screen is the delegate of its four
// fields (held weakly by them).
class CardViewController : public kit::ViewController,
                           public kit::TextFieldDelegate,
                           public UITextFieldXDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "CardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<CardViewControllerDelegate> delegate;
    // The checkout screen's shared parts (pay button, charges, alerts).
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> cardNumHolderView;
    std::weak_ptr<kit::ImageView> cardImageV;
    std::weak_ptr<UITextFieldX> cardNumberTF;
    std::weak_ptr<kit::Label> cardNumberErrorLbl;
    std::weak_ptr<kit::View> monthHolderView;
    std::weak_ptr<UITextFieldX> monthAndYearTF;
    std::weak_ptr<kit::Label> expiryErrorLbl;
    std::weak_ptr<kit::View> cvvHolderView;
    std::weak_ptr<UITextFieldX> cvvTF;
    std::weak_ptr<kit::Label> cvvErrorLbl;
    std::weak_ptr<kit::View> nameOnCardView;
    std::weak_ptr<UITextFieldX> nameOnCardTF;
    // The link back to the saved cards.
    std::weak_ptr<kit::View> useSavedCardHolderV;
    std::weak_ptr<kit::View> viewAndApplyEMIView;
    std::weak_ptr<kit::Label> emiAvailableLbl;
    std::weak_ptr<kit::Label> viewPlansLbl;
    std::weak_ptr<kit::ImageView> emiImageV;
    std::weak_ptr<kit::ImageView> rightArrowImageV;
    std::weak_ptr<kit::Button> viewAndApplyEMIBtn;
    // Layout and the scan row with its "or" divider.
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> autoFillHeaderLbl;
    std::weak_ptr<kit::View> scanToFillView;
    std::weak_ptr<kit::ImageView> scanIconV;
    std::weak_ptr<kit::Label> scanLbl;
    std::weak_ptr<kit::ImageView> scanArrowIconV;
    std::weak_ptr<kit::Button> scanToFillBtn;
    std::weak_ptr<kit::View> orMainV;
    std::weak_ptr<kit::View> orBorderV;
    std::weak_ptr<kit::View> orView;
    std::weak_ptr<kit::Label> orLbl;
    // The saved-cards link's parts and the form header.
    std::weak_ptr<kit::Button> useSavedcardBtn;
    std::weak_ptr<kit::ImageView> cardIconImageV;
    std::weak_ptr<kit::Label> savedCardLbl;
    std::weak_ptr<kit::ImageView> savedCardRightArrowImageV;
    std::weak_ptr<kit::Label> addaNewCardHeaderLbl;
    // Tokenisation and standing-instruction consent rows.
    std::weak_ptr<kit::View> tokenizeCardHolderV;
    std::weak_ptr<kit::Button> tokenizeCheckBox;
    std::weak_ptr<kit::ImageView> tokenizeCheckBoxImageV;
    std::weak_ptr<kit::Label> tokenizemycardLbl;
    std::weak_ptr<kit::View> siHolderV;
    std::weak_ptr<kit::Button> sibtn;
    std::weak_ptr<kit::ImageView> siCheckBox;
    std::weak_ptr<kit::Label> siMsgLbl;

    // ---- State ----
    std::string expiryMonth;  // of a valid expiry; a typed 05/27 gives "5"
    std::string expiryYear;   // four digits
    int cvvLength = 3;
    int cardNumberLength = 0;  // 0 until a lookup has answered
    int maxCardLength = 16;
    kit::SensitiveString cVV;
    std::string debitOrCreditCardName;
    bool isValidCardNumber = false;
    bool isValidCVV = false;
    bool isValidExpiry = false;
    std::optional<EMIOptionCardNamePOJO> emiOptionModel;
    std::string saveCard;         // empty until the box is first touched, then "Y" or "N"
    std::string siCardCheckFlag;  // empty unless configured or touched, then "Y" or "N"
    std::string allowNonSiTxns;
    bool isSIEnabled = false;
    std::weak_ptr<kit::TextField> activeTextField;

    // The merchant's card settings; set before the view loads.
    MerchantCardSettings merchantCardSettings;

    // Number, expiry and CVV valid, the number still complete, and no error under the number.
    bool isFormComplete() const;
    // Whether `digits` make a whole number: a length its brand allows, and the lookup's length once
    // the lookup has answered (at least 14 digits before). A number no brand knows by its prefix is
    // whole only at the lookup's length.
    bool isCompleteNumber(std::string_view digits) const;
    // The owner's pay button at alpha 1.0 (enabled) or 0.3 (disabled); nothing without an owner.
    void setPayButtonEnabled(bool enabled);
    // Unhooks the number, expiry and CVV fields from their delegates before the screen goes.
    void detachTextFieldDelegates();

    // The security footer and the stack along the bottom that holds it; the footer leaves the stack
    // when the screen is released.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::shared_ptr<SecuredByView> termsView;
    ~CardViewController() override;
    // The number check on the digits typed: the lookup at the BIN length, then Luhn once complete.
    void cardNumberChanged(const std::string& digits);
    // A successful answer sets the lengths and checks the typed number again.
    void handleValidateCardResponse(const ValidateCardModel& model);
    void showCardNumberError(const std::optional<std::string>& cardName, const std::string& message);
    // The gateway accepted the number (its charge answer): it is valid, its error cleared and its box
    // green; a card name that is not empty becomes the brand. Paying still needs a whole number
    // (isFormComplete), so an answer for a number the lookup has since cut short pays nothing.
    void markCardNumberValid(const std::string& cardName);
    // Checks a typed expiry ("12/27") against the current month.
    void validateExpiry(const std::string& text);

    // ---- Field delegates ----
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(kit::TextField& field) override;
    void onBackspace(UITextFieldX& field) override;

    void loadView() override;
    // Sets the heights that follow the texts (headers, errors, consent and EMI rows) for the width.
    void viewWillLayoutSubviews() override;

    // ---- Read by the checkout screen's card pay routines ----
    // The card as typed; each value empty when the form has none.
    struct CardDetails {
        kit::SensitiveString number;  // without spaces
        kit::SensitiveString cvv;
        kit::SensitiveString expiryMonth;
        kit::SensitiveString expiryYear;
        std::string brandName;
        std::string saveCard;  // tokenisation consent, "Y" to save
        std::string siConsent;
    };
    // True when the form may be paid; otherwise the form shows its own field messages.
    virtual bool validateCardDetails();
    virtual CardDetails cardDetails() const;
    // The name typed on the card; empty without a form.
    std::string nameOnCard() const;
    // The typed digits when they pass Luhn and make a whole number (isCompleteNumber); none otherwise.
    std::optional<kit::SensitiveString> wholeCardNumber() const;
    // The gateway refused the number (its charge answer): `message` under it, its box red, and the
    // number no longer valid.
    void rejectCardNumber(const std::string& message);
    // Shows or hides the link back to the saved cards.
    void setSavedCardsLinkShown(bool shown);
    void viewDidLoad() override;

    // ---- Consent, EMI and the charge ----
    // Once, right after the checkout screen embeds the screen.
    void configure(bool isSIEnabled, bool showTokenize, const std::string& allowNonSiTxns);
    void toggleTokenize(kit::Button& button);
    void toggleSIConsent(kit::Button& button);
    // The EMI-plan answer of a complete number: stores it and asks for the card's charge.
    void handleEMIPlans(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                        const kit::SensitiveString& cardNumber);
    // The EMI row: opens the plan table once the form passes the pay-time check.
    void viewAndApplyEMI();
    // The scanner's completion: fills number and expiry, clears CVV and name.
    void fillScannedCard(const kit::SensitiveString& number, const std::string& expiry);
    void setExpiryFromScan(const std::string& expiry);
    void actionForScanToFillBtn();
    void actionForSavedCardsBtn();

  private:
    // A height that follows texts stacked in it, wrapped at the column's width less `beside`.
    struct FittedHeight {
        std::weak_ptr<kit::LayoutConstraint> height;
        std::vector<std::weak_ptr<kit::Label>> texts;
        double beside = 0;
        double padding = 0;  // above and below the texts, together
        double least = 0;
    };
    std::vector<FittedHeight> fittedHeights_;
    std::weak_ptr<kit::LayoutConstraint> expiryRowHeight_;
    kit::ObserverToken keyboardShow_;
    kit::ObserverToken keyboardHide_;
    void keyboardWillShow(const kit::Notification& note);
    void keyboardWillHide();
    void applyTheme();
    void applyFonts();
    void applyTexts();
    void showConsentAlert();
    void setCheckBox(const std::weak_ptr<kit::ImageView>& box, bool ticked);
    bool numberKeystroke(kit::TextField& field, const std::string& newText);
    bool expiryKeystroke(kit::TextField& field, const std::string& newText);
    bool cvvKeystroke(kit::TextField& field, const std::string& newText);
    bool nameKeystroke(const std::string& newText, const std::string& replacement);
    void setBrandIcon();
    // The merchant's BIN length; none when the setting is empty or not a number (no lookups then).
    std::optional<int> cardBinLength() const;
    void requestCardLookup(const std::string& digits);
    // The completeness and Luhn steps of the number check; records whether the number was whole.
    void checkWholeNumber(const std::string& digits);
    std::string typedDigits() const;
    bool checkedAsWhole_ = false;
    void focusLater(const std::weak_ptr<UITextFieldX>& field);
};

}  // namespace korvanta
