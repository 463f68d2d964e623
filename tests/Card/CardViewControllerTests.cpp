// Tests of the card form's field rules against a fake owner: number grouping and lookup, Luhn,
// expiry keystrokes against a pinned date, CVV length and the lookup's failure message.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "TextFit.h"
#include "kit/Application.h"
#include "kit/Calendar.h"
#include "kit/Dispatch.h"
#include "kit/NotificationCenter.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta {
namespace {

using testing::frameText;
using testing::overlap;
using testing::showsWholeText;
using testing::textFaults;

// Stands in for the checkout side of the card form. Requests are stored as plain text so that a
// test can compare them, and the lookup and scan completions are kept, not called. A test
// therefore decides when an answer arrives, or leaves the form without one.
class FakeOwner : public CardViewControllerDelegate {
  public:
    void validateCard(const std::string& cardNumber,
                      std::function<void(const ValidateCardModel&)> completion) override {
        lookups.push_back(cardNumber);
        // Only the newest completion is kept. It stays after being called, so a test can answer
        // the same lookup twice with different lengths.
        lookupCompletion = std::move(completion);
    }
    // The completion is dropped, so no EMI answer ever comes back through this fake. Tests that
    // need one call the screen's handleEMIPlans themselves.
    void getEmiPlans(const kit::SensitiveString& cardNumber,
                     std::function<void(bool, const std::optional<EMIOptionCardNamePOJO>&)>) override {
        emiRequests.push_back(cardNumber.reveal());
    }
    void getChargeToCustomer(const kit::SensitiveString& cardNumber, const std::string& cardName,
                             const std::string& cardType, const std::string&, const std::string& cvvLessMid,
                             const std::string& paymentOption, bool) override {
        // The fields are joined with bars, and the payment option holds a bar of its own. An empty
        // card type shows as two bars in a row, as in 4111111111111111|Visa||N|OPTCRDC|OPTDBCRD.
        // The unnamed parameters are not recorded.
        charges.push_back(cardNumber.reveal() + "|" + cardName + "|" + cardType + "|" + cvvLessMid + "|" +
                          paymentOption);
    }
    std::string selectedPaymentOption() const override { return "OPTCRDC|OPTDBCRD"; }
    StandingInstruction standingInstruction() const override { return si; }
    void showAlert(const std::string&, const std::optional<std::string>& message,
                   const std::string&) override {
        // Only the message is kept. An alert without one still adds an empty entry, so the size of
        // the list counts the alerts.
        alerts.push_back(message.value_or(""));
    }
    void showCardScanner(
        std::function<void(const kit::SensitiveString&, const std::string&)> completion) override {
        scanCompletion = std::move(completion);
    }
    void showEMIPlans(const std::optional<EMIOptionCardNamePOJO>&, bool,
                      const std::optional<std::string>&) override {
        ++emiPlanScreens;
    }
    void showSavedCardsFromCardEntry() override { ++savedCardLinks; }

    std::vector<std::string> lookups;
    std::vector<std::string> emiRequests;
    std::vector<std::string> charges;
    std::vector<std::string> alerts;
    // Handed to the screen through standingInstruction(). Tests set it before they call configure,
    // so that the consent rows are worked out from it.
    StandingInstruction si;
    std::function<void(const kit::SensitiveString&, const std::string&)> scanCompletion;
    int emiPlanScreens = 0;
    int savedCardLinks = 0;
    std::function<void(const ValidateCardModel&)> lookupCompletion;
};

// A lookup answer that carries card details. The brand is fixed to Visa, so callers vary just the
// two lengths.
ValidateCardModel found(int length, int cvvLength) {
    CardDetails details;
    details.cardBrand = "Visa";
    details.cardLength = length;
    details.cardCvvLength = cvvLength;
    return {std::nullopt, std::nullopt, ValidateCardDataClass{details}, 0};
}

// 15 March 2026, noon UTC.
std::chrono::system_clock::time_point march2026() {
    return std::chrono::sys_days(std::chrono::year(2026) / 3 / 15) + std::chrono::hours(12);
}

// Gives each test its own window, screen and fake owner, as GoogleTest builds a new fixture object
// per test. The member initialisers create the screen before SetUp runs, but its view is first
// asked for there, after the module state, time zone, date and delegate are in place.
class CardViewControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        resetModuleState();
        setenv("TZ", "UTC", 1);
        // Expiry checks compare with this date. Without the pin, 03/26 would pass or fail
        // depending on the day the tests run.
        kit::setManualDate(march2026());
        screen->delegate = owner;
        window->addSubview(screen->view());
        window->makeKeyAndVisible();
    }
    // The manual date is set through a free function, not on the fixture, so it has to be lifted
    // here or it would carry over into later tests.
    void TearDown() override { kit::setManualDate(std::nullopt); }

    // These accessors look at the current screen on each call, so they follow along when a test
    // swaps another screen into that member. The outlets are weak, and the result is null once the
    // view is gone.
    std::shared_ptr<UITextFieldX> number() { return screen->cardNumberTF.lock(); }
    std::shared_ptr<UITextFieldX> expiry() { return screen->monthAndYearTF.lock(); }
    std::shared_ptr<UITextFieldX> cvv() { return screen->cvvTF.lock(); }
    // Typed into a focused field, then editing ends.
    void typeAndEnd(const std::shared_ptr<UITextFieldX>& field, const std::string& text) {
        // A failed ASSERT leaves only this helper, not the calling test. Typing adds to what the
        // field already holds: 123 followed by 4 gives 1234. An empty text just focuses the field
        // and ends editing.
        ASSERT_TRUE(field->becomeFirstResponder());
        field->type(text);
        field->resignFirstResponder();
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<CardViewController> screen = std::make_shared<CardViewController>();
    std::shared_ptr<FakeOwner> owner = std::make_shared<FakeOwner>();
};

