// Choosing a payment option, the pay button on every step and the entry points the step screens call,
// driven as the customer would: forms that pass or fail their checks, taps on the pay button and back.
#include <gtest/gtest.h>

#include "Checkout/StartReplies.h"
#include "Checkout/StepsFixture.h"
#include "Settle.h"
#include "gateway/Gateway.h"
#include "kit/Storyboard.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/AddressListFlow.h"
#include "korvanta/Checkout/Flows/BharatQRFlow.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/NetBankingFlow.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/Flows/SignInFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {
namespace {

using testing::PayState;

// Forms whose checks the test decides, in place of the real ones in their storyboard.
struct FormOutcome {
    // True by default, so a test that sets nothing gets forms that let the customer go on.
    bool valid = true;
    bool gstInvoice = false;
    // A count and not a flag, so that a form saved twice, or saved although its check failed,
    // shows up as a wrong number.
    int saved = 0;
};

// Holds a reference to the fixture's outcome, not a copy, so a test may change the answer after
// the form has been built. The outcome must therefore outlive the form.
class TestBillingForm : public BillingInfoViewController {
  public:
    explicit TestBillingForm(FormOutcome& outcome) : outcome_(outcome) {}
    bool validateAllFields() override {
        // The box is written during the check and even when the check fails, so whoever reads
        // isGSTInvoiceRequire must have called validateAllFields first. A value set on
        // billing.gstInvoice has no effect on the form until then.
        isGSTInvoiceRequire = outcome_.gstInvoice;
        return outcome_.valid;
    }
    void saveBillingDetails() override { ++outcome_.saved; }

  private:
    FormOutcome& outcome_;
};

// Has no GST box of its own and ignores the outcome's gstInvoice. A GST step that follows this
// form can only come from what the billing form left behind.
class TestShippingForm : public ShippingInfoViewController {
  public:
    explicit TestShippingForm(FormOutcome& outcome) : outcome_(outcome) {}
    bool validateAllFields() override { return outcome_.valid; }
    void saveShippingDetails() override { ++outcome_.saved; }

  private:
    FormOutcome& outcome_;
};

// Takes no outcome, so the GST step cannot be made to fail here. Its fixed details are the ones a
// test later looks for in the session's customer.
class TestGSTForm : public GSTDetailsViewController {
  public:
    GSTDetails gstDetails() const override {
        return {"29ABCDE1234F1Z5", "Asha Traders", "MG Road", "a@b.in"};
    }
    // The fixed values above pass, whatever the fields hold.
    bool validateAllFields() override { return true; }
};

// Swaps the data forms for the test versions above by registering them under the real storyboard
// names and identifiers. The flows then run unchanged and get these forms when they ask for their
// screens.
class StepNavigationTest : public testing::StepsFixture {
  protected:
    void SetUp() override {
        StepsFixture::SetUp();
        // Registered after the base set-up. A factory builds a new form for each request, but the
        // forms of one kind share one outcome, so saved adds up across them until a test resets
        // it.
        kit::Storyboard::registerFactory(BillingInfoViewController::storyboardName,
                                         BillingInfoViewController::storyboardIdentifier,
                                         [this] { return std::make_shared<TestBillingForm>(billing); });
        kit::Storyboard::registerFactory(ShippingInfoViewController::storyboardName,
                                         ShippingInfoViewController::storyboardIdentifier,
                                         [this] { return std::make_shared<TestShippingForm>(shipping); });
        // No capture of this is needed, as the GST form depends on no outcome.
        kit::Storyboard::registerFactory(GSTDetailsViewController::storyboardName,
                                         GSTDetailsViewController::storyboardIdentifier,
                                         [] { return std::make_shared<TestGSTForm>(); });
    }
    void TearDown() override {
        // The overlay is one shared object for the whole process, so one left showing would carry
        // over into the next test.
        LoadingOverlay::shared().hideOverlay();
        StepsFixture::TearDown();
    }
    // Opens an order of every type with two options, so that the route to payment shows the list.
    // The list the options reply shows first is taken down: each test shows its own steps.
    void openWithTwoOptions() {
        open("all");
        answerOptions({row("OPTNBK"), row("OPTWLT")});
        // It has to come after the reply, which is what puts the list up. From here stack() is
        // empty, and the tags a test expects, listed bottom to top, come from its own steps.
        screen->removeAllChildScreens();
    }
    // Hands back what the tap reported instead of checking it. While the button is disabled, tests
    // call proceed() on the screen directly and so skip the button's own state.
    bool tapPay() { return screen->payBtn.lock()->tap(); }
    void tapBack() { EXPECT_TRUE(screen->backBtn.lock()->tap()); }

