// The showing routines of the checkout screen and its flows: each step screen and sheet is made from its
// storyboard, wired back to the checkout (or its mode's flow), tagged, placed and given what it needs; a
// storyboard that yields another class leaves the holder empty and places nothing.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <type_traits>

#include "Checkout/FakeFlowContext.h"
#include "Checkout/StartReplies.h"
#include "Checkout/StepsFixture.h"
#include "kit/Storyboard.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Card/InternationalCardViewController.h"
#include "korvanta/Card/SavedCardViewController.h"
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
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/PromotionViewController.h"
#include "korvanta/Checkout/ViewDetailsController.h"
#include "korvanta/Customer/AccountViewController.h"
#include "korvanta/Customer/BillingInfoViewController.h"
#include "korvanta/Customer/EditOneClickAddrController.h"
#include "korvanta/Customer/GSTDetailsViewController.h"
#include "korvanta/Customer/LoginViewController.h"
#include "korvanta/Customer/OTPViewController.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"
#include "korvanta/Customer/ShippingInfoViewController.h"
#include "korvanta/Customer/WebViewController.h"
#include "korvanta/EMI/EMICardViewController.h"
#include "korvanta/EMI/EMIPlanViewController.h"
#include "korvanta/EMI/EMIViewController.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/PaymentModes/NBBLViewController.h"
#include "korvanta/PaymentModes/NetBankingViewController.h"
#include "korvanta/PaymentModes/PLOTPViewController.h"
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"
#include "korvanta/PaymentModes/UPIViewController.h"
#include "korvanta/PaymentModes/WalletViewController.h"
#include "korvanta/Toolkit/LanguageViewController.h"
#include "korvanta/Toolkit/LoadingOverlay.h"
#include "korvanta/Toolkit/MainModel.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using testing::PayState;

// Says where a routine puts its screen: in the checkout's container view, directly in the
// checkout's root view, or presented as the topmost controller of the key window.
enum class Place { container, sheet, modal };

// One showing routine: how to call it and what it must leave behind.
struct Spec {
    std::string name;
    std::function<void(MainSBViewController&)> show;
    // For a container step this is 200 plus the step number, so the payment options with tag 207
    // are step 7. The tests derive the expected current step from it.
    int tag;  // 0 for a sheet
    Place place;
    // A localization key and not the text itself: the test localizes it before comparing.
    const char* titleOnShow;            // null: the title is left alone
    std::optional<PayState> payOnShow;  // absent: title and state left alone
    // Whether the screen's two links are expected to lead back. False also covers a screen that
    // has no such member or whose delegate is of a kind that the link check does not compare.
    bool hasDelegate, hasCommonDelegate;
};

// The routine with its screen's holder: the held screen, whether its links point back at the
// checkout, how to make its storyboard entry yield another class, and what the checkout must have
// been told before the routine has something to show.
struct Routine : Spec {
    // Reads the holder anew on each call, because showing a screen again replaces what it holds
    // and a failed showing empties it.
    std::function<std::shared_ptr<kit::ViewController>(MainSBViewController&)> held;
    std::function<std::pair<bool, bool>(MainSBViewController&)> links;  // (delegate, commonDelegate)
    // Changes the shared storyboard registration and not one checkout, so the real factories must
    // be registered again afterwards.
    std::function<void()> replaceByAnotherClass;
    // Empty for routines that need no preparation, so callers test it before calling.
    std::function<void(MainSBViewController&)> prepare;
};

// Fills in the option code alone. The other fields keep their defaults, and tests add cards or a
// promotion count where they need them.
UpdatedPaymentOptions optionRow(std::string code) {
    UpdatedPaymentOptions r;
    r.payOpt = std::move(code);
    return r;
}

// The vault's cards come with the payment options; an empty list would give way to card entry.
Routine withASavedCard(Routine r) {
    // The reply needs an open checkout, so it is stored as a function that runs after the fixture
    // has opened one.
    r.prepare = [](MainSBViewController& s) {
        testing::replyOptions(s, {optionRow("OPTNBK"), optionRow("OPTWLT")},
                              testing::vaultListing({testing::savedVisaCard()}));
    };
    return r;
}