// Types a full number while the lookup stays unanswered, so grouping, validity and the EMI request
// are all seen to work without a reply. The lookup carries just the first six digits, and the EMI
// request the whole number without its spaces.
TEST_F(CardViewControllerTest, TypedNumberIsGroupedLookedUpAtTheBinLengthAndChecked) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("4111111111111111");
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    // The Luhn sum is 30, a multiple of ten: the leading 4 doubles to 8, seven other 1s double to
    // 14 and the remaining eight 1s add 8. The prefixes of 14 and 15 digits sum to 27 and 25, so
    // neither would pass as a number.
    EXPECT_TRUE(screen->isValidCardNumber);
    EXPECT_EQ(owner->emiRequests, std::vector<std::string>{"4111111111111111"});

    // Digits only, and nothing beyond the longest number.
    EXPECT_EQ(number()->type("1"), 0u);
    EXPECT_FALSE(number()->paste("\xd9\xa1"));  // an Arabic-Indic digit
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");

    // A wrong check digit shows the error once the number is complete.
    ASSERT_TRUE(number()->clear());
    // The last digit is 2 where the valid number has 1, which raises the Luhn sum from 30 to 31.
    number()->type("4111111111111112");
    EXPECT_FALSE(screen->isValidCardNumber);
    EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), localized("ENTER_VALID_CARD_NUMBER"));
}

// A paste brings all sixteen digits in one change, so the field never holds exactly six. The
// lookup must still go out, once, with the first six digits.
TEST_F(CardViewControllerTest, APastedCompleteNumberGetsItsLookup) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    EXPECT_FALSE(number()->paste("4111-1111-1111-1111"));  // separators refuse the whole paste
    EXPECT_TRUE(owner->lookups.empty());
    number()->paste("4111111111111111");
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
    EXPECT_TRUE(screen->isValidCardNumber);
}

TEST_F(CardViewControllerTest, LookupAnswersSetLengthsOrShowTheFailure) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    // Six digits are just enough to send the lookup, whose completion is then answered by hand.
    number()->type("378282");
    ASSERT_TRUE(owner->lookupCompletion);
    // The answer says 15 digits and a 4-digit CVV, and both replace the lengths the screen worked
    // with so far. The CVV steps below depend on that 4.
    owner->lookupCompletion(found(15, 4));
    EXPECT_EQ(screen->cvvLength, 4);
    EXPECT_EQ(screen->maxCardLength, 15);
    EXPECT_EQ(screen->debitOrCreditCardName, "Visa");

    // A 3-digit CVV against a 4-digit one ends editing with the error.
    typeAndEnd(cvv(), "123");
    // An incomplete CVV is not stored: cVV stays empty while the field still shows 123. The next
    // keystroke adds to that text, and once editing ends with four digits the stored value becomes
    // 1234.
    EXPECT_FALSE(screen->isValidCVV);
    EXPECT_EQ(screen->cvvErrorLbl.lock()->text(), localized("ENTER_VALID_CVV"));
    EXPECT_TRUE(screen->cVV.empty());
    ASSERT_TRUE(cvv()->becomeFirstResponder());
    cvv()->type("4");
    cvv()->resignFirstResponder();
    EXPECT_TRUE(screen->isValidCVV);
    EXPECT_EQ(screen->cVV.reveal(), "1234");

    const struct {
        std::optional<std::string> messageDesc;
        std::string shown;
    } failures[] = {
        {std::nullopt, localized("ENTER_VALID_CARD_NUMBER")},
        {"No Details Found", localized("ENTER_VALID_CARD_NUMBER")},
        {"Card blocked", "Card blocked"},
    };
    // A missing description and the text "No Details Found" both turn into the localized message,
    // while another description is shown word for word. The first round starts with the brand Visa
    // from the answer above and so shows that a failure clears it.
    for (const auto& f : failures) {
        ValidateCardModel model;
        model.code = 1;
        model.messageDesc = f.messageDesc;
        screen->handleValidateCardResponse(model);
        EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), f.shown);
        EXPECT_EQ(screen->debitOrCreditCardName, "");
        EXPECT_FALSE(screen->isValidCardNumber);
    }
    // Reads the image anew on each call, so the same lambda serves before and after the brand
    // changes.
    auto icon = [&] { return screen->cardImageV.lock()->image()->snapshotName(); };
    EXPECT_EQ(icon(), "kr_unknown.jpg");

    // The charge's verdict on a card the lookup did not know names its brand.
    screen->markCardNumberValid("RuPay");
    // The brand is stored in lower case, and the picture's file name matches it: RuPay becomes
    // rupay and rupay.jpg. The display spelling returns only when a charge is requested.
    EXPECT_TRUE(screen->isValidCardNumber);
    EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), "");
    EXPECT_EQ(screen->debitOrCreditCardName, "rupay");
    EXPECT_EQ(icon(), "rupay.jpg");
}

