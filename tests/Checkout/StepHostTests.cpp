// The step host alone, against a recording context: what it leaves to the checkout (starting over,
// forgetting an address choice) and when.
#include <gtest/gtest.h>

#include "korvanta/Checkout/CheckoutStep.h"
#include "korvanta/Checkout/StepHost.h"
#include "korvanta/Customer/OneClickBillingAddrController.h"
#include "korvanta/Customer/OneClickShippingAddrController.h"

namespace korvanta {
namespace {

// The address lists' holders, as their flow keeps them.
struct HostTestAddressScreens {
    // A test fills these before it embeds the list's view; releaseStep() empties the one whose
    // step goes.
    std::shared_ptr<OneClickBillingAddrController> billingAddressListVC;
    std::shared_ptr<OneClickShippingAddrController> shippingAddressListVC;
};

// Takes the held screen's view out of its superview, then drops the reference. An empty holder
// stays empty.
template <class T>
void releaseHostTestScreen(std::shared_ptr<T>& held) {
    if (held) {
        // viewIfLoaded() avoids building a view just to remove it.
        if (auto v = held->viewIfLoaded()) v->removeFromSuperview();
    }
    held.reset();
}

// What the host asked of its context. It lives outside the context because the host owns that
// through a unique_ptr, out of the test's reach.
struct HostCalls {
    int startOvers = 0;
    std::vector<CheckoutStep> forgotten;
    std::vector<CheckoutStep> cameToFront;
    // The one input among these: offersModeChoice() passes it to the host, so a test can change it
    // between calls.
    bool offersModeChoice = true;
};

// Answers the host's questions with fixed values, apart from the mode choice, and notes down its
// orders. Only releaseStep() acts on screens, so that a removed list really leaves the container.
class RecordingStepContext final : public StepHost::Context {
  public:
    RecordingStepContext(HostCalls& calls, HostTestAddressScreens& screens)
        : calls_(calls), screens_(screens) {}
    bool offersModeChoice() const override { return calls_.offersModeChoice; }
    bool inLoginFlow() const override { return false; }
    bool billingAddressOn() const override { return false; }
    void stepCameToFront(const StepRule& rule) override { calls_.cameToFront.push_back(rule.step); }
    bool cardFormComplete() const override { return false; }
    void startOver() override { ++calls_.startOvers; }
    void forgetAddressChoice(CheckoutStep list) override { calls_.forgotten.push_back(list); }
    void releaseStep(CheckoutStep step) override {
        // The two address lists are the only steps with a holder here; a release of another step
        // does nothing.
        if (step == CheckoutStep::billingAddressList) releaseHostTestScreen(screens_.billingAddressListVC);
        if (step == CheckoutStep::shippingAddressList) releaseHostTestScreen(screens_.shippingAddressListVC);
    }

  private:
    HostCalls& calls_;
    HostTestAddressScreens& screens_;
};

class StepHostTest : public ::testing::Test {
  protected:
    void SetUp() override { host.attach(container, header); }

    std::shared_ptr<kit::View> tagged(CheckoutStep step) {
        auto v = std::make_shared<kit::View>();
        v->setTag(tagOf(step));
        return v;
    }

    // `calls` and `screens` must stay declared before `host`: members are destroyed in reverse
    // order, and the context inside the host refers to both.
    HostCalls calls;
    HostTestAddressScreens screens;
    StepHost host{std::make_unique<RecordingStepContext>(calls, screens)};
    std::shared_ptr<kit::View> container = std::make_shared<kit::View>();
    std::shared_ptr<kit::View> back = std::make_shared<kit::View>();
    std::shared_ptr<kit::Label> title = std::make_shared<kit::Label>();
    // The last three header parts are left empty, so the host has to work without them.
    StepHost::Header header{title, back, {}, {}, {}};
};

TEST_F(StepHostTest, BackWithNoStepInFrontStartsOverAndTheBackButtonFollowsTheModeChoice) {
    for (bool choice : {true, false}) {
        SCOPED_TRACE(choice);
        // The assignment resets the counts in place, so the context's reference stays valid and
        // each pass expects exactly one start-over.
        calls = HostCalls{};
        calls.offersModeChoice = choice;
        title->setText("kept");
        host.goBack();
        EXPECT_EQ(calls.startOvers, 1);
        EXPECT_EQ(back->isHidden(), !choice);
        EXPECT_EQ(title->text(), "kept");  // no step: the title stays
        EXPECT_TRUE(calls.cameToFront.empty());
    }
}

TEST_F(StepHostTest, AnAddressListTakesItsChoiceAndOnlyItsOwnScreenWithIt) {
    // The login step at the bottom has no holder, and must still be there after both lists have
    // gone.
    auto below = tagged(CheckoutStep::login);
    host.embedStepScreen(below);
    screens.billingAddressListVC = std::make_shared<OneClickBillingAddrController>();
    screens.billingAddressListVC->view()->setTag(tagOf(CheckoutStep::billingAddressList));
    host.embedStepScreen(screens.billingAddressListVC->view());
    screens.shippingAddressListVC = std::make_shared<OneClickShippingAddrController>();
    screens.shippingAddressListVC->view()->setTag(tagOf(CheckoutStep::shippingAddressList));
    host.embedStepScreen(screens.shippingAddressListVC->view());
    ASSERT_EQ(host.currentStep(), static_cast<int>(CheckoutStep::shippingAddressList));

    // One step back forgets the choice, releases the screen and uncovers the list below, without
    // touching that list's own choice.
    host.goBack();
    EXPECT_EQ(calls.forgotten, std::vector<CheckoutStep>{CheckoutStep::shippingAddressList});
    EXPECT_FALSE(screens.shippingAddressListVC);
    EXPECT_EQ(host.currentStep(), static_cast<int>(CheckoutStep::billingAddressList));

    host.goBack();
    EXPECT_EQ(calls.forgotten, (std::vector<CheckoutStep>{CheckoutStep::shippingAddressList,
                                                          CheckoutStep::billingAddressList}));
    EXPECT_FALSE(screens.billingAddressListVC);
    EXPECT_EQ(container->subviews(), std::vector<std::shared_ptr<kit::View>>{below});
    // A step was in front both times, so going back never turned into starting over.
    EXPECT_EQ(calls.startOvers, 0);
}

}  // namespace
}  // namespace korvanta
