// Step hosting on the checkout screen, driven as a customer would: the step screens stacked in the
// container, the header that follows the step in front, the back button, the close button with its
// cancel question, the sheets that go with everything else, and the language picker.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "Checkout/StartReplies.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/AlertController.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/CheckoutStart.h"
#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/InAppUPIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/HeldScreen.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/LanguageViewController.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

// Opens a checkout screen in a window, feeds it merchant settings and payment-option rows, and
// reads what a customer would see: the steps in the container, the title, and the back, account
// and pay buttons. A step has a number from 1 to 22, and its view carries that number plus 200 as
// its tag; the last tag in the container is the step in front. The current order and merchant
// settings live outside the screen, so a test sets them before the action that reads them. Sheets
// slide on the main queue, so tests let it run before they check that a sheet has gone. The tests
// of the close button's requests use a derived fixture with a running gateway.
struct PayState {
    // The localization key of the button's text, or "(other)" when the text matches none of the
    // keys that pay() tries.
    std::string titleKey;
    bool enabled;
};

class StepHostingTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        CustomFontRegistrar::registerBundledFonts();
    }
    void TearDown() override {
        // The overlay and the stored language are not members of the fixture, so a test that ended
        // in Hindi or under an overlay would pass that on to the next one.
        LoadingOverlay::shared().hideOverlay();
        Localization().setLanguage(LanguageCode::english);
        CheckoutFixture::TearDown();
    }

    // The checkout screen as the key window's root, its view loaded, for `order`.
    std::shared_ptr<MainSBViewController> open(KorvantaOrder order) {
        // The order goes in first, since the screen is made without being handed one.
        setCurrentOrder(order);
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        // The helpers below lock the screen's outlets, which need a loaded view. A second call
        // replaces the screen, so a loop can start a new checkout in each pass.
        screen->loadViewIfNeeded();
        return screen;
    }
    static KorvantaOrder orderOfType(std::string paymentType) {
        KorvantaOrder order = sampleOrder();
        order.paymentType = std::move(paymentType);
        return order;
    }
    // The gateway's payment-options rows, handled as the start-up handles them: the lists fill and the
    // first step shows.
    void answerOptions(std::vector<UpdatedPaymentOptions> rows,
                       const std::optional<PaymentOptions>& payload = std::nullopt) {
        // Calls the handler directly, without a request. Unlike testing::replyOptions(), it leaves
        // the first step standing in the container.
        screen->checkoutStart().handlePaymentOptions(
            true, std::move(rows), payload, MainModel::shared().optionCode(currentPaymentTypeName()), "");
    }
    // `code` may join two option codes with a bar, as in "OPTCRDC|OPTDBCRD"; together they are one
    // row and one choice.
    static UpdatedPaymentOptions row(std::string code) {
        UpdatedPaymentOptions r;
        r.payOpt = std::move(code);
        return r;
    }
    // An argument left out stays absent in the settings and does not turn into "N".
    static MerchantSettings settings(std::optional<std::string> billing, std::optional<std::string> shipping,
                                     std::optional<std::string> oneClick = std::nullopt) {
        MerchantSettings s;
        s.settingBillingAddr = std::move(billing);
        s.settingShippingAddr = std::move(shipping);
        s.setting_one_click = std::move(oneClick);
        return s;
    }

    // Tags of the views in the container, bottom first.
    std::vector<int> stack() const {
        std::vector<int> tags;
        // The outlet is weak, so the locked pointer keeps the container alive while its subviews
        // are read.
        const auto container = screen->containerView.lock();
        for (const auto& v : container->subviews()) tags.push_back(v->tag());
        return tags;
    }
    std::string title() const { return screen->titleLbl.lock()->text(); }
    bool backHidden() const { return screen->backBtnV.lock()->isHidden(); }
    bool accountHidden() const { return screen->accountBtnV.lock()->isHidden(); }
    // Works back from the text on the button to its key by trying each key in the language now in
    // force, so callers can compare keys whatever the language.
    PayState pay() const {
        auto button = screen->payBtn.lock();
        for (const char* key : {"PROCEED", "VERIFY", "PAY_NOW", "PROCEED_TO_PAY"})
            if (button->title(kit::ControlState::normal) == localized(key)) {
                // The button's look has to agree with its state each time it is read: opaque when
                // enabled, faded to 0.3 when not.
                EXPECT_DOUBLE_EQ(button->alpha(), button->isEnabled() ? 1.0 : 0.3);
                return {key, button->isEnabled()};
            }
        return {"(other)", button->isEnabled()};
    }
    // tap() returns false when the button cannot be reached, for example under a sheet, so a back
    // step that never happened fails here and not in a later check.
    void tapBack() { EXPECT_TRUE(screen->backBtn.lock()->tap()); }
    bool tapPay() { return screen->payBtn.lock()->tap(); }
    // Null when the controller in front is not an alert, which is also how a test sees that the
    // question has gone.
    std::shared_ptr<kit::AlertController> frontAlert() const {
        return std::dynamic_pointer_cast<kit::AlertController>(
            kit::Window::keyWindow()->topMostViewController());
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
};

TEST_F(StepHostingTest, AViewTagNamesAStepOnlyFrom200To222) {
    // The step is the tag minus 200, so 214 gives 14. Zero means no step, and covers 200 itself
    // and everything outside the range.
    const std::pair<int, int> cases[] = {{0, 0},    {199, 0}, {200, 0}, {201, 1}, {214, 14},
                                         {222, 22}, {223, 0}, {-5, 0},  {1000, 0}};
    for (auto [tag, step] : cases) EXPECT_EQ(StepHost::stepForTag(tag), step) << tag;

    open(sampleOrder());
    EXPECT_EQ(screen->stepHost().currentStep(), 0);
    // A bare view that no flow made counts as a step by its tag alone.
    auto foreign = std::make_shared<kit::View>();
    foreign->setTag(209);
    screen->stepHost().embedStepScreen(foreign);
    EXPECT_EQ(screen->stepHost().currentStep(), 9);
    // With a tag outside the range in front, the answer is 0 although step 9 still lies beneath:
    // the host looks at the front view and does not search further down.
    auto stray = std::make_shared<kit::View>();
    stray->setTag(223);
    screen->stepHost().embedStepScreen(stray);
    EXPECT_EQ(screen->stepHost().currentStep(), 0);
}

