// The checkout screen: its defaults, what loading its view does, the themed header, the first step
// with the countdown, the route by payment type, its endings and the reset of the module-wide state.
#include <gtest/gtest.h>

#include <set>

#include "Checkout/CheckoutFixture.h"
#include "TextFit.h"
#include "kit/Button.h"
#include "kit/Describe.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/StackView.h"
#include "kit/UserDefaults.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Public/Internal/KorvantaViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;
using testing::frameText;

// Loads the checkout screen, mostly straight from its storyboard, and reads back its outlets, its
// session values and the module-wide state. The order of calls counts: the current order is set
// before the view loads, because loading copies it into the session, and the merchant settings
// before showFirstStep, which takes the countdown's minutes from them. Replies with payment
// options and merchant settings are handed directly to their handlers. Order, settings and
// language live outside the screen, so tests with several checkouts reset or overwrite them
// between turns. The last tests go through the embedding controller to see what the host is told.
class MainSBViewControllerTest : public CheckoutFixture {
  protected:
    static std::shared_ptr<MainSBViewController> makeScreen() {
        return mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
    }
    // Passing no order does not clear one that is already current; a test that has set one and
    // then wants none must call clearCurrentOrder itself.
    std::shared_ptr<MainSBViewController> loadedScreen(std::optional<KorvantaOrder> order) {
        if (order) setCurrentOrder(*order);
        auto screen = makeScreen();
        screen->loadViewIfNeeded();
        return screen;
    }
    // Outlets are weak and connect when the view loads, so this must not be called on a screen
    // that has not loaded.
    static std::string text(const std::weak_ptr<kit::Label>& label) { return label.lock()->text(); }
    // The payment-options reply for the order's payment type, with one row per group.
    static void answerOptions(MainSBViewController& screen, const std::vector<std::string>& groups) {
        std::vector<UpdatedPaymentOptions> rows;
        for (const auto& group : groups) {
            UpdatedPaymentOptions row;
            row.payOpt = group;
            rows.push_back(row);
        }
        // The option code is worked out from the current order's payment type, so the order must
        // be in place before this is called.
        screen.checkoutStart().handlePaymentOptions(true, std::move(rows), std::nullopt,
                                                    MainModel::shared().optionCode(currentPaymentTypeName()),
                                                    "");
    }
};

TEST_F(MainSBViewControllerTest, AFreshScreenStartsFromItsDefaults) {
    auto s = makeScreen();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->session().order().saveSiDetails, "off");
    EXPECT_EQ(s->session().order().isVaultEnabled, "");
    EXPECT_EQ(s->session().order().amount, "");
    // The flags are joined into one check, as are the groups below, so a failure says that some
    // default is wrong but not which.
    EXPECT_FALSE(s->session().order().isChargeToCustomer || s->session().offers().isPromotionSettingEnabled ||
                 s->session().offers().isDiscountSettingEnabled ||
                 s->session().customer().isOTPVerificationSkip ||
                 s->session().offers().isPromoApplyFromList || s->session().offers().showPromoApplyPopup);
    // Compared with an optional that holds false, because a plain test for false could not tell a
    // set value from an absent one.
    EXPECT_EQ(s->session().customer().isGSTInvoiceRequired, std::optional<bool>(false));
    EXPECT_FALSE(s->session().transaction().request || s->session().transaction().emiPlanId ||
                 s->session().transaction().emiTenureId || s->session().customer().gstId ||
                 s->session().viewDetailsDict() || s->session().customer().selectedBillingDTO ||
                 s->session().customer().selectedShippingDTO ||
                 s->session().optionLists().emiOptionGroupingList);
    EXPECT_TRUE(s->session().optionLists().paymentOptnsArray.empty() &&
                s->session().optionLists().saveCardArray.empty() &&
                s->session().optionLists().retailCorpMergedBanksArray.empty() &&
                s->session().optionLists().walletOptnArray.empty() &&
                s->session().optionLists().payLaterOptnArray.empty() &&
                s->session().optionLists().upiOptionArray.empty() &&
                s->session().optionLists().promotionListArray.empty() &&
                s->session().optionLists().discountListArray.empty() &&
                s->session().optionLists().emiPlanListArray.empty());
    EXPECT_FALSE(s->signInFlow().loginVC || s->cardFlow().cardVC || s->walletFlow().payLaterVC ||
                 s->languageVC || s->inAppUPIFlow().quivoUPIBankAccountVC);
    EXPECT_FALSE(s->timer);
    EXPECT_TRUE(s->delegate.expired());
    EXPECT_FALSE(s->isViewLoaded());
    EXPECT_TRUE(s->payBtn.expired());  // outlets connect when the view loads
    ASSERT_TRUE(s->webViewHolderView);
    EXPECT_EQ(s->webViewHolderView->backgroundColor(), kit::Color::white());
    EXPECT_FALSE(s->webViewHolderView->translatesAutoresizingMaskIntoConstraints());
}

