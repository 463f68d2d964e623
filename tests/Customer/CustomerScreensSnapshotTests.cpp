// What the customer forms and sheets show, from a started checkout against the local gateway with its
// shipped scenarios, compared with golden snapshots: the OTP step and the account sheet of a signed-in
// customer, the billing form after a sign-in, the GST form filled in, the shipping form, and the
// address sheet editing a saved address.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "Checkout/StartFixture.h"
#include "Golden.h"
#include "kit/Describe.h"

namespace korvanta::testing {
namespace {

constexpr const char* snapshotOTPTyped =
    "type firstTF 1\ntype secondTF 2\ntype thirdTF 3\ntype fourthTF 4\ntype fifthTF 5\ntype sixthTF 6\n";

class CustomerScreensSnapshotTest : public StartFixture {
  protected:
    enum class Shown { step, sheet };

    // The step screen in the checkout's container, or the sheet laid over the whole checkout (the
    // front-most view of the checkout's own).
    std::shared_ptr<kit::View> shownScreen(Shown where) const {
        auto root = screen->view();
        auto holder = where == Shown::step ? root->viewWithIdentifier("containerView") : root;
        if (!holder || holder->subviews().empty()) return nullptr;
        return holder->subviews().back();
    }

    // The resend countdown follows the clock; its figures are left out of the comparison.
    static std::string withoutCountdown(const std::string& snapshot) {
        static const std::regex figures("[0-9]{2}:[0-9]{2}");
        return std::regex_replace(snapshot, figures, "mm:ss");
    }
};

TEST_F(CustomerScreensSnapshotTest, EachCustomerScreenShowsItsGoldenSnapshot) {
    struct Case {
        const char* golden;
        const char* scenario;
        std::string script;  // from the checkout's first step to the screen
        Shown where;
    };
    const std::string signIn = std::string("tap payBtn\n") + snapshotOTPTyped + "tap payBtn\n";
    // The customer 9820054321 has verified his mobile only: a second stage verifies his e-mail.
    const std::string signInTwoStages =
        "clear mobileNumberTF\ntype mobileNumberTF 9820054321\n"
        "clear emailIDTF\ntype emailIDTF asha.rao@example.com\n" +
        signIn + snapshotOTPTyped + "tap payBtn\n";
    const std::string billing = signInTwoStages + "clear nameTF\ntype nameTF Asha Rao\n";
    const Case cases[] = {
        {"customer-otp", "signin/one-click", "tap payBtn\ntype firstTF 1\ntype secondTF 2\n", Shown::step},
        {"customer-account-sheet", "signin/one-click", signIn + "tap accountBtn\n", Shown::sheet},
        {"customer-billing-signed-in", "signin/one-click-billing", billing, Shown::step},
        {"customer-gst-details", "signin/one-click-billing",
         (billing + "tap gstInvoiceBtn\ntap payBtn\ntype gstNumberTF 22ABCDE1234F1Z5\n"
                    "type legalEntityNameTF Rao Traders\ntype businessAddressTF 9 Hill Road, Pune\n"
                    "type emailIDTF accounts@rao.example.in\ntap gstNumberTF\n"),
         Shown::step},
        {"customer-shipping-form", "settings/billing-and-shipping", "tap checkBoxBtn\ntap payBtn\n",
         Shown::step},
        {"customer-address-sheet", "one-click/saved-addresses", signIn + "tap tableView#2/editBtn\n",
         Shown::sheet},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.golden);
        useScenario(c.scenario);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen) << "the checkout did not start";
        EXPECT_EQ(runScript(c.script), "");
        // A sheet rises with an animation, which takes clock time.
        kit::MainQueue::shared().runFor(0.5);
        auto shown = shownScreen(c.where);
        ASSERT_TRUE(shown);
        EXPECT_TRUE(matchesGolden(c.golden, withoutCountdown(kit::describe(shown))));
        endCase();
    }
}

}  // namespace
}  // namespace korvanta::testing