TEST_F(StepHostingTest, EachOptionPutsItsScreenOverTheListAndBackUncoversTheList) {
    struct Case {
        std::string code;
        int tag;
        // Decides whether the vault is switched on and lists a card before the choice. The same
        // option code then leads to the saved cards, 208, instead of card entry, 209.
        bool savedCards;
        std::string titleKey;  // empty: the UPI logo stands in for the title
        PayState payAfterChoice;
    };
    // Each mode opens with the pay button off, and pay later alone changes its text.
    const Case cases[] = {
        {"OPTCRDC|OPTDBCRD", 209, false, "CARD", {"PAY_NOW", false}},
        {"OPTCRDC|OPTDBCRD", 208, true, "CARD", {"PAY_NOW", false}},
        {"OPTNBK", 213, false, "NETBANKING", {"PAY_NOW", false}},
        {"OPTNEFT", 216, false, "NEFT_RTGS", {"PAY_NOW", false}},
        {"OPTUPI", 214, false, "", {"PAY_NOW", false}},
        {"OPTWLT", 215, false, "WALLET", {"PAY_NOW", false}},
        {"OPTPL", 217, false, "PAYLATER", {"PROCEED_TO_PAY", false}},
        {"OPTEMI", 210, false, "EMI", {"PAY_NOW", false}},
        {"OPTBQR", 219, false, "BHARATQR", {"PAY_NOW", false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + (c.savedCards ? " with saved cards" : ""));
        open(orderOfType("all"));
        std::optional<PaymentOptions> vault;
        if (c.savedCards) {
            // The merchant keeps cards, and the options reply lists one of the customer's.
            MerchantSettings vaultOn;
            vaultOn.settingVault = "Y";
            // The settings come before the options reply, so the vault is already on when the card
            // arrives.
            testing::replySettings(*screen, vaultOn);
            vault = testing::vaultListing({testing::savedVisaCard()});
        }
        // Two rows keep the option list as the first step, where a single row would lead straight
        // into its mode. The code chosen next need not be among the rows.
        answerOptions({row("OPTCRDC|OPTDBCRD"), row("OPTNBK")}, vault);
        screen->paymentOptionSelected(c.code);

        EXPECT_EQ(stack(), (std::vector<int>{207, c.tag}));
        EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, c.code);
        EXPECT_FALSE(backHidden());  // two options to go back to
        // Title and logo exclude each other: exactly one of them is visible for any mode.
        EXPECT_EQ(screen->titleLbl.lock()->isHidden(), c.titleKey.empty());
        EXPECT_EQ(screen->upiTitleImageV.lock()->isHidden(), !c.titleKey.empty());
        if (c.titleKey.empty()) {  // the bundle's UPI logo, drawn in the tint colour
            auto logo = screen->upiTitleImageV.lock();
            ASSERT_TRUE(logo->image());
            EXPECT_FALSE(logo->image()->isEmpty());
            EXPECT_TRUE(logo->drawsTemplate());
        }
        if (!c.titleKey.empty()) {
            EXPECT_EQ(title(), localized(c.titleKey));
        }
        EXPECT_EQ(pay().titleKey, c.payAfterChoice.titleKey);
        EXPECT_EQ(pay().enabled, c.payAfterChoice.enabled);

        // Figures as a charge answer leaves them.
        screen->setNetAmount({{"netAmt", "99.00"}});
        // The figure may reach the session on a later turn, so the queue runs until it is there or
        // hangSeconds have passed. The details can still be absent at first, hence the test before
        // at().
        ASSERT_TRUE(kit::MainQueue::shared().runUntil(
            [&] {
                return screen->session().viewDetailsDict() &&
                       screen->session().viewDetailsDict()->at("netAmt") == "99.00";
            },
            testing::hangSeconds));
        tapBack();
        EXPECT_EQ(stack(), std::vector<int>{207});
        EXPECT_EQ(title(), localized("PAYMENT_OPTIONS"));
        EXPECT_FALSE(screen->titleLbl.lock()->isHidden());
        EXPECT_TRUE(screen->upiTitleImageV.lock()->isHidden());
        EXPECT_TRUE(backHidden());
        // Going back clears the choice itself, not just the screen that showed it.
        EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, "");
        // The 99.00 set above must not stay with the order once its mode is left, or the next mode
        // would start from the wrong figure.
        EXPECT_EQ(screen->session().viewDetailsDict()->at("netAmt"), "100.00");  // fees reset
        EXPECT_EQ(pay().titleKey, "PAY_NOW");
        EXPECT_FALSE(pay().enabled);
        // Only the saved-card screen outlives its step, without its view.
        EXPECT_FALSE(screen->cardFlow().cardVC || screen->netBankingFlow().netBankingVC ||
                     screen->upiFlow().upiVC || screen->walletFlow().walletVC ||
                     screen->walletFlow().payLaterVC || screen->emiFlow().emiVC ||
                     screen->bharatQRFlow().bharatQRVC);
        // The holder is filled only in the pass that opened the saved cards; in the other passes
        // it was never set.
        EXPECT_EQ(static_cast<bool>(screen->cardFlow().savedCardVC), c.savedCards);
        if (screen->cardFlow().savedCardVC) {
            EXPECT_FALSE(screen->cardFlow().savedCardVC->isViewLoaded());
        }
        // The list's step is still in the container, so its controller has to be held as well.
        ASSERT_TRUE(screen->paymentOptionVC);
    }
}