TEST_F(MainSBViewControllerTest, EveryOutletIsAViewNamedAfterIt) {
    auto s = loadedScreen(sampleOrder());
    // Locking every outlet into the table keeps the views alive while they are checked and turns
    // an unconnected outlet into a null that the loop reports by name.
    const std::vector<std::pair<const char*, std::shared_ptr<kit::View>>> outlets = {
        {"headerView", s->headerView.lock()},
        {"timerHolderV", s->timerHolderV.lock()},
        {"stopwatchIcon", s->stopwatchIcon.lock()},
        {"languageView", s->languageView.lock()},
        {"currLanguageName", s->currLanguageName.lock()},
        {"languageDropDownIcon", s->languageDropDownIcon.lock()},
        {"MerchantDetailsView", s->MerchantDetailsView.lock()},
        {"logoImageNameLbl", s->logoImageNameLbl.lock()},
        {"companyLogoImageV", s->companyLogoImageV.lock()},
        {"legalEntityName", s->legalEntityName.lock()},
        {"orderIdNumber", s->orderIdNumber.lock()},
        {"closeBtnImageV", s->closeBtnImageV.lock()},
        {"closeBtn", s->closeBtn.lock()},
        {"payBtn", s->payBtn.lock()},
        {"orderAmtLbl", s->orderAmtLbl.lock()},
        {"merchantParamDisplayedLbl", s->merchantParamDisplayedLbl.lock()},
        {"bottomView", s->bottomView.lock()},
        {"viewDetailsBtn", s->viewDetailsBtn.lock()},
        {"offersImageView", s->offersImageView.lock()},
        {"promoCodeLbl", s->promoCodeLbl.lock()},
        {"selectPromotionBtn", s->selectPromotionBtn.lock()},
        {"removePromotionBtn", s->removePromotionBtn.lock()},
        {"bottomBorder", s->bottomBorder.lock()},
        {"containerView", s->containerView.lock()},
        {"promoHolderStackV", s->promoHolderStackV.lock()},
        {"promotionView", s->promotionView.lock()},
        {"removePromotionsImageV", s->removePromotionsImageV.lock()},
        {"viewDetailsLbl", s->viewDetailsLbl.lock()},
        {"viewDetailsImageV", s->viewDetailsImageV.lock()},
        {"backBtnV", s->backBtnV.lock()},
        {"backBtnImageV", s->backBtnImageV.lock()},
        {"backBtn", s->backBtn.lock()},
        {"titleLbl", s->titleLbl.lock()},
        {"timerLbl", s->timerLbl.lock()},
        {"accountBtnV", s->accountBtnV.lock()},
        {"accountBtnImageV", s->accountBtnImageV.lock()},
        {"accountBtn", s->accountBtn.lock()},
        {"upiTitleImageV", s->upiTitleImageV.lock()},
    };
    // Guards the table against a lost row; it cannot notice an outlet newly added to the class,
    // which needs a row and a higher count.
    EXPECT_EQ(outlets.size(), 38u);
    for (const auto& [name, view] : outlets) {
        ASSERT_TRUE(view) << name;
        EXPECT_EQ(view->identifier(), name);
        // The search from the root shows that the view really sits in the screen's tree, and that
        // no other view found earlier carries the same identifier.
        EXPECT_EQ(s->view()->viewWithIdentifier(name), view) << name;
    }
    // The step container fills the room between header and bottom bar.
    s->view()->layoutIfNeeded();
    // A frame is given in the coordinates of its parent, so these edges can be compared directly
    // as long as header, container and bottom bar share one parent.
    auto container = s->containerView.lock()->frame();
    EXPECT_DOUBLE_EQ(container.minY(), s->headerView.lock()->frame().maxY());
    EXPECT_DOUBLE_EQ(container.maxY(), s->bottomView.lock()->frame().minY());
    EXPECT_GT(container.height(), 0);
}

