// The UPI screen against a small fake checkout: which routes show, the app grid and its height, the
// merchant's rules on a typed UPI ID, verification answers, the consent line and what it hands over
// for the payment.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "Golden.h"
#include "TextFit.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "korvanta/Checkout/Flows/ScreenValues.h"
#include "korvanta/PaymentModes/UPICollectionCell.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using Parameters = std::optional<std::map<std::string, std::string>>;

// Stands in for the checkout screen in both of its delegate roles and records each call, so a test
// can check what the screen asked for, and in which order, without a real verification or alert.
class FakeCheckout : public UPIViewControllerDelegate, public CommonDelegate {
  public:
    // The default initialiser of button has run before this body, so payBtn receives a live button
    // that tests can also reach through owner->button.
    FakeCheckout() { payBtn = button; }
    void verifyVPA(const std::string& virtualAddress, const std::string& gatewayId) override {
        verifications.emplace_back(virtualAddress, gatewayId);
    }
    void showAlert(const std::string& title, const std::optional<std::string>& message,
                   const std::string& buttonTitle) override {
        // One string per alert keeps comparisons short: an absent message is recorded as "-", so
        // it differs from an empty one, and an alert with an empty title starts with a bar, as in
        // "|text|Okay".
        alerts.push_back(title + "|" + message.value_or("-") + "|" + buttonTitle);
    }
    std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>();
    std::vector<std::pair<std::string, std::string>> verifications;
    std::vector<std::string> alerts;
};

// The same name fills every field set here, so a test can rebuild a tile with app("App3") and
// compare it as a whole with the one the screen holds.
CardNameObjectPOJO app(const std::string& name) {
    CardNameObjectPOJO tile;
    tile.card_name = name;
    tile.card_display_short_name = name;
    tile.schemeUrl = name + "://";
    return tile;
}

// Names count from 1 while grid positions count from 0, so the tile at position 2 is App3.
std::vector<CardNameObjectPOJO> apps(int count) {
    std::vector<CardNameObjectPOJO> out;
    for (int i = 1; i <= count; ++i) out.push_back(app("App" + std::to_string(i)));
    return out;
}

const std::string consentText = "Please give your consent for the standing instruction to continue.";
const std::string enterValid = "Please enter a valid UPI ID";