TEST_F(StepHostingTest, AnOptionWithoutAScreenChangesOnlyTheChoiceAndItsValues) {
    struct Case {
        std::string code;
        std::string cardType, payOption;  // "-": left as the earlier choice set them
    };
    // The first two codes set a card type and pay option although they open no screen; the others
    // leave both alone. "OPTCRDC" by itself is among these, because card entry answers to the
    // joined code "OPTCRDC|OPTDBCRD".
    const Case cases[] = {
        {"OPTCASHC", "CASHC", "OPTCASHC"},
        {"OPTMOBP", "MOBP", "OPTMOBP"},
        {"OPTPTM", "-", "-"},
        {"OPTIVRS", "-", "-"},
        {"OPTCRDC", "-", "-"},
        {"ALL", "-", "-"},
        {"", "-", "-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        open(orderOfType("all"));
        // An earlier choice, UPI, has set values of its own; its screen went when the customer left it.
        screen->paymentOptionSelected("OPTUPI");
        // Removing the screens empties the container but keeps the values of the choice, as the
        // two assertions below confirm.
        screen->removeAllChildScreens();
        // A copy, because the next choice changes the session's own values.
        const TransactionValues earlier = screen->session().transaction();
        ASSERT_EQ(earlier.cardType, "UPI");
        ASSERT_EQ(earlier.payOption, "OPTUPI");
        screen->paymentOptionSelected(c.code);
        EXPECT_TRUE(stack().empty());
        // The code is stored as given, even when it is empty or leads nowhere.
        EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, c.code);
        EXPECT_EQ(screen->session().transaction().cardType,
                  c.cardType == "-" ? earlier.cardType : c.cardType);
        EXPECT_EQ(screen->session().transaction().payOption,
                  c.payOption == "-" ? earlier.payOption : c.payOption);
        EXPECT_EQ(pay().titleKey, "PAY_NOW");
        EXPECT_FALSE(pay().enabled);
    }
}

// Each step brought to the front by its showing routine.
using ShowStep = std::function<void(MainSBViewController&)>;
// The tests that walk checkoutSteps() look each step up here and fail when it is missing, so a new
// step needs an entry, and also a case in the header test.
const std::map<CheckoutStep, ShowStep>& showingRoutines() {
    using S = CheckoutStep;
    // Built on the first call and shared afterwards; the lambdas hold no state, since each gets
    // its screen as an argument.
    static const std::map<CheckoutStep, ShowStep> routines = {
        {S::login, [](auto& s) { s.signInFlow().showLogin(); }},
        {S::otp, [](auto& s) { s.signInFlow().showOTP(OTPType::mobile, "9876543210", "+91", ""); }},
        {S::billingAddressList, [](auto& s) { s.addressListFlow().showBillingAddressList(); }},
        {S::shippingAddressList, [](auto& s) { s.addressListFlow().showShippingAddressList(); }},
        {S::billingForm, [](auto& s) { s.customerDetailsFlow().showBillingInfo(); }},
        {S::shippingForm, [](auto& s) { s.customerDetailsFlow().showShippingInfo(); }},
        {S::paymentOptions, [](auto& s) { s.showPaymentOptions(); }},
        {S::savedCards, [](auto& s) { s.cardFlow().showSavedCards(); }},
        {S::card, [](auto& s) { s.cardFlow().showCard(); }},
        {S::emi, [](auto& s) { s.emiFlow().showEMI(); }},
        {S::emiPlans, [](auto& s) { s.emiFlow().showEMIPlans(std::nullopt, false, std::nullopt); }},
        {S::emiCard, [](auto& s) { s.emiFlow().showEMICard(); }},
        {S::netBanking, [](auto& s) { s.netBankingFlow().showNetBanking(false); }},
        {S::upi, [](auto& s) { s.upiFlow().showUPI(); }},
        {S::wallet, [](auto& s) { s.walletFlow().showWallet(); }},
        {S::neftRTGS, [](auto& s) { s.netBankingFlow().showNetBanking(true); }},
        {S::payLater, [](auto& s) { s.walletFlow().showPayLater(); }},
        {S::payLaterOTP, [](auto& s) { s.walletFlow().showPayLaterOTP(); }},
        {S::bharatQR, [](auto& s) { s.bharatQRFlow().showBharatQR(); }},
        {S::gstDetails, [](auto& s) { s.customerDetailsFlow().showGSTDetails(); }},
        {S::bankList, [](auto& s) { s.netBankingFlow().showNetBankingBankList(); }},
        {S::inAppUPIBankList,
         [](auto& s) {
             // This step is put together by hand: the controller goes into the flow's holder, its
             // view gets the tag of step 22, and the host embeds it. Without the holder,
             // heldStepScreen() would have nothing to return for this step.
             s.inAppUPIFlow().quivoUPISelectBankVC = std::make_shared<QuivoUPIBankListController>();
             s.inAppUPIFlow().quivoUPISelectBankVC->view()->setTag(222);
             s.stepHost().embedStepScreen(s.inAppUPIFlow().quivoUPISelectBankVC->view());
         }},
    };
    return routines;
}

// What the checkout must have been told before a step's showing routine has something to show: the
// saved cards list the vault's cards, which come with the payment options (an empty list would give
// way to card entry). The steps the options reply shows first are taken down again.
void prepareFor(CheckoutStep step, MainSBViewController& s) {
    // replyOptions() leaves the container empty, so the stack checks that follow see only what the
    // test itself shows. The other steps need no preparation.
    if (step == CheckoutStep::savedCards)
        testing::replyOptions(s, {testing::creditCardRow()},
                              testing::vaultListing({testing::savedVisaCard()}));
}