// Counts how many digits the field accepts for each merchant setting, then checks that a lookup
// answer changes the limit under the same floor. A setting must be a whole number of at least 1 to
// count, so 19a gives 16 and not 19.
TEST_F(CardViewControllerTest, TheMostDigitsTheNumberTakes) {
    // The merchant's setting; one below 1 would refuse every digit and counts as 16.
    const struct {
        std::optional<std::string> setting;
        size_t taken;
    } cases[] = {{std::nullopt, 16}, {"19", 19}, {"0", 16}, {"-3", 16}, {"", 16}, {"19a", 16}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("absent"));
        currentMerchantSettings = MerchantSettings{};
        currentMerchantSettings->maxCardLength = c.setting;
        currentMerchantSettings->cardBinLength = "";  // no lookup to change the length
        auto fresh = std::make_shared<CardViewController>();
        // The form gets its settings after the globals are filled and before its view is asked
        // for. In the other order it could start from the settings of the previous round.
        fresh->merchantCardSettings = merchantCardSettings();
        fresh->delegate = owner;
        window->addSubview(fresh->view());
        auto field = fresh->cardNumberTF.lock();
        ASSERT_TRUE(field->becomeFirstResponder());
        // Twenty-two digits exceed the largest limit tried, 19, so the limit decides the result
        // and not the length of the input. Counting the 4s leaves out the grouping spaces.
        field->type(std::string(22, '4'));
        const std::string shown = field->text();
        EXPECT_EQ(static_cast<size_t>(std::count(shown.begin(), shown.end(), '4')), c.taken);
        fresh->view()->removeFromSuperview();
    }

    // A lookup's length replaces it, with the same floor.
    currentMerchantSettings.reset();
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("411111");
    // One stored completion is answered twice. A length of 0 falls back to 16, and 19 is then
    // taken as it is.
    owner->lookupCompletion(found(0, 3));
    EXPECT_EQ(screen->maxCardLength, 16);
    owner->lookupCompletion(found(19, 3));
    EXPECT_EQ(screen->maxCardLength, 19);
}

// Checks which prefix is sent for each BIN length setting. Absent means six digits and 8 means
// eight, while an empty or non-numeric text sends no lookup at all. The number is still judged
// valid in each round, so validity does not hang on the lookup.
TEST_F(CardViewControllerTest, TheLookupFollowsTheMerchantsBinLength) {
    const struct {
        std::optional<std::string> setting;
        std::vector<std::string> lookups;
    } cases[] = {{std::nullopt, {"411111"}}, {"8", {"41111111"}}, {"", {}}, {"six", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.setting.value_or("absent"));
        // Changed on a screen that is already loaded, so the form has to read the BIN length while
        // digits arrive, not once at load.
        screen->merchantCardSettings.cardBinLength = c.setting;
        owner->lookups.clear();
        owner->emiRequests.clear();
        // The first round starts with an empty field that has no focus, later rounds with the
        // sixteen digits of the round before. Focus is requested only when clear() returns false.
        ASSERT_TRUE(number()->clear() || number()->becomeFirstResponder());
        number()->type("4111111111111111");
        EXPECT_EQ(owner->lookups, c.lookups);
        // Without an answer the number is complete from 14 digits and checked.
        EXPECT_TRUE(screen->isValidCardNumber);
        EXPECT_EQ(owner->emiRequests, std::vector<std::string>{"4111111111111111"});
    }

    // Deleting back through the BIN length asks again.
    screen->merchantCardSettings = {};
    owner->lookups.clear();
    // The grouped number is 19 characters long, so twelve deletions leave seven: 4111 11, which is
    // six digits. The lookup goes out once, as the count comes back down to the BIN length, and
    // not again for the longer texts on the way.
    for (int i = 0; i < 12; ++i) number()->deleteBackward();  // spaces included
    EXPECT_EQ(number()->text(), "4111 11");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{"411111"});
}

// Only a capital Y shows the name row; a lower-case y or an absent setting hides it. The second
// half types into the fixture's own screen.
TEST_F(CardViewControllerTest, TheNameRowAndTheCharactersItTakes) {
    for (const auto& [setting, shown] :
         {std::pair<std::optional<std::string>, bool>{"Y", true}, {"y", false}, {std::nullopt, false}}) {
        SCOPED_TRACE(setting.value_or("absent"));
        currentMerchantSettings = MerchantSettings{};
        currentMerchantSettings->displayCardName = setting;
        auto fresh = std::make_shared<CardViewController>();
        fresh->merchantCardSettings = merchantCardSettings();
        window->addSubview(fresh->view());
        EXPECT_EQ(fresh->nameOnCardView.lock()->isHidden(), !shown);
        fresh->view()->removeFromSuperview();
    }

    auto name = screen->nameOnCardTF.lock();
    ASSERT_TRUE(name->becomeFirstResponder());
    // All 21 characters are taken, so the hyphen, apostrophe, spaces and full stop count as valid
    // beside the letters. The refusals that follow must leave this text as it was.
    EXPECT_EQ(name->type("Anne-Marie O'Neil Jr."), 21u);
    EXPECT_EQ(name->type("2"), 0u);
    EXPECT_FALSE(name->paste("a@b"));
    EXPECT_FALSE(name->paste("\xc3\xa9"));  // letters outside A to Z
    EXPECT_EQ(name->text(), "Anne-Marie O'Neil Jr.");
    EXPECT_EQ(screen->nameOnCardView.lock()->borderColor(), kit::Color::systemGreen());
}