    // One pair for each test, since the framework builds a new fixture every time. Within a test
    // the values live on through repeated openings, so tables that open several orders must reset
    // them.
    FormOutcome billing, shipping;
};

// Each row opens a fresh order, makes an earlier choice, clears its screen and then makes the
// choice under test. Comparing with the values taken in between shows both what a code sets and
// what it leaves alone.
TEST_F(StepNavigationTest, EachOptionCodeSetsItsValuesTitleAndScreen) {
    struct Case {
        std::string code;
        bool savedCards;
        std::string vault;
        int tag;                                    // 0: no screen
        std::string cardType, payOption, cardName;  // "-": left as the earlier choice set them
        std::string payTitle;
    };
    // The first three rows share a code and differ only in the vault setting and the saved card.
    // Saved cards (208) need both a listed card and a capital "Y"; with "y", or with no card, card
    // entry (209) opens. The lower-case "optnbk" and the lone "OPTDBCRD" show that codes must
    // match exactly.
    const Case cases[] = {
        {"OPTCRDC|OPTDBCRD", true, "Y", 208, "", "", "-", "PAY_NOW"},
        {"OPTCRDC|OPTDBCRD", true, "y", 209, "", "", "-", "PAY_NOW"},
        {"OPTCRDC|OPTDBCRD", false, "Y", 209, "", "", "-", "PAY_NOW"},
        {"OPTNBK", false, "Y", 213, "NBK", "OPTNBK", "-", "PAY_NOW"},
        {"OPTNEFT", false, "Y", 216, "NEFT", "OPTNEFT", "-", "PAY_NOW"},
        {"OPTWLT", false, "Y", 215, "WLT", "OPTWLT", "-", "PAY_NOW"},
        {"OPTUPI", false, "Y", 214, "UPI", "OPTUPI", "UPI", "PAY_NOW"},
        {"OPTEMI", false, "Y", 210, "EMI", "OPTEMI", "-", "PAY_NOW"},
        {"OPTPL", false, "Y", 217, "PL", "OPTPL", "-", "PROCEED_TO_PAY"},
        {"OPTBQR", false, "Y", 219, "BQR", "OPTBQR", "-", "PAY_NOW"},
        {"OPTCASHC", false, "Y", 0, "CASHC", "OPTCASHC", "-", "PAY_NOW"},
        {"OPTMOBP", false, "Y", 0, "MOBP", "OPTMOBP", "-", "PAY_NOW"},
        {"OPTPTM", false, "Y", 0, "-", "-", "-", "PAY_NOW"},
        {"OPTIVRS", false, "Y", 0, "-", "-", "-", "PAY_NOW"},
        {"OPTDBCRD", true, "Y", 0, "-", "-", "-", "PAY_NOW"},
        {"optnbk", false, "Y", 0, "-", "-", "-", "PAY_NOW"},
        {"", false, "Y", 0, "-", "-", "-", "PAY_NOW"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code + " vault " + c.vault + (c.savedCards ? " with saved cards" : ""));
        open("card");
        // The merchant's vault setting, and the customer's saved card with the payment options.
        MerchantSettings merchant;
        merchant.settingVault = c.vault;
        testing::replySettings(*screen, merchant);
        if (c.savedCards)
            testing::replyOptions(*screen, {testing::creditCardRow()},
                                  testing::vaultListing({testing::savedVisaCard()}));
        // An earlier choice has set values of its own (UPI's; net banking's before UPI itself); its
        // screen went when the customer left it.
        screen->paymentOptionSelected(c.code == "OPTUPI" ? "OPTNBK" : "OPTUPI");
        screen->removeAllChildScreens();
        const TransactionValues earlier = screen->session().transaction();
        // Guards the "-" rows: if the earlier values were empty, a field left alone could not be
        // told from one that was cleared.
        ASSERT_FALSE(earlier.cardType.empty() || earlier.payOption.empty());
        // Net banking does not set cardName, so it is still empty when UPI is the code under test.
        // For the other codes the earlier choice was UPI, which set it to "UPI".
        ASSERT_EQ(earlier.cardName, c.code == "OPTUPI" ? "" : "UPI");
        // For OPTWLT the "-" under cardName resolves to the earlier "UPI", while cardType is
        // expected to be the literal "WLT".
        auto expected = [](const std::string& value, const std::string& before) {
            return value == "-" ? before : value;
        };
        // Starts from a title and a state that no row expects, so a choice that left the button
        // alone would fail the last check of the row.
        setPay("earlier", true);
        screen->paymentOptionSelected(c.code);

        EXPECT_EQ(stack(), c.tag ? std::vector<int>{c.tag} : std::vector<int>{});
        // The code is recorded as given even when no screen belongs to it, the empty one included.
        EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, c.code);
        EXPECT_EQ(screen->session().transaction().cardType, expected(c.cardType, earlier.cardType));
        EXPECT_EQ(screen->session().transaction().payOption, expected(c.payOption, earlier.payOption));
        EXPECT_EQ(screen->session().transaction().cardName, expected(c.cardName, earlier.cardName));
        // Choosing an option locks the button in every row, also where no screen opens.
        EXPECT_EQ(pay(), (PayState{c.payTitle, false}));
    }
}