TEST_F(StepHostingTest, TheHeaderFollowsEveryStepInFront) {
    struct Case {
        int tag;
        std::string titleKey;  // "-": the update leaves the title as it was ("earlier")
        bool backHidden;
        bool accountHidden;
        std::optional<PayState> payState;  // absent: not asserted
    };
    using S = CheckoutStep;
    // A single payment type, so the back button starts hidden on every payment step.
    const std::map<CheckoutStep, Case> cases = {
        // The login screen decides PROCEED: off while the fields hold no number and address.
        {S::login, {201, "CUSTOMER_INFO", true, true, PayState{"PROCEED", false}}},
        {S::otp, {202, "-", false, true, PayState{"VERIFY", false}}},
        {S::billingForm, {205, "BILLING", true, true, PayState{"PROCEED", true}}},
        {S::shippingForm, {206, "SHIPPING", false, true, PayState{"PROCEED", true}}},
        {S::gstDetails, {220, "GST_INFO", false, true, PayState{"PROCEED", false}}},
        {S::billingAddressList, {203, "ADDRESSES", true, true, std::nullopt}},
        {S::shippingAddressList, {204, "SHIPPING_INFORMATION", false, true, std::nullopt}},
        {S::paymentOptions, {207, "PAYMENT_OPTIONS", true, false, PayState{"PAY_NOW", false}}},
        {S::card, {209, "CARD", true, false, PayState{"PAY_NOW", false}}},
        {S::savedCards, {208, "CARD", true, false, std::nullopt}},
        {S::emi, {210, "EMI", true, false, PayState{"PAY_NOW", false}}},
        {S::emiPlans, {211, "EMI", false, false, PayState{"PAY_NOW", false}}},
        {S::emiCard, {212, "EMI", false, false, PayState{"PAY_NOW", false}}},
        {S::netBanking, {213, "NETBANKING", true, false, std::nullopt}},
        {S::upi, {214, "-", true, false, std::nullopt}},  // the UPI logo in place of the title
        {S::wallet, {215, "WALLET", true, false, std::nullopt}},
        {S::neftRTGS, {216, "NEFT_RTGS", true, false, std::nullopt}},
        {S::payLater, {217, "PAYLATER", true, false, std::nullopt}},
        {S::payLaterOTP, {218, "-", true, false, std::nullopt}},
        {S::bharatQR, {219, "BHARATQR", true, false, std::nullopt}},
        {S::bankList, {221, "NETBANKING", true, false, std::nullopt}},
        {S::inAppUPIBankList, {222, "CHOOSE_YOUR_BANK", false, false, std::nullopt}},
    };
    // Goes through the checkout's own rules and not through the cases above, so a step without a
    // case fails instead of going untested.
    for (const StepRule& rule : checkoutSteps()) {
        const int step = static_cast<int>(rule.step);
        SCOPED_TRACE("step " + std::to_string(step));
        const auto c = cases.find(rule.step);
        const auto show = showingRoutines().find(rule.step);
        ASSERT_TRUE(c != cases.end() && show != showingRoutines().end()) << "no case for the step";
        open(orderOfType("card"));
        prepareFor(rule.step, *screen);
        // Assigned directly rather than through replySettings(), which would also set off a
        // request for the payment options.
        currentMerchantSettings = settings("Y", "Y");  // billing on, no login flow
        show->second(*screen);
        // Wipes the title that showing the step may have set. What is read next then comes from
        // the update alone, and "earlier" survives only where the update leaves the title be.
        screen->titleLbl.lock()->setText("earlier");
        screen->updateHeaderForCurrentStep();
        EXPECT_EQ(stack().back(), c->second.tag);
        EXPECT_EQ(title(), c->second.titleKey == "-" ? "earlier" : localized(c->second.titleKey));
        // UPI is the one step that hides the title and shows its logo.
        EXPECT_EQ(screen->titleLbl.lock()->isHidden(), rule.step == S::upi);
        EXPECT_EQ(screen->upiTitleImageV.lock()->isHidden(), rule.step != S::upi);
        EXPECT_EQ(backHidden(), c->second.backHidden);
        EXPECT_EQ(accountHidden(), c->second.accountHidden);
        // For the remaining steps the table makes no statement about the pay button, so it is not
        // checked.
        if (c->second.payState) {
            EXPECT_EQ(pay().titleKey, c->second.payState->titleKey);
            EXPECT_EQ(pay().enabled, c->second.payState->enabled);
        }
    }
}

TEST_F(StepHostingTest, RemovingAStepTakesItsScreenAloneAndReleasesItsHolder) {
    for (const StepRule& rule : checkoutSteps()) {
        const int step = static_cast<int>(rule.step);
        SCOPED_TRACE("step " + std::to_string(step));
        const auto show = showingRoutines().find(rule.step);
        ASSERT_TRUE(show != showingRoutines().end()) << "no showing routine for the step";
        open(orderOfType("all"));
        prepareFor(rule.step, *screen);
        currentMerchantSettings = settings("Y", "Y", "Y");
        auto below = std::make_shared<kit::View>();
        // The view below needs a step tag that differs from the step under test: login is 201 and
        // so gets 202 beneath it, all others get 201. With equal tags the check could not tell
        // which of the two was removed.
        below->setTag(rule.step == CheckoutStep::login ? 202 : 201);
        screen->stepHost().embedStepScreen(below);
        show->second(*screen);
        // Finds the controller through the step's own holder, which ties the view in the container
        // to the flow that owns it.
        auto held = screen->heldStepScreen(rule.step);
        ASSERT_TRUE(held);
        ASSERT_EQ(stack(), (std::vector<int>{below->tag(), 200 + step}));
        // The view in front has to be the held screen's own, not merely one with the right tag.
        EXPECT_EQ(held->view(), screen->containerView.lock()->subviews().back());

        // Takes the step number, not the view tag: 9 here stands for the view tagged 209.
        screen->stepHost().removeStep(step);
        EXPECT_EQ(stack(), std::vector<int>{below->tag()});
        if (rule.step == CheckoutStep::savedCards) {
            // The saved cards keep their screen, without its view.
            EXPECT_EQ(screen->heldStepScreen(rule.step), held);
            // The kept controller has given up its view, so showing the saved cards again has to
            // load a new one.
            EXPECT_FALSE(held->isViewLoaded());
        } else {
            EXPECT_FALSE(screen->heldStepScreen(rule.step));
        }
    }
}

TEST_F(StepHostingTest, TheBackButtonOfTheDataStepsFollowsTheLoginFlowAndTheBillingSetting) {
    struct Case {
        std::optional<std::string> billing;
        std::optional<std::string> oneClick;
        // The shipping flag serves both the shipping form and the shipping list; the billing list
        // has a flag of its own.
        bool billingBackHidden, shippingBackHidden, gstBackHidden, listBackHidden;
    };
    // The billing form and billing list lead back only in the login flow, the shipping steps when
    // there is a login flow or billing is on, and the GST step only when billing is on. In the
    // third case, login without billing, just the GST button is hidden. Both settings are read
    // without regard to case.
    const Case cases[] = {
        {"Y", std::nullopt, true, false, false, true},
        {"y", "Y", false, false, false, false},
        {"N", "y", false, false, true, false},
        {std::nullopt, std::nullopt, true, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.billing.value_or("(none)") + "/" + c.oneClick.value_or("(none)"));
        open(sampleOrder());
        currentMerchantSettings = settings(c.billing, "Y", c.oneClick);
        // The steps pile up on one screen without being removed, so the button has to follow the
        // step in front and not what lies beneath it.
        const std::pair<std::function<void()>, bool> steps[] = {
            {[&] { screen->customerDetailsFlow().showBillingInfo(); }, c.billingBackHidden},
            {[&] { screen->customerDetailsFlow().showShippingInfo(); }, c.shippingBackHidden},
            {[&] { screen->customerDetailsFlow().showGSTDetails(); }, c.gstBackHidden},
            {[&] { screen->addressListFlow().showShippingAddressList(); }, c.shippingBackHidden},
            {[&] { screen->addressListFlow().showBillingAddressList(); }, c.listBackHidden},
        };
        // Read once as the step appears and once after an explicit update, so that the two ways of
        // setting the button cannot drift apart.
        for (const auto& [show, hidden] : steps) {
            show();
            EXPECT_EQ(backHidden(), hidden) << "as shown, step " << screen->stepHost().currentStep();
            screen->updateHeaderForCurrentStep();
            EXPECT_EQ(backHidden(), hidden) << "after the update, step " << screen->stepHost().currentStep();
        }
    }
}

