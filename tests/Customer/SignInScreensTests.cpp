// Tests of the login and OTP screens against a fake owner: what the fields take, PROCEED and VERIFY
// following the fields, the OTP focus and the resend countdown; and of the account sheet's rows.
#include <gtest/gtest.h>

#include <limits>

#include "Settle.h"
#include "TextFit.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"
#include "korvanta/Checkout/CheckoutState.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::frameText;
using testing::overlap;
using testing::showsWholeText;

// It adds nothing to CommonDelegate; the screens reach the shared PROCEED/VERIFY button through
// the payBtn that SetUp puts in it.
struct SignInCommon : CommonDelegate {};

// The owner only records what the OTP screen asks of it. A resend stays open until the test calls
// the stored completion, so the test chooses both the moment and the outcome.
class FakeOTPOwner : public OTPViewControllerDelegate {
  public:
    void didSelectSkipBtn() override { ++skips; }
    void resendOTPWithCompletionHandler(std::function<void(bool)> completion) override {
        completions.push_back(std::move(completion));
    }
    int skips = 0;
    // In the order of the resend taps and never removed: index 0 belongs to the first tap, index 1
    // to the second.
    std::vector<std::function<void(bool)>> completions;
};

// Googletest builds a new fixture for each test, so the window, button and owner are never shared.
// The merchant settings and the language are global, which is why they are set explicitly.
class SignInScreensTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetModuleState();
        // Default settings must be in place before a screen is made, since otp() and several tests
        // reach through this value. A test changes single fields of it before creating its screen.
        currentMerchantSettings = MerchantSettings{};
        common->payBtn = payBtn;
        window->makeKeyAndVisible();
    }
    void TearDown() override { resetModuleState(); }

    // Gives the screen its delegate, prefilled contacts and screen values before asking for its
    // view, so that they are there when the fields are filled. The window receives only the view;
    // the caller has to hold the returned controller.
    std::shared_ptr<LoginViewController> login(std::string tel = "", std::string email = "") {
        auto screen = std::make_shared<LoginViewController>();
        screen->commonDelegate = common;
        screen->prefilledTel = std::move(tel);
        screen->prefilledEmail = std::move(email);
        screen->screenValues = customerScreenValues(CustomerChoices{});
        window->addSubview(screen->view());
        return screen;
    }
    std::shared_ptr<OTPViewController> otp() {
        auto screen = std::make_shared<OTPViewController>();
        screen->commonDelegate = common;
        screen->delegate = owner;
        // Taken from the settings at this moment: a test that wants another countdown changes
        // setting_one_click_timer before calling otp().
        screen->oneClickTimerMinutes = currentMerchantSettings->setting_one_click_timer;
        window->addSubview(screen->view());
        return screen;
    }
    // Counts from 0 and does not check the range; the failure messages below count the boxes from
    // 1.
    static std::shared_ptr<UITextFieldX> box(const OTPViewController& screen, int i) {
        return screen.allTFArr[i].lock();
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<SignInCommon> common = std::make_shared<SignInCommon>();
    std::shared_ptr<kit::Button> payBtn = std::make_shared<kit::Button>();
    std::shared_ptr<FakeOTPOwner> owner = std::make_shared<FakeOTPOwner>();
};

TEST_F(SignInScreensTest, TheMobileFieldTakesTenDecimalDigitsAndTheEmailSeventyCharacters) {
    struct Case {
        const char* typed;
        const char* kept;
    };
    // The filter works on what is typed, not on what it means: "+919820012345" loses its plus sign
    // and then keeps the first ten of its twelve digits, so the country code stays and the last
    // two digits go.
    const Case mobile[] = {
        {"98200abc12345", "9820012345"},  // letters refused, the eleventh digit too
        {"98 20", "9820"},
        {"+919820012345", "9198200123"},
        // Only ASCII digits: Arabic-Indic, Devanagari and full-width ones are refused.
        {"\u0669\u0668\u0662\u0660\u0660\u0661\u0662\u0663\u0664\u0665", ""},
        {"98\u0968\u0966\uFF10\uFF11", "98"},
    };
    for (const auto& c : mobile) {
        // A new screen for each case, so no text or focus carries over from the one before.
        auto screen = login();
        auto field = screen->mobileNumberTF.lock();
        field->clear();
        field->type(c.typed);
        EXPECT_EQ(field->text(), c.kept) << c.typed;
        // Only a full field can show this: at ten digits even a single valid digit is refused, by
        // paste as well as by typing.
        if (field->text().size() == 10) {
            EXPECT_FALSE(field->paste("1")) << "an eleventh digit pasted";
        }
    }
    auto screen = login();
    auto email = screen->emailIDTF.lock();
    email->clear();
    // 60 letters and the 11 characters of "@example.in" make 71, one over the limit, so 70 are
    // kept and the end of the address is cut.
    const std::string longAddress = std::string(60, 'a') + "@example.in";  // 71 characters
    email->type(longAddress);
    EXPECT_EQ(email->text().size(), 70u);
}