class UPIScreenTest : public testing::CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        MerchantSettings settings;
        // Two to 256 characters, an @, then two to 64 letters. "me@okaxis" passes; "m@1" fails on
        // both sides, with one character before the @ and a digit after it.
        settings.allowVerifyVpaRegex = R"(^[a-zA-Z0-9.\-_]{2,256}@[a-zA-Z]{2,64}$)";
        // Exactly ten digits, the first from 6 to 9, before the @; "9876543210@ybl" passes and
        // "me@okaxis" does not.
        settings.allowMobileVpaRegex = R"(^[6-9][0-9]{9}@[a-zA-Z]{2,64}$)";
        currentMerchantSettings = settings;
        // Both routes open unless a test says otherwise.
        setUPIOptimFlags(checkoutGeneration(), {"I", "N"});
        setUPICollectAllowed(checkoutGeneration(), true);
        setUPIGateway(checkoutGeneration(), "UPI001", false);
    }
    // The language outlives a screen, so English is put back here whatever a test left behind;
    // other tests compare English sentences.
    void TearDown() override {
        Localization().setLanguage(LanguageCode::english);
        CheckoutFixture::TearDown();
    }

    // A fresh screen, configured the way the checkout screen shows it, with the pay button disabled
    // as the option's choice leaves it.
    std::shared_ptr<UPIViewController> show(const std::vector<CardNameObjectPOJO>& upiApps,
                                            bool siEnabled = false, const std::string& nonSi = "") {
        // The owner is shared by the screens of one test, so the button may still be enabled from
        // an earlier screen; resetting it here makes each later payEnabled() speak for the new
        // screen.
        owner->button->setEnabled(false);
        owner->button->setAlpha(0.3);
        auto screen = std::make_shared<UPIViewController>();
        screen->screenValues = upiScreenValues();
        screen->delegate = owner;
        screen->commonDelegate = owner;
        // The view is loaded before configure, which has the grid, labels and constraints to fill,
        // and the queue is drained afterwards so that work posted to it is done before a test
        // reads any tile.
        screen->loadViewIfNeeded();
        screen->configure(upiApps, siEnabled, nonSi);
        kit::MainQueue::shared().runUntilIdle();
        return screen;
    }

    // Reads the labels from the cells the grid really shows, not from the screen's data, so a
    // missing or surplus tile is noticed.
    static std::vector<std::string> tileLabels(const UPIViewController& screen) {
        std::vector<std::string> out;
        for (const auto& cell : screen.upiCollectionView.lock()->visibleCells())
            out.push_back(std::dynamic_pointer_cast<UPICollectionCell>(cell)->upiNameLbl.lock()->text());
        return out;
    }
    static double gridHeight(const UPIViewController& screen) {
        return screen.collectionViewHeightConstraint.lock()->constant();
    }
    // The message under the field; empty while there is none.
    static std::string error(const UPIViewController& screen) {
        // A hidden label counts as no message even if old text is still in it, since the user
        // would see nothing.
        auto label = screen.upiIdErrorLbl.lock();
        return label->isHidden() ? "" : label->text();
    }
    // Empties the field first, so the text replaces what was there instead of being added to it.
    // It does not press Done, which tests do separately because that is what runs the rules.
    static void enter(UPIViewController& screen, const std::string& text) {
        auto field = screen.upiIDTF.lock();
        field->setText("");
        field->type(text);
    }
    static void pressDone(UPIViewController& screen) { screen.upiIDTF.lock()->doneButtonPressed(); }
    // Each call also checks that the button's look agrees with its state: opaque when enabled, 0.3
    // when disabled. A change that sets one without the other fails here, whichever test asked.
    bool payEnabled() const {
        EXPECT_EQ(owner->button->alpha(), owner->button->isEnabled() ? 1.0 : 0.3);
        return owner->button->isEnabled();
    }

    // Recorded verifications and alerts add up over all screens a test shows, so a test that
    // counts them after a second show() has to clear them first or allow for the earlier ones.
    std::shared_ptr<FakeCheckout> owner = std::make_shared<FakeCheckout>();
};

TEST_F(UPIScreenTest, TheGridShowsSixAppsAndOtherUPIAppsUntilThatTileOpensTheFullGrid) {
    struct Case {
        int apps;
        size_t tiles;
        double height;
    };
    // Tiles stand two a row, 50 high with 16 between rows: three tiles make two rows, 2 * 50 + 16
    // = 116, and seven make four, 4 * 50 + 3 * 16 = 248. From eight apps on the count stays at
    // seven, so twelve apps are no taller than eight.
    const Case cases[] = {{1, 1, 50}, {3, 3, 116}, {7, 7, 248}, {8, 7, 248}, {12, 7, 248}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.apps);
        auto screen = show(apps(c.apps));
        EXPECT_EQ(tileLabels(*screen).size(), c.tiles);
        EXPECT_EQ(gridHeight(*screen), c.height);
        // Two tiles a row, each half the grid less the gap between them.
        auto grid = screen->upiCollectionView.lock();
        // The gap of 16 comes off before halving and the result is rounded down, so two tiles and
        // their gap never exceed the row; a grid 358 wide would give tiles of 171.
        EXPECT_EQ(grid->frameForItem({0, 0}).size,
                  (kit::Size{std::floor((grid->frame().width() - 16) / 2), 50}));
    }

    auto screen = show(apps(8));
    auto labels = tileLabels(*screen);
    EXPECT_EQ(labels,
              (std::vector<std::string>{"App1", "App2", "App3", "App4", "App5", "App6", "Other UPI Apps"}));
    EXPECT_TRUE(testing::matchesGolden("upi-screen-both-routes", kit::describe(screen->view())));

    // Choosing an app marks its tile and opens the pay button; the full grid clears the choice.
    ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 2));
    EXPECT_EQ(screen->selectedUPIitem, app("App3"));
    auto chosen =
        std::dynamic_pointer_cast<UPICollectionCell>(screen->upiCollectionView.lock()->cellForItem({0, 2}));
    EXPECT_EQ(chosen->holderView.lock()->borderColor(), ThemeManager::shared().appColor());
    EXPECT_TRUE(payEnabled());

    // Position 6 is the seventh tile, "Other UPI Apps", which stands for no app: selecting it
    // replaces the short grid with all eight.
    ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 6));
    EXPECT_EQ(tileLabels(*screen).size(), 8u);
    EXPECT_EQ(tileLabels(*screen).back(), "App8");
    // Eight tiles fill the same four rows as seven did, so the height stays 248 although the grid
    // has opened.
    EXPECT_EQ(gridHeight(*screen), 4 * 50 + 3 * 16);
    // The choice and the pay button have to be cleared together, or the user could press pay with
    // no app chosen.
    EXPECT_FALSE(screen->selectedUPIitem);
    EXPECT_FALSE(payEnabled());
}