// The checkout or the flow that holds a routine's screen.
template <class Owner>
Owner& routineOwner(MainSBViewController& s) {
    // The return type is Owner&, so a branch for another owner would not compile. The constexpr
    // conditions discard those branches. A new flow needs its own branch, or it falls through to
    // the offers flow at the end and fails to compile.
    if constexpr (std::is_same_v<Owner, MainSBViewController>)
        return s;
    else if constexpr (std::is_same_v<Owner, SignInFlow>)
        return s.signInFlow();
    else if constexpr (std::is_same_v<Owner, AddressListFlow>)
        return s.addressListFlow();
    else if constexpr (std::is_same_v<Owner, CustomerDetailsFlow>)
        return s.customerDetailsFlow();
    else if constexpr (std::is_same_v<Owner, CardFlow>)
        return s.cardFlow();
    else if constexpr (std::is_same_v<Owner, EMIFlow>)
        return s.emiFlow();
    else if constexpr (std::is_same_v<Owner, NetBankingFlow>)
        return s.netBankingFlow();
    else if constexpr (std::is_same_v<Owner, UPIFlow>)
        return s.upiFlow();
    else if constexpr (std::is_same_v<Owner, WalletFlow>)
        return s.walletFlow();
    else if constexpr (std::is_same_v<Owner, BharatQRFlow>)
        return s.bharatQRFlow();
    else if constexpr (std::is_same_v<Owner, InAppUPIFlow>)
        return s.inAppUPIFlow();
    else
        return s.offersFlow();
}

// The member pointer alone fixes both template types: &UPIFlow::upiVC makes the owner UPIFlow and
// the screen UPIViewController. The functions built here capture that pointer and no screen, so
// one routine can be run against any checkout.
template <class Owner, class Screen>
Routine on(std::shared_ptr<Screen> Owner::*holder, Spec spec) {
    // Spec is the base class, so it comes first in the braces, followed by the four functions,
    // which start empty. The first three are filled in below; prepare stays empty unless
    // withASavedCard sets it.
    Routine r{std::move(spec), {}, {}, {}, {}};
    r.held = [holder](MainSBViewController& s) -> std::shared_ptr<kit::ViewController> {
        return routineOwner<Owner>(s).*holder;
    };
    r.links = [holder](MainSBViewController& s) {
        // The holder must be filled when this runs, since the screen is used without a null check.
        // The test asserts that before it asks for the links.
        auto screen = routineOwner<Owner>(s).*holder;
        // Both start as false, and that is the result for a screen without the member or with a
        // delegate interface that none of the classes below implements.
        bool delegate = false, common = false;
        // The member is probed at compile time, so one template serves screens with and without a
        // delegate.
        if constexpr (requires { screen->delegate; }) {
            using D = typename decltype(screen->delegate)::element_type;
            // The interface type D is taken from the link itself, and the first class in the chain
            // that implements it is the expected target. The checkout is tried first, then the
            // flows. Each cast to D* adjusts the address to the interface part, so both sides
            // compare as the same type. Being constexpr, the chain never compiles a cast to an
            // interface that a class lacks.
            if constexpr (std::is_base_of_v<D, MainSBViewController>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s);
            // A mode's screens link back to their flow.
            else if constexpr (std::is_base_of_v<D, NetBankingFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.netBankingFlow());
            else if constexpr (std::is_base_of_v<D, UPIFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.upiFlow());
            else if constexpr (std::is_base_of_v<D, WalletFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.walletFlow());
            else if constexpr (std::is_base_of_v<D, OffersFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.offersFlow());
            else if constexpr (std::is_base_of_v<D, CardFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.cardFlow());
            else if constexpr (std::is_base_of_v<D, CustomerDetailsFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.customerDetailsFlow());
            else if constexpr (std::is_base_of_v<D, SignInFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.signInFlow());
            else if constexpr (std::is_base_of_v<D, EMIFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.emiFlow());
            else if constexpr (std::is_base_of_v<D, AddressListFlow>)
                delegate = screen->delegate.lock().get() == static_cast<D*>(&s.addressListFlow());
        }
        // This link has one possible target, the checkout screen, whichever flow holds the step.
        if constexpr (requires { screen->commonDelegate; }) {
            common = screen->commonDelegate.lock().get() == static_cast<CommonDelegate*>(&s);
        }
        return std::pair{delegate, common};
    };
    // Registers a plain view controller under the names of the real screen. The storyboard then
    // still yields an object, but one of the wrong class. Net banking and NEFT/RTGS use the same
    // screen class, so this changes the entry for both.
    r.replaceByAnotherClass = [] {
        kit::Storyboard::registerFactory(Screen::storyboardName, Screen::storyboardIdentifier,
                                         [] { return std::make_shared<kit::ViewController>(); });
    };
    return r;
}