TEST_F(SignInScreensTest, ProceedFollowsTheFieldsWhenEditingEnds) {
    auto screen = login("9820012345", "asha@example.in");
    // Two valid prefilled contacts enable PROCEED at once, without any editing.
    EXPECT_TRUE(payBtn->isEnabled());
    EXPECT_EQ(screen->loginDetails().countryCode, "+91");

    auto mobile = screen->mobileNumberTF.lock();
    mobile->focus();
    // Leaves 982001234, nine digits and so invalid, but the button keeps its state until the field
    // gives up the focus.
    mobile->deleteBackward();
    EXPECT_TRUE(payBtn->isEnabled()) << "typing alone changed PROCEED";
    mobile->resignFirstResponder();
    EXPECT_FALSE(payBtn->isEnabled());
    EXPECT_DOUBLE_EQ(payBtn->alpha(), 0.3);
    EXPECT_EQ(screen->mobileNumberErrorLbl.lock()->text(), localized("ENTER_VALID_MOBILE_NUMBER"));

    // The tenth digit validates at once; PROCEED waits for the end of editing.
    mobile->focus();
    // Completes 9820012345 again. The error text and the button follow different events: the text
    // changes with the digit, the button with the end of editing.
    mobile->type("5");
    EXPECT_EQ(screen->mobileNumberErrorLbl.lock()->text(), "");
    EXPECT_FALSE(payBtn->isEnabled());
    EXPECT_TRUE(mobile->returnKey());
    EXPECT_TRUE(payBtn->isEnabled());

    auto email = screen->emailIDTF.lock();
    email->focus();
    email->type("x");  // "asha@example.inx" is still an address
    email->clear();
    // A last part of one letter is not accepted as an address. The error appears while the field
    // is still being edited; PROCEED changes only after the resign below.
    email->type("asha@example.i");
    EXPECT_EQ(screen->emailErrorLbl.lock()->text(), localized("ENTER_VALID_EMAIL"));
    email->resignFirstResponder();
    EXPECT_FALSE(payBtn->isEnabled());
}

TEST_F(SignInScreensTest, APickedCountryGivesItsDiallingCodeAndFlag) {
    // One country with a dialling code and one with an empty code, so the list's filter has
    // something to drop.
    currentMerchantSettings->countryList =
        std::vector<Country>{{"977", "Nepal", "NP"}, {"", "Nowhere", "NW"}};
    // The picker is presented, so the screen is the window's own.
    auto screen = std::make_shared<LoginViewController>();
    screen->commonDelegate = common;
    window->setRootViewController(screen);
    auto button = screen->countryCodeBtn.lock();
    ASSERT_TRUE(button->tap());
    ASSERT_TRUE(screen->countryListVC);
    // Countries without a dialling code are left out of the list.
    EXPECT_EQ(screen->countryListVC->countryList->size(), 1u);
    // The choice is handed over directly instead of through a row. It sets the code and the flag,
    // and also lets go of the picker.
    screen->didSelectCountry((*currentMerchantSettings->countryList)[0]);
    EXPECT_EQ(screen->loginDetails().countryCode, "+977");
    EXPECT_EQ(screen->flagImageLbl.lock()->text(), flagEmoji("NP"));
    EXPECT_FALSE(screen->countryListVC);
    // A country with neither dialling code nor flag code must not keep Nepal's values: the code
    // shrinks to a bare "+" and the flag becomes empty.
    screen->didSelectCountry(Country{std::nullopt, "Somewhere", std::nullopt});
    EXPECT_EQ(screen->loginDetails().countryCode, "+");
    EXPECT_EQ(screen->flagImageLbl.lock()->text(), "");
}