TEST_F(UPIScreenTest, TheRoutesFollowTheModeLettersAndTheCollectSetting) {
    struct Case {
        const char* name;
        bool collect;
        std::vector<std::string> flags;
        int apps;
        const char* message;  // the no-app line; null: hidden
        bool grid, field, divider;
    };
    // In these cases the grid needs "I" or "B" among the letters and at least one app, while the
    // field follows the collect setting alone; the divider needs both. A message appears when
    // neither is left, and its wording tells a missing app ("I" with no apps) from a closed route
    // ("N", even with three apps).
    const Case cases[] = {
        {"both routes", true, {"I", "N"}, 2, nullptr, true, true, true},
        {"collect alone when no app is installed", true, {"I", "N"}, 0, nullptr, false, true, false},
        {"intent alone", false, {"B"}, 2, nullptr, true, false, false},
        {"no installed app",
         false,
         {"I"},
         0,
         "No UPI app was found on this device. Please install a UPI app to pay.",
         false,
         false,
         false},
        {"neither route, apps or not",
         false,
         {"N"},
         3,
         "UPI payments are not enabled for this merchant.",
         false,
         false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUPICollectAllowed(checkoutGeneration(), c.collect);
        setUPIOptimFlags(checkoutGeneration(), c.flags);
        // Standing-instruction data is on in every case, so a hidden consent line can only come
        // from the routes.
        auto screen = show(apps(c.apps), true);
        auto message = screen->noAppErrorLbl.lock();
        // A hidden label is read as no value, which lets a null message in the table mean "hidden"
        // and not "shown but empty".
        EXPECT_EQ(message->isHidden() ? std::nullopt : std::optional<std::string>(message->text()),
                  c.message ? std::optional<std::string>(c.message) : std::nullopt);
        EXPECT_EQ(!screen->upiCollectionHolderView.lock()->isHidden(), c.grid);
        EXPECT_EQ(!screen->vpaHolderView.lock()->isHidden(), c.field);
        EXPECT_EQ(!screen->orView.lock()->isHidden(), c.divider);
        // The consent line goes with a route that can pay.
        EXPECT_EQ(!screen->siMessageV.lock()->isHidden(), c.grid || c.field);
        // Apps passed to a screen without the app route are dropped, not just hidden: the last
        // case hands over three and the array stays empty.
        EXPECT_EQ(screen->upiItemArray.size(), c.grid ? static_cast<size_t>(c.apps) : 0u);
    }
}

// The screen's messages take the lines they need at the column's width, and the content grows with
// them down to what follows: the no-app and not-enabled sentences in every language, and a gateway's
// long answer to a verification under the field.
TEST_F(UPIScreenTest, MessagesShowTheirWholeText) {
    CustomFontRegistrar::registerBundledFonts();
    // Checks one label against the content view and returns its lower edge in the content's
    // coordinates. The label may lie deeper in nested views, so its own frame could not be
    // compared with the content's height or with other views.
    auto whole = [](const UPIViewController& screen, const kit::Label& label, const std::string& where) {
        auto content = screen.contentView.lock();
        const double bottom = label.convert(kit::Point{0, label.frame().height()}, content.get()).y;
        EXPECT_FALSE(label.isHidden()) << where;
        // Zero means no limit on lines; any other number could cut a long translation.
        EXPECT_EQ(label.numberOfLines(), 0) << where;
        // The 32 is a margin of 16 on each side, and the same 16 has to remain below the text.
        EXPECT_DOUBLE_EQ(label.frame().width(), content->frame().width() - 32) << where;
        EXPECT_TRUE(testing::showsWholeText(label)) << where << ": " << testing::frameText(label.frame());
        EXPECT_LE(bottom, content->frame().height() - 16) << where;
        return bottom;
    };
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        const char* key;
    };
    const Case cases[] = {{"no installed app", {"I"}, "UPI_APP_NOT_DETECTED"},
                          {"neither route", {"N"}, "UPI_NOT_ENABLED"}};
    // With collect allowed, a screen without apps shows the field and no message, so the route has
    // to be closed for either sentence to appear.
    setUPICollectAllowed(checkoutGeneration(), false);
    for (LanguageCode language : allLanguageCodes) {
        // The language is set before the screen is made, so its texts are built in that language
        // and localized() gives the matching sentence to compare with.
        Localization().setLanguage(language);
        for (const auto& c : cases) {
            const std::string where = std::string(rawValue(language)) + ", " + c.name;
            setUPIOptimFlags(checkoutGeneration(), c.flags);
            auto screen = show({});
            screen->view()->layoutIfNeeded();
            auto message = screen->noAppErrorLbl.lock();
            EXPECT_EQ(message->text(), localized(c.key)) << where;
            whole(*screen, *message, where);
        }
    }

    Localization().setLanguage(LanguageCode::english);
    setUPIOptimFlags(checkoutGeneration(), {"I", "N"});
    setUPICollectAllowed(checkoutGeneration(), true);
    auto screen = show(apps(2), true);
    enter(*screen, "rahul@okaxis");
    // The answer below names the same ID as the field holds; an answer for any other text would be
    // ignored and there would be no message to measure.
    screen->verifyVPABtn.lock()->tap();
    const std::string answer =
        "The UPI ID could not be verified because the bank did not answer in time. Please check the UPI ID "
        "and try again in a little while.";
    // Pins the length, so an edit to the sentence cannot quietly make it short enough to stop
    // testing several lines.
    ASSERT_EQ(answer.size(), 130u);
    screen->showVerifyResult("rahul@okaxis", false, answer);
    screen->view()->layoutIfNeeded();
    auto label = screen->upiIdErrorLbl.lock();
    ASSERT_EQ(error(*screen), answer);
    const double bottom = whole(*screen, *label, "verification failure");
    auto consent = screen->siMessageV.lock();
    ASSERT_FALSE(consent->isHidden());
    EXPECT_GE(consent->convert(kit::Point{0, 0}, screen->contentView.lock().get()).y, bottom)
        << "the consent line follows the message";
}