// One row per showing routine with the state it must leave behind. Net banking appears twice with
// the same holder: the flag false gives tag 213 and true gives tag 216. Container steps carry the
// tags 201 to 221; sheets and modal screens carry 0.
std::vector<Routine> routines() {
    const auto none = std::nullopt;
    return {
        on(&SignInFlow::loginVC, {"login", [](auto& s) { s.signInFlow().showLogin(); }, 201, Place::container,
                                  "CUSTOMER_INFO", PayState{"PROCEED", false}, false, true}),
        on(&SignInFlow::otpVC,
           {"OTP", [](auto& s) { s.signInFlow().showOTP(OTPType::mobile, "9876543210", "+91", ""); }, 202,
            Place::container, "OTP_VERIFICATION", PayState{"VERIFY", false}, true, true}),
        on(&AddressListFlow::billingAddressListVC,
           {"billing addresses", [](auto& s) { s.addressListFlow().showBillingAddressList(); }, 203,
            Place::container, "ADDRESSES", PayState{"PROCEED", true}, true, false}),
        on(&AddressListFlow::shippingAddressListVC,
           {"shipping addresses", [](auto& s) { s.addressListFlow().showShippingAddressList(); }, 204,
            Place::container, "SHIPPING_INFORMATION", PayState{"PROCEED", true}, true, false}),
        on(&CustomerDetailsFlow::billingVC,
           {"billing", [](auto& s) { s.customerDetailsFlow().showBillingInfo(); }, 205, Place::container,
            "BILLING", PayState{"PROCEED", true}, true, true}),
        on(&CustomerDetailsFlow::shippingVC,
           {"shipping", [](auto& s) { s.customerDetailsFlow().showShippingInfo(); }, 206, Place::container,
            "SHIPPING", PayState{"PROCEED", true}, true, true}),
        on(&MainSBViewController::paymentOptionVC,
           {"options", [](auto& s) { s.showPaymentOptions(); }, 207, Place::container, "PAYMENT_OPTIONS",
            PayState{"PAY_NOW", false}, true, true}),
        withASavedCard(
            on(&CardFlow::savedCardVC, {"saved cards", [](auto& s) { s.cardFlow().showSavedCards(); }, 208,
                                        Place::container, nullptr, none, true, true})),
        on(&CardFlow::cardVC, {"card", [](auto& s) { s.cardFlow().showCard(); }, 209, Place::container,
                               nullptr, none, true, true}),
        on(&EMIFlow::emiVC, {"EMI", [](auto& s) { s.emiFlow().showEMI(); }, 210, Place::container, nullptr,
                             PayState{"PAY_NOW", false}, true, false}),
        on(&EMIFlow::emiPlanVC,
           {"EMI plans", [](auto& s) { s.emiFlow().showEMIPlans(std::nullopt, false, emiCardType::CRDC); },
            211, Place::container, "EMI", PayState{"PAY_NOW", false}, true, true}),
        on(&EMIFlow::emiCardVC, {"EMI card", [](auto& s) { s.emiFlow().showEMICard(); }, 212,
                                 Place::container, nullptr, PayState{"PAY_NOW", false}, true, true}),
        on(&NetBankingFlow::netBankingVC,
           {"net banking", [](auto& s) { s.netBankingFlow().showNetBanking(false); }, 213, Place::container,
            nullptr, none, true, true}),
        on(&UPIFlow::upiVC,
           {"UPI", [](auto& s) { s.upiFlow().showUPI(); }, 214, Place::container, nullptr, none, true, true}),
        on(&WalletFlow::walletVC, {"wallet", [](auto& s) { s.walletFlow().showWallet(); }, 215,
                                   Place::container, nullptr, none, true, true}),
        on(&NetBankingFlow::netBankingVC,
           {"NEFT/RTGS", [](auto& s) { s.netBankingFlow().showNetBanking(true); }, 216, Place::container,
            nullptr, none, true, true}),
        on(&WalletFlow::payLaterVC, {"pay later", [](auto& s) { s.walletFlow().showPayLater(); }, 217,
                                     Place::container, nullptr, none, true, true}),
        on(&WalletFlow::plOTPVC, {"pay-later OTP", [](auto& s) { s.walletFlow().showPayLaterOTP(); }, 218,
                                  Place::container, nullptr, PayState{"PAY_NOW", true}, true, true}),
        // Bharat QR's panel links back to its flow, not to the checkout screen.
        on(&BharatQRFlow::bharatQRVC, {"Bharat QR", [](auto& s) { s.bharatQRFlow().showBharatQR(); }, 219,
                                       Place::container, nullptr, none, false, true}),
        on(&CustomerDetailsFlow::gstDetailsVC,
           {"GST", [](auto& s) { s.customerDetailsFlow().showGSTDetails(); }, 220, Place::container,
            "GST_INFO", PayState{"PROCEED", false}, false, true}),
        on(&NetBankingFlow::bankListVC,
           {"bank list", [](auto& s) { s.netBankingFlow().showNetBankingBankList(); }, 221, Place::container,
            nullptr, none, true, false}),
        on(&AddressListFlow::editAddressVC, {"address sheet",
                                             [](auto& s) {
                                                 // For a shipping edit the address goes in the third
                                                 // argument and the second stays empty. The test of
                                                 // the sheets' values covers the reverse, a billing
                                                 // edit.
                                                 s.addressListFlow().showEditAddress(
                                                     AddressType::editShipping, std::nullopt,
                                                     CustomerAddressList{});
                                             },
                                             0, Place::sheet, nullptr, none, true, true}),
        on(&MainSBViewController::viewDetailsVC, {"order summary", [](auto& s) { s.showViewDetails(); }, 0,
                                                  Place::sheet, nullptr, none, true, false}),
        on(&SignInFlow::accountVC, {"account", [](auto& s) { s.signInFlow().showAccount(); }, 0, Place::sheet,
                                    nullptr, none, true, false}),
        on(&CardFlow::internationalVC,
           {"CVV sheet", [](auto& s) { s.cardFlow().showInternationalCard(VaultSettingList{}, "VISA 1111"); },
            0, Place::sheet, nullptr, none, true, false}),
        on(&NetBankingFlow::nbblVC,
           {"bank app sheet", [](auto& s) { s.netBankingFlow().showBankAppChoiceSheet(); }, 0, Place::sheet,
            nullptr, none, true, false}),
        on(&SignInFlow::webViewC,
           {"terms page", [](auto& s) { s.signInFlow().showWebPage("https://127.0.0.1/terms", "Terms"); }, 0,
            Place::sheet, nullptr, none, true, false}),
        on(&MainSBViewController::languageVC, {"language picker", [](auto& s) { s.showLanguagePicker(); }, 0,
                                               Place::modal, nullptr, none, true, false}),
        on(&OffersFlow::promotionVC, {"offers sheet", [](auto& s) { s.offersFlow().showPromotions(); }, 0,
                                      Place::modal, nullptr, none, true, false}),
    };
}

