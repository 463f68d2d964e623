// EMICardViewController: the card entry for an EMI plan chosen on the plan table: the plan's summary,
// the group tabs, the card number (grouped, looked up, Luhn-tested and checked for the bank's EMI
// brands), expiry, CVV and the tokenisation box.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/SensitiveString.h"
#include "kit/StackView.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/EMI/EMICardViewControllerDelegate.h"
#include "korvanta/EMI/EMIFigures.h"
#include "korvanta/Models/EMIOptionCardNamePOJO.h"
#include "korvanta/Models/ValidateCardModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout holds this screen strongly and places only its
// view; the links back to the owner are weak. The screen is the delegate of its three fields.
class EMICardViewController : public kit::ViewController,
                              public kit::TextFieldDelegate,
                              public UITextFieldXDelegate,
                              public kit::CollectionViewDataSource,
                              public kit::CollectionViewDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "EMISB";
    static constexpr const char* storyboardIdentifier = "EMICardViewController";

    // The checkout's pay button and bottom bar; the owner (lookup, charge, tabs).
    std::weak_ptr<CommonDelegate> commonDelegate;
    std::weak_ptr<EMICardViewControllerDelegate> delegate;

    // ---- Outlets ----
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::Label> bankNameLbl;
    std::weak_ptr<kit::View> stackView;
    std::weak_ptr<kit::Label> tenureTitle, tenureLbl, emiPerMonthTitle, emiPerMonthLbl, totalPayableTitle,
        totalPayableLbl;
    std::weak_ptr<kit::View> cardNumberHolder;
    std::weak_ptr<UITextFieldX> cardNumberTF;
    std::weak_ptr<kit::Label> cardNumberErrorLbl;
    std::weak_ptr<kit::ImageView> cardIconImageV;
    std::weak_ptr<kit::View> monthHolderView;
    std::weak_ptr<UITextFieldX> monthTF;
    std::weak_ptr<kit::Label> expiryErrorLbl;
    std::weak_ptr<kit::View> cvvHolderView;
    std::weak_ptr<UITextFieldX> cvvTF;
    std::weak_ptr<kit::Label> cvvErrorLbl;
    std::weak_ptr<kit::ImageView> checkBoxImageV;
    std::weak_ptr<kit::Button> checkBoxBtn;
    std::weak_ptr<kit::Label> tokenizemycardMsgLbl;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::CollectionView> collectionView;
    std::weak_ptr<kit::View> bankImgHolderV;
    std::weak_ptr<kit::ImageView> bankLogoV;
    std::weak_ptr<kit::Label> addNewCardLbl;
    std::weak_ptr<kit::View> tokenizeView;
    std::shared_ptr<SecuredByView> termsView;

    // ---- State ----
    std::weak_ptr<kit::TextField> activeTextField;
    std::string expiryYear;   // four digits; empty while the expiry is not valid
    std::string expiryMonth;  // without a leading zero; empty while the expiry is not valid
    int cvvLength = 3;
    int cardNumberLength = 0;  // 0 until a lookup has answered
    int maxCardLength = 16;
    // The merchant's `maxCardLength` ("16" when absent); set before the view loads.
    std::optional<std::string> maxCardLengthSetting;
    kit::SensitiveString cVV;
    std::string debitOrCreditCardName;  // lower case
    bool isValidCardNumber = false;
    bool isValidCVV = false;
    std::optional<EMIOptionCardNamePOJO> emiOptionObj;
    std::optional<EmiPlanDetail> selectedPlanDetail;
    std::vector<emiCardType> cardTypeArray;
    int selectedCardTypeIndex = 0;
    std::string saveCard;  // empty until the box is touched, then "Y" or "N"

    ~EMICardViewController() override;
    void loadView() override;
    void viewDidLoad() override;

    // The plan the card pays: its bank, the plan and whether saving the card is offered.
    void configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                   const std::optional<EmiPlanDetail>& planDetail, bool showTokenize);

    // ---- The number ----
    bool shouldChangeCardNumber(kit::TextField& field, const std::string& replacement);
    void cardNumberDidChange(const std::string& digits);
    void handleValidateCardResponse(const ValidateCardModel& model);
    // `message` under the number (a green box when it is empty, else red); a card name becomes the brand.
    void showCardNumberError(const std::optional<std::string>& cardName, const std::string& message);
    // Whether `digits` make a whole number: the lookup's length once it answered (more than 13 digits
    // before), and a length the brand of the prefix allows.
    bool isCompleteNumber(std::string_view digits) const;

    // ---- The form ----
    void toggleTokenize(kit::Button& button);
    void setPayButtonEnabled(bool enabled);
    bool isFormComplete() const;
    // Pay time: true when number, expiry and CVV are all valid; otherwise the rows say what is wrong.
    virtual bool validateCardForm();
    struct CardDetails {
        kit::SensitiveString number;  // without blanks
        std::string cardName;         // the brand's display name
        kit::SensitiveString cvv;
        kit::SensitiveString expiryMonth;
        kit::SensitiveString expiryYear;
    };
    virtual CardDetails cardDetails() const;
    // The expiry rule on the expiry field's text.
    void validateExpiry(const std::string& text);

    // ---- Field delegates ----
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(kit::TextField& field) override;
    void textFieldDidSelectDoneButton(UITextFieldX& field) override;

    // ---- Tabs ----
    int numberOfItemsInSection(kit::CollectionView& collection, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collection,
                                                           kit::IndexPath indexPath) override;
    void didSelectItemAt(kit::CollectionView& collection, kit::IndexPath indexPath) override;
    std::optional<kit::Size> sizeForItemAt(kit::CollectionView& collection,
                                           kit::IndexPath indexPath) override;

  private:
    kit::ObserverToken keyboardShow_;
    kit::ObserverToken keyboardHide_;
    void keyboardWillShow(const kit::Notification& note);
    void keyboardWillHide();
    void applyTheme();
    void applyFonts();
    void applyTexts();
    // The plan summary's three figures take the lines their titles and values need; the summary
    // grows with them and the form under it moves down.
    void fitSummary();
    void fitTokenize();
    void setBrandIcon();
    void resetNumber();
    void validateCardNumber(const std::string& digits);
    void checkEMIEligibility();
    void invalidCardNumberMessage(const std::string& digits);
    std::string notAvailableMessage() const;
    void cardNumberDidEndEditing();
    // The charge of a number that shows no error, with the plan's ids.
    void sendCharge();
    std::string typedDigits() const;
    bool cvvKeystroke(kit::TextField& field, const std::string& replacement);
};

}  // namespace korvanta