TEST_F(StepHostingTest, WithEveryTypeTheBackButtonShowsOnModeScreensOnlyWhenThereIsAChoice) {
    const std::pair<const char*, int> modes[] = {{"OPTNBK", 213}, {"OPTWLT", 215}, {"OPTUPI", 214}};
    // With two rows both carry the same code: the number of rows decides whether there is a
    // choice, not whether they differ.
    for (size_t rows : {1u, 2u}) {
        for (const auto& [code, tag] : modes) {
            SCOPED_TRACE(std::string(code) + " with rows " + std::to_string(rows));
            open(orderOfType("All"));
            // One row: the options reply itself leads to the mode.
            answerOptions(std::vector<UpdatedPaymentOptions>(rows, row(code)));
            // With two rows the reply stops at the option list, so the mode still has to be
            // chosen.
            if (rows > 1) screen->paymentOptionSelected(code);
            EXPECT_EQ(stack().back(), tag);
            EXPECT_EQ(backHidden(), rows == 1);
        }
        // The EMI plan and EMI card steps always offer the way back.
        screen->emiFlow().showEMIPlans(std::nullopt, true, std::nullopt);
        // These steps lie over the mode screen left by the last pass, so the way back is there
        // even with a single row, where that mode itself had none.
        screen->updateHeaderForCurrentStep();
        EXPECT_FALSE(backHidden());
        // The second argument of showEMIPlans() ends up in this field.
        EXPECT_TRUE(screen->emiFlow().emiPlanVC->isPaymentOptionCard);
        screen->emiFlow().showEMICard();
        screen->updateHeaderForCurrentStep();
        EXPECT_FALSE(backHidden());
    }
}

TEST_F(StepHostingTest, BackRemovesOnlyTheScreenInFrontAndTheScreensBelowComeBack) {
    open(orderOfType("all"));
    currentMerchantSettings = settings("Y", "Y", "Y");
    // An earlier pass through the address lists: the customer chose a billing and a shipping address,
    // each added on the address sheet, and went on to the payment options.
    screen->addressListFlow().showBillingAddressList();
    CustomerDTO billingAddress;
    billingAddress.customerName = "Asha";
    screen->addressListFlow().addBillingAddress(billingAddress);
    // With a billing address in place, the pay button moves on to the shipping list, because the
    // shipping setting is on.
    EXPECT_TRUE(tapPay());
    ASSERT_TRUE(screen->addressListFlow().shippingAddressListVC);
    CustomerAddressList shippingAddress;
    shippingAddress.addrCustomerName = "Asha";
    screen->addressListFlow().addShippingAddress(shippingAddress);
    EXPECT_TRUE(tapPay());
    // Going on from the last address list clears both lists out of the container, and the payment
    // options stand alone.
    ASSERT_EQ(stack(), std::vector<int>{207});
    // The chosen addresses belong to the session, so they outlive the screens on which they were
    // chosen.
    ASSERT_TRUE(screen->session().customer().selectedBillingDTO &&
                screen->session().customer().selectedShippingDTO);
    // Back at the start of the login flow, the address lists come again.
    screen->removeAllChildScreens();
    screen->signInFlow().showLogin();
    // An email code needs neither telephone number nor country code, so both are empty.
    screen->signInFlow().showOTP(OTPType::email, "", "", "a@b.in");
    EXPECT_EQ(screen->signInFlow().otpVC->otpType, OTPType::email);
    EXPECT_TRUE(screen->signInFlow().otpVC->isFirstTimeOTPTriggred);
    EXPECT_EQ(screen->signInFlow().otpVC->emailId, "a@b.in");
    screen->addressListFlow().showBillingAddressList();
    screen->addressListFlow().showShippingAddressList();
    // Showing a step stacks it on the earlier ones instead of replacing them, and that is what the
    // back button relies on.
    EXPECT_EQ(stack(), (std::vector<int>{201, 202, 203, 204}));

    tapBack();
    EXPECT_EQ(stack(), (std::vector<int>{201, 202, 203}));
    // Leaving an address list also drops the address chosen on it. The billing address stays until
    // its own list is left.
    EXPECT_FALSE(screen->addressListFlow().shippingAddressListVC ||
                 screen->session().customer().selectedShippingDTO);
    EXPECT_TRUE(screen->session().customer().selectedBillingDTO);
    EXPECT_EQ(title(), localized("ADDRESSES"));
    EXPECT_FALSE(backHidden());  // the login flow leads back

    tapBack();
    // Now the billing choice goes the same way, so neither address is carried into a new pass
    // through the lists.
    EXPECT_FALSE(screen->addressListFlow().billingAddressListVC ||
                 screen->session().customer().selectedBillingDTO);
    EXPECT_EQ(stack(), (std::vector<int>{201, 202}));
    EXPECT_FALSE(backHidden());
    EXPECT_TRUE(accountHidden());

    tapBack();
    EXPECT_EQ(stack(), std::vector<int>{201});
    EXPECT_EQ(title(), localized("CUSTOMER_INFO"));
    // Login is the first step of its flow, so nothing is left to go back to.
    EXPECT_TRUE(backHidden());
    EXPECT_EQ(pay().titleKey, "PROCEED");
    // The login screen was covered all along and is still held, while the OTP screen above it has
    // been released.
    EXPECT_TRUE(screen->signInFlow().loginVC);
    EXPECT_FALSE(screen->signInFlow().otpVC);
}