TEST_F(MainSBViewControllerTest, LoadingStartsInEnglishAndChoosesTheEnvironment) {
    // Each environment gets an origin of its own, so that the URLs built from it tell which one
    // was chosen.
    setEnvironmentOrigin(PaymentEnvironment::production, "https://prod.test");
    setEnvironmentOrigin(PaymentEnvironment::uat, "https://uat.test");
    setEnvironmentOrigin(PaymentEnvironment::qa, "https://qa.test");
    // Case does not matter but spaces do: "UAT" chooses uat, while " QA" with its leading space is
    // not recognised and falls back to production, as an absent value does.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"uat", "https://uat.test"},         {"UAT", "https://uat.test"},
        {"qa", "https://qa.test"},           {" QA", "https://prod.test"},
        {"production", "https://prod.test"}, {std::nullopt, "https://prod.test"},
    };
    for (const auto& [environment, origin] : cases) {
        SCOPED_TRACE(environment.value_or("(absent)"));
        // Hindi is stored again before every load, so that finding English afterwards shows that
        // this load, not an earlier one, wrote it.
        kit::UserDefaults::standard()->setString("kr_currentLanguage", "hi");
        KorvantaOrder order = sampleOrder();
        order.paymentEnvironment = environment;
        auto s = loadedScreen(order);
        EXPECT_EQ(kit::UserDefaults::standard()->stringForKey("kr_currentLanguage"), "en");
        EXPECT_EQ(transactionBaseURL(), origin + "/transaction");
        EXPECT_EQ(apiBaseURL(), origin + "/TransKorvanta/v4");
        EXPECT_EQ(bhimBaseURL(), origin + "/TransKorvanta/bhim");
    }
    clearCurrentOrder();
    loadedScreen(std::nullopt);
    EXPECT_EQ(apiBaseURL(), "https://prod.test/TransKorvanta/v4");
}

TEST_F(MainSBViewControllerTest, LoadingCopiesTheOrderAndShowsTheAmount) {
    KorvantaOrder order = sampleOrder();
    order.promoCode = "SAVE10";
    order.skuCode = "SKU1";
    // The arguments follow the order in which the session's values are checked below: type,
    // amount, reference, setup amount, cycle, frequency type and number, start, end, mandate and
    // debit rule. The amount is rounded to two decimals on the way, 12.345 to 12.35.
    order.siInfo =
        SIInfo("FIXED", "12.345", "REF", "1.00", "3", "MONTH", "2", "01-01-2030", "01-01-2031", "Y", "ON");
    auto s = loadedScreen(order);
    EXPECT_EQ(s->session().order().accessCode, "AVAB00KC00AA11ABAA");
    EXPECT_EQ(s->session().order().currency, "INR");
    EXPECT_EQ(s->session().order().amount, "100.00");
    EXPECT_EQ(text(s->orderAmtLbl), "\u20B9 100.00");
    ASSERT_TRUE(s->session().viewDetailsDict());
    // Before any charge reply the gross and the net amount both equal the order's amount, with tax
    // and fee at zero, so the details can be shown at once.
    EXPECT_EQ(*s->session().viewDetailsDict(),
              (std::map<std::string, std::string>{{"grossAmt", "100.00"},
                                                  {"netAmt", "100.00"},
                                                  {"serviceTax", "0.00"},
                                                  {"transactionFee", "0.00"}}));
    EXPECT_EQ(s->session().offers().promoCode, "SAVE10");
    EXPECT_EQ(s->session().offers().skuCode, "SKU1");
    EXPECT_EQ(s->session().standingInstruction().siType, "FIXED");
    EXPECT_EQ(s->session().standingInstruction().siAmount, "12.35");
    EXPECT_EQ(s->session().standingInstruction().siMerchantRefNo, "REF");
    EXPECT_EQ(s->session().standingInstruction().siSetupAmount, "1.00");
    EXPECT_EQ(s->session().standingInstruction().siBillCycle, "3");
    EXPECT_EQ(s->session().standingInstruction().siFrequencyType, "MONTH");
    EXPECT_EQ(s->session().standingInstruction().siFrequencyNo, "2");
    EXPECT_EQ(s->session().standingInstruction().siStartDate, "01-01-2030");
    EXPECT_EQ(s->session().standingInstruction().siEndDate, "01-01-2031");
    EXPECT_EQ(s->session().standingInstruction().siUPIMandate, "Y");
    EXPECT_EQ(s->session().standingInstruction().siUPIDebitRule, "ON");
    // A standing instruction in the order does not switch this on; it keeps its default.
    EXPECT_EQ(s->session().order().saveSiDetails, "off");
}

TEST_F(MainSBViewControllerTest, StandingInstructionAmountIsReadLenientlyWithTwoDecimals) {
    // The number at the front is read and the rest ignored, so "12abc" gives 12.00. Leading spaces
    // are skipped and a minus sign is kept. Text without a number, empty text and an absent amount
    // all give 0.00 instead of an error.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"12.345", "12.35"}, {"abc", "0.00"}, {std::nullopt, "0.00"}, {"12abc", "12.00"},
        {"  7.5", "7.50"},   {"-3", "-3.00"}, {"", "0.00"},
    };
    for (const auto& [given, expected] : cases) {
        KorvantaOrder order = sampleOrder();
        SIInfo si;
        si.siAmount = given;
        order.siInfo = si;
        EXPECT_EQ(loadedScreen(order)->session().standingInstruction().siAmount, expected)
            << given.value_or("(absent)");
    }
    // Having no standing instruction at all gives the same 0.00 as one without an amount, so the
    // session value is never empty after loading.
    KorvantaOrder noSI = sampleOrder();
    EXPECT_EQ(loadedScreen(noSI)->session().standingInstruction().siAmount, "0.00");
}