TEST_F(UPIScreenTest, ATypedUPIIDMeetsTheMerchantsBlockListAndPatterns) {
    struct Case {
        const char* name;
        std::optional<std::string> blockList;
        bool mobile;  // the gateway came from the mobile list: its pattern is tried first
        std::optional<std::string> mobilePattern, verifyPattern;
        std::string typed;
        std::string message;  // empty: accepted
    };
    const std::string verify = R"(^[a-zA-Z0-9.\-_]{2,256}@[a-zA-Z]{2,64}$)";
    const std::string mobile = R"(^[6-9][0-9]{9}@[a-zA-Z]{2,64}$)";
    // The list is split at commas without trimming and compared regardless of case, and the
    // message quotes the handle as typed. The list comes before the patterns: "me@okaxis@abc"
    // matches no pattern, yet gets the list's message. "me@abc@okaxis" has the handle okaxis, so
    // it passes the list and then fails the pattern, which allows one @.
    const Case cases[] = {
        {"a handle on the list, in any case", "abc", false, mobile, verify, "me@ABC",
         "UPI IDs ending in @ABC are not accepted. Please use another UPI ID."},
        {"the entry after a blank keeps its blank", "abc, xyz", false, mobile, verify, "me@xyz", ""},
        {"the part after the last @", "abc", false, mobile, verify, "me@okaxis@abc",
         "UPI IDs ending in @abc are not accepted. Please use another UPI ID."},
        {"an earlier part is no handle", "abc", false, mobile, verify, "me@abc@okaxis", enterValid},
        {"no @: the whole text is the handle", "meabc,meABC", false, mobile, verify, "meabc",
         "UPI IDs ending in @meabc are not accepted. Please use another UPI ID."},
        {"no patterns", std::nullopt, false, std::nullopt, std::nullopt, "me@okaxis", enterValid},
        {"mobile first, then the UPI ID pattern", std::nullopt, true, mobile, verify, "me@okaxis", ""},
        {"a mobile number", std::nullopt, true, mobile, verify, "9876543210@ybl", ""},
        {"an invalid pattern counts as no match", std::nullopt, true, "([", verify, "me@okaxis", ""},
        {"matching neither", std::nullopt, true, mobile, verify, "m@1", enterValid},
        {"an empty list blocks nothing", "", false, mobile, verify, "me@abc", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        currentMerchantSettings->settingVpaBlockList = c.blockList;
        currentMerchantSettings->allowMobileVpaRegex = c.mobilePattern;
        currentMerchantSettings->allowVerifyVpaRegex = c.verifyPattern;
        // Hands the current gateway ID back unchanged, so the mobile flag is all that differs
        // between cases.
        setUPIGateway(checkoutGeneration(), upiGatewayId, c.mobile);
        auto screen = show(apps(2));
        // An app is chosen first so that the check below, that Done drops it, has something to
        // drop.
        ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 0));
        enter(*screen, c.typed);
        pressDone(*screen);
        EXPECT_EQ(error(*screen), c.message);
        const kit::Color box = *screen->upiIDTFHolderV.lock()->borderColor();
        EXPECT_EQ(box, c.message.empty() ? *ThemeManager::shared().borderColor : kit::Color::systemRed());
        if (!c.message.empty()) {
            EXPECT_EQ(screen->upiIdErrorLbl.lock()->textColor(), kit::Color::systemRed());
        }
        // Done with a typed ID drops the chosen app; pay opens only for an accepted ID.
        EXPECT_FALSE(screen->selectedUPIitem);
        EXPECT_EQ(payEnabled(), c.message.empty());
    }

    // Done on an empty field clears the message and leaves the pay button to the chosen app.
    auto screen = show(apps(2));
    // The last case's settings still hold here: an empty block list and both patterns, so "x"
    // passes the list and fails as an invalid ID.
    enter(*screen, "x");
    pressDone(*screen);
    EXPECT_EQ(error(*screen), enterValid);
    enter(*screen, "");
    pressDone(*screen);
    EXPECT_EQ(error(*screen), "");
    // No app was chosen on this screen, so an empty field leaves nothing to pay with and the
    // button stays closed.
    EXPECT_FALSE(payEnabled());
}