class ShowingRoutinesTest : public testing::StepsFixture {
  protected:
    // The overlay is shared by the whole process and showing the terms page leaves it up, so it is
    // hidden here before it can reach the next test.
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        StepsFixture::TearDown();
    }
    // The view that a routine's screen is placed in.
    std::shared_ptr<kit::View> placeOf(Place place) const {
        // A modal screen has no place of its own in the checkout, so it too gets the root view
        // here. That lets the failure test check that nothing was added there.
        return place == Place::container ? screen->containerView.lock() : screen->view();
    }
};

TEST_F(ShowingRoutinesTest, EachRoutinePlacesItsScreenTaggedWiredAndWithItsHeader) {
    for (const Routine& r : routines()) {
        SCOPED_TRACE(r.name);
        open();
        // Set after open() and before the routine runs, so each pass starts from the same merchant
        // settings.
        currentMerchantSettings = settings("N", "N");
        if (r.prepare) r.prepare(*screen);
        // The title and the pay button get marker values after the preparation, right before the
        // call. What differs afterwards is then the work of the routine itself.
        screen->titleLbl.lock()->setText("earlier");
        setPay("earlier", true);
        r.show(*screen);

        auto held = r.held(*screen);
        ASSERT_TRUE(held);
        if (r.place == Place::modal) {
            // A modal screen is recognized by being in front and has no tag or superview check.
            EXPECT_EQ(kit::Window::keyWindow()->topMostViewController(), held);
        } else {
            // The screen's view must be a direct child of its place, not merely somewhere below
            // it.
            EXPECT_EQ(held->view()->superview(), placeOf(r.place));
            if (r.place == Place::container) {
                // The last subview is drawn on top, so a step placed beneath an earlier one would
                // fail here.
                EXPECT_EQ(placeOf(r.place)->subviews().back(), held->view());
            }
            EXPECT_EQ(held->view()->tag(), r.tag);
        }
        // For example, the EMI plans with tag 211 must report step 11, while a sheet or modal
        // screen with tag 0 must leave the current step at 0.
        EXPECT_EQ(screen->stepHost().currentStep(), r.tag ? r.tag - 200 : 0);
        EXPECT_EQ(r.links(*screen), std::pair(r.hasDelegate, r.hasCommonDelegate));
        // Where no title is expected, the marker "earlier" must still be there.
        EXPECT_EQ(title(), r.titleOnShow ? localized(r.titleOnShow) : "earlier");
        if (r.payOnShow) {
            EXPECT_EQ(pay(), *r.payOnShow);
        } else {
            // The fixture reports a button text it does not know as "(other)", which here stands
            // for the marker "earlier". The button must also still be enabled, as it was set
            // before the call.
            EXPECT_EQ(pay(), (PayState{"(other)", true}));
        }
    }
}

