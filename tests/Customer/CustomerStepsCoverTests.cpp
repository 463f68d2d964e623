// The shipping and GST steps are laid over the address step before them in the checkout's steps
// container: each must hide that step wholly, below its own content and behind its footer too, so
// that no text of the step underneath shows through at the edge of the form in front.
#include <gtest/gtest.h>

#include <string>

#include "Checkout/StartFixture.h"
#include "TextFit.h"
#include "gateway/CardReplies.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

class CustomerStepsCoverTest : public StartFixture {
  protected:
    // Stored once the checkout is presented, before its first step is built.
    void afterPresenting() override { Localization().setLanguage(language); }
    void TearDown() override {
        StartFixture::TearDown();
        Localization().setLanguage(LanguageCode::english);
    }

    LanguageCode language = LanguageCode::english;
};

TEST_F(CustomerStepsCoverTest, TheShippingAndGSTStepsHideTheStepsUnderThem) {
    // The billing form filled, the delivery address marked as different and a GST invoice asked for.
    const std::string billing =
        "clear nameTF\ntype nameTF Asha Rao\nclear mobileTF\ntype mobileTF 9123456789\nclear zipCodeTF\n"
        "type zipCodeTF 560001\ntap checkBoxBtn\ntap gstInvoiceBtn\ntap payBtn\n";
    const std::string shipping = "clear zipCodeTF\ntype zipCodeTF 110001\ntap payBtn\n";
    const struct {
        const char* step;
        std::string script;
        int tag;
    } cases[] = {{"shipping form", billing, 206}, {"GST details", billing + shipping, 220}};
    // The languages in which the billing form's shipping sentence reaches the shipping form's edge.
    for (LanguageCode shown : {LanguageCode::english, LanguageCode::tamil, LanguageCode::telugu}) {
        language = shown;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(rawValue(language)) + ", " + c.step);
            startCheckout(
                orderWith([](KorvantaOrder& order) { order.accessCode = gateway::gstInvoicingAccessCode; }));
            ASSERT_TRUE(screen) << "the checkout did not start";
            EXPECT_EQ(runScript(c.script), "");
            auto step = screen->view()->viewWithTag(c.tag);
            ASSERT_TRUE(step) << "the step is not shown";
            screen->view()->layoutIfNeeded();
            // The step's own view is white from edge to edge, and no text is left showing under it.
            EXPECT_TRUE(step->backgroundColor() == kit::Color::white()) << "the step's view is not white";
            for (const auto& fault : textFaults(*screen->view()))
                if (fault.problem.find(" under ") != std::string::npos) ADD_FAILURE() << fault.line();
            endCase();
        }
    }
}

}  // namespace
}  // namespace korvanta::testing
