// Step screens know the checkout screen only through their own delegate interface and
// CommonDelegate, held weakly: a screen works against a small fake, and the checkout screen wires
// itself into every screen it shows. Every step screen carries the security footer.
#include <gtest/gtest.h>

#include "Checkout/CheckoutFixture.h"
#include "kit/Window.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/Flows/CustomerDetailsFlow.h"
#include "korvanta/Checkout/Flows/EMIFlow.h"
#include "korvanta/Checkout/Flows/UPIFlow.h"
#include "korvanta/Checkout/Flows/WalletFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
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
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

// Stands in for the checkout screen: its own pay button, and a record of the verifications asked.
class FakeCheckout : public UPIViewControllerDelegate, public CommonDelegate {
  public:
    // The button member's own initializer has run before this body, so the pointer given to payBtn
    // is already set. The payBtn link is read with lock(), so it is the button member that keeps
    // the button alive.
    FakeCheckout() { payBtn = button; }
    void verifyVPA(const std::string& virtualAddress, const std::string& gatewayId) override {
        // Joins both arguments into one string, so a single comparison checks their values and
        // their order: "buyer@bank" and "gw-7" are recorded as "buyer@bank@gw-7".
        asked.push_back(virtualAddress + "@" + gatewayId);
    }
    // Alerts are dropped, as the test here looks at the recorded verifications and the pay button
    // alone.
    void showAlert(const std::string&, const std::optional<std::string>&, const std::string&) override {}
    std::shared_ptr<kit::Button> button = std::make_shared<kit::Button>();
    std::vector<std::string> asked;
};

class ScreenDelegatesTest : public CheckoutFixture {};

TEST_F(ScreenDelegatesTest, AScreenRunsAgainstAFakeAndHoldsItWeakly) {
    mainSBStoryboard();  // registers the step screens
    auto upi = uPISBStoryboard()->instantiate<UPIViewController>(UPIViewController::storyboardIdentifier);
    ASSERT_TRUE(upi);
    // One object plays both roles. The two links below point at different interface parts of it
    // but share its one reference count, so releasing it must expire both.
    auto fake = std::make_shared<FakeCheckout>();
    upi->delegate = fake;
    upi->commonDelegate = fake;
    // The links are set before the view loads, so whatever the screen does while loading can
    // already reach its delegates.
    upi->loadViewIfNeeded();

    // The call goes through the screen's own link and not through the local pointer, which proves
    // that the link leads to the fake.
    upi->delegate.lock()->verifyVPA("buyer@bank", "gw-7");
    EXPECT_EQ(fake->asked, (std::vector<std::string>{"buyer@bank@gw-7"}));
    EXPECT_EQ(upi->commonDelegate.lock()->payBtn.lock(), fake->button);

    // The local pointer is the last owner here: the temporaries that lock() returned above ended
    // with their statements. If the screen held an owning link, the fake would survive this reset
    // and the two checks below would fail.
    fake.reset();
    EXPECT_TRUE(upi->delegate.expired()) << "the screen must not keep the checkout alive";
    EXPECT_TRUE(upi->commonDelegate.expired());
}