TEST_F(StepHostingTest, BackOnAnEmptyContainerRebuildsTheFirstStepAfterLogin) {
    struct Case {
        std::optional<std::string> billing, shipping;
        std::vector<int> stackAfter;
    };
    // Billing comes before shipping, and shipping before the payment options: the first case has
    // both address settings on and shows only the billing form.
    const Case cases[] = {
        {"y", "Y", {205}},
        {"N", "y", {206}},
        {std::nullopt, std::nullopt, {207}},  // the route by payment type: two options to choose from
    };
    for (const auto& c : cases) {
        open(orderOfType("all"));
        // Two options to choose from; the list the reply shows first is taken down.
        testing::replyOptions(*screen, {row("OPTNBK"), row("OPTWLT")}, std::nullopt);
        // Assigned after the options reply, so the rows are already in place and this case's
        // settings alone decide which step comes first.
        currentMerchantSettings = settings(c.billing, c.shipping, "Y");
        screen->signInFlow().showAccount();
        // The account sheet covers the back button, so no finger reaches it: the action runs as the
        // button's own would.
        EXPECT_FALSE(screen->backBtn.lock()->tap());
        // The account sheet is not part of the container, so the back action finds no step in
        // front and starts over.
        screen->actionForBackBtn();
        EXPECT_EQ(stack(), c.stackAfter);
        // Everything went first: the account sheet slides down and goes when its slide ends.
        EXPECT_TRUE(screen->signInFlow().accountVC);
        // The sheet stays held until its slide is over; checked without this wait, the holder
        // would still be filled.
        kit::MainQueue::shared().runFor(0.3);
        EXPECT_FALSE(screen->signInFlow().accountVC);
    }
}

TEST_F(StepHostingTest, RemovingEverythingSlidesTheSheetsDownBeforeReleasingThem) {
    open(orderOfType("all"));
    screen->showPaymentOptions();
    screen->paymentOptionSelected("OPTUPI");
    screen->signInFlow().showAccount();
    // A reference of the test's own, so the sheet can still be examined after the flow has let go
    // of it.
    auto account = screen->signInFlow().accountVC;
    // Taken before the removal; the sheet's content ends up exactly this far down, just below the
    // lower edge.
    const double height = account->view()->frame().height();
    screen->actionForLanguageChange();
    ASSERT_TRUE(screen->languageVC);

    screen->removeAllChildScreens();
    EXPECT_TRUE(stack().empty());
    // The steps and the language picker are released at once; only the account sheet waits for its
    // slide.
    EXPECT_FALSE(screen->upiFlow().upiVC || screen->paymentOptionVC || screen->languageVC);
    // The frame holds its final position as soon as the slide begins, so it says nothing about
    // whether the slide has finished.
    EXPECT_DOUBLE_EQ(account->containerView.lock()->frame().origin.y, height);
    // 0.29 s and then 0.02 s more put the two looks just before and just after 0.3 s, which pins
    // down the moment of release.
    kit::MainQueue::shared().runFor(0.29);
    EXPECT_EQ(screen->signInFlow().accountVC, account);  // still held while it slides
    EXPECT_TRUE(account->view()->superview());
    kit::MainQueue::shared().runFor(0.02);
    EXPECT_FALSE(screen->signInFlow().accountVC);
    // The view leaves the screen together with the holder; left in place, it would go on covering
    // the buttons.
    EXPECT_FALSE(account->view()->superview());
}

TEST_F(StepHostingTest, StepNumbersOutsideTheRangeRemoveNothing) {
    open(orderOfType("all"));
    screen->showPaymentOptions();
    screen->paymentOptionSelected("OPTWLT");
    // One below the range, one just above it, and 200, which is the base of the view tags and not
    // a step number.
    for (int step : {-1, 23, 200}) screen->stepHost().removeStep(step);
    EXPECT_EQ(stack(), (std::vector<int>{207, 215}));
    // Removing a step that is not in front takes that one alone.
    screen->stepHost().removeStep(7);
    // Step 7 is the option list, tagged 207, which lay under the wallet.
    EXPECT_EQ(stack(), std::vector<int>{215});
    EXPECT_TRUE(screen->walletFlow().walletVC);
}

TEST_F(StepHostingTest, TheOffersSheetSlidesInsideInDialogModeAndIsPresentedOtherwise) {
    for (const std::string dialog : {"yes", "NO", ""}) {
        SCOPED_TRACE(dialog);
        KorvantaOrder order = orderOfType("all");
        order.displayDialog = dialog;
        open(order);
        // Only "yes" among these values turns dialog mode on; "NO" and an empty setting both
        // present the sheet.
        const bool dialogMode = dialog == "yes";
        screen->promotionView.lock()->setHidden(false);  // the strip as offers show it
        EXPECT_TRUE(screen->selectPromotionBtn.lock()->tap());
        auto sheet = screen->offersFlow().promotionVC;
        ASSERT_TRUE(sheet);
        // Lets the sheet finish coming in, since its place and parent are compared next.
        kit::MainQueue::shared().runFor(0.3);
        // In dialog mode the sheet is a child of the checkout screen. Otherwise it is presented
        // over it and becomes the controller in front, so the two checks have opposite results.
        EXPECT_EQ(sheet->parent() == screen, dialogMode);
        EXPECT_EQ(kit::Window::keyWindow()->topMostViewController() == sheet, !dialogMode);
        EXPECT_DOUBLE_EQ(sheet->view()->frame().origin.y, 0);

        screen->removeAllChildScreens();
        if (dialogMode) {
            // Slides down out of sight, then leaves the checkout; the holder keeps it.
            EXPECT_DOUBLE_EQ(sheet->view()->frame().origin.y, screen->view()->frame().height());
            EXPECT_TRUE(sheet->parent());
            // Until the slide is over the sheet remains a child; removed any earlier, it would
            // vanish in mid-movement.
            kit::MainQueue::shared().runFor(0.25);
            EXPECT_FALSE(sheet->parent());
            EXPECT_FALSE(sheet->view()->superview());
            // A dialog-mode sheet is only detached, while a presented one is released as well, as
            // the other branch checks.
            EXPECT_EQ(screen->offersFlow().promotionVC, sheet);
        } else {
            kit::MainQueue::shared().runFor(0.3);
            // The holder is emptied and the checkout is in front again once the dismissal has run.
            EXPECT_FALSE(screen->offersFlow().promotionVC);
            EXPECT_EQ(kit::Window::keyWindow()->topMostViewController(), screen);
        }
    }
}