TEST_F(SignInScreensTest, FieldsThatMayNotBeEditedKeepThePrefilledValues) {
    currentMerchantSettings->setting_edit_populated_data = "N";
    auto screen = login();
    // Nothing is prefilled here, so there is no valid contact to enable PROCEED, and the fields
    // refuse the focus even while empty.
    EXPECT_FALSE(payBtn->isEnabled());
    EXPECT_FALSE(screen->mobileNumberTF.lock()->focus());
    EXPECT_FALSE(screen->emailIDTF.lock()->focus());
}

TEST_F(SignInScreensTest, OTPBoxesTakeOneASCIIDigitEachAndVerifyNeedsSix) {
    auto screen = otp();
    EXPECT_FALSE(payBtn->isEnabled());
    // The last entry, two ASCII digits, is refused whole rather than shortened to its first digit.
    for (const char* refused : {"a", " ", "\u0663", "\uff11", "12"}) {
        auto first = box(*screen, 0);
        first->focus();
        EXPECT_FALSE(first->paste(refused)) << refused;
        EXPECT_EQ(first->text(), "") << refused;
    }
    // Typing walks the focus on; the sixth digit enables VERIFY.
    box(*screen, 0)->focus();
    // Only the first box is focused by hand. Each later pass asserts that typing into the previous
    // box moved the focus here, and stops the test if it did not.
    for (int i = 0; i < 6; ++i) {
        auto field = box(*screen, i);
        ASSERT_TRUE(field->isEditing()) << "box " << i + 1;
        field->type(std::to_string(i + 1));
    }
    EXPECT_EQ(screen->enteredOTP(), "123456");
    EXPECT_TRUE(payBtn->isEnabled());

    // A digit typed into a filled box replaces it in place.
    auto third = box(*screen, 2);
    // 123456 becomes 129456. Focus stays in the third box, unlike typing into an empty one, which
    // moves on.
    third->focus();
    third->type("9");
    EXPECT_EQ(screen->enteredOTP(), "129456");
    EXPECT_TRUE(third->isEditing());

    // Backspace in an empty box moves back without emptying the box before it.
    auto fourth = box(*screen, 3);
    // Emptied from code, so the backspace below finds nothing to delete and can only move the
    // focus.
    fourth->setText("");
    fourth->focus();
    fourth->deleteBackward();
    EXPECT_TRUE(third->isEditing());
    EXPECT_EQ(third->text(), "9");
    // Five digits remain, one short of what VERIFY needs.
    EXPECT_FALSE(payBtn->isEnabled());

    screen->showError("Invalid OTP");
    // Any edit of a box drops the error of the last attempt; here the 7 replaces the 9.
    third->type("7");
    EXPECT_EQ(screen->errorLbl.lock()->text(), "");
    screen->clearOTPFields();
    EXPECT_EQ(screen->enteredOTP(), "");
}

TEST_F(SignInScreensTest, TheCountdownComesFromTheMerchantAndResendRestartsItOnlyWhenSent) {
    struct Case {
        std::optional<double> minutes;
        int64_t seconds;
    };
    // No setting gives the default of 300 seconds and 2.5 minutes give 150. 1e300 minutes are far
    // beyond int64_t, where a plain conversion from double would be undefined, so the result has
    // to stop at the largest value.
    const Case cases[] = {{std::nullopt, 300}, {2.5, 150}, {1e300, std::numeric_limits<int64_t>::max()}};
    for (const auto& c : cases) {
        currentMerchantSettings->setting_one_click_timer = c.minutes;
        auto screen = otp();
        ASSERT_TRUE(screen->timer);
        EXPECT_EQ(screen->timer->totalSeconds.load(), c.seconds);
        EXPECT_TRUE(screen->resentOtpBtn.lock()->isHidden());
    }
    // A countdown of zero minutes ends as soon as the main queue runs, which brings up the resend
    // button without a real wait.
    currentMerchantSettings->setting_one_click_timer = 0;
    auto screen = otp();
    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !screen->timer; }, testing::hangSeconds));
    auto resend = screen->resentOtpBtn.lock();
    EXPECT_FALSE(resend->isHidden());
    EXPECT_TRUE(screen->submittingOTPLbl.lock()->isHidden());

    ASSERT_TRUE(resend->tap());
    ASSERT_EQ(owner->completions.size(), 1u);
    // A failed resend leaves the button in place for another try and starts no countdown.
    owner->completions[0](false);
    EXPECT_FALSE(resend->isHidden());
    EXPECT_FALSE(screen->timer);
    ASSERT_TRUE(resend->tap());
    // This screen's countdown is still set to zero minutes, so the two checks below come before
    // the main queue runs again and can end it.
    owner->completions[1](true);
    EXPECT_TRUE(resend->isHidden());
    EXPECT_TRUE(screen->timer);

    ASSERT_TRUE(screen->skipBtn.lock()->tap());
    EXPECT_EQ(owner->skips, 1);
}

