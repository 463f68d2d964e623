// UPIViewController: the UPI step. Two routes, shown together when both are open and separated by a
// divider: a grid of the UPI apps installed on the device (intent), and a UPI ID field checked
// against the merchant's rules and verified with the gateway (collect); below them the
// standing-instruction consent when the order carries one.
//
// The screen never talks to the gateway itself: it asks the checkout screen to verify a UPI ID, and
// the checkout screen's pay button, which this screen enables and disables, starts the payment.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/CollectionView.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/View.h"
#include "kit/ViewController.h"
#include "korvanta/Models/PaymentOptions.h"
#include "korvanta/PaymentModes/UPIScreenValues.h"
#include "korvanta/PaymentModes/UPIViewControllerDelegate.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only. Ownership: the checkout screen holds this screen strongly and places
// only its view; the links back to the checkout screen are weak. Destroying the screen removes its
// footer and its keyboard observers.
class UPIViewController : public kit::ViewController,
                          public kit::CollectionViewDataSource,
                          public kit::CollectionViewDelegate,
                          public UITextFieldXDelegate {
  public:
    // Where the storyboard registry finds this screen.
    static constexpr const char* storyboardName = "UPISB";
    static constexpr const char* storyboardIdentifier = "UPIViewController";

    ~UPIViewController() override;

    // The checkout screen: verification and alerts.
    std::weak_ptr<UPIViewControllerDelegate> delegate;
    // The checkout screen's pay button and bottom bar.
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The security footer, made at load.
    std::shared_ptr<SecuredByView> securedByView;

    // The app tile picked for intent, if any; read by the checkout screen when it pays.
    std::optional<CardNameObjectPOJO> selectedUPIitem;
    // Every app handed in, and the tiles the grid shows.
    std::vector<CardNameObjectPOJO> upiItemArray;
    std::vector<CardNameObjectPOJO> tempItemArray;
    // The checkout carries standing-instruction data.
    bool isSIEnabled = false;
    // "Y" while the consent box is ticked, else empty.
    std::string siUPICheckFlag;
    // The merchant's non-SI setting; "N" makes consent mandatory.
    std::string allowNonSiTxns;
    // The merchant's patterns for mobile-number UPI IDs and for UPI IDs.
    std::string mobileVPARegx;
    std::string verifyVPARegex;

    // The UPI modes and the merchant's UPI settings; set before the view loads.
    UPIScreenValues screenValues;
    // Name and label of the tile that opens the full grid.
    std::string otherUPIOption = "Other UPI Apps";

    // ---- Outlets (weak links into the screen's own view tree; each view's identifier is its name) ----
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> contentView;
    std::weak_ptr<kit::StackView> upiCollectionHolderView;
    std::weak_ptr<kit::CollectionView> upiCollectionView;
    std::weak_ptr<kit::LayoutConstraint> collectionViewHeightConstraint;
    std::weak_ptr<kit::Label> paythroughUpiTitle;
    std::weak_ptr<kit::Button> infoBtn;
    std::weak_ptr<kit::StackView> vpaHolderView;
    std::weak_ptr<kit::View> upiIDTFHolderV;
    std::weak_ptr<UITextFieldX> upiIDTF;
    std::weak_ptr<kit::Label> upiIdErrorLbl;
    std::weak_ptr<kit::Button> verifyVPABtn;
    std::weak_ptr<kit::View> verifyVPAMsgV;
    std::weak_ptr<kit::ImageView> verifyVPAIcon;
    std::weak_ptr<kit::Label> verifyVPAMsgLbl;
    std::weak_ptr<kit::View> siMessageV;
    std::weak_ptr<kit::ImageView> siCheckBox;
    std::weak_ptr<kit::Label> siMsgLbl;
    std::weak_ptr<kit::Button> checkBoxBtn;
    std::weak_ptr<kit::Label> noAppErrorLbl;
    std::weak_ptr<kit::View> orView;
    std::weak_ptr<kit::View> orBorder;
    std::weak_ptr<kit::View> orLblView;
    std::weak_ptr<kit::Label> orLbl;
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::weak_ptr<kit::LayoutConstraint> termAndConHeightConstraint;

    void loadView() override;
    // Hides the verified row, reads the merchant's patterns, themes the screen, adds the footer,
    // registers the keyboard observers and sets the localized texts.
    void viewDidLoad() override;
    // Fits the UPI ID heading and the verify button to their texts at the screen's width.
    void viewWillLayoutSubviews() override;

    // ---- Called by the checkout screen ----
    // Right after the screen is placed: the apps (the checkout screen's tiles), whether the order
    // carries standing-instruction data, and the merchant's non-SI setting. Decides which routes
    // show, the consent line and the grid.
    void configure(const std::vector<CardNameObjectPOJO>& upiApps, bool isSIEnabled,
                   const std::string& allowNonSiTxns);
    // "virtualAddress" and "siCheckFlag" for the payment; none when nothing is to be paid (a message
    // is on screen, or nothing was chosen).
    virtual std::optional<std::map<std::string, std::string>> paymentParameters();
    // The gateway's answer to the verification of `virtualAddress`, with its message. It applies only
    // while the field still holds that ID; a field changed meanwhile keeps its ID unverified.
    void showVerifyResult(const std::string& virtualAddress, bool success, const std::string& message);
    // Before the screen is released: the UPI ID field no longer calls back into it.
    void detachTextFieldDelegates();

    // ---- Actions ----
    void actionForVerifyVPA();
    void actionForSICheckBox();
    // The info button next to the title: nothing to show.
    void actionForUPIIDInfoBtn() {}
    void textFieldDidSelectDoneButton(UITextFieldX& field) override;
    // The keyboard's end frame arrives under kit::keyboardFrameEndUserInfoKey.
    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide(const kit::Notification& notification);

    // ---- The grid ----
    int numberOfItemsInSection(kit::CollectionView& collection, int section) override;
    std::shared_ptr<kit::CollectionViewCell> cellForItemAt(kit::CollectionView& collection,
                                                           kit::IndexPath indexPath) override;
    void didSelectItemAt(kit::CollectionView& collection, kit::IndexPath indexPath) override;
    std::optional<kit::Size> sizeForItemAt(kit::CollectionView& collection,
                                           kit::IndexPath indexPath) override;
    std::optional<double> minimumLineSpacingForSection(kit::CollectionView& collection, int section) override;
    std::optional<double> minimumInteritemSpacingForSection(kit::CollectionView& collection,
                                                            int section) override;

    // ---- Steps of the screen's rules, open for tests ----
    void setupView();
    void applyTheme();
    void addSecuredByFooter();
    void setLocalizedTexts();
    // Fewer than 8 apps: all of them; else the first 6 and the "Other UPI Apps" tile.
    void buildDisplayList();
    // rows x 50 + (rows - 1) x 16, two tiles a row.
    void updateGridHeight();
    // The UPI ID as typed, checked against the block list and the patterns; shows its message.
    std::optional<std::map<std::string, std::string>> validateVPA();
    // An absent or empty message clears the error; any other shows it in red.
    void showVPAError(const std::optional<std::string>& message);
    void resetVPAEntry();
    void updatePayButton();
    void showSIMessage();

  private:
    // The heading's width and row height, and the verify button's width, from their texts.
    void fitHeadingAndVerify();
    bool isOtherAppsTile(const CardNameObjectPOJO& item) const;
    void setPayButton(bool enabled);
    void showConsentAlert();
    void setConsentTicked(bool ticked);

    kit::ObserverToken keyboardShowToken_;
    kit::ObserverToken keyboardHideToken_;
};

}  // namespace korvanta