TEST_F(ScreenDelegatesTest, TheCheckoutScreenIsTheDelegateOfEveryScreenItShows) {
    KorvantaOrder order = sampleOrder();
    // The order is made current before the checkout screen is created and loaded.
    setCurrentOrder(order);
    auto window = std::make_shared<kit::Window>();
    auto screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
    window->setRootViewController(screen);
    window->makeKeyAndVisible();
    screen->loadViewIfNeeded();

    // With several base classes, an interface part can sit at another address than the whole
    // object. Converting to CommonDelegate first gives the address that a screen's commonDelegate
    // link yields.
    const std::shared_ptr<CommonDelegate> asCommon = screen;
    // Turns a weak link of whatever interface type into a plain address. An expired link gives
    // null, which matches no expected value. The address is for comparison and owns nothing.
    auto held = [](const auto& weak) -> const void* { return weak.lock().get(); };
    // The delegate and common readers are functions and not stored addresses, because a step's
    // screen can be asked for its links only after show has made it.
    struct Case {
        const char* step;
        std::function<void()> show;
        const void* expected;  // the checkout screen (or the mode's flow) as the step's own interface
        std::function<const void*()> delegate;  // what the step screen holds as `delegate`
        std::function<const void*()> common;    // and as `commonDelegate`; null: it has none
    };
    // Each expected value is cast to the step's own interface before it becomes a void pointer.
    // Without the cast the address of the whole flow would be stored, which may differ from the
    // address the link holds although both mean the same object.
    const Case cases[] = {
        {"UPI", [&] { screen->upiFlow().showUPI(); },
         static_cast<UPIViewControllerDelegate*>(&screen->upiFlow()),
         [&] { return held(screen->upiFlow().upiVC->delegate); },
         [&] { return held(screen->upiFlow().upiVC->commonDelegate); }},
        {"card", [&] { screen->cardFlow().showCard(); },
         static_cast<CardViewControllerDelegate*>(&screen->cardFlow()),
         [&] { return held(screen->cardFlow().cardVC->delegate); },
         [&] { return held(screen->cardFlow().cardVC->commonDelegate); }},
        {"billing", [&] { screen->customerDetailsFlow().showBillingInfo(); },
         static_cast<BillingInfoViewControllerDelegate*>(&screen->customerDetailsFlow()),
         [&] { return held(screen->customerDetailsFlow().billingVC->delegate); },
         [&] { return held(screen->customerDetailsFlow().billingVC->commonDelegate); }},
        // The wallet screen's own interface is its flow's.
        {"wallet", [&] { screen->walletFlow().showWallet(); },
         static_cast<WalletViewControllerDelegate*>(&screen->walletFlow()),
         [&] { return held(screen->walletFlow().walletVC->delegate); },
         [&] { return held(screen->walletFlow().walletVC->commonDelegate); }},
        {"EMI", [&] { screen->emiFlow().showEMI(); },
         static_cast<EMIViewControllerDelegate*>(&screen->emiFlow()),
         [&] { return held(screen->emiFlow().emiVC->delegate); }, nullptr},
    };
    // The steps are shown one after another on the same checkout, and each row reads the holder of
    // its own flow, so a screen shown earlier does not answer for a later one.
    for (const Case& c : cases) {
        c.show();
        EXPECT_EQ(c.delegate(), c.expected) << c.step;
        // A std::function made from nullptr is empty and tests false, so the EMI row skips this
        // check and an empty function is not called.
        if (c.common) {
            EXPECT_EQ(c.common(), asCommon.get()) << c.step;
        }
    }
    // The UPI screen was shown first and four steps have followed, yet its flow still holds it and
    // its common link still leads to the checkout's own pay button.
    EXPECT_EQ(screen->upiFlow().upiVC->commonDelegate.lock()->payBtn.lock(), screen->payBtn.lock());
}

// The security footers in `view`'s tree.
std::vector<std::shared_ptr<SecuredByView>> footersIn(const std::shared_ptr<kit::View>& view) {
    // Collects depth first: the view itself, then the footers of each subtree. A footer nested
    // inside another one is therefore counted too. The view must not be null, as its subviews are
    // read without a check.
    std::vector<std::shared_ptr<SecuredByView>> found;
    if (auto footer = std::dynamic_pointer_cast<SecuredByView>(view)) found.push_back(footer);
    for (const auto& child : view->subviews())
        for (auto& footer : footersIn(child)) found.push_back(std::move(footer));
    return found;
}

template <class Screen>
std::pair<const char*, std::shared_ptr<kit::ViewController>> screenOf() {
    // A missing storyboard gives a null screen and not a crash, so the test can report the failure
    // under the screen's identifier.
    auto storyboard = kit::Storyboard::named(Screen::storyboardName);
    return {Screen::storyboardIdentifier,
            storyboard ? storyboard->instantiateViewController(Screen::storyboardIdentifier) : nullptr};
}

TEST_F(ScreenDelegatesTest, EveryStepScreenCarriesTheSecurityFooterOnceItHasLoaded) {
    mainSBStoryboard();  // registers the step screens
    // The screens are created while this array is being filled, which is why the registration has
    // to come before it.
    const std::pair<const char*, std::shared_ptr<kit::ViewController>> screens[] = {
        screenOf<LoginViewController>(),
        screenOf<OTPViewController>(),
        screenOf<BillingInfoViewController>(),
        screenOf<ShippingInfoViewController>(),
        screenOf<OneClickBillingAddrController>(),
        screenOf<OneClickShippingAddrController>(),
        screenOf<GSTDetailsViewController>(),
        screenOf<PaymentOptionsViewController>(),
        screenOf<CardViewController>(),
        screenOf<SavedCardViewController>(),
        screenOf<EMIViewController>(),
        screenOf<EMIPlanViewController>(),
        screenOf<EMICardViewController>(),
        screenOf<NetBankingViewController>(),
        screenOf<BankListViewController>(),
        screenOf<UPIViewController>(),
        screenOf<WalletViewController>(),
        screenOf<PLOTPViewController>(),
        screenOf<BharatQRViewController>(),
        screenOf<QuivoUPIBankListController>(),
    };
    for (const auto& [name, screen] : screens) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(screen);
        // The footer is looked for after loading, when the view tree has been built.
        screen->loadViewIfNeeded();
        const auto footers = footersIn(screen->view());
        // Both a missing footer and a doubled one fail here. The assertion also guards front() on
        // the next line, which needs a non-empty list.
        ASSERT_EQ(footers.size(), 1u);
        EXPECT_EQ(footers.front()->frame().height(), 35);
    }
}

}  // namespace
}  // namespace korvanta