TEST_F(UPIScreenTest, VerifyingAsksTheCheckoutAndShowsItsAnswer) {
    auto screen = show(apps(2));
    auto verify = screen->verifyVPABtn.lock();

    // An ID that fails the rules is not sent.
    enter(*screen, "m@1");
    // Verify applies the same rules as Done, so a malformed ID costs no request and gets its
    // message at once.
    verify->tap();
    EXPECT_TRUE(owner->verifications.empty());
    EXPECT_EQ(error(*screen), enterValid);

    enter(*screen, "rahul@okaxis");
    verify->tap();
    // The gateway ID is the one given in SetUp, sent with the ID as typed.
    EXPECT_EQ(owner->verifications,
              (std::vector<std::pair<std::string, std::string>>{{"rahul@okaxis", "UPI001"}}));
    EXPECT_EQ(error(*screen), "");

    // The answer carries the ID it is about, which the screen compares with the field before using
    // it. On success the verified line takes the button's place and pay opens.
    screen->showVerifyResult("rahul@okaxis", true, "Verified: RAHUL SHARMA");
    EXPECT_TRUE(verify->isHidden());
    EXPECT_FALSE(screen->verifyVPAMsgV.lock()->isHidden());
    EXPECT_EQ(screen->verifyVPAMsgLbl.lock()->text(), "Verified: RAHUL SHARMA");
    EXPECT_TRUE(payEnabled());

    // A failure after a success has to undo all of it: the button returns, the verified line goes
    // and pay closes.
    screen->showVerifyResult("rahul@okaxis", false, "Invalid VPA");
    EXPECT_FALSE(verify->isHidden());
    EXPECT_TRUE(screen->verifyVPAMsgV.lock()->isHidden());
    EXPECT_EQ(error(*screen), "Invalid VPA");
    EXPECT_EQ(screen->upiIdErrorLbl.lock()->textColor(), kit::Color::systemRed());
    EXPECT_FALSE(payEnabled());

    // Typed over while a verification ran: neither answer applies to the changed ID.
    verify->tap();
    owner->verifications.clear();
    // One added character is enough to make the pending answer stale; accepting it would open pay
    // for an ID nobody verified.
    enter(*screen, "rahul@okaxis1");
    screen->showVerifyResult("rahul@okaxis", true, "Verified: RAHUL SHARMA");
    EXPECT_FALSE(verify->isHidden());
    EXPECT_TRUE(screen->verifyVPAMsgV.lock()->isHidden());
    EXPECT_FALSE(payEnabled());
    screen->showVerifyResult("rahul@okaxis", false, "Invalid VPA");
    EXPECT_EQ(error(*screen), "");
    EXPECT_FALSE(verify->isHidden());

    // Choosing an app afterwards empties the field and the messages.
    ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 1));
    // An app and a typed ID exclude each other, so choosing one clears the other, along with the
    // red border the ID may have left.
    EXPECT_EQ(screen->upiIDTF.lock()->text(), "");
    EXPECT_EQ(error(*screen), "");
    EXPECT_EQ(*screen->upiIDTFHolderV.lock()->borderColor(), *ThemeManager::shared().borderColor);
    EXPECT_TRUE(payEnabled());
}

