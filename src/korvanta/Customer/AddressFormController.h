// AddressFormController: what the billing and shipping forms share: their rows of fields with an
// error line each, the field tests and typing limits of FieldRules, the zip lookup and how its answer
// fills the form, the country and dialling-code picker and keyboard avoidance.
//
// Threading: main queue only. Ownership: the checkout holds the form strongly; the form holds its
// owner weakly (the zip lookup, through lookUpZip()) and the checkout screen's shared parts weakly
// (`commonDelegate`). A zip completion holds the form weakly: one that arrives after the form is gone
// does nothing. The picker is held while it is shown and dismissed when the form is released.
#pragma once

#include <array>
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
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/CommonDelegate.h"
#include "korvanta/Toolkit/CountryListDelegate.h"
#include "korvanta/Toolkit/CountryListViewController.h"
#include "korvanta/Toolkit/SecuredByView.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

class AddressFormController : public kit::ViewController,
                              public AddressFields,
                              public kit::TextFieldDelegate,
                              public UITextFieldXDelegate,
                              public CountryListDelegate {
  public:
    ~AddressFormController() override;

    // The checkout screen's shared parts: the bottom bar sizes the keyboard inset.
    std::weak_ptr<CommonDelegate> commonDelegate;
    // The merchant's editing rule and country list; set before the view loads.
    CustomerScreenValues screenValues;

    std::weak_ptr<kit::ScrollView> scrollView;
    std::weak_ptr<kit::View> contentView;
    // The rows' fields and their error lines are AddressFields' (no e-mail row in the shipping form).
    std::weak_ptr<kit::View> nameHolderV, mobileHolderV, emailHolderV, addressHolderV, countryHolderV,
        separatorView;
    // The dialling code's flag and text; the country's flag.
    std::weak_ptr<kit::Label> diallingFlagLbl, countryCodeLbl, countryFlagLbl;
    // The controls that open the picker for the dialling code and for the country.
    std::weak_ptr<kit::Button> countryCodeSelectionBtn, countrySelectionBtn;
    // The security footer and its holder.
    std::weak_ptr<kit::StackView> termAndConditionsStackV;
    std::shared_ptr<SecuredByView> termsView;

    // The field that last began editing; kept after editing ends.
    std::shared_ptr<kit::TextField> activeTextField;
    // The picker while it is shown.
    std::shared_ptr<CountryListViewController> countryListVC;
    // True while the picker serves the dialling code, false while it serves the country field.
    bool isMobileCountryCodeSelection = false;

    // The field's error line holds no message (hidden rows included).
    bool hasNoError(const std::weak_ptr<kit::Label>& errorLabel) const;

    // Opens the picker anchored at `from` (nothing without merchant settings or their country list).
    void showCountryPicker(const std::shared_ptr<kit::View>& from);
    // The zip answer: a failure changes nothing; a success fills city, state, country and its flag
    // and tests zip, city, state and country.
    void applyZipDetails(bool success, const std::optional<ZipCodeDetails>& details);

    // ---- kit::TextFieldDelegate ----
    bool textFieldShouldBeginEditing(kit::TextField& field) override;
    bool textFieldShouldReturn(kit::TextField& field) override;
    // Applies the typing limits and starts the zip lookup; a refused edit changes nothing.
    bool textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                         const std::string& replacement) override;

    // ---- CountryListDelegate ----
    void didSelectCountry(const Country& country) override;

    void keyboardWillShow(const kit::Notification& notification);
    void keyboardWillHide();

  protected:
    // Which row names the form gives its dialling flag and country error line.
    struct Names {
        const char* diallingFlag;
        const char* countryError;
        const char* countryHolder;
    };
    // Builds the root, scroll view and column with the rows in the form's order; `email` adds the
    // e-mail row. Rows that a form places elsewhere come from the returned column.
    struct Rows {
        std::shared_ptr<kit::StackView> column, name, mobile, email, address, zip, city, state, country;
    };
    Rows buildRows(const Names& names, bool email);
    // Hooks the fields, actions and keyboard observers up; from viewDidLoad.
    void connectFields();
    // The prefill's common start: the dialling code "+91" with the flag of "IN".
    void resetDiallingCode();
    // Every text field and the country row editable or not.
    void setEditable(bool editable);
    // The texts of the rows name, address, zip, city, state, country and mobile, in that order.
    using AddressTexts = std::array<std::optional<std::string>, 7>;
    // Fills those rows and shows the country's flag.
    void showAddress(const AddressTexts& texts);
    // The zip lookup through the form's own delegate; false when the owner is gone.
    virtual bool lookUpZip(const std::string& zip, ZipLookupCompletion completion) = 0;

  private:
    kit::ObserverToken keyboardShow_, keyboardHide_;
};

}  // namespace korvanta