TEST_F(ShowingRoutinesTest, AnotherClassFromTheStoryboardLeavesTheHolderEmptyAndPlacesNothing) {
    for (const Routine& r : routines()) {
        SCOPED_TRACE(r.name);
        open();
        if (r.prepare) r.prepare(*screen);
        r.show(*screen);  // an earlier screen in the holder, which the failed routine releases
        // Keeps the earlier screen alive after the holder lets go of it, so its view can still be
        // told apart from a wrongly placed one further down.
        auto held = r.held(*screen);
        ASSERT_TRUE(held);
        // Taken after the first showing. For a modal routine this is the earlier screen itself,
        // which has to stay in front when the second showing fails.
        auto presentedBefore = kit::Window::keyWindow()->topMostViewController();
        const size_t inPlace = placeOf(r.place)->subviews().size();

        r.replaceByAnotherClass();
        // The second showing gets an object of the wrong class. The holder must end up empty, not
        // keep the earlier screen.
        r.show(*screen);
        EXPECT_FALSE(r.held(*screen));
        // (The option list clears the container before it makes its screen.)
        EXPECT_LE(placeOf(r.place)->subviews().size(), inPlace);
        const auto place = placeOf(r.place);
        // A view with the routine's tag may remain, but it must be the earlier screen's. Sheets
        // have tag 0, which other views may share, so they are exempt.
        for (const auto& v : place->subviews())
            EXPECT_TRUE(r.tag == 0 || v->tag() != r.tag || v == held->view());
        EXPECT_EQ(kit::Window::keyWindow()->topMostViewController(), presentedBefore);
        // Puts the real factories back. Otherwise the next pass, and later tests in the same
        // process, would still get the plain controller.
        registerMainSBScreens();
    }
}

// Builds a bank whose name and display name are equal; tests that need them to differ overwrite
// one. The corporate part exists only when a corporate order is given, so a purely retail bank has
// none at all.
CardNameObjectPOJO bank(std::string name, std::optional<std::string> order,
                        std::optional<std::string> corporateOrder = std::nullopt) {
    CardNameObjectPOJO b;
    // The name is copied here before the next line moves it away, so these two lines cannot be
    // swapped.
    b.card_name = name;
    b.card_display_name = std::move(name);
    b.card_disp_order = std::move(order);
    if (corporateOrder) {
        b.corpBankObj = CorpNBKObjectPOJO{};
        b.corpBankObj->card_disp_order = std::move(corporateOrder);
    }
    return b;
}

// Reduces banks to their names for comparison and keeps their order. A bank without a name shows
// up as "(none)" and is not skipped.
std::vector<std::string> names(const std::vector<CardNameObjectPOJO>& banks) {
    std::vector<std::string> out;
    for (const auto& b : banks) out.push_back(b.card_name.value_or("(none)"));
    return out;
}

// The mode flows' showing routines against a context that holds the lists and order values they hand
// their screens, with its checkout screen on the key window.
class ModeShowingTest : public testing::CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        // The flows place their screens through the context, so its checkout must be on the key
        // window before a test shows anything.
        window->setRootViewController(context.checkout);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        LoadingOverlay::shared().hideOverlay();
        CheckoutFixture::TearDown();
    }
    // Tags of the views in the context's container, bottom first.
    std::vector<int> stack() const {
        std::vector<int> tags;
        for (const auto& v : context.container->subviews()) tags.push_back(v->tag());
        return tags;
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    // The flows are built on this context and are local to each test, so they are gone before the
    // fixture destroys it.
    testing::FakeFlowContext context;
};

TEST_F(ModeShowingTest, ThePopularBankGridHoldsTheBanksPlacedBefore20AndACorporateOneOncePerName) {
    struct Case {
        std::vector<CardNameObjectPOJO> banks;
        std::vector<std::string> grid;
    };
    // In the first row the orders 1, 5 and 19 pass, 20 is already too high and "x" is not a
    // number. In the second, both banks have retail order 25 but corporate order 3, so they
    // qualify through the corporate part, and their shared name appears once.
    const Case cases[] = {
        {{bank("A", "1"), bank("B", "5"), bank("C", "19"), bank("D", "20"), bank("E", "x")}, {"A", "B", "C"}},
        {{bank("Same", "25", "3"), bank("Same", "25", "3")}, {"Same"}},
        // No order counts as 20; a corporate order that is not a number drops the bank.
        {{bank("F", std::nullopt), bank("G", "30", "x"), bank("H", "30", "19"), bank("I", "30", "20")},
         {"H"}},
    };
    // One flow serves all the cases, so a grid that kept banks from an earlier showing would fail
    // in the next case.
    auto flow = std::make_shared<NetBankingFlow>(context);
    for (const auto& c : cases) {
        context.lists.retailCorpMergedBanksArray = c.banks;
        flow->showNetBanking(false);
        EXPECT_EQ(names(flow->netBankingVC->netbankingOptnArray), c.grid);
        // The NEFT/RTGS variant must offer the same grid. It differs in its flag and in hiding the
        // choice of account kind.
        flow->showNetBanking(true);
        EXPECT_EQ(names(flow->netBankingVC->netbankingOptnArray), c.grid);
        EXPECT_TRUE(flow->netBankingVC->isNEFT_RTGS);
        EXPECT_TRUE(flow->netBankingVC->accountStackView.lock()->isHidden());
    }
}