// A button's title reads whole in its frame: wrapped at the frame's width on the lines the title
// label allows, no wider and no higher than the frame.
bool titleShowsWhole(const kit::Button& button) {
    // Compares the height of the whole title with the height the label gives it under its own line
    // limit. If the text needs two lines of 20 and the label allows one, 40 is more than 20.5 and
    // the title counts as cut. The half point absorbs rounding. The button must be laid out first,
    // as its frame sets the width.
    const kit::Label& title = *button.titleLabel();
    const double width = button.frame().width();
    const kit::Size all =
        kit::measureText(title.attributedText().withDefaults(title.font(), title.textColor()), width, 0);
    const kit::Size shown = title.sizeThatFits(kit::Size{width, 0});
    return all.width <= width + 0.5 && all.height <= shown.height + 0.5 &&
           all.height <= button.frame().height() + 0.5;
}

// The parts of a column, each starting below the one before it, in the screen's width.
void expectStackedInTheScreen(const std::vector<std::shared_ptr<kit::View>>& column, double screenWidth) {
    // The frames are compared as they stand, so the views must share one superview and be laid
    // out. Touching edges and gaps pass; only an overlap, a wrong order or a part past the right
    // edge fails.
    for (size_t i = 0; i < column.size(); ++i) {
        const kit::Rect f = column[i]->frame();
        EXPECT_LE(f.maxX(), screenWidth) << column[i]->identifier() << " " << frameText(f);
        if (i > 0) {
            EXPECT_GE(f.minY(), column[i - 1]->frame().maxY())
                << column[i]->identifier() << " " << frameText(f) << " under " << column[i - 1]->identifier()
                << " " << frameText(column[i - 1]->frame());
        }
    }
}

// In every language the login's sentences read whole: the consent line (one line's room held none of
// them), both error lines and a gateway message longer than a line; each takes the lines it needs and
// what follows moves down.
TEST_F(SignInScreensTest, TheLoginSentencesShowWholeInEveryLanguage) {
    // Comes before any screen is made, so that the texts are measured in the bundled fonts.
    CustomFontRegistrar::registerBundledFonts();
    for (LanguageCode language : allLanguageCodes) {
        SCOPED_TRACE(rawValue(language));
        // Set before the screen is created, because the screen takes its texts in the current
        // language.
        Localization().setLanguage(language);
        // Five digits and an address without a final domain part are both invalid, so both error
        // lines are already filled when the layout is measured.
        auto screen = login("98200", "asha@example");
        screen->showAPIError("This mobile number and e-mail address belong to different customers");
        window->layoutIfNeeded();
        ASSERT_EQ(screen->mobileNumberErrorLbl.lock()->text(), localized("ENTER_VALID_MOBILE_NUMBER"));
        ASSERT_EQ(screen->emailErrorLbl.lock()->text(), localized("ENTER_VALID_EMAIL"));
        for (const auto& weak : {screen->mobileNumberErrorLbl, screen->emailErrorLbl,
                                 screen->sendOrderDetailsMsgLbl, screen->apiErrorLbl}) {
            auto label = weak.lock();
            EXPECT_TRUE(showsWholeText(*label)) << label->text() << " in " << frameText(label->frame());
        }
        auto consent = screen->sendOrderDetailsMsgLbl.lock();
        auto row = screen->whatsAppHolderV.lock();
        // The consent line's frame is in its row's coordinates, so it is held against the row's
        // bounds, and the row takes its place in the column below.
        EXPECT_LE(consent->frame().maxY(), row->bounds().height()) << frameText(row->frame());
        expectStackedInTheScreen(
            {screen->mobileHolderView.lock(), screen->mobileNumberErrorLbl.lock(),
             screen->emailHolderView.lock(), screen->emailErrorLbl.lock(), row, screen->apiErrorLbl.lock()},
            window->frame().width());
        // Taken out so that the next language's screen is alone in the window.
        screen->view()->removeFromSuperview();
    }
    // The language outlives the fixture's own objects; later tests expect English.
    Localization().setLanguage(LanguageCode::english);
}