TEST_F(UPIScreenTest, WhatThePaymentIsGiven) {
    struct Case {
        const char* name;
        std::vector<std::string> flags;
        bool collect;
        std::optional<int> chosenApp;
        std::string typed;  // typed after choosing, without Done
        Parameters expected;
    };
    using Map = std::map<std::string, std::string>;
    // No value means there is nothing valid to pay with, while an empty virtualAddress is a real
    // payment through the chosen app. Text that fails the rules gives no value even with an app
    // chosen: it does not fall back to the app. The consent flag is empty throughout because
    // show() leaves standing instructions off.
    const Case cases[] = {
        {"a chosen app", {"I", "N"}, true, 1, "", Map{{"virtualAddress", ""}, {"siCheckFlag", ""}}},
        {"text typed after choosing wins",
         {"I", "N"},
         true,
         1,
         "rahul@okaxis",
         Map{{"virtualAddress", "rahul@okaxis"}, {"siCheckFlag", ""}}},
        {"text that fails the rules", {"I", "N"}, true, 1, "m@1", std::nullopt},
        {"nothing chosen", {"I", "N"}, true, std::nullopt, "", std::nullopt},
        {"collect alone",
         {"N"},
         true,
         std::nullopt,
         "rahul@okaxis",
         Map{{"virtualAddress", "rahul@okaxis"}, {"siCheckFlag", ""}}},
        {"no route", {"Q"}, false, std::nullopt, "rahul@okaxis", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setUPIOptimFlags(checkoutGeneration(), c.flags);
        setUPICollectAllowed(checkoutGeneration(), c.collect);
        auto screen = show(apps(2));
        if (c.chosenApp) {
            ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, *c.chosenApp));
        }
        // Done would drop the chosen app and check the text, so it is left out:
        // paymentParameters() has to apply the rules and decide between text and app by itself. In
        // the last case the text sits in a hidden field and must not be used.
        if (!c.typed.empty()) screen->upiIDTF.lock()->setText(c.typed);
        EXPECT_EQ(screen->paymentParameters(), c.expected);
    }
    // Refusals for a missing choice or a bad ID reach the owner without an alert; the missing
    // consent in the next test is what raises one.
    EXPECT_TRUE(owner->alerts.empty());
}

