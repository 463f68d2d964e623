// Tests of the billing and shipping forms against a fake owner: typing limits and refused edits, the
// zip lookup and its answer, prefill and editability, the country pick, PROCEED's test and save, and
// the GST form's checks and pay button.
#include <gtest/gtest.h>

#include "kit/Application.h"
#include "kit/NotificationCenter.h"
#include "kit/Window.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

// Stands in for the checkout on both forms. It answers no zip lookup by itself: a test calls the
// stored completion when it wants the answer to arrive, even after the form is gone. The two lists
// grow together, so the completion at an index belongs to the zip at the same index.
class FakeFormOwner : public BillingInfoViewControllerDelegate, public ShippingInfoViewControllerDelegate {
  public:
    void fetchZipDetails(const std::string& zipCode, ZipLookupCompletion completion) override {
        zips.push_back(zipCode);
        completions.push_back(std::move(completion));
    }
    // The checkout's values the forms are configured with; PROCEED's save hands them back here.
    void didBillingDetailsChange(const BillingValues& values) override { billing = values; }
    void didShippingDetailsChange(const DeliveryValues& values) override { delivery = values; }
    std::vector<std::string> zips;
    std::vector<ZipLookupCompletion> completions;
    // Used in both directions: the fixture configures new forms from these values, and a save
    // overwrites them, so a form built after a save starts from what was saved.
    BillingValues billing;
    DeliveryValues delivery;
};

// Adds nothing to the interface's defaults; tests set its bottom view or pay button when a form
// needs them.
struct FormCommon : CommonDelegate {};

// Every billing value passes the forms' checks, so a test breaks just the field it is about. The
// country is "INDIA" while the list has "India", which makes the prefill match names regardless of
// case. No delivery values are set, leaving the shipping form to fall back on billing.
MerchantSettings addressFormSettings() {
    MerchantSettings s;
    s.settingBillingAddr = "Y";
    s.settingShippingAddr = "Y";
    s.billing_name = "Rahul Sharma";
    s.billing_address = "12 MG Road";
    s.billing_city = "Mumbai";
    s.billing_state = "Maharashtra";
    s.billing_zip = "400001";
    s.billing_country = "INDIA";
    s.billing_tel = "9820012345";
    s.billing_email = "rahul@example.com";
    // Each entry is dialling code, name and two-letter code, in that order; the flag is made from
    // the last.
    s.countryList = std::vector<Country>{{"91", "India", "IN"}, {"977", "Nepal", "NP"}};
    return s;
}

class AddressFormTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The merchant settings are shared module state, so they are cleared before and after each
        // test; otherwise a change such as locking the populated data would carry over into the
        // next.
        resetModuleState();
        currentMerchantSettings = addressFormSettings();
        // The owner gets its own copy of the values, so a save changes the copy and leaves the
        // merchant's settings as they were.
        owner->billing = BillingValues::of(*currentMerchantSettings);
        owner->delivery = DeliveryValues::of(*currentMerchantSettings);
        window->makeKeyAndVisible();
    }
    void TearDown() override { resetModuleState(); }

    // Builds a form the way the checkout would hand it over: screen values, delegates and view are
    // in place before configure fills the fields. The settings are read along the way, so a test
    // has to change them before calling this.
    std::shared_ptr<BillingInfoViewController> billing(bool shipping = true, bool oneClick = false) {
        auto form = std::make_shared<BillingInfoViewController>();
        form->screenValues = customerScreenValues(CustomerChoices{});
        form->delegate = owner;
        form->commonDelegate = common;
        window->addSubview(form->view());
        form->configure(shipping, oneClick, owner->billing);
        return form;
    }
    // The first argument tells whether the delivery address differs from the billing one, which
    // decides whether the fields can be edited. Billing values go in too, as the fallback for
    // blank delivery values.
    std::shared_ptr<ShippingInfoViewController> shipping(bool different = true,
                                                         std::optional<CustomerAddressList> saved = {}) {
        auto form = std::make_shared<ShippingInfoViewController>();
        form->screenValues = customerScreenValues(CustomerChoices{});
        form->delegate = owner;
        form->commonDelegate = common;
        window->addSubview(form->view());
        form->configure(different, owner->billing, owner->delivery, saved);
        return form;
    }
    static std::string error(const std::weak_ptr<kit::Label>& label) { return label.lock()->text(); }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<FakeFormOwner> owner = std::make_shared<FakeFormOwner>();
    std::shared_ptr<FormCommon> common = std::make_shared<FormCommon>();
};

