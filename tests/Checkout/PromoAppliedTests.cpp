// Tests of the offer-applied popup: its texts and logos, its look when loaded, and how it closes over
// the checkout screen (by itself when the animation has played, or by a tap on the dimmed area).
#include <gtest/gtest.h>

#include <fstream>

#include "CheckoutFixture.h"
#include "kit/GestureRecognizer.h"
#include "kit/Window.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromoAppliedViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

// Tests of the popup alone use makePopup(); tests of how it closes call openCheckout() first,
// because the offers flow they use belongs to the checkout screen.
class PromoAppliedTest : public CheckoutFixture {
  protected:
    // The fonts are registered before a popup is built, since the loading test expects the labels
    // to carry OpenSans faces.
    void SetUp() override {
        CheckoutFixture::SetUp();
        CustomFontRegistrar::registerBundledFonts();
        setCurrentOrder(sampleOrder());
    }

    // Builds the popup without a checkout behind it. Its view is loaded here because the tests
    // read its labels and images straight away through weak references.
    std::shared_ptr<PromoAppliedViewController> makePopup() {
        mainSBStoryboard();  // registers every screen
        auto made =
            storyboard(PromoAppliedViewController::storyboardName)
                ->instantiate<PromoAppliedViewController>(PromoAppliedViewController::storyboardIdentifier);
        // An ASSERT can't be used in a function that returns a value, so this only records the
        // failure.
        EXPECT_TRUE(made);
        made->loadViewIfNeeded();
        return made;
    }

    // The checkout screen as the key window's root, its view loaded.
    std::shared_ptr<MainSBViewController> openCheckout() {
        // The screen becomes the root of a visible window before its view is loaded, so a popup
        // shown over it has a real parent view.
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->loadViewIfNeeded();
        return screen;
    }

    // The customer applies a coupon, so the next charge answer may show the popup; with no payment
    // mode chosen yet nothing is priced.
    void applyCoupon() {
        // Applying the coupon raises showPromoApplyPopup. The closing tests watch that flag, which
        // falls only when the popup is gone.
        DiscountCouponList coupon;
        coupon.couponCode = "FLAT50";
        screen->offersFlow().applyDiscountCoupon(coupon);
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
};

TEST_F(PromoAppliedTest, NamesReadAsOneSentence) {
    // No names give an empty text. From two names on, the last is joined by "and", with no comma
    // before it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
        {{}, ""},
        {{"HDFC"}, "HDFC"},
        {{"HDFC", "ICICI"}, "HDFC and ICICI"},
        {{"HDFC", "ICICI", "SBI"}, "HDFC, ICICI and SBI"},
        {{"HDFC", "ICICI", "SBI", "Axis Bank"}, "HDFC, ICICI, SBI and Axis Bank"},
    };
    // One popup serves all the cases, so each configure() call must fully replace the texts of the
    // one before.
    auto popup = makePopup();
    for (const auto& [names, text] : cases) {
        popup->configure(names, "Get ₹50 discount", false);
        EXPECT_EQ(popup->bankCardLbl.lock()->text(), text);
        EXPECT_EQ(popup->discountMsgLbl.lock()->text(), "Get ₹50 discount");
    }
}

TEST_F(PromoAppliedTest, ACouponShowsNoLogosAndPullsTheTextUp) {
    auto popup = makePopup();
    // The last argument marks a coupon. HDFC does have a picture, as the next test shows, so the
    // logos are hidden because of the coupon and not because none was found.
    popup->configure({"HDFC"}, "Get ₹100 discount", true);
    EXPECT_EQ(popup->offerAppliedLbl.lock()->text(), "Coupon Applied!");
    EXPECT_TRUE(popup->cardLogo1.lock()->isHidden());
    EXPECT_TRUE(popup->cardLogo2.lock()->isHidden());
    EXPECT_EQ(popup->imageStackVTop.lock()->constant(), 0);
    EXPECT_EQ(popup->bankCardLbl.lock()->text(), "HDFC");
}

