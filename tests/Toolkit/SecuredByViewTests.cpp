// Tests of the security footer: its text by the reseller setting, its logos and its placement.
#include <gtest/gtest.h>

#include "ToolkitFixtures.h"
#include "kit/StackView.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {
namespace {

// Builds the security footer and checks its wording, its contents and how a screen's stack takes
// it in and lets it go. The wording follows currentMerchantSettings, a global that outlasts each
// test, so teardown clears it before the base fixture cleans up. Each wording case puts its
// settings in place first and then creates a new footer, whose label is read at once.
class SecuredByViewTest : public testing::BundleFixture {
  protected:
    void TearDown() override {
        currentMerchantSettings.reset();
        BundleFixture::TearDown();
    }
};

TEST_F(SecuredByViewTest, ResellerCodeChoosesPoweredByUnlessItIsTheGatewaysOwn) {
    struct Case {
        bool settings;
        std::optional<std::string> code;
        const char* text;
    };
    // An absent or empty code counts as the gateway's own, and korv matches whatever its case. The
    // code is not trimmed, so the leading space in the last case makes it another reseller.
    const Case cases[] = {
        {false, std::nullopt, "Secured by"},
        {true, std::nullopt, "Secured by"},
        {true, "", "Secured by"},
        {true, "korv", "Secured by"},
        {true, "KoRv", "Secured by"},
        {true, "RSL01", "Powered by"},
        {true, " KORV", "Powered by"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code.value_or("(absent)"));
        // Cleared on each pass, so that a case without settings cannot see those of the case
        // before.
        currentMerchantSettings.reset();
        if (c.settings) {
            currentMerchantSettings.emplace();
            currentMerchantSettings->regRslCode = c.code;
        }
        auto footer = SecuredByView::create(kit::Rect(0, 0, 320, 35));
        EXPECT_EQ(footer->secureByLbl.lock()->text(), c.text);
    }
}

TEST_F(SecuredByViewTest, ShowsBothLogosOnWhiteAndFillsTheFooter) {
    auto footer = SecuredByView::create(kit::Rect(0, 0, 320, 35));
    ASSERT_TRUE(footer->contentView);
    EXPECT_EQ(footer->contentView->superview(), footer);
    EXPECT_EQ(footer->contentView->backgroundColor(), kit::Color::white());
    // The layout pass comes before the frame is read, so the check sees the settled size.
    footer->layoutIfNeeded();
    EXPECT_EQ(footer->contentView->frame(), kit::Rect(0, 0, 320, 35));
    // The footer does not own its logos; the locked pointers keep them alive through the loop and
    // are null if a logo is gone.
    for (const auto& logo : {footer->krLogoImageV.lock(), footer->pciLogoImageV.lock()}) {
        ASSERT_TRUE(logo && logo->image());
        EXPECT_TRUE(logo->image()->hasPixels()) << logo->identifier();
        EXPECT_EQ(logo->image()->renderingMode(), kit::RenderingMode::alwaysOriginal);
    }
}

TEST_F(SecuredByViewTest, ScreensAppendItToTheirStackThirtyFivePointsHighAndRemoveItAgain) {
    auto stack = std::make_shared<kit::StackView>();
    stack->setFrame(kit::Rect(0, 0, 300, 0));
    stack->addArrangedSubview(std::make_shared<kit::View>());
    auto height = stack->heightAnchor().constraintEqualToConstant(0);
    kit::LayoutConstraint::activate({height});

    auto footer = addSecuredByFooter(*stack, height);
    EXPECT_EQ(footer->frame(), kit::Rect(0, 0, 300, 35));
    EXPECT_EQ(stack->arrangedSubviews().back(), footer);
    EXPECT_EQ(height->constant(), 35);

    removeSecuredByFooter(footer);
    EXPECT_EQ(footer->superview(), nullptr);
    // The plain view added at the start is the one that remains.
    EXPECT_EQ(stack->arrangedSubviews().size(), 1u);
}

}  // namespace
}  // namespace korvanta