// Limits apply while typing, separately from the rules that decide on an error message. A text can
// be within the limit and still be invalid, as the mobile number here is.
TEST_F(AddressFormTest, TypingLimitsCountCharactersWithoutSpacesAndARefusedEditChangesNothing) {
    auto form = billing();
    auto name = form->nameTF.lock();
    int changes = 0;
    name->addAction(kit::ControlEvent::editingChanged, [&] { ++changes; });
    ASSERT_TRUE(name->clear());
    ASSERT_TRUE(name->focus());
    // The text has 105 characters, 5 of them spaces, so it counts as 100 and is accepted in full.
    // One more letter would count as 101 and is refused.
    EXPECT_EQ(name->type(std::string(50, 'a') + "  " + std::string(50, 'b') + "   "), 105u);
    const std::string full = name->text();
    // The accepted characters were counted as changes too; starting again from zero isolates the
    // refused one.
    changes = 0;
    EXPECT_EQ(name->type("c"), 0u);
    EXPECT_EQ(name->text(), full);
    EXPECT_EQ(changes, 0) << "a refused edit reports no change";
    // A paste is one edit, so it is refused as a whole and not cut to fit.
    EXPECT_FALSE(name->paste("cd"));
    EXPECT_EQ(error(form->nameErrLbl), "");

    auto mobile = form->mobileTF.lock();
    ASSERT_TRUE(mobile->clear());
    ASSERT_TRUE(mobile->focus());
    // The 23rd digit is refused. The 22 that went in are too many for a valid number, which is why
    // the message below appears.
    EXPECT_EQ(mobile->type(std::string(23, '9')), 22u);
    EXPECT_EQ(error(form->mobileErrLbl), localized("ENTER_VALID_MOBILE_NUMBER"));
    auto email = form->emailTF.lock();
    ASSERT_TRUE(email->clear());
    ASSERT_TRUE(email->focus());
    // 61 letters and the 9 characters of "@mail.com" make exactly 70; the "x" would be the 71st.
    EXPECT_EQ(email->type(std::string(61, 'a') + "@mail.com" + "x"), 70u);
    // A range that does not fit the text is refused without asking.
    EXPECT_FALSE(email->replace({100, 1}, "b"));
}

// Each case puts one text into one field and reads that field's own label, so a message shown
// under the wrong field fails as well.
TEST_F(AddressFormTest, EveryChangeTestsItsFieldWithTheSharedRules) {
    auto form = billing();
    struct Case {
        std::weak_ptr<UITextFieldX> field;
        std::weak_ptr<kit::Label> label;
        std::string text;
        std::string message;  // empty: valid
    };
    // The pairs mark the edges of the rules: a curly apostrophe is fine in a name but a digit is
    // not; ten ASCII digits make a mobile number, while Arabic-Indic digits or a space do not; a
    // one-letter ending fails an e-mail. A city takes a hyphen but no full stop, blanks alone do
    // not fill a state, and a country is not looked up in the list.
    const Case cases[] = {
        {form->nameTF, form->nameErrLbl, "Asha O\u2019Brien", ""},
        {form->nameTF, form->nameErrLbl, "Asha 2", "ENTER_VALID_NAME"},
        {form->mobileTF, form->mobileErrLbl, "\u0669\u0668\u0667\u0666\u0665\u0664\u0663\u0662\u0661\u0660",
         "ENTER_VALID_MOBILE_NUMBER"},
        {form->mobileTF, form->mobileErrLbl, "9820012345", ""},
        {form->mobileTF, form->mobileErrLbl, "98765 43210", "ENTER_VALID_MOBILE_NUMBER"},
        {form->emailTF, form->emailErrLbl, "Asha@Example.IN", ""},
        {form->emailTF, form->emailErrLbl, "asha@example.c", "ENTER_VALID_EMAIL"},
        {form->addressTF, form->addErrLbl, "#4/2, Lane (East)", ""},
        {form->addressTF, form->addErrLbl, "A & B", "ENTER_VALID_ADDRESS"},
        {form->cityTF, form->cityErrLbl, "Navi-Mumbai", ""},
        {form->cityTF, form->cityErrLbl, "St. Louis", "ENTER_VALID_CITY"},
        {form->stateTF, form->stateErrLbl, "   ", "ENTER_VALID_STATE"},
        {form->countryTF, form->countryErrLbl, "Atlantis", ""},
    };
    // Several cases share a field, so it is emptied first; pasting then brings the whole text in
    // as one change.
    for (const auto& c : cases) {
        auto field = c.field.lock();
        ASSERT_TRUE(field->clear());
        ASSERT_TRUE(field->paste(c.text));
        EXPECT_EQ(error(c.label), c.message.empty() ? "" : localized(c.message)) << c.text;
    }
}