// Posts the keyboard notifications directly and checks the bottom inset. What is taken off the
// keyboard's height depends on the owner: 60 without one, 110 for an owner without a bottom bar,
// and the bar's own height when there is one.
TEST_F(CardViewControllerTest, TheKeyboardLiftsTheFormAboveTheBottomBar) {
    struct Owner : CommonDelegate {};
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 80));
    auto withBar = std::make_shared<Owner>();
    withBar->bottomView = bar;
    const struct {
        std::shared_ptr<Owner> owner;
        double inset;
    } cases[] = {{nullptr, 300 - 60}, {std::make_shared<Owner>(), 300 - 110}, {withBar, 300 - 80}};
    auto scroll = screen->scrollView.lock();
    for (const auto& c : cases) {
        screen->commonDelegate = c.owner;
        // The keyboard is 300 high, so the three rounds expect insets of 240, 190 and 220. The
        // scroll indicators must get the same inset as the content, and hiding the keyboard sets
        // inset and offset back to zero.
        kit::NotificationCenter::defaultCenter().post(
            kit::keyboardWillShowNotification,
            {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
        EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, c.inset, 0}));
        EXPECT_EQ(scroll->scrollIndicatorInsets(), scroll->contentInset());
        kit::NotificationCenter::defaultCenter().post(kit::keyboardWillHideNotification);
        EXPECT_EQ(scroll->contentInset(), kit::EdgeInsets{});
        EXPECT_EQ(scroll->contentOffset(), (kit::Point{0, 0}));
    }
    // A released screen no longer listens.
    screen->view()->removeFromSuperview();
    screen.reset();
    // No expectation follows: the check is that this post runs through without reaching the
    // released screen. The view leaves the window first, so that the window does not keep it.
    kit::NotificationCenter::defaultCenter().post(
        kit::keyboardWillShowNotification, {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
}

// Covers three things in turn: how single keystrokes are formatted, what a finished date stores,
// and which dates pass against the pinned March 2026.
TEST_F(CardViewControllerTest, ExpiryKeystrokesAndTheCurrentMonth) {
    ASSERT_TRUE(expiry()->becomeFirstResponder());
    // No month starts with 4, so the digit is completed to 04 at once. A 1 stays as typed, since
    // 10, 11 and 12 are still possible.
    expiry()->type("4");
    EXPECT_EQ(expiry()->text(), "04");
    ASSERT_TRUE(expiry()->clear());

    std::vector<std::string> shown;
    // Typed one digit at a time to see each stage. The slash comes with the third digit, not after
    // the second: 12 stays 12, and the 2 turns it into 12/2.
    for (char digit : std::string("1227")) {
        expiry()->type(std::string(1, digit));
        shown.push_back(expiry()->text());
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"1", "12", "12/2", "12/27"}));
    EXPECT_EQ(expiry()->type("1"), 0u);  // a fifth digit is refused
    EXPECT_EQ(expiry()->text(), "12/27");
    EXPECT_TRUE(screen->isValidExpiry);
    EXPECT_EQ(screen->expiryMonth, "12");
    // The two typed digits are stored as a full year, 27 becoming 2027.
    EXPECT_EQ(screen->expiryYear, "2027");

    // Against 15 March 2026: this month passes, the month before does not.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"03/26", true}, {"02/26", false}, {"01/27", true}, {"13/27", false}, {"12/25", false}};
    // validateExpiry is called directly, so a month such as 13 is judged without the keystroke
    // rules in between. 01/27 passes although January comes before March, and 12/25 fails although
    // December comes after it: the year is weighed before the month.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        screen->validateExpiry(c.text);
        EXPECT_EQ(screen->isValidExpiry, c.valid);
        EXPECT_EQ(screen->expiryErrorLbl.lock()->text(), c.valid ? "" : localized("ENTER_VALID_EXPIRY_DATE"));
        if (!c.valid) {
            EXPECT_EQ(screen->monthHolderView.lock()->borderColor(), kit::Color::systemRed());
        }
    }
}

// Adds one part at a time and expects completeness only with the third. The lookup answer sets 16
// digits and a 3-digit CVV, which the typed values match exactly.
TEST_F(CardViewControllerTest, TheFormIsCompleteWithNumberExpiryAndCvv) {
    ASSERT_TRUE(number()->becomeFirstResponder());
    number()->type("4111111111111111");
    owner->lookupCompletion(found(16, 3));
    number()->resignFirstResponder();
    EXPECT_FALSE(screen->isFormComplete());
    typeAndEnd(expiry(), "0530");
    EXPECT_FALSE(screen->isFormComplete());
    typeAndEnd(cvv(), "123");
    EXPECT_TRUE(screen->isFormComplete());
    // A typed month is stored without its leading zero: 05 becomes 5, while 12 stays 12.
    EXPECT_EQ(screen->expiryMonth, "5");
}

// ---- Consent, the charge and the pay-time check ----

class CardConsentTest : public CardViewControllerTest {
  protected:
    // A complete Visa form: 4111 1111 1111 1111, 05/30, CVV 123.
    void fillForm() {
        ASSERT_TRUE(number()->becomeFirstResponder());
        number()->type("4111111111111111");
        // The fake does not answer by itself, so the reply is given here. This needs a BIN length
        // that triggers a lookup: with a fresh owner and no lookup the stored function is empty,
        // and calling it throws std::bad_function_call.
        owner->lookupCompletion(found(16, 3));
        number()->resignFirstResponder();
        typeAndEnd(expiry(), "0530");
        typeAndEnd(cvv(), "123");
    }
    // Sends the action straight to the button, so it also reaches one whose row is hidden. Some
    // tests rely on that.
    void tap(const std::weak_ptr<kit::Button>& button) {
        button.lock()->sendActions(kit::ControlEvent::touchUpInside);
    }
    bool hidden(const std::weak_ptr<kit::View>& row) { return row.lock()->isHidden(); }
};