// In every language the OTP step's sentences read whole: where the password went (three lines in
// Tamil), the countdown (taller than its one line's room in the Indian scripts) and a gateway
// message longer than a line; the countdown keeps clear of "Skip OTP", and both buttons show their
// titles whole below it.
TEST_F(SignInScreensTest, TheOTPSentencesShowWholeAboveTheButtonsInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    for (LanguageCode language : allLanguageCodes) {
        SCOPED_TRACE(rawValue(language));
        Localization().setLanguage(language);
        auto screen = otp();
        screen->setOTPDestination("+91 9820012345");
        screen->showError(
            "The OTP you entered has expired or does not match the one we sent; ask for a new one");
        auto countdown = screen->submittingOTPLbl.lock();
        // The countdown's text arrives through the main queue, so it is awaited before the layout;
        // measured earlier, the label would be empty and fit trivially.
        ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !countdown->text().empty(); },
                                                      testing::hangSeconds));
        ASSERT_TRUE(countdown->text().starts_with(localized("SUBMITTING_OTP_IN"))) << countdown->text();
        window->layoutIfNeeded();
        ASSERT_FALSE(countdown->isHidden());
        for (const auto& label : {screen->enterOTPMsgLbl.lock(), screen->errorLbl.lock(), countdown})
            EXPECT_TRUE(showsWholeText(*label)) << label->text() << " in " << frameText(label->frame());
        // The countdown's text as measured, from the label's left edge.
        const kit::Size text = countdown->sizeThatFits(kit::Size{countdown->frame().width(), 0});
        // Narrower than the label's frame when the text is short: what must stay clear of the
        // buttons is the drawn text, not the label's empty room.
        const kit::Rect drawn(countdown->frame().minX(), countdown->frame().minY(), text.width, text.height);
        for (const auto& button : {screen->skipBtn.lock(), screen->resentOtpBtn.lock()}) {
            EXPECT_FALSE(overlap(drawn, button->frame()))
                << button->identifier() << " " << frameText(button->frame());
            const kit::Rect f = button->frame();
            EXPECT_TRUE(titleShowsWhole(*button)) << *button->currentTitle() << " in " << frameText(f);
            // Both titles fit the row on one line each in every language.
            EXPECT_LE(button->titleLabel()->intrinsicContentSize().width, f.width())
                << *button->currentTitle();
            EXPECT_LE(f.maxX(), window->frame().width()) << *button->currentTitle();
        }
        EXPECT_FALSE(overlap(screen->resentOtpBtn.lock()->frame(), screen->skipBtn.lock()->frame()));
        // The first box stands for the whole row of six. The resend button is left out because it
        // shares the row with "Skip OTP"; the overlap check above covers the pair.
        expectStackedInTheScreen({screen->enterOTPMsgLbl.lock(), screen->allTFViewArr[0].lock(),
                                  screen->errorLbl.lock(), countdown, screen->skipBtn.lock()},
                                 window->frame().width());
        screen->view()->removeFromSuperview();
    }
    Localization().setLanguage(LanguageCode::english);
}

TEST_F(SignInScreensTest, TheAccountSheetOffersLogoutOnlyToASignedInCustomer) {
    struct Case {
        bool oneClick, skipped, showTerms;
    };
    // Logout needs one-click on and the OTP not skipped, so only the first case shows it. The
    // terms row depends on its own setting alone, and a lower-case "y" counts as yes.
    for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
        auto sheet = std::make_shared<AccountViewController>();
        sheet->settingShowTermCondition = c.showTerms ? "y" : "N";
        sheet->loggedInNumber = "9820012345";
        sheet->isOneClickEnabled = c.oneClick;
        sheet->isOTPSKIP = c.skipped;
        window->addSubview(sheet->view());
        EXPECT_EQ(sheet->logOutMainV.lock()->isHidden(), !c.oneClick || c.skipped);
        EXPECT_EQ(sheet->termsAndCondView.lock()->isHidden(), !c.showTerms);
        EXPECT_EQ(sheet->loggedInLbl.lock()->text(), localized("LOGGED_IN_AS") + " 9820012345");
        // The sheet's outer view counts as its own and the container with the rows does not, which
        // tells a touch beside the rows from one on them.
        EXPECT_TRUE(sheet->isTouchOnOwnView(sheet->view().get()));
        EXPECT_FALSE(sheet->isTouchOnOwnView(sheet->containerView.lock().get()));
    }
}

}  // namespace
}  // namespace korvanta