// Follows the lookup from typing to answer. Completions are called by index, so every lookup
// started here, including a repeated zip, moves the later indexes on.
TEST_F(AddressFormTest, SixAsciiDigitsLookTheZipUpAndTheAnswerFillsThePlace) {
    auto form = billing();
    auto zip = form->zipCodeTF.lock();
    ASSERT_TRUE(zip->clear());
    ASSERT_TRUE(zip->focus());
    // Non-ASCII digits and letters never start a lookup; digits with a space go as the six digits.
    zip->type("\u0664\u0660\u0660\u0660\u0660\u0661");
    ASSERT_TRUE(zip->clear());
    zip->type("40000a");
    ASSERT_TRUE(zip->clear());
    EXPECT_TRUE(owner->zips.empty());
    // The space is dropped from the request but stays in the field, so one lookup goes out, for
    // "560001".
    zip->type("560 001");
    EXPECT_EQ(owner->zips, std::vector<std::string>{"560001"});

    // A failure changes nothing.
    owner->completions[0](false, std::nullopt);
    // The city still shows the prefilled value and has no error mark, so a failed lookup does not
    // count as an edit.
    EXPECT_EQ(form->cityTF.lock()->text(), "Mumbai");
    EXPECT_EQ(error(form->cityErrLbl), "");

    // Typing the same zip again asks again: answers are not remembered between lookups.
    ASSERT_TRUE(zip->clear());
    zip->type("560001");
    ASSERT_EQ(owner->zips.size(), 2u);
    // The values are state, country code, city and country, in that order; the country code
    // supplies the flag.
    owner->completions[1](true, ZipCodeDetails{"Karnataka", "IN", "Bengaluru", "India"});
    EXPECT_EQ(form->cityTF.lock()->text(), "Bengaluru");
    EXPECT_EQ(form->stateTF.lock()->text(), "Karnataka");
    EXPECT_EQ(form->countryTF.lock()->text(), "India");
    EXPECT_EQ(form->countryFlagLbl.lock()->text(), flagEmoji("IN"));
    EXPECT_EQ(error(form->zipErrLbl), "");

    // An answer without values: city and state empty and marked, the country "Ruzed" with India's flag.
    ASSERT_TRUE(zip->clear());
    // The space is deliberate: it lets the lookup start and also leaves a zip that fails its own
    // check, so the zip's message can be tested along with those of the empty city and state.
    zip->type("999 999");
    owner->completions[2](true, ZipCodeDetails{});
    EXPECT_EQ(form->cityTF.lock()->text(), "");
    EXPECT_EQ(form->countryTF.lock()->text(), "Ruzed");
    EXPECT_EQ(form->countryFlagLbl.lock()->text(), flagEmoji("IN"));
    EXPECT_EQ(error(form->cityErrLbl), localized("ENTER_VALID_CITY"));
    EXPECT_EQ(error(form->stateErrLbl), localized("ENTER_VALID_STATE"));
    EXPECT_EQ(error(form->zipErrLbl), localized("ENTER_VALID_ZIPCODE")) << "the zip keeps its space";

    // An answer for a form that is gone does nothing.
    ASSERT_TRUE(zip->clear());
    zip->type("110001");
    // The completion is copied out before the form is released and then called with a full answer.
    // It must not rely on the form being alive; there is nothing left to compare, so returning
    // normally is the whole check.
    auto late = owner->completions.back();
    form->view()->removeFromSuperview();
    form.reset();
    late(true, ZipCodeDetails{"Delhi", "IN", "New Delhi", "India"});
}