// Logos are looked up by name without blanks; names without a picture are skipped, and only the first
// two pictures found are shown.
TEST_F(PromoAppliedTest, AnOfferShowsTheLogosItFindsInOrder) {
    // A picture for "AxisBank" in the image cache, where the bundle lookup also finds pictures.
    auto axis = KRVUtilities::cacheFile("AxisBank");
    // The cache folder may not exist yet, and the picture is written straight into it.
    std::filesystem::create_directories(axis.parent_path());
    {
        auto logo = kit::Image::fromText("AX", kit::Font::system(20), kit::Color(0.5, 0, 0));
        ASSERT_TRUE(logo.ok());
        ASSERT_TRUE(logo->writePNG(axis.string()).ok());
    }
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> shown;  // the picture names of cardLogo1 and cardLogo2 that show
    };
    // The expected path comes from the same lookup the popup's pictures are found with, so it
    // doesn't depend on where the bundle lies.
    const std::string hdfc = *KRVUtilities::imagePath("HDFC", "jpg");
    // Inner and outer blanks and the line break all go, so " Axis Bank\n" finds "AxisBank". The
    // order follows the given names, and an unknown name takes up no place: in the second case
    // Axis and HDFC fill both places, and the repeated Axis Bank is left out.
    const std::vector<Case> cases = {
        {{"Unknown Bank", "HDFC", " Axis Bank\n"}, {hdfc, axis.string()}},
        {{"Axis Bank", "Unknown", "HDFC", "Axis Bank"}, {axis.string(), hdfc}},
        {{"Unknown", "HDFC"}, {hdfc}},
        {{"Unknown"}, {}},
    };
    for (const auto& c : cases) {
        // A new popup for each case keeps the logos of the previous one from showing through.
        auto popup = makePopup();
        popup->configure(c.names, "Get ₹50 cashback", false);
        EXPECT_EQ(popup->offerAppliedLbl.lock()->text(), "Offer Applied!");
        std::vector<std::string> shown;
        for (const auto& logo : {popup->cardLogo1.lock(), popup->cardLogo2.lock()}) {
            // Hidden logos are skipped, so the lists compare what the customer sees, from the
            // first logo to the second.
            if (logo->isHidden()) continue;
            ASSERT_TRUE(logo->image());
            EXPECT_TRUE(logo->drawsTemplate());
            shown.push_back(logo->image()->name());
        }
        // The leading colons pick the test library's namespace; without them the lookup would stop
        // at the project's own testing namespace.
        EXPECT_EQ(shown, c.shown) << ::testing::PrintToString(c.names);
    }
}

TEST_F(PromoAppliedTest, LoadingDimsTheScreenTintsTheBadgeAndPlaysTheSparkleBehindTheCard) {
    auto popup = makePopup();
    const auto& theme = ThemeManager::shared();
    auto root = popup->view();
    EXPECT_EQ(root->backgroundColor(), kit::Color::lightGray().withAlphaComponent(0.6));

    auto badge = popup->offerAppliedLogo.lock();
    ASSERT_TRUE(badge->image());
    EXPECT_EQ(badge->image()->name(), *KRVUtilities::imagePath("offer", "jpg"));
    EXPECT_TRUE(badge->drawsTemplate());
    EXPECT_EQ(badge->tintColor(), *theme.offersColor);
    auto words = popup->offerAppliedLbl.lock();
    EXPECT_EQ(words->text(), "Offer Applied!");
    EXPECT_EQ(words->font().description(), "OpenSans-Bold 16");
    EXPECT_EQ(words->textColor(), *theme.offersColor);
    EXPECT_EQ(popup->bankCardLbl.lock()->font().description(), "OpenSans-Semibold 14");
    EXPECT_EQ(popup->discountMsgLbl.lock()->textColor(), theme.appColor());
    auto capsule = popup->discountView.lock();
    EXPECT_EQ(capsule->backgroundColor(), theme.appColor().withAlphaComponent(0.05));
    // A radius of half the height rounds the ends fully, so it has to follow the height the view
    // really has.
    EXPECT_EQ(capsule->cornerRadius(), capsule->frame().height() / 2);

    auto card = popup->containerView.lock();
    auto animation = popup->animationView;
    ASSERT_TRUE(animation);
    EXPECT_TRUE(animation->isAnimationPlaying());
    // The first subview is drawn first, so the sparkle lies behind the card's texts.
    EXPECT_EQ(card->subviews().front(), animation);
    // The frame is given in the card's own coordinates, hence the comparison with its bounds: the
    // sparkle fills the whole card.
    EXPECT_EQ(animation->frame(), card->bounds());
    EXPECT_EQ(animation->contentMode(), kit::ContentMode::scaleAspectFill);
    // Playing once matters for closing: a looping animation would never reach the end that the
    // popup waits for.
    EXPECT_EQ(animation->loopMode(), kit::LottieLoopMode::playOnce);
}