TEST_F(StepNavigationTest, ThePayButtonTitleKindsAndAnyByteAbove3) {
    // The values are raw bytes because the enum is cast from them, so numbers without a named kind
    // can be tried as well. Anything past 3 falls back to the same title as 3.
    const std::pair<uint8_t, const char*> cases[] = {
        {0, "PROCEED"},        {1, "VERIFY"},         {2, "PAY_NOW"},
        {3, "PROCEED_TO_PAY"}, {7, "PROCEED_TO_PAY"}, {255, "PROCEED_TO_PAY"},
    };
    open();
    // Run with the button on and then off, to show that setting a title changes neither state.
    for (bool enabled : {true, false}) {
        for (auto [value, key] : cases) {
            // Put back before each title; otherwise 7 and 255 would pass merely because 3 had
            // already left the same text there.
            setPay("earlier", enabled);
            screen->setPayButtonTitle(static_cast<PayButtonTitleKind>(value));
            EXPECT_EQ(pay(), (PayState{key, enabled})) << int(value);  // the state is the button's own
        }
    }
}

TEST_F(StepNavigationTest, BillingValidWithShippingAskedPushesTheShippingFormAndBackReturnsToBilling) {
    openWithTwoOptions();
    // The first argument asks for billing details and the second for shipping details. With both
    // on "Y", the billing form leads to shipping and not straight to payment.
    currentMerchantSettings = settings("Y", "Y");
    screen->customerDetailsFlow().showBillingInfo();
    EXPECT_TRUE(tapPay());
    EXPECT_EQ(billing.saved, 1);
    EXPECT_EQ(stack(), (std::vector<int>{205, 206}));
    EXPECT_EQ(title(), localized("SHIPPING"));
    EXPECT_EQ(screen->session().customer().isGSTInvoiceRequired, false);

    // Going back must undo all that the push did: the view, the title, the held controller and the
    // button, which has to be enabled again for the taps below.
    tapBack();
    EXPECT_EQ(stack(), std::vector<int>{205});
    EXPECT_EQ(title(), localized("BILLING"));
    EXPECT_FALSE(screen->customerDetailsFlow().shippingVC);
    EXPECT_EQ(pay(), (PayState{"PROCEED", true}));

    // Shipping saved without a GST invoice goes to payment, the shipping form removed first.
    EXPECT_TRUE(tapPay());
    // The first tap pushes a new shipping form over billing, and this one saves it. The count of 1
    // shows that the form abandoned by going back was never saved.
    EXPECT_TRUE(tapPay());
    EXPECT_EQ(shipping.saved, 1);
    // The billing form is gone as well: entering payment clears the data steps, so only the option
    // list (207) is left.
    EXPECT_EQ(stack(), std::vector<int>{207});
    EXPECT_FALSE(screen->customerDetailsFlow().shippingVC);
}

TEST_F(StepNavigationTest, TheGSTBoxWithoutShippingLeadsToTheGSTStepAndThenToPayment) {
    openWithTwoOptions();
    currentMerchantSettings = settings("Y", "N");
    // Set before the pay tap because the form copies it during its check, and the flow picks the
    // next step from it: GST (220) instead of payment.
    billing.gstInvoice = true;
    screen->customerDetailsFlow().showBillingInfo();
    EXPECT_TRUE(tapPay());
    EXPECT_EQ(stack(), (std::vector<int>{205, 220}));
    EXPECT_EQ(screen->session().customer().isGSTInvoiceRequired, true);
    EXPECT_EQ(pay(), (PayState{"PROCEED", false}));  // until the GST form is filled

    // Called directly because the button is still disabled: nobody has typed into the form, whose
    // test version passes with its fixed values anyway.
    screen->proceed();
    EXPECT_EQ(screen->session().customer().gstId, "29ABCDE1234F1Z5");
    EXPECT_EQ(screen->session().customer().gstEntityName, "Asha Traders");
    EXPECT_EQ(screen->session().customer().gstEntityAddress, "MG Road");
    EXPECT_EQ(screen->session().customer().gstEmail, "a@b.in");
    EXPECT_FALSE(screen->customerDetailsFlow().gstDetailsVC);
    EXPECT_EQ(stack(), std::vector<int>{207});
}