TEST_F(StepHostingTest, LeavingTheCardOrUPIStepUnhooksItsFields) {
    // One object that serves as both kinds of delegate and overrides nothing; only its identity
    // matters.
    struct Watcher : kit::TextFieldDelegate, UITextFieldXDelegate {};
    // Held by the test to the end, so an empty delegate below means it was taken off the field,
    // not that the watcher had died.
    auto watcher = std::make_shared<Watcher>();
    const std::pair<std::string, std::function<std::shared_ptr<UITextFieldX>(MainSBViewController&)>>
        cases[] = {
            {"OPTCRDC|OPTDBCRD", [](auto& s) { return s.cardFlow().cardVC->cardNumberTF.lock(); }},
            {"OPTUPI", [](auto& s) { return s.upiFlow().upiVC->upiIDTF.lock(); }},
        };
    for (const auto& [code, fieldOf] : cases) {
        SCOPED_TRACE(code);
        open(orderOfType("all"));
        answerOptions({row("OPTCRDC|OPTDBCRD"), row("OPTUPI")});
        screen->paymentOptionSelected(code);
        // The test's own reference keeps the field alive after its screen has been released;
        // otherwise there would be nothing left to ask.
        auto field = fieldOf(*screen);
        ASSERT_TRUE(field);
        field->setDelegate(watcher);
        field->setCustomDelegate(watcher);
        // Leaving the step has to clear both delegates, or a field that lives on could still
        // report to them.
        tapBack();
        EXPECT_FALSE(field->delegate());
        EXPECT_FALSE(field->customDelegate());
        EXPECT_TRUE(screen->upiTitleImageV.lock()->isHidden());
    }
}

TEST_F(StepHostingTest, TheCancelQuestionHasNoTitleASemiboldMessageAndYesBeforeNo) {
    open(sampleOrder());
    screen->closeBtn.lock()->tap();
    // Read straight after the tap, without running the queue, so the question has to be up at
    // once.
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->preferredStyle(), kit::AlertControllerStyle::alert);
    // Title and plain message are empty because the text travels in the attributed message, which
    // can carry a font.
    EXPECT_EQ(alert->title(), "");
    EXPECT_EQ(alert->message(), "");
    ASSERT_TRUE(alert->attributedMessage());
    EXPECT_EQ(alert->attributedMessage()->string(), localized("CANCEL_TRANSACTION"));
    // A single run means that the one font covers the whole text.
    ASSERT_EQ(alert->attributedMessage()->runs().size(), 1u);
    EXPECT_EQ(alert->attributedMessage()->runs()[0].font, kit::Font::named("OpenSans-Semibold", 16));
    ASSERT_EQ(alert->actions().size(), 2u);
    EXPECT_EQ(alert->actions()[0].title, localized("YES"));
    EXPECT_EQ(alert->actions()[0].style, kit::AlertActionStyle::defaultStyle);
    EXPECT_EQ(alert->actions()[1].title, localized("NO"));
    // The destructive style sits on No, which keeps the checkout going, while Yes has the default
    // style.
    EXPECT_EQ(alert->actions()[1].style, kit::AlertActionStyle::destructive);
    EXPECT_FALSE(alert->isBeingPresented());  // shown without animation
}

class StepHostingGatewayTest : public StepHostingTest {
  protected:
    void SetUp() override {
        StepHostingTest::SetUp();
        // A gateway that fails to start ends the set-up here with its own error, before any
        // setting refers to it.
        ASSERT_TRUE(gateway.start()) << gateway.error();
        // Origin and certificate file are read from the started gateway, so these calls have to
        // follow start().
        setEnvironmentOrigin(PaymentEnvironment::uat, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
    }
    void TearDown() override {
        // The certificate path is kept outside the fixture, so it is cleared here before the next
        // test can pick it up.
        setGatewayCAFile("");
        StepHostingTest::TearDown();
    }
    // Lets the answers of the gateway come back and be handled.
    void settle() { testing::waitUntilSettled(gateway); }
    gateway::Gateway gateway;
};

TEST_F(StepHostingGatewayTest, YesOnTheCloseButtonAbortsOnceAndNoLeavesTheCheckoutAlone) {
    const std::string abortPath = std::string(gateway::Gateway::apiBase) + "/initiateAbort";
    const std::string statusPath = std::string(gateway::Gateway::apiBase) + "/checkStatus";
    open(orderOfType("all"));
    screen->showPaymentOptions();
    screen->paymentOptionSelected("OPTNBK");

    screen->closeBtn.lock()->tap();
    ASSERT_TRUE(frontAlert());
    EXPECT_TRUE(frontAlert()->tapButton(localized("NO")));
    // Waiting first gives a request sent by mistake the time to arrive, so the empty list below
    // means something.
    settle();
    EXPECT_FALSE(frontAlert());
    EXPECT_TRUE(gateway.requests().empty());
    // Neither the steps nor the chosen mode are touched by asking the question and answering No.
    EXPECT_EQ(stack(), (std::vector<int>{207, 213}));
    EXPECT_FALSE(screen->hasEnded());

    // The question can be asked again after a No.
    screen->closeBtn.lock()->tap();
    EXPECT_TRUE(frontAlert()->tapButton(localized("YES")));
    settle();
    // Exactly one abort goes out and no status request, which is the other way for a checkout to
    // end from this question.
    EXPECT_EQ(gateway.requests(abortPath).size(), 1u);
    EXPECT_TRUE(gateway.requests(statusPath).empty());
    EXPECT_TRUE(screen->hasEnded());
}

TEST_F(StepHostingGatewayTest, YesOnThePaymentPageCloseButtonAsksForTheStatusInstead) {
    const std::string abortPath = std::string(gateway::Gateway::apiBase) + "/initiateAbort";
    const std::string statusPath = std::string(gateway::Gateway::apiBase) + "/checkStatus";
    open(sampleOrder());
    // Called directly, so no payment page has to be open. The question looks the same, but here
    // Yes asks how the payment stands instead of aborting it, since the customer may already have
    // paid.
    screen->webViewCloseBtnPress();
    ASSERT_TRUE(frontAlert());
    EXPECT_TRUE(frontAlert()->tapButton(localized("YES")));
    settle();
    EXPECT_EQ(gateway.requests(statusPath).size(), 1u);
    EXPECT_TRUE(gateway.requests(abortPath).empty());
}

TEST_F(StepHostingTest, TheLanguagePickerStartsOnTheStoredLanguageAndOnlyANewOneIsStored) {
    open(orderOfType("all"));
    answerOptions({row("OPTNBK"), row("OPTWLT")});
    screen->paymentOptionSelected("OPTWLT");
    // The control names the language in its own script, beside its down arrow.
    EXPECT_EQ(screen->currLanguageName.lock()->text(), "English");
    const auto arrow = screen->languageDropDownIcon.lock()->image();
    ASSERT_TRUE(arrow);
    EXPECT_TRUE(arrow->name().ends_with("/down_arrow.jpg")) << arrow->name();

    // The tap goes to a view with a gesture recognizer, not to a button, hence the helper.
    EXPECT_TRUE(kit::simulateTap(screen->languageView.lock()));
    ASSERT_TRUE(screen->languageVC);
    // The picker starts from the stored language, so its mark matches the name on the control.
    EXPECT_EQ(screen->languageVC->selectedLanguageCode, "en");
    EXPECT_EQ(kit::Window::keyWindow()->topMostViewController(), screen->languageVC);

    // The language already stored only closes the picker.
    screen->didSelectLanguage(LanguageCode::english);
    // The picker is closed by an animation, and its holder is emptied when that has run.
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->languageVC);
    // Choosing the same language again must not cost the customer the mode already chosen.
    EXPECT_EQ(stack(), (std::vector<int>{207, 215}));