TEST_F(ModeShowingTest, TheBankListTakesTheNetBankingRowsBanksSortedByName) {
    auto flow = std::make_shared<NetBankingFlow>(context);
    // There is no net banking row yet, so the list falls back to the merged banks.
    context.lists.retailCorpMergedBanksArray = {bank("Merged", "1")};
    flow->showNetBankingBankList();
    EXPECT_EQ(names(flow->bankListVC->banksNameList), std::vector<std::string>{"Merged"});

    UpdatedPaymentOptions netBanking = optionRow("OPTNBK");
    CardNameObjectPOJO unnamed;
    // The banks are deliberately out of order and one has no name. It must be kept and come first
    // in the sorted list.
    netBanking.cardsList = {bank("Zeta", "1"), unnamed, bank("Axis", "2"), bank("HDFC", "3")};
    // Now both sources are filled. The merged bank must no longer appear, which shows that the net
    // banking row takes precedence.
    context.lists.paymentOptnsArray = {optionRow("OPTWLT"), netBanking};
    flow->showNetBankingBankList();
    const std::vector<std::string> sorted{"(none)", "Axis", "HDFC", "Zeta"};
    EXPECT_EQ(names(flow->bankListVC->banksNameList), sorted);
    // The filtered list starts out as the whole sorted list.
    EXPECT_EQ(names(flow->bankListVC->filterBanksNameList), sorted);
}

TEST_F(ModeShowingTest, ABankChosenOutsideTheGridIsMatchedByDisplayNameWithItsAccountKind) {
    auto flow = std::make_shared<NetBankingFlow>(context);
    CardNameObjectPOJO retail = bank("SBI", "1"), corporate = bank("State Bank Corporate", "2");
    // This display name differs from the retail bank's "SBI" in case alone, so once both are in
    // the list, a choice of "Sbi" matches two banks.
    corporate.card_display_name = "sbi";
    context.lists.retailCorpMergedBanksArray = {retail, bank("Axis", "3")};
    flow->selectNetBankingBank(retail);  // no screen: nothing to hand it to
    flow->showNetBanking(false);

    // The name and order differ from the listed bank and the display name differs in case, so only
    // a comparison of display names that ignores case can find the match.
    CardNameObjectPOJO chosen = bank("SBI from the list", "9");
    chosen.card_display_name = "Sbi";
    // The lower-case "y" must count as corporate just like a capital one. The kind comes from the
    // chosen bank, although the selected bank is the listed one.
    chosen.account_corp = "y";
    flow->selectNetBankingBank(chosen);
    EXPECT_EQ(flow->netBankingVC->selectedNBKObj, retail);  // the one match
    EXPECT_EQ(flow->netBankingVC->selectedAccType, AccountType::corporate);

    // Two matches: the chosen bank itself.
    context.lists.retailCorpMergedBanksArray = {retail, corporate};
    // The account flag changes together with the list, so the second selection must also reset the
    // kind that the first one left as corporate.
    chosen.account_corp = "N";
    flow->selectNetBankingBank(chosen);
    EXPECT_EQ(flow->netBankingVC->selectedNBKObj, chosen);
    EXPECT_EQ(flow->netBankingVC->selectedAccType, AccountType::retail);
}