// Takes the billing form through its three set-ups: ordinary, one-click and locked. Each is a new
// form, because configure and the settings decide its state when it is built.
TEST_F(AddressFormTest, BillingPrefillEditabilityAndSave) {
    // The merchant's values, the flag found by the country name in any case, no test run.
    auto form = billing();
    EXPECT_EQ(form->nameTF.lock()->text(), "Rahul Sharma");
    EXPECT_EQ(form->countryFlagLbl.lock()->text(), flagEmoji("IN"));
    EXPECT_EQ(form->countryCodeLbl.lock()->text(), "+91");
    // Prefilling must not mark fields the customer has not touched yet.
    EXPECT_EQ(error(form->nameErrLbl), "");

    // PROCEED's test marks what fails; saving writes the texts untrimmed.
    form->nameTF.lock()->setText(" Asha Rao");
    form->cityTF.lock()->setText("Pune 1");
    // The digit in "Pune 1" fails the city. The blank in front of the name does not fail the name,
    // and it is still there after the save.
    EXPECT_FALSE(form->validateAllFields());
    EXPECT_EQ(error(form->cityErrLbl), localized("ENTER_VALID_CITY"));
    form->cityTF.lock()->setText("Pune");
    EXPECT_TRUE(form->validateAllFields());
    form->saveBillingDetails();
    EXPECT_EQ(owner->billing.name, " Asha Rao");
    EXPECT_EQ(owner->billing.city, "Pune");
    EXPECT_EQ(currentMerchantSettings->billing_name, "Rahul Sharma") << "the merchant's own stay";

    // One-click (the checkout hands the profile's values): mobile and e-mail hidden and untested
    // but saved.
    owner->billing = {"Asha Rao", "123",  "asha@example.com", "7 FC Road",
                      "411001",   "Pune", "Maharashtra",      "India"};
    // The second argument is the one-click switch. "123" is no valid mobile number, so validation
    // passes only if the hidden field is left out of it.
    auto oneClick = billing(true, true);
    EXPECT_TRUE(oneClick->mobileStackView.lock()->isHidden());
    EXPECT_TRUE(oneClick->emailStackView.lock()->isHidden());
    EXPECT_TRUE(oneClick->validateAllFields()) << "the hidden mobile number is not tested";
    oneClick->saveBillingDetails();
    // Saving takes the hidden fields along, so the profile's telephone is not lost, valid or not.
    EXPECT_EQ(owner->billing.tel, "123");
    EXPECT_EQ(owner->billing.address, "7 FC Road");

    // Populated data not editable: no field or country row takes a touch, the shipping box is
    // ticked and hidden, the GST box still works.
    currentMerchantSettings->setting_edit_populated_data = "n";
    // Built after the setting changes, since the forms made earlier in this test were configured
    // as editable.
    auto locked = billing();
    auto name = locked->nameTF.lock();
    // Refusing focus is not enough by itself; typing without it must also add nothing.
    EXPECT_FALSE(name->focus());
    EXPECT_EQ(name->type("x"), 0u);
    EXPECT_FALSE(locked->countryHolderV.lock()->isUserInteractionEnabled());
    EXPECT_TRUE(locked->checkBoxBtn.lock()->isSelected());
    EXPECT_TRUE(locked->shippingcheckBoxHolderV.lock()->isHidden());
    // Tapped twice, because the box has to switch off again as well as on.
    EXPECT_TRUE(locked->gstInvoiceBtn.lock()->tap());
    EXPECT_TRUE(locked->isGSTInvoiceRequire);
    EXPECT_TRUE(locked->gstInvoiceBtn.lock()->tap());
    EXPECT_FALSE(locked->isGSTInvoiceRequire);
}