// Each row shows one form and presses on once. An invalid form must stay in place with nothing
// saved; a valid one is saved once and, with no further step asked for, gives way to the option
// list.
TEST_F(StepNavigationTest, TheDataFormsGoOnOnlyWhenValidAndLeaveForPaymentWhenNothingFollows) {
    struct Case {
        std::string name;
        std::optional<std::string> billingSetting, shippingSetting;
        std::function<void(MainSBViewController&)> show;
        bool valid, gstInvoice;
        std::vector<int> stackAfterPay;
    };
    const Case cases[] = {
        {"billing invalid",
         "Y",
         "Y",
         [](auto& s) { s.customerDetailsFlow().showBillingInfo(); },
         false,
         false,
         {205}},
        {"billing alone",
         "Y",
         "N",
         [](auto& s) { s.customerDetailsFlow().showBillingInfo(); },
         true,
         false,
         {207}},
        {"shipping invalid",
         "N",
         "Y",
         [](auto& s) { s.customerDetailsFlow().showShippingInfo(); },
         false,
         false,
         {206}},
        {"shipping alone",
         "N",
         "Y",
         [](auto& s) { s.customerDetailsFlow().showShippingInfo(); },
         true,
         false,
         {207}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWithTwoOptions();
        currentMerchantSettings = settings(c.billingSetting, c.shippingSetting);
        // Both forms get the same outcome, so the row need not say which one it shows. It also
        // sets the counts back to 0, and without that the sum below would grow from row to row.
        billing = shipping = FormOutcome{c.valid, c.gstInvoice, 0};
        c.show(*screen);
        screen->proceed();
        EXPECT_EQ(stack(), c.stackAfterPay);
        // Only one of the two forms is on screen in a row, so the sum is that form's own count.
        EXPECT_EQ(billing.saved + shipping.saved, c.valid ? 1 : 0);
    }

    // A GST invoice asked for on billing follows the shipping form too.
    openWithTwoOptions();
    currentMerchantSettings = settings("Y", "Y");
    // The shipping form never reads its GST value, so the 220 expected below comes from billing's
    // box, remembered across the shipping step.
    billing = shipping = FormOutcome{true, true, 0};
    screen->customerDetailsFlow().showBillingInfo();
    screen->proceed();
    screen->proceed();
    // The first press leads from billing to shipping, the second from shipping to GST. The earlier
    // forms stay underneath, so the customer can still go back.
    EXPECT_EQ(stack(), (std::vector<int>{205, 206, 220}));
}

TEST_F(StepNavigationTest, TheAddressListsKeepTheChosenEntriesAndLeaveForPayment) {
    openWithTwoOptions();
    currentMerchantSettings = settings("N", "Y", "Y");
    CustomerDTO first, second;
    first.customerName = "Asha";
    second.customerName = "Ravi";
    screen->addressListFlow().showBillingAddressList();
    screen->addressListFlow().billingAddressListVC->billingAddressList = {first, second};
    // Indexes count from zero, so 1 picks the second entry, "Ravi".
    screen->addressListFlow().billingAddressListVC->selectedIndex = 1;
    EXPECT_TRUE(tapPay());
    EXPECT_EQ(screen->session().customer().selectedBillingDTO, second);
    EXPECT_EQ(stack(), (std::vector<int>{203, 204}));

    CustomerAddressList home;
    home.addrCity = "Pune";
    screen->addressListFlow().shippingAddressListVC->shippingAddrList = {home};
    screen->addressListFlow().shippingAddressListVC->selectedIndex = 3;  // outside the list: no entry is read
    EXPECT_TRUE(tapPay());
    // Index 3 in a list of one entry leaves the choice empty, yet the flow still goes on to
    // payment.
    EXPECT_FALSE(screen->session().customer().selectedShippingDTO);
    EXPECT_FALSE(screen->addressListFlow().billingAddressListVC ||
                 screen->addressListFlow().shippingAddressListVC);
    EXPECT_EQ(stack(), std::vector<int>{207});

    // Without shipping the billing list leads straight to payment.
    openWithTwoOptions();
    currentMerchantSettings = settings("N", "N", "Y");
    screen->addressListFlow().showBillingAddressList();
    // No index is set here and the first entry is still expected, so a list the customer has not
    // touched counts as having its first entry chosen.
    screen->addressListFlow().billingAddressListVC->billingAddressList = {first};
    EXPECT_TRUE(tapPay());
    EXPECT_EQ(screen->session().customer().selectedBillingDTO, first);
    EXPECT_FALSE(screen->addressListFlow().billingAddressListVC);
    EXPECT_EQ(stack(), std::vector<int>{207});
}

TEST_F(StepNavigationTest, TheLoginStepWithoutOneClickEntersTheDataStepsTheSettingsAsk) {
    // Billing comes first when both are asked for, and either letter case counts as yes. The login
    // step (201) stays below a data form but is removed when payment follows directly.
    const std::pair<MerchantSettings, std::vector<int>> cases[] = {
        {settings("y", "Y"), {201, 205}},
        {settings("N", "y"), {201, 206}},
        {settings("N", "N"), {207}},
    };
    for (const auto& [merchant, after] : cases) {
        openWithTwoOptions();
        currentMerchantSettings = merchant;
        screen->signInFlow().showLogin();
        screen->proceed();
        EXPECT_EQ(stack(), after);
    }
}

// Each row shows one step with the button forced on, then checks that a tap changes no step, no
// title and no held panel.
TEST_F(StepNavigationTest, ThePayButtonDoesNothingOnTheStepsWithoutAPayAction) {
    const std::pair<const char*, std::function<void(MainSBViewController&)>> steps[] = {
        {"EMI chooser", [](auto& s) { s.emiFlow().showEMI(); }},
        {"NEFT/RTGS", [](auto& s) { s.netBankingFlow().showNetBanking(true); }},
        {"pay-later OTP", [](auto& s) { s.walletFlow().showPayLaterOTP(); }},
        {"Bharat QR", [](auto& s) { s.bharatQRFlow().showBharatQR(); }},
        {"bank list", [](auto& s) { s.netBankingFlow().showNetBankingBankList(); }},
        {"net banking without a bank", [](auto& s) { s.netBankingFlow().showNetBanking(false); }},
        {"a foreign view",
         [](auto& s) {
             // A bare view with no flow behind it, so an unfamiliar tag in the container must be
             // ignored and not mistaken for a step.
             auto v = std::make_shared<kit::View>();
             v->setTag(223);
             s.stepHost().embedStepScreen(v);
         }},
    };
    for (const auto& [name, show] : steps) {
        SCOPED_TRACE(name);
        openWithTwoOptions();
        show(*screen);
        // Taken after the step is shown, since the steps differ in what they put on the stack.
        const auto before = stack();
        // Null except on the OTP row. Comparing the pointer there shows that the panel was neither
        // closed nor replaced by a new one.
        const auto otpPanel = screen->walletFlow().plOTPVC;
        // It must come after the step is shown, as opening a step may lock the button and the tap
        // would then prove nothing.
        setPay("earlier", true);
        EXPECT_TRUE(tapPay());
        EXPECT_EQ(stack(), before);
        // pay() reports "(other)" for a text that belongs to none of the known titles, so this
        // means "earlier" is still there.
        EXPECT_EQ(pay(), (PayState{"(other)", true}));
        EXPECT_FALSE(screen->netBankingFlow().nbblVC || screen->emiFlow().emiCardVC);
        EXPECT_EQ(screen->walletFlow().plOTPVC, otpPanel);
    }
    // An empty container: nothing either.
    openWithTwoOptions();
    screen->proceed();
    EXPECT_TRUE(stack().empty());

    // The option list only locks the pay button.
    screen->showPaymentOptions();
    // Enabled first, so the false expected below has to come from proceed() itself.
    setPay("earlier", true);
    screen->proceed();
    EXPECT_EQ(pay(), (PayState{"(other)", false}));
    EXPECT_EQ(stack(), std::vector<int>{207});
}

TEST_F(StepNavigationTest, ThePayButtonMovesOnFromTheStepsThatOpenAnotherScreen) {
    openWithTwoOptions();
    // Plans opened from the EMI chooser: the card entry for the plan comes next.
    screen->emiFlow().showEMIPlans(std::nullopt, false, emiCardType::CRDC);
    screen->proceed();
    EXPECT_EQ(stack(), (std::vector<int>{211, 212}));
    // Opened from card entry they pay instead, and show nothing new.
    screen->emiFlow().showEMIPlans(std::nullopt, true, std::nullopt);
    screen->proceed();
    EXPECT_EQ(stack(), (std::vector<int>{211, 212, 211}));

    // Pay later asks for its OTP.
    screen->walletFlow().showPayLater();
    screen->proceed();
    // Only the top is checked, because the EMI steps from above are still underneath.
    EXPECT_EQ(stack().back(), 218);

    // A bank with an app route offers its app or website.
    for (const std::string routes : {"B", "I", "NQ"}) {
        SCOPED_TRACE(routes);
        openWithTwoOptions();
        screen->netBankingFlow().showNetBanking(false);
        CardNameObjectPOJO bank;
        bank.account_upiqr = routes;
        // A bank must be selected before pressing on; without one the net banking step ignores the
        // button.
        screen->netBankingFlow().netBankingVC->selectBank(bank);
        screen->proceed();
        EXPECT_EQ(static_cast<bool>(screen->netBankingFlow().nbblVC), routes != "NQ");
        // The app or website offer is held by the flow but is not a step of its own, so the stack
        // stays the same in all three rounds.
        EXPECT_EQ(stack(), std::vector<int>{213});
    }
}

TEST_F(StepNavigationTest, SavedCardsAndCardEntryReplaceEachOther) {
    // The merchant keeps cards, and the options reply lists one of the customer's.
    open("all");
    MerchantSettings vaultOn;
    // Both this setting and the listed card are needed for the card option to open the saved cards
    // and not card entry.
    vaultOn.settingVault = "Y";
    testing::replySettings(*screen, vaultOn);
    const VaultSettingList card = testing::savedVisaCard();
    testing::replyOptions(*screen, {row("OPTNBK"), row("OPTWLT")}, testing::vaultListing({card}));
    screen->showPaymentOptions();
    screen->paymentOptionSelected("OPTCRDC|OPTDBCRD");
    // Kept by the test to recognise the same screen later. Holding it also means that a new screen
    // cannot turn up at the old address, which the comparison further down relies on.
    auto savedCards = screen->cardFlow().savedCardVC;
    ASSERT_TRUE(savedCards);

    setPay("earlier", true);
    screen->cardFlow().showCardEntryFromSavedCards();
    EXPECT_EQ(stack(), (std::vector<int>{207, 209}));
    EXPECT_EQ(screen->cardFlow().savedCardVC, savedCards);  // the screen stays held without its view
    EXPECT_FALSE(savedCards->isViewLoaded());
    EXPECT_FALSE(pay().enabled);
    // The link back to the saved cards is visible because the customer still has one.
    EXPECT_FALSE(screen->cardFlow().cardVC->useSavedCardHolderV.lock()->isHidden());

    screen->cardFlow().showSavedCardsFromCardEntry();
    EXPECT_EQ(stack(), (std::vector<int>{207, 208}));
    // The two directions differ: going to card entry keeps the saved-card screen held, while
    // coming back drops card entry and builds a new saved-card screen.
    EXPECT_FALSE(screen->cardFlow().cardVC);
    EXPECT_NE(screen->cardFlow().savedCardVC, savedCards);

    // No saved cards: the link does nothing. The gateway's answer to a deletion asked before takes the
    // last card away while card entry is in front.
    screen->cardFlow().showCardEntryFromSavedCards();
    screen->cardFlow().deleteCardDidComplete(true, *card.customer_card_id, "");
    // Without this check the link could be doing nothing for some other reason than the empty
    // list.
    ASSERT_TRUE(screen->session().optionLists().saveCardArray.empty());
    screen->cardFlow().showSavedCardsFromCardEntry();
    EXPECT_EQ(stack(), (std::vector<int>{207, 209}));
}

TEST_F(StepNavigationTest, AWalletChoiceBecomesTheTransactionsValues) {
    open();
    CardNameObjectPOJO wallet;
    wallet.card_name = "PayZap";
    wallet.card_type = "WLT";
    wallet.pay_opt_type = "OPTWLT";
    // The whole text is compared without regard to case: "korvanta" gives "Y", but the trailing
    // space in "Korvanta " gives "N", as does a missing value.
    const std::pair<std::optional<std::string>, std::string> cases[] = {
        {"KORVANTA", "Y"}, {"korvanta", "Y"}, {"Korvanta ", "N"}, {std::nullopt, "N"}};
    for (const auto& [dataAt, accepted] : cases) {
        wallet.account_data_at = dataAt;
        screen->walletFlow().getChargeForWallet(wallet);
        EXPECT_EQ(screen->session().transaction().cardName, "PayZap");
        EXPECT_EQ(screen->session().transaction().cardType, "WLT");
        EXPECT_EQ(screen->session().transaction().payOption, "OPTWLT");
        EXPECT_EQ(screen->session().transaction().dataAcceptedAt, accepted);
    }
    // No wallet at all empties the values of the earlier choice instead of keeping them, and the
    // flag falls back to "N".
    screen->walletFlow().getChargeForWallet(std::nullopt);
    EXPECT_EQ(screen->session().transaction().cardName, "");
    EXPECT_EQ(screen->session().transaction().payOption, "");
    EXPECT_EQ(screen->session().transaction().dataAcceptedAt, "N");
}

TEST_F(StepNavigationTest, ABankFromTheListClosesItAndGoesToTheNetBankingScreen) {
    openWithTwoOptions();
    screen->paymentOptionSelected("OPTNBK");
    // Opened over the net banking step, so that choosing a bank has both a list to close and a
    // screen to hand the bank to.
    screen->netBankingFlow().showNetBankingBankList();
    CardNameObjectPOJO bank;
    bank.card_name = "Axis";
    bank.account_corp = "Y";
    screen->netBankingFlow().bankListDidSelectBank(bank);
    EXPECT_FALSE(screen->netBankingFlow().bankListVC);
    EXPECT_EQ(stack(), std::vector<int>{213});
    EXPECT_EQ(screen->netBankingFlow().netBankingVC->selectedNBKObj, bank);
    // Follows from account_corp being "Y" on the chosen bank.
    EXPECT_EQ(screen->netBankingFlow().netBankingVC->selectedAccType, AccountType::corporate);
}

TEST_F(StepNavigationTest, SkippingTheOTPRemovesItAndEntersTheDataStepsTheSettingsAsk) {
    const std::pair<MerchantSettings, std::vector<int>> cases[] = {
        {settings("Y", "Y"), {201, 205}},
        {settings("n", "y"), {201, 206}},
        {settings("N", "N"), {207}},
    };
    for (const auto& [merchant, after] : cases) {
        openWithTwoOptions();
        currentMerchantSettings = merchant;
        screen->signInFlow().showLogin();
        // Shown on top of login, so the expected stacks prove that skipping takes away the OTP
        // alone and leaves login below a data form.
        screen->signInFlow().showOTP(OTPType::mobile, "9876543210", "+91", "");
        screen->signInFlow().didSelectSkipBtn();
        EXPECT_TRUE(screen->session().customer().isOTPVerificationSkip);
        EXPECT_FALSE(screen->signInFlow().otpVC);
        EXPECT_EQ(stack(), after);
    }
}

// Each action is checked twice, before and after the slide, because its effect is put off until
// the sheet is down.
TEST_F(StepNavigationTest, TheAccountSheetsActionsSlideItDownThenActOnTheirChoice) {
    struct Case {
        std::string name;
        std::function<void(MainSBViewController&)> act;
        std::vector<int> stackAfter;
        std::string page;  // the page opened, if any
    };
    const Case cases[] = {
        {"close", [](auto& s) { s.signInFlow().didTappedOnCloseAccount(); }, {207, 215}, ""},
        {"log out", [](auto& s) { s.signInFlow().didTappedOnLogOutBtn(); }, {201}, ""},
        {"terms",
         [](auto& s) { s.signInFlow().didSelectTermsAndCondition(); },
         {207, 215},
         "https://127.0.0.1/terms"},
        {"privacy",
         [](auto& s) { s.signInFlow().didSelectPrivacyPolicy(); },
         {207, 215},
         "https://127.0.0.1/privacy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        openWithTwoOptions();
        MerchantSettings merchant = settings("N", "N");
        merchant.setting_term_condition_url = "https://127.0.0.1/terms";
        merchant.privacyPolicyUrl = "https://127.0.0.1/privacy";
        currentMerchantSettings = merchant;
        screen->showPaymentOptions();
        // Gives the sheet two steps to lie over, so that closing it (207 and 215 stay) can be told
        // apart from logging out (only login, 201, is left).
        screen->paymentOptionSelected("OPTWLT");
        screen->signInFlow().showAccount();
        // Held here because the flow lets go of the sheet after the slide, and its view is still
        // looked at afterwards.
        auto account = screen->signInFlow().accountVC;
        c.act(*screen);
        // Nothing acts while the sheet slides; it stays held.
        EXPECT_EQ(stack(), (std::vector<int>{207, 215}));
        EXPECT_EQ(screen->signInFlow().accountVC, account);
        EXPECT_FALSE(screen->signInFlow().webViewC);
        // Runs the main queue long enough for the slide to end and for the work waiting on it to
        // be done.
        kit::MainQueue::shared().runFor(0.31);
        EXPECT_EQ(stack(), c.stackAfter);
        EXPECT_FALSE(screen->signInFlow().accountVC);
        EXPECT_FALSE(account->view()->superview());
        EXPECT_EQ(screen->signInFlow().webViewC ? screen->signInFlow().webViewC->pageURL : "", c.page);
        // Each row starts with a new opening, so an overlay left by a page must not reach the next
        // one.
        LoadingOverlay::shared().hideOverlay();
    }

    // Without an address nothing opens.
    openWithTwoOptions();
    currentMerchantSettings = settings("N", "N");
    screen->signInFlow().didSelectTermsAndCondition();
    screen->signInFlow().didSelectPrivacyPolicy();
    EXPECT_FALSE(screen->signInFlow().webViewC);
}

TEST_F(StepNavigationTest, ThePanelsCloseWithoutTouchingTheHeader) {
    openWithTwoOptions();
    screen->paymentOptionSelected("OPTBQR");
    screen->walletFlow().showPayLater();
    screen->walletFlow().showPayLaterOTP();
    // Written after the panels are open, so any later change to the title could only come from
    // closing them.
    screen->titleLbl.lock()->setText("earlier");
    screen->walletFlow().didClosePLOTPViewController();
    EXPECT_FALSE(screen->walletFlow().plOTPVC);
    EXPECT_EQ(stack(), (std::vector<int>{219, 217}));
    // Bharat QR lies below pay later at this point, so closing it must remove its own view and not
    // simply the top one.
    screen->bharatQRFlow().didCloseBharatQRViewController();
    EXPECT_FALSE(screen->bharatQRFlow().bharatQRVC);
    EXPECT_EQ(stack(), std::vector<int>{217});
    EXPECT_EQ(title(), "earlier");
}

TEST_F(StepNavigationTest, AnOfferOfAnotherModeRebuildsTheStepsAndOneOfTheSameModeKeepsThem) {
    openWithTwoOptions();
    screen->showPaymentOptions();
    screen->paymentOptionSelected("OPTNBK");
    // A coupon applied before any bank is chosen: nothing is priced yet.
    DiscountCouponList earlier;
    earlier.couponCode = "OLD";
    screen->offersFlow().applyDiscountCoupon(earlier);
    // Makes sure there is a coupon to lose; the empty code expected after the promotion would
    // otherwise prove nothing.
    ASSERT_EQ(screen->session().offers().discountCode, "OLD");
    screen->netBankingFlow().showNetBankingBankList();

    PromotionList offer;
    offer.promoPayOptType = "OPTNBK";
    offer.promoCode = "NB50";
    offer.promoSKUCode = "SKU-9";
    screen->offersFlow().applyPromotion(offer);
    EXPECT_EQ(stack(), (std::vector<int>{207, 213}));  // same mode: the bank list closes
    EXPECT_FALSE(screen->netBankingFlow().bankListVC);
    EXPECT_EQ(screen->session().offers().promoCode, "NB50");
    EXPECT_EQ(screen->session().offers().skuCode, "SKU-9");
    EXPECT_EQ(screen->session().offers().discountCode, "");
    EXPECT_EQ(screen->promoCodeLbl.lock()->text(), "NB50");
    EXPECT_TRUE(screen->session().offers().isPromoApplyFromList);
    EXPECT_TRUE(screen->session().offers().showPromoApplyPopup);

    // A debit-card offer picks the card pair and starts again from the option list.
    offer.promoPayOptType = "OPTDBCRD";
    // An offer without a SKU must clear the one before it, so "SKU-9" is expected to give way to
    // an empty text.
    offer.promoSKUCode.reset();
    screen->offersFlow().applyPromotion(offer);
    EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, "OPTCRDC|OPTDBCRD");
    // Net banking is gone, the option list is back at the bottom, and card entry follows because
    // no saved cards were listed.
    EXPECT_EQ(stack(), (std::vector<int>{207, 209}));
    EXPECT_EQ(screen->session().offers().skuCode, "");

    DiscountCouponList coupon;
    coupon.couponCode = "SAVE10";
    screen->offersFlow().applyDiscountCoupon(coupon);
    EXPECT_EQ(screen->session().offers().discountCode, "SAVE10");
    // A coupon and a promotion shut each other out: applying either one clears the other's code.
    EXPECT_EQ(screen->session().offers().promoCode, "");
    EXPECT_FALSE(screen->session().offers().isPromoApplyFromList);
    EXPECT_TRUE(screen->session().offers().showPromoApplyPopup);
    // A coupon brings no SKU of its own, so the order's is used, or an empty text if the order has
    // none.
    EXPECT_EQ(screen->session().offers().skuCode, currentOrder()->skuCode.value_or(""));
    EXPECT_EQ(stack(), (std::vector<int>{207, 209}));
}

// Runs the same steps against a local gateway, so that a test can count and read the requests a
// choice sends.
class StepNavigationGatewayTest : public StepNavigationTest {
  protected:
    void SetUp() override {
        StepNavigationTest::SetUp();
        // A failure here ends the set-up and the test body is skipped, though TearDown still runs.
        // The gateway must be running before its origin and certificate file are handed on below.
        ASSERT_TRUE(gateway.start()) << gateway.error();
        setEnvironmentOrigin(PaymentEnvironment::uat, gateway.origin());
        setGatewayCAFile(gateway.caFile().string());
    }
    void TearDown() override {
        // The certificate setting is global and would outlast this gateway, so it is cleared
        // before the next test.
        setGatewayCAFile("");
        StepNavigationTest::TearDown();
    }
    gateway::Gateway gateway;
};

// A charge request is expected in two cases: apps are on offer and the letters include "B" or "I",
// or typed IDs are allowed. The UPI screen opens either way.
TEST_F(StepNavigationGatewayTest, ChoosingUPIPricesItOnlyWhenAnAppOrATypedIDMayCarryAFee) {
    const std::string chargePath = std::string(gateway::Gateway::apiBase) + "/getchargeToCustomer";
    struct Case {
        std::vector<std::string> letters;
        bool apps;
        std::optional<bool> typedIDs;  // the merchant takes typed UPI IDs
        size_t charges;
    };
    // "I" with no apps gives 0 requests, while "I" and "N" with apps give 1. "N" gives 0 with apps
    // alone but 1 once typed IDs are allowed, and "Q" with apps gives 0.
    const Case cases[] = {
        {{"N"}, true, false, 0}, {{"I"}, false, false, 0},
        {{"B"}, true, false, 1}, {{"I", "N"}, true, std::nullopt, 1},
        {{"N"}, false, true, 1}, {{"Q"}, true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.letters) + (c.apps ? " with apps" : "") +
                     (c.typedIDs.value_or(false) ? " and typed IDs" : ""));
        // The gateway is shared by all rows, so without this the count would include requests from
        // the rows before.
        gateway.clearRequests();
        open("all");
        std::vector<UpdatedPaymentOptions> rows{row("OPTNBK"), row("OPTWLT")};
        if (c.apps) {
            // GPay is installed and the merchant lists it; the reply offers UPI, apps allowed.
            kit::Application::shared().declareScheme("gpay", true);
            MerchantSettings merchant;
            merchant.upiIntentList = std::vector<UpiIntentList>{{"GPay", "GPay", "gpay://upi/pay", "1"}};
            // In place before the options reply is handled, so that the merchant's app list is
            // there when the UPI options are worked out.
            currentMerchantSettings = merchant;
            CardNameObjectPOJO intent;
            intent.pay_opt_type = "OPTUPI";
            intent.card_name = "UPI";
            UpdatedPaymentOptions upi = row("OPTUPI");
            upi.cardsList = {intent};
            rows.push_back(upi);
        }
        testing::replyOptions(*screen, rows, std::nullopt, std::vector<std::string>{"I"});
        // Confirms that the row really has, or lacks, apps on offer before the number of requests
        // is judged.
        ASSERT_EQ(screen->session().optionLists().upiOptionArray.empty(), !c.apps);
        // Both values are set for the current checkout generation, and before the choice, because
        // choosing UPI is what decides whether to ask for a price.
        setUPIOptimFlags(checkoutGeneration(), c.letters);
        setUPICollectAllowed(checkoutGeneration(), c.typedIDs);
        screen->paymentOptionSelected("OPTUPI");
        ::korvanta::testing::waitUntilSettled(gateway);
        // Read only after the gateway has settled; any earlier, a request still under way would be
        // missed and a row expecting 0 could pass wrongly.
        const auto requests = gateway.requests(chargePath);
        ASSERT_EQ(requests.size(), c.charges);
        EXPECT_EQ(stack(), std::vector<int>{214});
        // Does nothing for rows that expect no request. Otherwise the body must carry the values
        // the UPI choice set, with an empty card number.
        for (const auto& request : requests)
            EXPECT_NE(request.body.find("&paymentOption=OPTUPI&cardName=UPI&cardType=UPI&cardNumber=&"),
                      std::string::npos)
                << request.body;
    }
}

}  // namespace
}  // namespace korvanta