// Runs configure for each kind of order and compares both consent rows, the flag, the tick and the
// message. An enabled instruction hides the tokenisation row in each case. A one-time or
// as-presented frequency hides the instruction row too and leaves the flag empty, not N.
TEST_F(CardConsentTest, ConfigurationSetsTheConsentRowsFromTheOrder) {
    const struct {
        const char* name;
        bool siEnabled;
        const char* siType;
        const char* frequency;
        std::optional<std::string> autoCheck;
        bool tokenRowHidden, siRowHidden;
        const char* flag;
        std::string message;
    } cases[] = {
        {"no instruction", false, "", "", std::nullopt, false, true, "", ""},
        {"one time, blank and capitals", true, "FIXED", " One Time ", "Y", true, true, "", ""},
        {"as presented", true, "FIXED", "as-presented", "Y", true, true, "", ""},
        {"auto-check on demand", true, "ondemand", "Month", "y", true, false, "Y",
         localized("ENABLE_ONDEMAND_PAYMENT")},
        {"fixed without auto-check", true, "FIXED", "Month", std::nullopt, true, false, "N",
         localized("ENABLE_RECURR_PAYMENT") + " INR 500 " + localized("FOR") + " 1 Month."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentMerchantSettings = MerchantSettings{};
        currentMerchantSettings->setting_si_autocheck = c.autoCheck;
        // The values are type, frequency, interval and amount, as the fixed case shows in its
        // message: INR 500 for 1 Month. They must be in place before configure, which takes the
        // instruction from the owner.
        owner->si = {c.siType, c.frequency, "1", "500"};
        auto fresh = std::make_shared<CardViewController>();
        fresh->merchantCardSettings = merchantCardSettings();
        fresh->delegate = owner;
        window->addSubview(fresh->view());
        fresh->configure(c.siEnabled, true, "Y");
        EXPECT_EQ(fresh->tokenizeCardHolderV.lock()->isHidden(), c.tokenRowHidden);
        EXPECT_EQ(fresh->siHolderV.lock()->isHidden(), c.siRowHidden);
        EXPECT_EQ(fresh->siCardCheckFlag, c.flag);
        // The tick and the flag must agree: selected goes with Y, unselected with both N and the
        // empty flag of a hidden row.
        EXPECT_EQ(fresh->sibtn.lock()->isSelected(), std::string(c.flag) == "Y");
        EXPECT_EQ(fresh->siMsgLbl.lock()->text(), c.message);
        fresh->view()->removeFromSuperview();
    }
}

TEST_F(CardConsentTest, MissingInstructionConsentIsRefusedWhereTheMerchantRequiresIt) {
    owner->si = {"FIXED", "Month", "1", "500"};
    // The last argument says whether payment may go on without consent, and the lower-case n must
    // count as a no. The form is then filled completely, so consent is the only thing left that
    // can refuse the payment.
    screen->configure(true, false, "n");
    fillForm();
    ASSERT_EQ(screen->siCardCheckFlag, "N");
    EXPECT_FALSE(screen->validateCardDetails());
    EXPECT_EQ(owner->alerts, std::vector<std::string>{localized("CONSENT_FOR_SI")});

    tap(screen->sibtn);  // ticked: no alert, payment passes
    EXPECT_EQ(owner->alerts.size(), 1u);
    EXPECT_TRUE(screen->validateCardDetails());
    EXPECT_EQ(screen->cardDetails().siConsent, "Y");

    tap(screen->sibtn);  // cleared again: the alert at once
    EXPECT_EQ(owner->alerts.size(), 2u);
    EXPECT_EQ(screen->siCardCheckFlag, "N");
}

// Covers the two ways past the consent check: a merchant who allows payment without it, where the
// flag is N, and a one-time instruction, where the box is never shown and the flag stays empty.
TEST_F(CardConsentTest, ConsentGatePassesWhenItDoesNotApply) {
    const struct {
        const char* name;
        const char* frequency;
        const char* allowNonSi;
        const char* flag;
    } cases[] = {{"merchant allows payments without consent", "Month", "Y", "N"},
                 {"one-time instruction hides the box", "OneTime", "N", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto fresh = std::make_shared<CardViewController>();
        // Puts the new form into the member that fillForm and the field accessors read, so that
        // they work on it. Each round thus starts with untouched consent, and the form it replaces
        // is released at the end of the round.
        std::swap(fresh, screen);
        screen->delegate = owner;
        window->addSubview(screen->view());
        owner->si = {"FIXED", c.frequency, "1", "500"};
        screen->configure(true, false, c.allowNonSi);
        fillForm();
        // Ticking and clearing leaves the box unticked after a real choice. As this merchant
        // allows payment without consent, clearing must raise no alert, which the empty list below
        // confirms. With the row hidden there is nothing to tap.
        if (!hidden(screen->siHolderV)) tap(screen->sibtn), tap(screen->sibtn);
        EXPECT_TRUE(screen->validateCardDetails());
        EXPECT_EQ(screen->cardDetails().siConsent, c.flag);
        EXPECT_TRUE(owner->alerts.empty());
        screen->view()->removeFromSuperview();
    }
}

// Keeps three answers apart: empty while the box was never touched, Y once it is ticked and N
// after it is cleared again. Treating empty as N would lose the difference between no answer and a
// refusal.
TEST_F(CardConsentTest, TokenisationConsentIsEmptyUntilTheBoxIsTouched) {
    screen->configure(false, true, "");
    fillForm();
    EXPECT_EQ(screen->cardDetails().saveCard, "");
    tap(screen->tokenizeCheckBox);
    EXPECT_EQ(screen->cardDetails().saveCard, "Y");
    tap(screen->tokenizeCheckBox);
    EXPECT_EQ(screen->cardDetails().saveCard, "N");
}

// The charge is requested whether or not the EMI answer holds an offer. The brand is matched
// without regard to case and sent in its display spelling, so both Visa and VISA go out as Visa.
TEST_F(CardConsentTest, TheEmiAnswerAsksForTheChargeWithTheBrandsDisplayName) {
    const struct {
        const char* brand;
        const char* sent;
    } cases[] = {{"Visa", "Visa"}, {"VISA", "Visa"}, {"mastercard", "MasterCard"}, {"rupay", "RuPay"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brand);
        owner->charges.clear();
        screen->debitOrCreditCardName = c.brand;
        EMIOptionCardNamePOJO offer;
        screen->handleEMIPlans(offer, kit::SensitiveString("4111111111111111"));
        EXPECT_TRUE(screen->emiOptionModel.has_value());
        // An answer without plans must also drop the offer kept from the call before. The two
        // calls together account for the two equal charges expected below.
        screen->handleEMIPlans(std::nullopt, kit::SensitiveString("4111111111111111"));
        EXPECT_FALSE(screen->emiOptionModel.has_value());
        EXPECT_EQ(owner->charges, std::vector<std::string>(
                                      2, std::string("4111111111111111|") + c.sent + "||N|OPTCRDC|OPTDBCRD"));
    }
}

// First reads back what a complete form hands over, then breaks the CVV and the number in turn.
// Each is restored or cleared before the next step, so that a refusal can be traced to one cause.
TEST_F(CardConsentTest, PayTimeCheckRefusesAnIncompleteFormAndHandsOverTheCard) {
    fillForm();
    ASSERT_TRUE(screen->validateCardDetails());
    const auto card = screen->cardDetails();
    EXPECT_EQ(card.number.reveal(), "4111111111111111");
    EXPECT_EQ(card.cvv.reveal(), "123");
    EXPECT_EQ(card.expiryMonth.reveal(), "5");
    EXPECT_EQ(card.expiryYear.reveal(), "2030");
    EXPECT_EQ(card.brandName, "Visa");

    // A CVV one short of the looked-up length, though it was complete before.
    typeAndEnd(cvv(), "");
    // Puts the text in without typing it, after the form had passed with 123. The check at pay
    // time therefore has to look at the two digits now in the field and not rely on the earlier
    // result.
    cvv()->setText("12");
    EXPECT_FALSE(screen->validateCardDetails());
    EXPECT_EQ(screen->cvvErrorLbl.lock()->text(), localized("ENTER_VALID_CVV"));

    // A number short of the looked-up length (P2: a valid number is required).
    cvv()->setText("123");
    screen->cvvErrorLbl.lock()->setText("");
    number()->setText("4111 1111 1111 11");
    // Reports the shortened number by hand, as no key was pressed. Fourteen digits can be enough
    // while no lookup has been answered, but this form was told 16, so the number counts as
    // incomplete.
    screen->cardNumberChanged("41111111111111");
    EXPECT_FALSE(screen->validateCardDetails());
    EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), localized("ENTER_VALID_CARD_NUMBER"));
    EXPECT_EQ(screen->cardNumHolderView.lock()->borderColor(), kit::Color::systemRed());
}