TEST_F(MainSBViewControllerTest, WithoutAnOrderTheValuesAreEmpty) {
    auto s = loadedScreen(std::nullopt);
    EXPECT_EQ(s->session().order().amount, "");
    EXPECT_EQ(s->session().order().accessCode, "");
    // The currency sign and its space are put in front even when there is no amount to follow
    // them.
    EXPECT_EQ(text(s->orderAmtLbl), "\u20B9 ");
}

TEST_F(MainSBViewControllerTest, TheHeaderIsThemedFromTheOrder) {
    KorvantaOrder order = sampleOrder();
    order.appColor = "#FF0000";
    order.fontColor = "#00FF00";
    auto s = loadedScreen(order);
    // The expected values of the two hex strings above: pure red for the app colour and pure green
    // for text on it, so that a swap of the two would show.
    const kit::Color app(1, 0, 0), textOnApp(0, 1, 0);

    EXPECT_EQ(s->view()->backgroundColor(), kit::Color::white());
    EXPECT_TRUE(s->promotionView.lock()->isHidden());
    // One app colour gives three strengths: 70 percent behind the header, 30 percent behind the
    // language box, and full behind the merchant details and the pay button.
    EXPECT_EQ(s->headerView.lock()->backgroundColor(), app.withAlphaComponent(0.7));
    EXPECT_EQ(s->languageView.lock()->backgroundColor(), app.withAlphaComponent(0.3));
    EXPECT_EQ(s->languageView.lock()->cornerRadius(), 4);
    EXPECT_EQ(s->MerchantDetailsView.lock()->backgroundColor(), app);
    EXPECT_EQ(s->payBtn.lock()->backgroundColor(), app);
    EXPECT_EQ(s->payBtn.lock()->titleLabel()->tintColor(), textOnApp);
    EXPECT_EQ(s->legalEntityName.lock()->textColor(), textOnApp);
    EXPECT_EQ(s->timerLbl.lock()->textColor(), textOnApp);
    // This label takes the app colour itself, not the text colour used for the labels on the
    // coloured areas.
    EXPECT_EQ(s->viewDetailsLbl.lock()->textColor(), app);
    EXPECT_EQ(s->viewDetailsLbl.lock()->text(), localized("VIEW_DETAILS"));
    EXPECT_EQ(s->closeBtnImageV.lock()->image()->name(), "xmark");
    EXPECT_EQ(s->closeBtnImageV.lock()->tintColor(), textOnApp);
    auto account = s->accountBtnImageV.lock()->image();
    // Checked before the lines below dereference it; the tint looked at there belongs to the
    // image, whereas the close icon's is set on its view.
    ASSERT_TRUE(account);
    EXPECT_EQ(account->name(), "person.fill");
    EXPECT_EQ(account->tintColor(), app);

    // Colours that do not parse fall back to the brand blue and white.
    KorvantaOrder plain = sampleOrder();
    plain.appColor = "not a colour";
    plain.fontColor = "";
    auto p = loadedScreen(plain);
    // The two colours fall back independently: the app colour, which is not a hex value, gives the
    // blue, and the empty font colour gives white.
    EXPECT_EQ(p->MerchantDetailsView.lock()->backgroundColor(),
              kit::Color(0x1F / 255.0, 0x46 / 255.0, 0xBD / 255.0));
    EXPECT_EQ(p->timerLbl.lock()->textColor(), kit::Color::white());
}

TEST_F(MainSBViewControllerTest, TheLabelsUseTheFrameworksFacesOrTheirFallbacks) {
    auto s = loadedScreen(sampleOrder());
    // The face is what the label uses when the bundled font can be had, and the weight is what the
    // system font must have when it cannot.
    struct Case {
        std::shared_ptr<kit::Label> label;
        const char* face;
        double size;
        kit::FontWeight weight;
    };
    const Case cases[] = {
        {s->legalEntityName.lock(), "OpenSans-Bold", 16, kit::FontWeight::bold},
        {s->orderIdNumber.lock(), "OpenSans", 13, kit::FontWeight::regular},
        {s->orderAmtLbl.lock(), "OpenSans-Bold", 17, kit::FontWeight::bold},
        {s->promoCodeLbl.lock(), "OpenSans-Semibold", 14, kit::FontWeight::semibold},
        {s->titleLbl.lock(), "OpenSans-Bold", 16, kit::FontWeight::bold},
        {s->timerLbl.lock(), "OpenSans-Semibold", 12, kit::FontWeight::semibold},
        {s->logoImageNameLbl.lock(), "OpenSans-Semibold", 28, kit::FontWeight::semibold},
        {s->payBtn.lock()->titleLabel(), "OpenSans-Bold", 16, kit::FontWeight::bold},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label->identifier());
        const kit::Font& font = c.label->font();
        EXPECT_EQ(font.size(), c.size);
        // Which branch runs depends on whether the bundled fonts are registered in this process,
        // so the test accepts both. The size above must match in either case.
        if (font.isSystem())
            EXPECT_EQ(font.weight(), c.weight);
        else
            EXPECT_EQ(font.name(), c.face);
    }
}

