// Tests of the Bharat QR panel: the back button by the order's payment type, the logo, the empty QR view.
#include <gtest/gtest.h>

#include "../Golden.h"
#include "../Toolkit/ToolkitFixtures.h"
#include "kit/Describe.h"
#include "korvanta/PaymentModes/BharatQRViewController.h"
#include "korvanta/State/ModuleState.h"

namespace korvanta {
namespace {

// Loads the Bharat QR panel without a window and checks it against the current order and the
// resource bundle. The order is process-wide state that the panel takes up as it loads, so a test
// sets it before calling load() and TearDown clears it. This delegate counts the close calls that
// a tap on the back button sends.
struct RecordingDelegate : BharatQRViewControllerDelegate {
    int closes = 0;
    void didCloseBharatQRViewController() override { ++closes; }
};

class BharatQRTest : public testing::BundleFixture {
  protected:
    void TearDown() override {
        clearCurrentOrder();
        BundleFixture::TearDown();
    }
    static std::shared_ptr<BharatQRViewController> load() {
        auto panel = std::make_shared<BharatQRViewController>();
        panel->loadViewIfNeeded();
        return panel;
    }
};

// Case and spaces do not matter, so " aLL " and "A l l" both count as all, and so does ALL joined
// to a further option. An absent type shows the button too; a list of single options hides it.
TEST_F(BharatQRTest, BackButtonShowsOnlyForAnOrderOpenToAllPaymentTypes) {
    struct Case {
        std::optional<std::string> paymentType;
        bool backShown;
    };
    const Case cases[] = {
        {std::nullopt, true}, {" aLL ", true},   {"A l l", true},
        {"ALL-OPTBQR", true}, {"OPTBQR", false}, {"OPTUPI|OPTBQR", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paymentType.value_or("(absent)"));
        KorvantaOrder order;
        order.paymentType = c.paymentType;
        setCurrentOrder(order);
        // The panel from load() lives until the end of this statement, which keeps its weakly held
        // button alive while it is read.
        EXPECT_EQ(load()->backBtn.lock()->isHidden(), !c.backShown);
    }
}

TEST_F(BharatQRTest, ShowsTheLogoAnEmptyCodeAndTheFooterAndReportsBack) {
    auto panel = load();
    auto delegate = std::make_shared<RecordingDelegate>();
    panel->delegate = delegate;
    auto logo = panel->bharatQRLogoImageV.lock()->image();
    ASSERT_TRUE(logo);
    EXPECT_TRUE(logo->hasPixels());
    EXPECT_FALSE(panel->qrCodeImageView.lock()->image());
    ASSERT_TRUE(panel->termsView);
    EXPECT_EQ(panel->termAndConditionsStackV.lock()->arrangedSubviews().back(), panel->termsView);
    EXPECT_TRUE(testing::matchesGolden("bharat-qr-panel", kit::describe(*panel->view())));

    panel->backBtn.lock()->sendActions(kit::ControlEvent::touchUpInside);
    EXPECT_EQ(delegate->closes, 1);

    // Without the bundle's picture the logo is empty and the panel otherwise the same.
    useResources();
    auto bare = load();
    ASSERT_TRUE(bare->bharatQRLogoImageV.lock()->image());
    // The image object is still there but has no pixels, so code that reads the logo must not take
    // a non-null image for a picture.
    EXPECT_FALSE(bare->bharatQRLogoImageV.lock()->image()->hasPixels());
    EXPECT_TRUE(bare->termsView);
}

}  // namespace
}  // namespace korvanta