// On an empty form the tap must show the number error and open nothing. Once the form is filled,
// the same tap opens the plans exactly once.
TEST_F(CardConsentTest, TheEmiRowOpensThePlansOfAPayableCardOnly) {
    EXPECT_TRUE(hidden(screen->viewAndApplyEMIView));
    tap(screen->viewAndApplyEMIBtn);
    EXPECT_EQ(owner->emiPlanScreens, 0);
    EXPECT_EQ(screen->cardNumberErrorLbl.lock()->text(), localized("ENTER_VALID_CARD_NUMBER"));

    fillForm();
    tap(screen->viewAndApplyEMIBtn);
    EXPECT_EQ(owner->emiPlanScreens, 1);
    tap(screen->useSavedcardBtn);
    EXPECT_EQ(owner->savedCardLinks, 1);
}

TEST_F(CardConsentTest, ScannedCardFillsNumberAndExpiryAndClearsCvv) {
    // Gives the CVV a value beforehand, so that the empty field after the scan shows it was really
    // cleared.
    typeAndEnd(cvv(), "999");
    screen->fillScannedCard(kit::SensitiveString("4111111111111111"), "05/27");
    EXPECT_EQ(number()->text(), "4111 1111 1111 1111");
    EXPECT_EQ(owner->lookups, std::vector<std::string>{});  // no lookup: sixteen digits at once
    EXPECT_EQ(expiry()->text(), "05/27");
    EXPECT_EQ(screen->expiryMonth, "05");
    EXPECT_EQ(screen->expiryYear, "2027");
    EXPECT_TRUE(screen->isValidExpiry);
    EXPECT_EQ(cvv()->text(), "");
    EXPECT_FALSE(screen->isValidCVV);
    // The focus change is queued on the main queue, so the queue has to run before it can be seen.
    // With a usable number and date, the CVV is the next thing to fill in.
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(cvv()->isFirstResponder());

    // 02/26 lies before the pinned March 2026. The date from the first scan goes as well, no error
    // is shown because the user typed nothing wrong, and focus moves to the expiry field instead
    // of the CVV.
    screen->fillScannedCard(kit::SensitiveString("4111111111111111"), "02/26");  // past: dropped silently
    EXPECT_EQ(expiry()->text(), "");
    EXPECT_EQ(screen->expiryErrorLbl.lock()->text(), "");
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_TRUE(expiry()->isFirstResponder());
}