// Each field picks its own source, so one form can mix delivery and billing values. A value of
// blanks counts as missing.
TEST_F(AddressFormTest, ShippingPrefillFallsBackFieldByField) {
    owner->delivery.name = "Asha Rao";
    owner->delivery.city = "  ";
    owner->delivery.tel = "9000000001";
    auto form = shipping(false);
    EXPECT_EQ(form->nameTF.lock()->text(), "Asha Rao");
    EXPECT_EQ(form->cityTF.lock()->text(), "Mumbai") << "a blank delivery value shows the billing value";
    // The merchant settings hold no delivery address, so this field shows the billing one.
    EXPECT_EQ(form->addressTF.lock()->text(), "12 MG Road");
    EXPECT_EQ(form->mobileTF.lock()->text(), "9000000001");
    EXPECT_FALSE(form->nameTF.lock()->focus()) << "read-only while the address does not differ";
    EXPECT_TRUE(form->validateAllFields());
    form->saveShippingDetails();
    // Saving writes what the fields show, so the fallback "Mumbai" replaces the blank city in the
    // owner's delivery values.
    EXPECT_EQ(owner->delivery.city, "Mumbai");

    // The first saved address of the one-click customer, a blank phone falling back to the delivery
    // telephone.
    CustomerAddressList saved;
    saved.addrCustomerName = "Ravi K";
    saved.addrPhone = " ";
    // The saved address comes before the delivery values: "Ravi K" is shown although the delivery
    // name is "Asha Rao". Its blank phone falls through to the next source.
    auto fromProfile = shipping(true, saved);
    EXPECT_EQ(fromProfile->nameTF.lock()->text(), "Ravi K");
    EXPECT_EQ(fromProfile->mobileTF.lock()->text(), "9000000001");
    EXPECT_TRUE(fromProfile->nameTF.lock()->focus()) << "editable when the address differs";
}

// One callback serves two pickers, and isMobileCountryCodeSelection tells which was open: false
// changes the country and its flag, true changes the dialling code.
TEST_F(AddressFormTest, APickedCountryIsSavedWithTheForm) {
    auto form = billing();
    form->isMobileCountryCodeSelection = false;
    form->didSelectCountry({"977", "Nepal", "NP"});
    EXPECT_EQ(form->countryTF.lock()->text(), "Nepal");
    EXPECT_EQ(form->countryFlagLbl.lock()->text(), flagEmoji("NP"));
    form->isMobileCountryCodeSelection = true;
    form->didSelectCountry({"977", "Nepal", "NP"});
    // The plus sign is added for display; the list holds the bare code.
    EXPECT_EQ(form->countryCodeLbl.lock()->text(), "+977");
    form->saveBillingDetails();
    EXPECT_EQ(owner->billing.country, "Nepal");
    EXPECT_EQ(owner->billing.tel, "9820012345") << "the dialling code is not saved";

    auto other = shipping();
    // The flag is not set on this form, so the pick goes to the country.
    other->didSelectCountry({"91", "India", "IN"});
    other->saveShippingDetails();
    EXPECT_EQ(owner->delivery.country, "India");
}