TEST_F(UPIScreenTest, StandingInstructionConsent) {
    // The merchant's auto-tick, in any case and between blanks.
    currentMerchantSettings->setting_si_autocheck = " y ";
    auto screen = show(apps(2), true, "N");
    auto box = screen->checkBoxBtn.lock();
    EXPECT_FALSE(screen->siMessageV.lock()->isHidden());
    EXPECT_EQ(screen->siMsgLbl.lock()->text(), "Your UPI ID will be saved for recurring payments.");
    EXPECT_TRUE(box->isSelected());
    ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 0));
    // The tick set by the merchant's setting counts as consent without a tap, and is passed on as
    // "Y".
    EXPECT_EQ(screen->paymentParameters(), (Parameters{{{"virtualAddress", ""}, {"siCheckFlag", "Y"}}}));

    // Consent is mandatory ("N"): unticking asks for it at once, and paying without it pays nothing.
    box->tap();
    EXPECT_FALSE(box->isSelected());
    EXPECT_EQ(screen->siUPICheckFlag, "");
    EXPECT_EQ(owner->alerts, std::vector<std::string>{"|" + consentText + "|Okay"});
    // An app is chosen, so the missing consent alone stops the payment, and the attempt asks a
    // second time.
    EXPECT_EQ(screen->paymentParameters(), std::nullopt);
    EXPECT_EQ(owner->alerts.size(), 2u);
    box->tap();
    EXPECT_EQ(screen->siUPICheckFlag, "Y");
    EXPECT_EQ(owner->alerts.size(), 2u);

    // Optional consent: unticked pays with an empty flag and asks nothing.
    currentMerchantSettings->setting_si_autocheck = "N";
    owner->alerts.clear();
    screen = show(apps(2), true, "Y");
    EXPECT_FALSE(screen->checkBoxBtn.lock()->isSelected());
    ASSERT_TRUE(screen->upiCollectionView.lock()->selectItem(0, 0));
    EXPECT_EQ(screen->paymentParameters(), (Parameters{{{"virtualAddress", ""}, {"siCheckFlag", ""}}}));
    EXPECT_TRUE(owner->alerts.empty());

    // Without standing-instruction data there is no consent line.
    screen = show(apps(2), false, "N");
    EXPECT_TRUE(screen->siMessageV.lock()->isHidden());
}