// Checks that the scan row and the divider below it appear together, and that a scan result
// reaches the number field. The flag is set before the form's view is asked for, as the rows are
// checked without any further call.
TEST_F(CardConsentTest, TheScanRowShowsOnlyWhenTheHostDeclaresCameraUse) {
    for (bool declared : {false, true}) {
        SCOPED_TRACE(declared);
        kit::Application::shared().setDeclaresCameraUsage(declared);
        auto fresh = std::make_shared<CardViewController>();
        fresh->delegate = owner;
        window->addSubview(fresh->view());
        EXPECT_EQ(fresh->scanToFillView.lock()->isHidden(), !declared);
        EXPECT_EQ(fresh->orMainV.lock()->isHidden(), !declared);
        tap(fresh->scanToFillBtn);
        ASSERT_TRUE(owner->scanCompletion);
        owner->scanCompletion(kit::SensitiveString("5555555555554444"), "12/29");
        EXPECT_EQ(fresh->cardNumberTF.lock()->text(), "5555 5555 5555 4444");
        // Cleared so that the assertion in the next round is met by that round's own tap and not
        // by the completion left over from this one.
        owner->scanCompletion = nullptr;
        fresh->view()->removeFromSuperview();
    }
    // The application object is shared by all tests, so the flag goes back to the value other
    // tests expect.
    kit::Application::shared().setDeclaresCameraUsage(false);
}

// The form reads as one column: its shown parts have a size, lie within the screen's width and apart
// from one another, top to bottom, and a hidden row leaves no gap where it stood.
TEST_F(CardConsentTest, TheFormLaysItsShownRowsOutInOneColumn) {
    // The two frames handed from one layout to the comparison at the end, both in root coordinates
    // so that separate forms can be compared.
    struct Laid {
        kit::Rect name, consent;
    };
    // Builds a form for one combination of rows, checks its layout and returns the frames. The
    // monthly instruction keeps the consent row visible, which makes it the last row of the
    // column.
    const auto layOut = [&](bool camera, bool nameShown) {
        kit::Application::shared().setDeclaresCameraUsage(camera);
        currentMerchantSettings = MerchantSettings{};
        currentMerchantSettings->displayCardName = nameShown ? "Y" : "N";
        owner->si = {"FIXED", "Month", "1", "500"};
        auto fresh = std::make_shared<CardViewController>();
        fresh->merchantCardSettings = merchantCardSettings();
        fresh->delegate = owner;
        window->addSubview(fresh->view());
        fresh->configure(true, true, "Y");
        // The error labels get their text before layout, so that they are measured as they look
        // when both errors show.
        fresh->cardNumberErrorLbl.lock()->setText(localized("ENTER_VALID_CARD_NUMBER"));
        fresh->expiryErrorLbl.lock()->setText(localized("ENTER_VALID_EXPIRY_DATE"));
        fresh->view()->layoutIfNeeded();
        const auto root = fresh->view();
        // The views sit in different parents, so their own frames cannot be compared directly.
        // Only the origin is converted; width and height are taken over unchanged.
        const auto inRoot = [&](const kit::View& v) {
            const kit::Point origin = v.convert(v.boundsOrigin(), root.get());
            return kit::Rect(origin.x, origin.y, v.frame().width(), v.frame().height());
        };
        // Top to bottom, as the column shows them.
        const std::vector<std::shared_ptr<kit::View>> column = {fresh->autoFillHeaderLbl.lock(),
                                                                fresh->scanToFillView.lock(),
                                                                fresh->orMainV.lock(),
                                                                fresh->useSavedCardHolderV.lock(),
                                                                fresh->addaNewCardHeaderLbl.lock(),
                                                                fresh->cardNumHolderView.lock(),
                                                                fresh->cardNumberErrorLbl.lock(),
                                                                fresh->monthHolderView.lock(),
                                                                fresh->expiryErrorLbl.lock(),
                                                                fresh->nameOnCardView.lock(),
                                                                fresh->siHolderV.lock()};
        std::optional<kit::Rect> above;
        for (const auto& view : column) {
            SCOPED_TRACE(view->identifier());
            // A hidden row is skipped without touching the last frame seen, so the rows on either
            // side of it are compared with each other.
            if (view->isHidden()) continue;
            const kit::Rect frame = inRoot(*view);
            EXPECT_GT(frame.width(), 0);
            EXPECT_GT(frame.height(), 0);
            EXPECT_GE(frame.minX(), 0);
            EXPECT_LE(frame.maxX(), root->frame().width());
            if (above) {
                // Touching edges are allowed, overlap is not. The CVV is left out of this column
                // because it stands beside the expiry and would fail the test of order.
                EXPECT_GE(frame.minY(), above->maxY());
            }
            above = frame;
        }
        // Expiry and CVV side by side, and the parts inside the rows within them.
        EXPECT_LE(inRoot(*fresh->monthHolderView.lock()).maxX(), inRoot(*fresh->cvvHolderView.lock()).minX());
        EXPECT_EQ(inRoot(*fresh->monthHolderView.lock()).minY(), inRoot(*fresh->cvvHolderView.lock()).minY());
        const std::pair<std::shared_ptr<kit::View>, std::shared_ptr<kit::View>> held[] = {
            {fresh->cardNumberTF.lock(), fresh->cardNumHolderView.lock()},
            {fresh->cardImageV.lock(), fresh->cardNumHolderView.lock()},
            {fresh->cvvTF.lock(), fresh->cvvHolderView.lock()},
            {fresh->siMsgLbl.lock(), fresh->siHolderV.lock()},
            {fresh->siCheckBox.lock(), fresh->siHolderV.lock()},
            {fresh->sibtn.lock(), fresh->siHolderV.lock()}};
        for (const auto& [part, row] : held) {
            SCOPED_TRACE(part->identifier());
            const kit::Rect p = inRoot(*part), r = inRoot(*row);
            EXPECT_GT(p.width() * p.height(), 0);
            EXPECT_TRUE(p.minX() >= r.minX() && p.maxX() <= r.maxX() && p.minY() >= r.minY() &&
                        p.maxY() <= r.maxY());
        }
        // The long instruction text wraps whole inside its row.
        auto message = fresh->siMsgLbl.lock();
        EXPECT_GE(message->frame().height(), message->sizeThatFits({message->frame().width(), 0}).height);
        // The button covers the whole consent row, so a tap on the message ticks the box just as a
        // tap on the box does.
        EXPECT_EQ(inRoot(*fresh->sibtn.lock()), inRoot(*fresh->siHolderV.lock()));
        const Laid laid{inRoot(*fresh->nameOnCardView.lock()), inRoot(*fresh->siHolderV.lock())};
        fresh->view()->removeFromSuperview();
        return laid;
    };
    for (bool camera : {false, true}) {
        SCOPED_TRACE(camera ? "with camera" : "without camera");
        // The same form is laid out with and without the name row. If the hidden row kept its
        // space, the consent row would start lower than the place where the name row stood.
        const Laid shown = layOut(camera, true);
        const Laid hidden = layOut(camera, false);
        // Without the name row the consent row moves up into its place.
        EXPECT_EQ(hidden.consent.minY(), shown.name.minY());
    }
    kit::Application::shared().setDeclaresCameraUsage(false);
}