TEST_F(PromoAppliedTest, ClosesByItselfOnceTheSparkleHasPlayedAndTheCardHasSlidAway) {
    openCheckout();
    applyCoupon();
    screen->offersFlow().showPromoApplied({"HDFC", "ICICI", "SBI"}, "Get ₹50 discount", false);
    auto popup = screen->offersFlow().promoAppliedVC;
    ASSERT_TRUE(popup);
    EXPECT_EQ(popup->bankCardLbl.lock()->text(), "HDFC, ICICI and SBI");
    auto popupView = popup->view();
    EXPECT_EQ(popupView->superview(), screen->view());
    // The waiting times are taken from the animation itself, so a different sparkle doesn't break
    // the test.
    const double length = popup->animationView->animationDuration();
    ASSERT_GT(length, 0);

    // Stops just short of the end, when the popup must still be there; the next 0.01 completes the
    // length and starts the slide.
    kit::MainQueue::shared().runFor(length - 0.01);
    EXPECT_EQ(screen->offersFlow().promoAppliedVC, popup);
    EXPECT_TRUE(screen->session().offers().showPromoApplyPopup);
    kit::MainQueue::shared().runFor(0.01);
    // Sliding away: the card goes below the popup's bottom edge.
    EXPECT_EQ(popup->containerView.lock()->frame().minY(), popupView->frame().height());
    EXPECT_TRUE(screen->session().offers().showPromoApplyPopup);
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->offersFlow().promoAppliedVC);
    EXPECT_FALSE(screen->session().offers().showPromoApplyPopup);
    // The view is still held here, so its removal from the screen can be checked after the flow
    // has let go of the popup.
    EXPECT_FALSE(popupView->superview());
}

TEST_F(PromoAppliedTest, OnlyATapOnTheDimmedAreaClosesItAndOnlyOnce) {
    openCheckout();
    applyCoupon();
    screen->offersFlow().showPromoApplied({"HDFC"}, "Get ₹50 discount", false);
    auto popup = screen->offersFlow().promoAppliedVC;
    auto popupView = popup->view();
    // Taps are aimed at views, so their frames must be settled first.
    popupView->layoutIfNeeded();
    kit::MainQueue::shared().runFor(0.5);

    // Neither the card nor a label on it accepts the tap. The wait that follows is as long as the
    // one a closing needs, so a slide started by mistake would have finished by then.
    EXPECT_FALSE(kit::simulateTap(popup->containerView.lock()));
    EXPECT_FALSE(kit::simulateTap(popup->bankCardLbl.lock()));
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_EQ(screen->offersFlow().promoAppliedVC, popup);

    EXPECT_TRUE(kit::simulateTap(popupView));
    kit::MainQueue::shared().runFor(0.1);
    // A second tap while the card slides away, and the sparkle ending later, change nothing more.
    kit::simulateTap(popupView);
    // Counted from the first tap, 0.1 and 0.2 make the 0.3 allowed for closing. A second tap that
    // started the slide afresh would leave the popup still open here.
    kit::MainQueue::shared().runFor(0.2);
    EXPECT_FALSE(screen->offersFlow().promoAppliedVC);
    EXPECT_FALSE(screen->session().offers().showPromoApplyPopup);
    EXPECT_FALSE(popupView->superview());

    applyCoupon();  // the next charge answer asks for a popup again
    // The flag is up again while time runs on. If the sparkle's end closed the popup a second
    // time, it would clear the flag and lose the next popup.
    kit::MainQueue::shared().runFor(2);
    EXPECT_TRUE(screen->session().offers().showPromoApplyPopup);
}

}  // namespace
}  // namespace korvanta