TEST_F(ModeShowingTest, TheModeScreensGetTheirListsAndSettings) {
    // The flows read these values when they show a screen, so they are set before the first
    // showing. The value "on" for saveSiDetails is what the UPI and EMI plan screens later report
    // as isSIEnabled.
    context.setUpOrder([](OrderValues& order) {
        order.saveSiDetails = "on";
        order.allowNonSiTxns = "N";
        order.amount = "2500.00";
    });
    CardNameObjectPOJO app = bank("GPay", "1");
    // Each list holds a single entry of its own, so a screen that was handed the wrong list is
    // noticed by its content.
    context.lists.upiOptionArray = {app};
    context.lists.walletOptnArray = {bank("Wallet", "1")};
    context.lists.payLaterOptnArray = {bank("Later", "1")};
    context.lists.emiOptionGroupingList = EmiOptionGroupingList{};
    context.lists.emiOptionGroupingList->DBCRD = std::vector<EMIOptionCardNamePOJO>{EMIOptionCardNamePOJO{}};
    VaultSettingList card;
    card.customer_card_no = "411111XXXXXX1111";
    context.lists.saveCardArray = {card};
    auto upi = std::make_shared<UPIFlow>(context);
    auto wallets = std::make_shared<WalletFlow>(context);
    auto cards = std::make_shared<CardFlow>(context, context.cardLinks());
    // The EMI flow is given a reference to the card flow, so that one has to be made first.
    auto emi = std::make_shared<EMIFlow>(context, *cards);

    setUPIOptimFlags(checkoutGeneration(), {"I"});  // apps may pay, so the screen keeps them
    upi->showUPI();
    EXPECT_EQ(upi->upiVC->upiItemArray, std::vector<CardNameObjectPOJO>{app});
    EXPECT_TRUE(upi->upiVC->isSIEnabled);
    EXPECT_EQ(upi->upiVC->allowNonSiTxns, "N");
    wallets->showWallet();
    EXPECT_EQ(names(wallets->walletVC->cardOptionsArray), std::vector<std::string>{"Wallet"});
    EXPECT_FALSE(wallets->walletVC->isPayLater);
    wallets->showPayLater();
    EXPECT_EQ(names(wallets->payLaterVC->cardOptionsArray), std::vector<std::string>{"Later"});
    EXPECT_TRUE(wallets->payLaterVC->isPayLater);
    // Wallets and pay later use separate holders, so showing one must not replace the other.
    EXPECT_NE(wallets->payLaterVC, wallets->walletVC);
    cards->showSavedCards();
    EXPECT_EQ(cards->savedCardVC->savedCardArray, std::vector<VaultSettingList>{card});
    emi->showEMI();
    EXPECT_TRUE(emi->emiVC->emiOptnGroupList);

    // The plan table by group, then by card; the card screen takes the tabs of the table below it.
    emi->showEMIPlans(std::nullopt, false, emiCardType::DBCRD);
    EXPECT_TRUE(emi->emiPlanVC->emiGroupingListObj);
    EXPECT_EQ(emi->emiPlanVC->amount, "2500.00");
    // The test sets the tabs on the plan screen by hand, as if the customer had moved to the
    // second one. The card screen must take over both the tabs and the selected index.
    emi->emiPlanVC->cardTypeArray = {emiCardType::CRDC, emiCardType::DBCRD};
    emi->emiPlanVC->selectedCardTypeIndex = 1;
    emi->showEMICard();
    EXPECT_EQ(emi->emiCardVC->cardTypeArray, emi->emiPlanVC->cardTypeArray);
    EXPECT_EQ(emi->emiCardVC->selectedCardTypeIndex, 1);
    // The view for saving the card must be visible exactly when the context allows saving,
    // whichever answer the context gives.
    EXPECT_EQ(!emi->emiCardVC->tokenizeView.lock()->isHidden(), context.isSaveCardAllowed());
    // The tags follow the order of the calls above: UPI, wallet, pay later, saved cards, EMI, EMI
    // plans and EMI card. Each step is laid over the earlier ones and removes none of them.
    EXPECT_EQ(stack(), (std::vector<int>{214, 215, 217, 208, 210, 211, 212}));

    EMIOptionCardNamePOJO offer;
    // With an offer passed in, the new plan screen holds just that offer and gets no grouped
    // table, the reverse of the call with a card type above.
    emi->showEMIPlans(offer, true, std::nullopt);
    EXPECT_TRUE(emi->emiPlanVC->isPaymentOptionCard);
    EXPECT_EQ(emi->emiPlanVC->filterEMICardDataArray, std::vector<EMIOptionCardNamePOJO>{offer});
    EXPECT_FALSE(emi->emiPlanVC->emiGroupingListObj);
    EXPECT_TRUE(emi->emiPlanVC->isSIEnabled);
    EXPECT_EQ(emi->emiPlanVC->allowNonSiTxns, "N");
}