// The banner's mark ends the strip inside the screen whatever the text: the cross inside the
// remove button it stands for, the chevron in the same place; the text truncates before it.
TEST_F(MainSBViewControllerTest, TheBannersMarkStaysAtTheStripsEndAndTheTextMakesRoom) {
    // The test is about the room that text takes, so the bundled faces are registered first and
    // the labels are measured with them.
    CustomFontRegistrar::registerBundledFonts();
    auto s = loadedScreen(sampleOrder());
    auto root = s->view();
    auto label = s->promoCodeLbl.lock();
    auto mark = s->removePromotionsImageV.lock();
    auto remove = s->removePromotionBtn.lock();
    // A view's frame in the screen's coordinates.
    auto onScreen = [&](const kit::View& v) {
        // Converts the origin alone and keeps the frame's own size, which is enough as long as no
        // view in between is scaled.
        const kit::Point origin = v.convert(kit::Point{0, 0}, root.get());
        return kit::Rect(origin.x, origin.y, v.frame().width(), v.frame().height());
    };
    // The text is a function and not a string because localized() answers in the current language:
    // it has to run inside the loop, after the language of the case has been set.
    struct Case {
        const char* name;
        LanguageCode language;
        std::function<std::string()> text;
        bool removable;
    };
    const Case cases[] = {
        {"a six-character code", LanguageCode::english, [] { return std::string("SAVE50"); }, true},
        {"a 31-character code", LanguageCode::english,
         [] { return std::string("FESTIVEMEGASALEDIWALIOFFER2026X"); }, true},
        {"the invitation in Tamil", LanguageCode::tamil,
         [] {
             return "3 " + localized("OFFERS_ON") + " " + MainModel::shared().titleKey("OPTCRDC|OPTDBCRD");
         },
         false},
        {"the coupon invitation in Tamil", LanguageCode::tamil,
         [] { return localized("APPLY_COUPONS_OFFERS"); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Must come before c.text() is called, or the Tamil cases would be measured with the text
        // of the previous language.
        Localization().setLanguage(c.language);
        label->setText(c.text());
        mark->setHidden(false);
        mark->setImage(kit::Image::systemNamed(c.removable ? "xmark" : "chevron.forward"));
        // The two buttons take turns: with a code applied the remove button is shown and the
        // select button hidden, and the other way round for an invitation. This is also why the
        // tap is tried for removable cases alone.
        remove->setHidden(!c.removable);
        s->selectPromotionBtn.lock()->setHidden(c.removable);
        s->promotionView.lock()->setHidden(false);
        // The frames read below are valid only after this pass, since the texts and the hidden
        // flags have just changed.
        root->layoutIfNeeded();

        // The remove button's frame is used even in the cases where it is hidden, as the mark has
        // to stay in the same place whether it is a cross or a chevron.
        const kit::Rect markFrame = onScreen(*mark), removeFrame = onScreen(*remove);
        EXPECT_GT(markFrame.width(), 0);
        EXPECT_GE(markFrame.minX(), removeFrame.minX()) << frameText(markFrame);
        EXPECT_LE(markFrame.maxX(), removeFrame.maxX()) << frameText(markFrame);
        EXPECT_LE(removeFrame.maxX(), root->frame().width());
        EXPECT_LE(onScreen(*label).maxX(), markFrame.minX());
        // A tap on the cross reaches the remove button.
        const kit::Point middle{markFrame.minX() + markFrame.width() / 2,
                                markFrame.minY() + markFrame.height() / 2};
        if (c.removable) {
            EXPECT_EQ(root->hitTest(middle), remove);
        }
    }
    // The language was set through a temporary object and outlasts it, so English is put back for
    // the tests that follow.
    Localization().setLanguage(LanguageCode::english);
}

TEST_F(MainSBViewControllerTest, TheWebViewPartsAreMadeOnFirstUse) {
    auto s = loadedScreen(sampleOrder());
    // Kept as a reference to the host's own pointer; the comparison with a second call shows that
    // the label is made once and then reused.
    auto& title = s->paymentWebViewHost().titleLabel();
    EXPECT_EQ(title, s->paymentWebViewHost().titleLabel());
    EXPECT_EQ(title->text(), localized("PAYMENT"));
    EXPECT_EQ(title->textAlignment(), kit::TextAlignment::center);
    EXPECT_EQ(title->numberOfLines(), 0);
    EXPECT_EQ(title->font().size(), 20);
    EXPECT_EQ(s->paymentWebViewHost().closeButton()->currentImage()->name(), "xmark");
    EXPECT_EQ(s->paymentWebViewHost().closeButton()->tintColor(), kit::Color::white());
    EXPECT_FALSE(s->paymentWebViewHost().header()->translatesAutoresizingMaskIntoConstraints());
}

TEST_F(MainSBViewControllerTest, TheFirstStepStartsTheCountdownOfTheMerchantsMinutes) {
    struct Case {
        std::optional<double> minutes;
        std::string first, next;
    };
    // Minutes may be fractions: 7.5 is 450 seconds, shown as 07:30, and 0.05 is 3 seconds. Without
    // a value the count is 15 minutes.
    const Case cases[] = {
        {7.5, "07:30 mins", "07:29 mins"},
        {std::nullopt, "15:00 mins", "14:59 mins"},
        {0.05, "00:03 mins", "00:02 mins"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        auto s = loadedScreen(sampleOrder());
        MerchantSettings settings;
        settings.timer = c.minutes;
        currentMerchantSettings = settings;
        s->showFirstStep();
        ASSERT_TRUE(s->timer);
        EXPECT_TRUE(s->timer->isTimerRunning());
        EXPECT_FALSE(s->stopwatchIcon.lock()->isHidden());
        EXPECT_EQ(s->stopwatchIcon.lock()->image()->name(), "stopwatch");
        kit::MainQueue::shared().runUntilIdle();
        // By the time the queue is idle the first tick has already replaced the full count, so the
        // label shows the second text; the first one serves here as the name of the case.
        EXPECT_EQ(text(s->timerLbl), c.next);
        // Stops this countdown and clears the settings, so that neither reaches into the next
        // case.
        s->reset();
    }
}

TEST_F(MainSBViewControllerTest, TheCountdownRunningOutShowsZero) {
    auto s = loadedScreen(sampleOrder());
    MerchantSettings settings;
    settings.timer = 0.05;  // three seconds
    currentMerchantSettings = settings;
    s->showFirstStep();
    // Ticks at 0, 1 and 2 seconds take the count from 3 to 0 and the finish is due at 3. Stopping
    // at 2.5 seconds keeps clear of both ticks, and the next second goes past the finish.
    kit::MainQueue::shared().runFor(2.5);
    EXPECT_EQ(text(s->timerLbl), "00:00 mins");
    EXPECT_TRUE(s->timer->isTimerRunning());
    kit::MainQueue::shared().runFor(1);
    EXPECT_FALSE(s->timer->isTimerRunning());
    EXPECT_EQ(text(s->timerLbl), "00:00 mins");
}

TEST_F(MainSBViewControllerTest, TheMerchantParameterLabelHidesUnlessTheSettingIsExactlyY) {
    // A value that is present and differs from "Y" hides the label, and the lower-case "y" counts
    // as different. An absent value leaves the label shown, so absent and "N" must not be treated
    // alike.
    const std::pair<std::optional<std::string>, bool> cases[] = {
        {"y", true},
        {"N", true},
        {"Y", false},
        {std::nullopt, false},
    };
    for (const auto& [value, hidden] : cases) {
        auto s = loadedScreen(sampleOrder());
        MerchantSettings settings;
        settings.displayMerchantParam = value;
        currentMerchantSettings = settings;
        s->showFirstStep();
        EXPECT_EQ(s->merchantParamDisplayedLbl.lock()->isHidden(), hidden) << value.value_or("(absent)");
        s->reset();
    }
    // The reset at the end of the last turn has cleared the merchant settings, so this new screen
    // starts its first step without them.
    auto s = loadedScreen(sampleOrder());
    s->showFirstStep();  // no settings at all
    EXPECT_FALSE(s->merchantParamDisplayedLbl.lock()->isHidden());
    // One layer, found by its name: showing the first step gives the bottom border its shadow
    // once.
    EXPECT_EQ(s->bottomBorder.lock()->sublayers().size(), 1u);
    EXPECT_EQ(s->bottomBorder.lock()->sublayers()[0].name, "topShadowLayer");
    s->reset();
}

TEST_F(MainSBViewControllerTest, TheOrdersPaymentTypeChoosesTheOption) {
    struct Case {
        std::optional<std::string> paymentType;
        std::vector<std::string> groups;  // payOpt of each row of the options list
        std::string selected;             // "" when the list of all options is shown
        std::string payTitleKey;
    };
    // Known types are matched after trimming, and both kinds of card lead to the same combined
    // code. An unknown type such as "cheque" leaves the choice open. With an absent type or
    // "all-upi", the one group in the reply is chosen: OPTWLT there, whatever the type's name
    // suggests. Of the routes listed here, Pay Later alone changes the button's title.
    const Case cases[] = {
        {" Credit Card ", {}, "OPTCRDC|OPTDBCRD", "PAY_NOW"},
        {"Debit Card", {}, "OPTCRDC|OPTDBCRD", "PAY_NOW"},
        {"netbanking", {}, "OPTNBK", "PAY_NOW"},
        {"Pay Later", {}, "OPTPL", "PROCEED_TO_PAY"},
        {"cheque", {}, "", "PAY_NOW"},
        {std::nullopt, {"OPTUPI"}, "OPTUPI", "PAY_NOW"},
        {"all-upi", {"OPTWLT"}, "OPTWLT", "PAY_NOW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paymentType.value_or("(absent)"));
        KorvantaOrder order = sampleOrder();
        order.paymentType = c.paymentType;
        auto s = loadedScreen(order);
        // Needed just for the cases whose choice depends on the groups on offer; the others are
        // decided by the payment type alone.
        if (!c.groups.empty()) answerOptions(*s, c.groups);
        // Another option chosen before, which the route replaces.
        s->paymentOptionSelected(std::string(optionCode::cashCard));
        s->routeByPaymentType();
        EXPECT_EQ(s->session().transaction().selectedPaymentOptn, c.selected);
        auto pay = s->payBtn.lock();
        EXPECT_EQ(pay->currentTitle(), localized(c.payTitleKey));
        // The button stays disabled and faded even when the route has chosen an option, because
        // choosing the option does not yet supply the details to pay with.
        EXPECT_FALSE(pay->isEnabled());
        EXPECT_EQ(pay->alpha(), 0.3);
    }
    // All options without a single group: the list of options, no choice made.
    KorvantaOrder all = sampleOrder();
    all.paymentType = "ALL";
    auto s = loadedScreen(all);
    // Two groups leave nothing to choose automatically, unlike the single group in the last two
    // cases of the table.
    answerOptions(*s, {"OPTNBK", "OPTWLT"});
    s->paymentOptionSelected(std::string(optionCode::cashCard));
    s->routeByPaymentType();
    EXPECT_EQ(s->session().transaction().selectedPaymentOptn, "");
    EXPECT_EQ(s->stepHost().currentStep(), 7);
}

TEST_F(MainSBViewControllerTest, LoginComesFirstOnlyForOneClickMerchantsWithoutFeesOrMandates) {
    struct Case {
        std::optional<std::string> oneClick, allowSI;
        bool chargeToCustomer;
        bool login;
    };
    // Login needs one-click set to "y" in either case, and neither of two obstacles: standing
    // instructions allowed, or the fee charged to the customer. The third and fourth cases each
    // add one obstacle to a merchant who would otherwise get the login. An absent one-click
    // setting counts as no.
    const Case cases[] = {
        {"y", std::nullopt, false, true},  {"Y", "n", false, true},
        {"Y", "y", false, false},          {"Y", std::nullopt, true, false},
        {"N", std::nullopt, false, false}, {std::nullopt, std::nullopt, false, false},
    };
    EXPECT_FALSE(loadedScreen(sampleOrder())->shouldShowLogin());  // no settings
    // A checkout takes the merchant's values once: each case is a checkout of its own.
    for (const auto& c : cases) {
        auto s = loadedScreen(sampleOrder());
        MerchantSettings settings;
        settings.setting_one_click = c.oneClick;
        settings.allowSI = c.allowSI;
        settings.settingFeeCharged = c.chargeToCustomer ? "customer" : "merchant";
        // The limits lie on either side of the sample order's 100.00, so the amount is within
        // range in every case and the login question alone decides the outcome.
        settings.minTransactionAmt = "1";
        settings.maxTransactionAmt = "100000";
        // Goes through the reply handler instead of setting the module's value, because the fee
        // setting has to be taken into the session before the login question is asked.
        s->checkoutStart().handleMerchantSettings(true, settings, "");
        EXPECT_EQ(s->shouldShowLogin(), c.login)
            << c.oneClick.value_or("-") << " " << c.allowSI.value_or("-");
    }
}

TEST_F(MainSBViewControllerTest, ResetClearsTheModuleStateOnceAndStopsTheCountdownSilently) {
    auto s = loadedScreen(sampleOrder());
    currentMerchantSettings = MerchantSettings{};
    oneClickCustomer = VerifyOneClickModel{};
    s->showFirstStep();
    // A reference of the test's own, since the reset drops the screen's; without it the stopped
    // timer could not be asked whether it still runs.
    auto timer = s->timer;
    ASSERT_TRUE(timer && timer->isTimerRunning());
    kit::MainQueue::shared().runUntilIdle();
    // Read after the first tick has been handled, so that nothing already posted can change the
    // label between here and the reset.
    const std::string shown = text(s->timerLbl);

    s->reset();
    EXPECT_FALSE(currentOrder());
    EXPECT_FALSE(currentMerchantSettings);
    EXPECT_FALSE(oneClickCustomer);
    EXPECT_FALSE(s->timer);
    EXPECT_FALSE(timer->isTimerRunning());
    EXPECT_TRUE(kit::Application::shared().activeBackgroundTasks().empty());
    // Longer than the 900 seconds that settings without a timer give, so a countdown that was
    // still alive would have shown not just ticks but its finish.
    kit::MainQueue::shared().runFor(2000);
    EXPECT_EQ(text(s->timerLbl), shown);  // no more ticks, no finish

    s->reset();                                        // harmless a second time
    // The session is separate from the module-wide state: the order is gone there, but the screen
    // can still read the amount it copied on loading.
    EXPECT_EQ(s->session().order().amount, "100.00");  // the screen's own values stay
}

TEST_F(MainSBViewControllerTest, TheResultOfAGatewayOutcomeCarriesItsCodeDataAndMessage) {
    struct Case {
        const char* name;
        nlohmann::json input, expected;
    };
    // The number 0 means success and drops the message; any other code shown here keeps it as
    // statusMessage. The text "0" is passed on as text and does not count as success, so it
    // carries a message too. Missing entries are filled with empty text. An input with encResp
    // skips this mapping altogether.
    const Case cases[] = {
        {"code 0",
         {{"code", 0}, {"data", {{"a", 1}}}, {"messageDesc", "ok"}},
         {{"statusCode", 0}, {"data", {{"a", 1}}}}},
        {"code 1",
         {{"code", 1}, {"data", "x"}, {"messageDesc", "failed"}},
         {{"statusCode", 1}, {"data", "x"}, {"statusMessage", "failed"}}},
        {"code as text", {{"code", "0"}}, {{"statusCode", "0"}, {"data", ""}, {"statusMessage", ""}}},
        {"empty", nlohmann::json::object(), {{"statusCode", ""}, {"data", ""}, {"statusMessage", ""}}},
        // The final page's encrypted response goes to the host as it is.
        {"return marker", {{"encResp", "ab12"}}, {{"encResp", "ab12"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a host of its own, so the number of responses checked below counts this
        // case alone.
        auto host = std::make_shared<testing::RecordingHost>();
        auto vc = std::make_shared<KorvantaViewController>(sampleOrder(), host);
        vc->loadViewIfNeeded();
        vc->mainSBVC->finishWithResult(c.input);
        // The queue is drained before counting, so that a second response posted late would be
        // noticed as well.
        kit::MainQueue::shared().runUntilIdle();
        ASSERT_EQ(host->responses.size(), 1u);
        EXPECT_EQ(host->responses[0], c.expected);
    }
}

TEST_F(MainSBViewControllerTest, FailuresCarryTheirStatusCodes) {
    // The kind of failure decides the statusCode given to the host, while the message passes
    // through unchanged. Hosts can tell failures apart by these numbers, so changing one changes
    // what they see.
    const std::pair<MainSBViewController::FailureKind, int> cases[] = {
        {MainSBViewController::FailureKind::failedRequest, 104},
        {MainSBViewController::FailureKind::missingParameter, 105},
        {MainSBViewController::FailureKind::invalidParameter, 106},
    };
    for (const auto& [kind, status] : cases) {
        auto host = std::make_shared<testing::RecordingHost>();
        auto vc = std::make_shared<KorvantaViewController>(sampleOrder(), host);
        vc->loadViewIfNeeded();
        // Holds the screen on its own account, so that it can still be asked whether it has ended,
        // whatever the controller does with it afterwards.
        auto screen = vc->mainSBVC;
        screen->finishWithError(kind, "why");
        EXPECT_TRUE(screen->hasEnded());
        // Checked before the queue is pumped: the order is cleared within the call itself and does
        // not wait for the host to be told.
        EXPECT_FALSE(currentOrder());
        kit::MainQueue::shared().runUntilIdle();
        ASSERT_EQ(host->responses.size(), 1u);
        EXPECT_EQ(host->responses[0], (nlohmann::json{{"statusCode", status}, {"statusMessage", "why"}}));
    }
    // A screen with no embedding controller drops its result but still resets.
    auto lone = loadedScreen(sampleOrder());
    // Nobody has set a delegate on this screen, so the result has nowhere to go; clearing the
    // module's state must not depend on there being a receiver.
    lone->finishWithError(MainSBViewController::FailureKind::invalidParameter, "x");
    EXPECT_FALSE(currentOrder());
}

}  // namespace
}  // namespace korvanta
