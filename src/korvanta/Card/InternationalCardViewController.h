// InternationalCardViewController: the CVV and currency sheet of a saved international card.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/SensitiveString.h"
#include "kit/TextField.h"
#include "kit/ViewController.h"
#include "korvanta/Card/InternationalCardDelegate.h"
#include "korvanta/Models/VaultSettingList.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this sheet strongly and places only
// its view; the links back to the checkout screen are weak.
class InternationalCardViewController : public kit::ViewController, public kit::TextFieldDelegate {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "CardSB";
    static constexpr const char* storyboardIdentifier = "InternationalCardViewController";

    // The checkout screen, which shows and removes this screen.
    std::weak_ptr<InternationalCardDelegate> delegate;
    ~InternationalCardViewController() override;

    // ---- The sheet's views: a white card at the bottom of the dimmed root view ----
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::Label> headerLbl;
    std::weak_ptr<kit::Button> closeBtn;
    std::weak_ptr<kit::ScrollView> scrollView;
    // The card block: bank logo (or initials), the card's label and its brand icon.
    std::weak_ptr<kit::View> cardStackV;
    std::weak_ptr<kit::View> bankImgHolderV;
    std::weak_ptr<kit::ImageView> bankImageV;
    std::weak_ptr<kit::Label> logoNameLbl;
    std::weak_ptr<kit::Label> bankNameLbl;
    std::weak_ptr<kit::ImageView> cardImageV;
    std::weak_ptr<kit::Label> chooseCurrLbl;
    std::weak_ptr<kit::View> dccStackV;
    std::weak_ptr<kit::Label> usdLbl;
    std::weak_ptr<kit::Label> inrLbl;
    std::weak_ptr<kit::Label> convertionMsgLbl;

    // Moves the card to just below the sheet's bottom edge (its size kept); the checkout screen
    // animates this before it removes the sheet.
    void slideDown();

    // The saved card being paid and the label that names it.
    std::optional<VaultSettingList> savedCardData;
    std::string saveCardName;

    void loadView() override;

    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;
    // The CVV length by brand, the card's label, icon and bank logo, and the sheet's texts.
    void setupTexts();
    void showBankLogo();
    void applyTheme();
    void applyFonts();

    // ---- The CVV ----
    std::weak_ptr<UITextFieldX> cvvTF;
    // The CVV as typed; empty without a field.
    kit::SensitiveString typedCVV() const;
    // The field being edited, set when editing begins.
    std::shared_ptr<kit::TextField> activeTextField;
    // Exact number of CVV digits: 4 for an amex card, else 3 (set when the view loads).
    int cvvLength = 3;
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;
    void textFieldDidEndEditing(kit::TextField& field) override;

    // ---- Paying ----
    // Enabled (alpha 1.0) exactly when the CVV has cvvLength digits, else disabled at alpha 0.5.
    std::weak_ptr<kit::Button> payBtn;
    void updatePayButton();
    // The pay button: the CVV field gives up the keyboard and the checkout screen pays, in the
    // order's currency whatever radio is chosen.
    void pay();

    // ---- The currency radios: only their look changes ----
    std::weak_ptr<kit::Button> usdBtn;
    std::weak_ptr<kit::Button> inrBtn;
    std::weak_ptr<kit::ImageView> usdImgV;
    std::weak_ptr<kit::ImageView> inrImgV;
    void selectUSD();
    void selectINR();
    void updateCurrencyRadios();

    // ---- Closing ----
    // True exactly when the touch landed on the root view (the dimmed area), not on the panel or
    // anything in it; true when both are missing, false when only one is.
    bool isTouchOnOwnView(const kit::View* touched) const;
    // A tap on the dimmed area and the close button both ask the checkout screen to close the sheet.
    void didTapToCloseController();
    void dismissSheet();
    void closeSheet();

    // ---- The keyboard: the scroll view makes room for it and keeps the edited field in sight ----
    void keyboardWillShowWithNotification(const kit::Notification& notification);
    void keyboardWillHideWithNotification(const kit::Notification& notification);

  private:
    kit::ObserverToken keyboardShowToken_;
    kit::ObserverToken keyboardHideToken_;
};

}  // namespace korvanta