TEST_F(ShowingRoutinesTest, SheetsGetTheirValuesAndTheTermsPageLoadsUnderTheOverlay) {
    open();
    VaultSettingList card;
    card.customer_card_id = "c-7";
    // The sheet receives the card's data and its label as two values, and the label is kept as
    // given.
    screen->cardFlow().showInternationalCard(card, "VISA ending 1111");
    EXPECT_EQ(screen->cardFlow().internationalVC->savedCardData, card);
    EXPECT_EQ(screen->cardFlow().internationalVC->saveCardName, "VISA ending 1111");

    CustomerDTO billing;
    billing.customerName = "Asha";
    // A billing edit passes its address as the second argument. The name must already be in the
    // text field when the call returns, without the main queue being run in between.
    screen->addressListFlow().showEditAddress(AddressType::editBilling, billing, std::nullopt);
    EXPECT_EQ(screen->addressListFlow().editAddressVC->addrType, AddressType::editBilling);
    EXPECT_EQ(screen->addressListFlow().editAddressVC->nameTF.lock()->text(), "Asha");

    screen->signInFlow().showWebPage("https://127.0.0.1/privacy", "Privacy");
    EXPECT_EQ(screen->signInFlow().webViewC->pageURL, "https://127.0.0.1/privacy");
    EXPECT_EQ(screen->signInFlow().webViewC->pageTitle, "Privacy");
    EXPECT_EQ(screen->headerView.lock()->backgroundColor(), std::optional(ThemeManager::shared().appColor()));
    // The overlay is still up because the page has not finished loading at this point. The
    // fixture's TearDown hides it.
    EXPECT_TRUE(LoadingOverlay::shared().isShowing);
}

TEST_F(ModeShowingTest, TheOffersSheetShowsTheChosenModesOffersAndCountsThemInItsHeader) {
    // Makes an offer that has nothing but its payment type, the field by which the sheet picks the
    // offers of the chosen mode.
    auto offer = [](std::string type) {
        PromotionList p;
        p.promoPayOptType = std::move(type);
        return p;
    };
    // The count and the number of offers shown are separate on purpose: the header takes the count
    // from the selected option row, while the sheet lists the offers that match the mode.
    struct Case {
        std::string selected;
        int64_t promoCount;
        size_t offersShown;
        std::string header;  // with the localized pieces put in below
        bool allOffersHidden;
    };
    const std::string upiTitle = MainModel::shared().titleKey("OPTUPI");
    // With UPI and a count of 3 the header says 3 although two offers match. A count of 1 takes
    // the singular text, and 0 takes the general heading. The button for all offers is hidden at
    // 0, at 5, which is as many as the whole list holds, and when no mode is chosen.
    const Case cases[] = {
        {"OPTUPI", 3, 2, "3 " + localized("OFFERS_ON") + " " + upiTitle, false},
        {"OPTUPI", 5, 2, "5 " + localized("OFFERS_ON") + " " + upiTitle, true},
        {"OPTUPI", 1, 2, "1 " + localized("OFFER_ON") + " " + upiTitle, false},
        {"OPTUPI", 0, 2, localized("APPLY_COUPONS_OFFERS"), true},
        {"OPTCRDC|OPTDBCRD", 2, 2,
         "2 " + localized("OFFERS_ON") + " " + MainModel::shared().titleKey("OPTCRDC|OPTDBCRD"), false},
        {"", 4, 5, localized("APPLY_COUPONS_OFFERS"), true},
    };
    auto flow = std::make_shared<OffersFlow>(context, context.offersLinks());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selected + " " + std::to_string(c.promoCount));
        // Five offers: two for UPI, one for each kind of card and one without a type. The combined
        // card code must match both card offers, giving 2, and an empty selection shows all five.
        context.lists.promotionListArray = {offer("OPTUPI"), offer("OPTCRDC"), offer("OPTDBCRD"),
                                            offer("OPTUPI"), PromotionList{}};
        context.lists.discountListArray = {DiscountCouponList{}};
        // For the empty selection this row has an empty code too, and its count of 4 must not
        // appear in the header.
        UpdatedPaymentOptions selectedRow = optionRow(c.selected);
        selectedRow.promoCount = c.promoCount;
        context.lists.paymentOptnsArray = {optionRow("OPTNBK"), selectedRow};
        context.transaction.selectedPaymentOptn = c.selected;
        flow->showPromotions();
        auto sheet = flow->promotionVC;
        ASSERT_TRUE(sheet);
        // A missing list counts as an empty one, so the comparison reports a size of 0 instead of
        // throwing.
        EXPECT_EQ(sheet->promotionDataArray.value_or(std::vector<PromotionList>{}).size(), c.offersShown);
        // The one discount coupon must reach the sheet in each case, whichever mode is chosen.
        EXPECT_EQ(sheet->discountDataArray.value_or(std::vector<DiscountCouponList>{}).size(), 1u);
        EXPECT_EQ(sheet->headerLbl.lock()->text(), c.header);
        EXPECT_EQ(sheet->viewAllOffersBtn.lock()->isHidden(), c.allOffersHidden);
        // The sheet is dismissed and the queue runs for 0.3 seconds, so the dismissal is under way
        // or over before the next case shows a new sheet from the same flow.
        flow->dismissPromotions();
        kit::MainQueue::shared().runFor(0.3);
    }
}

}  // namespace
}  // namespace korvanta