// Adds the bundled fonts and the camera rows to the card fixture. The fixture's own screen asked
// for its view before either was set, so the test builds new forms. The camera flag and the
// language outlive a test and are put back at the end.
class CardTextsTest : public CardViewControllerTest {
  protected:
    void SetUp() override {
        CardViewControllerTest::SetUp();
        CustomFontRegistrar::registerBundledFonts();
        kit::Application::shared().setDeclaresCameraUsage(true);
    }
    void TearDown() override {
        kit::Application::shared().setDeclaresCameraUsage(false);
        Localization().setLanguage(LanguageCode::english);
        CardViewControllerTest::TearDown();
    }
};

// With the camera declared, the scan sentence and the saved-card link take the lines their language
// needs between their icon and chevron, their rows growing with them, and the rows below move down:
// every text of the form reads whole and apart, in each of the eight languages.
TEST_F(CardTextsTest, TheLinkRowsShowTheirWholeSentenceInEveryLanguage) {
    for (LanguageCode language : allLanguageCodes) {
        const std::string where(rawValue(language));
        // The language is chosen before the form is created, so that its texts are looked up in
        // that language from the start.
        Localization().setLanguage(language);
        auto fresh = std::make_shared<CardViewController>();
        fresh->delegate = owner;
        window->addSubview(fresh->view());
        // Without an instruction the tokenisation row is the consent row that shows, which is why
        // it ends the column checked below.
        fresh->configure(false, true, "");
        fresh->view()->layoutIfNeeded();
        const auto root = fresh->view();
        const auto inRoot = [&](const kit::View& v) {
            const kit::Point origin = v.convert(v.boundsOrigin(), root.get());
            return kit::Rect(origin.x, origin.y, v.frame().width(), v.frame().height());
        };
        const struct {
            std::shared_ptr<kit::View> row;
            std::shared_ptr<kit::Label> text;
            std::shared_ptr<kit::View> icon, arrow;
        } links[] = {
            {fresh->scanToFillView.lock(), fresh->scanLbl.lock(), fresh->scanIconV.lock(),
             fresh->scanArrowIconV.lock()},
            {fresh->useSavedCardHolderV.lock(), fresh->savedCardLbl.lock(), fresh->cardIconImageV.lock(),
             fresh->savedCardRightArrowImageV.lock()},
        };
        for (const auto& link : links) {
            SCOPED_TRACE(where + " " + link.text->identifier());
            ASSERT_FALSE(link.row->isHidden());
            ASSERT_FALSE(link.text->text().empty());
            EXPECT_TRUE(showsWholeText(*link.text))
                << link.text->text() << " in " << frameText(link.text->frame());
            // The label, icon and arrow frames are compared with one another and with the row's
            // height as they are, in the row's own coordinates. Only the column check further down
            // needs the conversion to the root.
            const kit::Rect text = link.text->frame();
            EXPECT_GE(text.minY(), 0);
            EXPECT_LE(text.maxY(), link.row->frame().height());
            EXPECT_FALSE(overlap(text, link.icon->frame()));
            EXPECT_FALSE(overlap(text, link.arrow->frame()));
            // The row may grow with its text but must not drop below 48, even where a language
            // needs just one line.
            EXPECT_GE(link.row->frame().height(), 48);
        }
        // The column's rows from the scan header down, apart and in order.
        const std::shared_ptr<kit::View> column[] = {fresh->autoFillHeaderLbl.lock(),
                                                     fresh->scanToFillView.lock(),
                                                     fresh->orMainV.lock(),
                                                     fresh->useSavedCardHolderV.lock(),
                                                     fresh->addaNewCardHeaderLbl.lock(),
                                                     fresh->cardNumHolderView.lock(),
                                                     fresh->monthHolderView.lock(),
                                                     fresh->tokenizeCardHolderV.lock()};
        for (size_t i = 1; i < std::size(column); ++i)
            EXPECT_GE(inRoot(*column[i]).minY(), inRoot(*column[i - 1]).maxY())
                << where << ": " << column[i]->identifier() << " under " << column[i - 1]->identifier();
        // Sweeps the whole form for texts that do not read properly, which also covers labels
        // outside the two link rows. Each fault is reported with its language, and the loop goes
        // on to the next one.
        for (const auto& fault : textFaults(*root)) ADD_FAILURE() << where << ": " << fault.line();
        fresh->view()->removeFromSuperview();
    }
}

}  // namespace
}  // namespace korvanta