TEST_F(UPIScreenTest, TheKeyboardMovesTheContentAboveItAndBack) {
    auto screen = show(apps(8));
    auto bottom = std::make_shared<kit::View>(kit::Rect(0, 0, 390, 80));
    owner->bottomView = bottom;
    auto scroll = screen->scrollView.lock();
    kit::NotificationCenter::defaultCenter().post(
        kit::keyboardWillShowNotification, {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
    // The keyboard is 300 high, but the owner's bottom bar already takes 80 of that space, so the
    // content needs only 220 more. Without the subtraction it would rise 80 too far.
    EXPECT_EQ(scroll->contentInset(), (kit::EdgeInsets{0, 0, 300 - 80, 0}));
    EXPECT_EQ(scroll->scrollIndicatorInsets(), scroll->contentInset());

    kit::NotificationCenter::defaultCenter().post(kit::keyboardWillHideNotification);
    EXPECT_EQ(scroll->contentInset(), kit::EdgeInsets{});
    EXPECT_EQ(scroll->contentOffset(), (kit::Point{0, 0}));

    // A released screen leaves the keyboard alone and its footer with it.
    auto footer = screen->securedByView;
    // The test keeps its own reference to the footer, so it can still look at it after the screen
    // is gone; it must be attached now or the check after the release would prove nothing.
    ASSERT_TRUE(footer && footer->superview());
    screen.reset();
    EXPECT_EQ(footer->superview(), nullptr);
    // Nothing is compared after this post: it must simply not reach the released screen, whose
    // observers have to end with it.
    kit::NotificationCenter::defaultCenter().post(
        kit::keyboardWillShowNotification, {{kit::keyboardFrameEndUserInfoKey, kit::Rect(0, 544, 390, 300)}});
}

// The UPI ID heading keeps to its row and the screen, on more lines where it is longer than the
// row, and the verify button is as wide as its title, in every language.
TEST_F(UPIScreenTest, TheHeadingAndVerifyShowTheirWholeTextsInEveryLanguage) {
    CustomFontRegistrar::registerBundledFonts();
    // Each language is laid out for both kinds of gateway, since the longest text decides whether
    // heading, button and field still fit.
    for (bool mobile : {false, true}) {
        for (LanguageCode language : allLanguageCodes) {
            Localization().setLanguage(language);
            const std::string where = std::string(rawValue(language)) + (mobile ? " mobile" : "");
            setUPIGateway(checkoutGeneration(), "UPI001", mobile);
            auto screen = show(apps(3));
            auto root = screen->view();
            root->layoutIfNeeded();
            const double screenWidth = root->frame().width();
            auto title = screen->paythroughUpiTitle.lock();
            auto info = screen->infoBtn.lock();
            // The heading's frame is in this row's coordinates, so its top and bottom can be
            // compared with the row's height directly; the row's own right edge has to be
            // converted to the root view first.
            auto row = title->superview();
            EXPECT_TRUE(testing::showsWholeText(*title))
                << where << ": " << testing::frameText(title->frame());
            EXPECT_GE(title->frame().minY(), 0) << where;
            EXPECT_LE(title->frame().maxY(), row->frame().height()) << where;
            // The same as saying that the info button's right edge stays inside the row, so a long
            // heading wraps instead of pushing it out.
            EXPECT_LE(info->frame().minX(), row->frame().width() - info->frame().width()) << where;
            EXPECT_LE(row->convert(kit::Point{row->frame().width(), 0}, root.get()).x, screenWidth - 16)
                << where;

            auto verify = screen->verifyVPABtn.lock();
            auto box = screen->upiIDTFHolderV.lock();
            // Compares the width the title wants with the width the button got, which shows a cut
            // title even when the frames look in order.
            EXPECT_LE(verify->titleLabel()->intrinsicContentSize().width, verify->frame().width()) << where;
            EXPECT_LE(verify->frame().maxX(), box->frame().width()) << where;
            // The field has to end where the button begins, so a wide translated title takes its
            // room from the field and does not cover the typed ID.
            EXPECT_LE(screen->upiIDTF.lock()->frame().maxX(), verify->frame().minX()) << where;
        }
    }
    Localization().setLanguage(LanguageCode::english);
}

}  // namespace
}  // namespace korvanta
