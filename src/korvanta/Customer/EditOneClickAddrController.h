// EditOneClickAddrController: the bottom sheet in which a one-click customer adds an address or edits a
// row of the billing or shipping address list. Its mode (AddressType) decides the title, the button,
// whether the mobile row shows, the prefill and the record SAVE or UPDATE hands to the list.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/NotificationCenter.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/ViewController.h"
#include "korvanta/Customer/AddressFields.h"
#include "korvanta/Customer/CustomerScreenValues.h"
#include "korvanta/Customer/EditOneClickAddrDelegate.h"
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Models/VerifyOneClickModel.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/CountryListDelegate.h"
#include "korvanta/Toolkit/CountryListViewController.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

// Threading: main queue only; the zip answer arrives there too. Ownership: the owner holds the sheet
// strongly while it is shown and places only its view over the whole checkout; the links back are weak.
// A zip completion holds the sheet weakly. On release the sheet stops observing the keyboard and
// dismisses an open country picker.
class EditOneClickAddrController : public kit::ViewController,
                                   public AddressFields,
                                   public kit::TextFieldDelegate,
                                   public CountryListDelegate {
  public:
    // Where the storyboard registry finds this sheet.
    static constexpr const char* storyboardName = "LoginSB";
    static constexpr const char* storyboardIdentifier = "EditOneClickAddrController";

    // Zip lookup, closing and the two lists.
    std::weak_ptr<EditOneClickAddrDelegate> delegate;
    // The checkout screen's shared parts.
    std::weak_ptr<CommonDelegate> commonDelegate;

    // ---- Outlets ----
    // The sheet body (rounded top corners) over the dimmed root view.
    std::weak_ptr<kit::View> holderView;
    std::weak_ptr<kit::View> headerView;
    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::Label> titleLbl;
    std::weak_ptr<kit::Button> closeBtn;
    // The fields and error lines are AddressFields' (no e-mail row).
    std::weak_ptr<kit::Label> flagLbl;
    std::weak_ptr<kit::Button> countryDropDownBtn;
    std::weak_ptr<kit::StackView> mobileStackV;
    std::weak_ptr<kit::Button> updateBtn;

    // The field that last began editing.
    std::shared_ptr<kit::TextField> activeTextField;
    // Set before the view loads; fixed for the sheet's life.
    AddressType addrType = AddressType::editBilling;
    // The merchant's country list (the flags) and the checkout's billing contact (the one a billing
    // row saved here carries); set before the view loads.
    CustomerScreenValues screenValues;
    // The id of the shipping record being edited.
    int64_t shippingAddrId = 0;
    // The country picker while it is shown.
    std::shared_ptr<CountryListViewController> countryListVC;

    ~EditOneClickAddrController() override;
    void loadView() override;
    void viewDidLoad() override;
    void viewWillLayoutSubviews() override;

    // Title and prefill by mode; runs no field test.
    void configure(const std::optional<CustomerDTO>& billingAddress,
                   const std::optional<CustomerAddressList>& shippingAddress);
    void setupTexts();
    // Name, address, zip, city, state and country, and the mobile when its row shows; true only when
    // every error line is empty.
    bool validateAllFields();
    // SAVE or UPDATE: with every field valid, builds the mode's record, starts the slide-down and hands
    // the record to the list at once. An invalid field keeps the sheet open and changes no list.
    void saveAddress();
    // The close button and a tap on the dimmed area: the slide-down without saving.
    void close();
    void closeOnOutsideTap();
    // The opening and closing animation bodies.
    void slideIn();
    void slideDown();
    void showCountryPicker(const std::shared_ptr<kit::View>& from);
    void applyZipDetails(bool success, const std::optional<ZipCodeDetails>& details);
    bool shouldChangeCharacters(kit::TextField& field, kit::TextRange range, const std::string& replacement);
    void keyboardShown(const kit::Notification& notification);
    void keyboardHidden();
    // Only touches on the dimmed root view itself (not the sheet body) reach the tap recognizer.
    bool isTouchOnOwnView(const kit::View* touched) const;

    // ---- kit::TextFieldDelegate ----
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool textFieldShouldReturn(kit::TextField& field) override;
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override {
        return shouldChangeCharacters(field, range, replacement);
    }

    // ---- CountryListDelegate ----
    void didSelectCountry(const Country& country) override;

  private:
    bool showsMobile() const;
    void startClosing();

    kit::ObserverToken keyboardShow_, keyboardHide_;
};

}  // namespace korvanta
