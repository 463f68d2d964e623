// Every text a screen shows reads whole and apart once the screen is laid out, in each of the eight
// languages: no label or titled button lies 0 wide or 0 high, none is cut short, none runs past its
// row or the screen, and no two texts of the screen (or of the sheet in front) overlap. The screens
// and sheets are those of the reach sweep, reached as the customer reaches them, with the shipped
// fixtures, the long lists, and long names and messages from the gateway.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "TextFit.h"
#include "kit/Application.h"
#include "korvanta/Toolkit/Localization.h"

namespace korvanta::testing {
namespace {

class ScreenTextsTest : public ReachTest, public ::testing::WithParamInterface<LanguageCode> {
  protected:
    // Every checkout starts in English, and a language chosen in the header's picker sends the
    // customer back to the payment options. So the language is stored as soon as the checkout is
    // presented, before any step is built; and where the first step is the payment options, it is
    // chosen again in the picker's way, which puts the header's own texts in it too.
    void afterPresenting() override { Localization().setLanguage(GetParam()); }
    void atFirstStep() override {
        if (GetParam() == LanguageCode::english || !frontMostNamed(screen->view(), "paymentOptionLbl")) return;
        Localization().setLanguage(LanguageCode::english);
        screen->didSelectLanguage(GetParam());
        waitUntilSettled(gateway);
        kit::MainQueue::shared().runUntilIdle();
    }
};

TEST_P(ScreenTextsTest, EveryTextOfEachScreenReadsWholeAndApart) {
    const std::string language(rawValue(GetParam()));
    std::vector<std::string> found;
    const auto check = [&](const Screen& screen) {
        auto top = window->topMostViewController();
        ASSERT_TRUE(top) << "no screen";
        top->view()->layoutIfNeeded();
        waitUntilSettled(gateway);
        for (const auto& fault : textFaults(*top->view())) {
            found.push_back(std::string(screen.name) + " | " + fault.line());
            ADD_FAILURE() << fault.line();
        }
    };
    forEachScreen(screens(), check);
    for (const auto& scheme : sixteenUPIApps()) kit::Application::shared().declareScheme(scheme, true);
    forEachScreen(longListScreens(), check);
    for (const auto& f : found) std::printf("FOUND %s | %s\n", language.c_str(), f.c_str());
}

INSTANTIATE_TEST_SUITE_P(English, ScreenTextsTest, ::testing::Values(LanguageCode::english));
INSTANTIATE_TEST_SUITE_P(Hindi, ScreenTextsTest, ::testing::Values(LanguageCode::hindi));
INSTANTIATE_TEST_SUITE_P(Marathi, ScreenTextsTest, ::testing::Values(LanguageCode::marathi));
INSTANTIATE_TEST_SUITE_P(Bangla, ScreenTextsTest, ::testing::Values(LanguageCode::bangla));
INSTANTIATE_TEST_SUITE_P(Gujarati, ScreenTextsTest, ::testing::Values(LanguageCode::gujarati));
INSTANTIATE_TEST_SUITE_P(Tamil, ScreenTextsTest, ::testing::Values(LanguageCode::tamil));
INSTANTIATE_TEST_SUITE_P(Telugu, ScreenTextsTest, ::testing::Values(LanguageCode::telugu));
INSTANTIATE_TEST_SUITE_P(Kannada, ScreenTextsTest, ::testing::Values(LanguageCode::kannada));

}  // namespace
}  // namespace korvanta::testing