    screen->actionForLanguageChange();
    screen->didSelectLanguage(LanguageCode::hindi);
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->languageVC);
    // A new Localization object reports Hindi, so the choice is stored and not just held by the
    // screen.
    EXPECT_EQ(Localization().currentLanguage(), "hi");
    EXPECT_EQ(screen->currLanguageName.lock()->text(), "हिंदी");
    EXPECT_EQ(kit::Window::keyWindow()->topMostViewController(), screen);
    // The steps start again from the payment choice.
    EXPECT_EQ(stack(), std::vector<int>{207});
}

// The option list made while the payment options are awaited shows as one made when they come, and
// in the language of that moment: a language chosen meanwhile is the first list's too.
TEST_F(StepHostingTest, TheOptionListMadeAheadShowsAsAFreshOneInTheLanguageChosenMeanwhile) {
    // Opens a new checkout, lets it ask for the options, changes the language in between if told
    // to, and then answers. It returns the first list as text, so two lists can be compared as
    // wholes.
    auto firstList = [&](std::optional<LanguageCode> chosenMeanwhile) {
        open(orderOfType("all"));
        // With both addresses off, the options reply leads straight to the list.
        testing::replySettings(*screen, settings("N", "N"));  // the options are asked for
        // This falls between the request and its answer, when a list made ahead may still carry
        // the old language's texts.
        if (chosenMeanwhile) screen->didSelectLanguage(*chosenMeanwhile);
        answerOptions({row("OPTNBK"), row("OPTWLT")});
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(stack(), std::vector<int>{207});
        return kit::describe(screen->paymentOptionVC->view());
    };
    // Shows the list anew on the same screen, so it has to run after firstList(), with the same
    // rows and language in force.
    auto freshList = [&] {
        screen->showPaymentOptions();
        kit::MainQueue::shared().runUntilIdle();
        return kit::describe(screen->paymentOptionVC->view());
    };
    const std::string english = firstList(std::nullopt);
    EXPECT_EQ(english, freshList());
    const std::string hindi = firstList(LanguageCode::hindi);
    // Without this check, a list that had stayed English both times would satisfy the comparison
    // below.
    EXPECT_NE(hindi, english);
    EXPECT_EQ(hindi, freshList());
}

TEST_F(StepHostingTest, TheSheetsLieOverTheWholeScreenAndTheAccountSheetKnowsTheLoginState) {
    open(orderOfType("all"));
    // The merchant's settings give the customer's telephone; the customer skipped the OTP step.
    MerchantSettings oneClick = settings("N", "N", "Y");
    // The number is the one the OTP step is shown with further down.
    oneClick.billing_tel = "9876543210";
    testing::replySettings(*screen, oneClick);
    testing::replyOptions(*screen, {row("OPTNBK"), row("OPTWLT")}, std::nullopt);
    screen->signInFlow().showOTP(OTPType::mobile, "9876543210", "+91", "");
    // Skipping sets the mark on the customer that the account sheet later reads as isOTPSKIP.
    screen->signInFlow().didSelectSkipBtn();
    // Clears away whatever the skip led to; the mark stays with the session, as the assertion
    // shows.
    screen->removeAllChildScreens();
    ASSERT_TRUE(screen->session().customer().isOTPVerificationSkip);
    EXPECT_TRUE(screen->accountBtn.lock()->tap());
    ASSERT_TRUE(screen->signInFlow().accountVC);
    EXPECT_TRUE(screen->signInFlow().accountVC->isOneClickEnabled);
    EXPECT_TRUE(screen->signInFlow().accountVC->isOTPSKIP);
    // The sheet goes into the screen's own view and not into the container, so it also covers the
    // header and its buttons.
    EXPECT_EQ(screen->signInFlow().accountVC->view()->superview(), screen->view());
    EXPECT_EQ(screen->view()->subviews().back(), screen->signInFlow().accountVC->view());
    // With the container empty, an open sheet must not be mistaken for a step, or the back button
    // would try to remove it.
    EXPECT_EQ(screen->stepHost().currentStep(), 0);  // a sheet is no step

    // The account sheet covers the checkout's buttons: the order summary opens as its button would.
    EXPECT_FALSE(screen->viewDetailsBtn.lock()->tap());
    screen->actionForViewDetails();
    ASSERT_TRUE(screen->viewDetailsVC);
    // The summary opens over the account sheet, since the sheet opened last lies on top.
    EXPECT_EQ(screen->view()->subviews().back(), screen->viewDetailsVC->view());
    // Gets a pointer to the member and not the controller, so it can empty the holder as well as
    // take the view away.
    removeChildScreen(*screen, &MainSBViewController::viewDetailsVC);
    EXPECT_FALSE(screen->viewDetailsVC);
    EXPECT_NE(screen->view()->subviews().back(), nullptr);
}

}  // namespace
}  // namespace korvanta