// The bottom inset is the keyboard's height less the space already taken below the form. With a
// keyboard of 300: 300 - 110 = 190 without a bar, 300 - 80 = 220 with a bar of 80, and 300 - 60 =
// 240 without the checkout.
TEST_F(AddressFormTest, TheKeyboardInsetLeavesOutTheCheckoutsBottomBar) {
    auto form = billing();
    auto scroll = form->scrollView.lock();
    const auto keyboard = [](double height) {
        // Places the keyboard against the bottom of a screen 800 high: a height of 300 starts at
        // 500.
        return kit::UserInfo{{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 800 - height, 400, height)}};
    };
    auto& center = kit::NotificationCenter::defaultCenter();
    center.post(kit::keyboardWillShowNotification, keyboard(300));
    EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, 190, 0})) << "no bottom bar counts as 110";
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 400, 80));
    common->bottomView = bar;
    center.post(kit::keyboardWillShowNotification, keyboard(300));
    EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, 220, 0}));
    EXPECT_EQ(scroll->scrollIndicatorInsets(), (kit::EdgeInsets{0, 0, 220, 0}));
    form->commonDelegate.reset();
    center.post(kit::keyboardWillShowNotification, keyboard(300));
    EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, 240, 0})) << "without the checkout, 60";
    // The inset from the notification before stays in force, so the same 240 is expected.
    center.post(kit::keyboardWillShowNotification, {});
    EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, 240, 0})) << "no frame: nothing happens";
    center.post(kit::keyboardWillHideNotification, {});
    EXPECT_EQ(scroll->contentInset(), kit::EdgeInsets{});
    EXPECT_EQ(scroll->contentOffset(), (kit::Point{0, 0}));
}

// Reuses the address fixture for its window, module state and common delegate, and adds a pay
// button, which the form switches on and off through that delegate.
class GSTFormTest : public AddressFormTest {
  protected:
    void SetUp() override {
        AddressFormTest::SetUp();
        // The button is handed to the delegate before the form's view is made, so the form can
        // reach it from the start.
        common->payBtn = pay;
        form->commonDelegate = common;
        window->addSubview(form->view());
        // Starts disabled, so that finding it enabled later is the form's doing.
        pay->setEnabled(false);
    }
    // Types at the end of what the field already holds, then gives up focus, which is what sets
    // off the field's check. To replace a text, a test has to empty the field first.
    void typeAndLeave(const std::weak_ptr<UITextFieldX>& field, const std::string& text) {
        auto f = field.lock();
        ASSERT_TRUE(f->focus());
        f->type(text);
        f->resignFirstResponder();
    }
    std::shared_ptr<kit::Button> pay = std::make_shared<kit::Button>();
    std::shared_ptr<GSTDetailsViewController> form = std::make_shared<GSTDetailsViewController>();
};

TEST_F(GSTFormTest, FieldsAreCheckedWhenLeftAndProceedWaitsForAllFour) {
    typeAndLeave(form->gstNumberTF, "22ABCDE1234F1Z5 ");
    EXPECT_FALSE(form->gstNumberErrLbl.lock()->isHidden()) << "the pattern sees the trailing blank";
    // Without this the next number would be appended to the rejected one.
    form->gstNumberTF.lock()->setText("");
    typeAndLeave(form->gstNumberTF, "22ABCDE1234F1Z5");
    EXPECT_TRUE(form->gstNumberErrLbl.lock()->isHidden());
    // The apostrophe is what fails: the same name without it passes further down.
    typeAndLeave(form->legalEntityNameTF, "Rao's Traders");
    EXPECT_FALSE(form->legalEntityErrLbl.lock()->isHidden());
    typeAndLeave(form->businessAddressTF, "#4/2, MG Road (East)");
    typeAndLeave(form->emailIDTF, "accounts@rao.in");
    EXPECT_FALSE(pay->isEnabled()) << "the legal name still fails";
    // The button's opacity follows its enabled state, 0.3 when off and 1.0 when on.
    EXPECT_EQ(pay->alpha(), 0.3);
    form->legalEntityNameTF.lock()->setText("");
    typeAndLeave(form->legalEntityNameTF, "Rao Traders ");
    // Leaving the last failing field with a good value is enough; the three others are not visited
    // again.
    EXPECT_TRUE(pay->isEnabled());
    EXPECT_EQ(pay->alpha(), 1.0);
    const auto details = form->gstDetails();
    EXPECT_EQ(details.gstNumber, "22ABCDE1234F1Z5");
    EXPECT_EQ(details.legalEntityName, "Rao Traders ") << "handed over as typed";
    EXPECT_EQ(details.businessAddress, "#4/2, MG Road (East)");
    EXPECT_EQ(details.email, "accounts@rao.in");

    typeAndLeave(form->emailIDTF, " ");
    EXPECT_FALSE(pay->isEnabled());
}

}  // namespace
}  // namespace korvanta
