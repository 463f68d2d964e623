// Every text a screen shows reads whole and apart once the screen is laid out, in each of the eight
// languages: no label or titled button lies 0 wide or 0 high, none is cut short, none runs past its
// row or the screen, none is clipped by a view around it or lies under the footer or another opaque
// view, none lies past the window with no scroll view to bring it in or past what its scroll view
// can scroll to, and no two texts of the screen (or of the sheet in front) overlap. The screens and
// sheets are those of the reach sweep, reached as the customer reaches them, with the shipped
// fixtures, the long lists, long names, messages and addresses from the gateway.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "Checkout/ReachScreens.h"
#include "TextFit.h"
#include "kit/Application.h"
#include "korvanta/Checkout/Flows/OffersFlow.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"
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
        if (GetParam() == LanguageCode::english || !frontMostNamed(screen->view(), "paymentOptionLbl"))
            return;
        Localization().setLanguage(LanguageCode::english);
        screen->didSelectLanguage(GetParam());
        waitUntilSettled(gateway);
        kit::MainQueue::shared().runUntilIdle();
    }

    // Screens with the longest names and messages a merchant or a bank may send.
    static std::vector<Screen> longTextScreens() {
        const auto plain = [](KorvantaOrder&) {};
        const std::vector<std::string> longNames = {"long/merchant", "long/options"};
        return {
            {"payment options of a long-named merchant", longNames, plain, "", {}},
            {"a merchant whose initials are WWW", {"long/initials-merchant"}, plain, "", {}},
            {"saved cards of a long-named bank", longNames, plain, "select tableView 0\n", {}},
            {"net banking of long-named banks", longNames, plain, "select tableView 1\n", {}},
            {"the bank list of long-named banks",
             longNames,
             plain,
             "select tableView 1\ntap bankSelectionView\n",
             {}},
            {"long-named wallets, a down one chosen",
             longNames,
             plain,
             "select tableView 3\nselect walletTableView 2\n",
             {}},
            {"UPI with no app installed", {"upi/apps-only"}, plain, "", {}},
            {"UPI, an ID failing with a long reason",
             {"upi/apps-and-ids", "long/upi-id-failure"},
             plain,
             "type upiIDTF rahul.s@okaxis\ntap verifyVPABtn\n",
             {}},
        };
    }

    // The same, with the apps installed.
    static std::vector<Screen> longTextScreensWithApps() {
        const auto plain = [](KorvantaOrder&) {};
        return {{"UPI apps of long names", {"long/upi-apps"}, plain, "", {}}};
    }
};

// The names left to the layout: these may be cut short in their rows, strips and boxes,
// though never run past their row or the screen. Every sentence, amount and button title is whole.
// (Toasts, which keep within their maximum height, are on none of these screens.)
struct Truncatable {
    const char* view;
    const char* reason;
};
const Truncatable truncatable[] = {
    {"Label #legalEntityName", "the header's merchant name"},
    {"Label #merchantParamDisplayedLbl", "the header's merchant parameter"},
    {"Label #bankNameLbl",
     "a bank's name in its net-banking tile or list row, an EMI bank's in its group row"},
    {"Label #walletNameLbl", "a wallet's name in its row"},
    {"Label #upiNameLbl", "a UPI app's name under its icon"},
    {"Label #emiOptionLbl", "an EMI group's name in its row"},
    {"Label #offersLbl", "the offer badge of a payment option's row"},
};

// The offers banner, a one-line strip, may cut the code of the offer or coupon applied, a name as
// those above; its invitation is a sentence and reads whole.
bool isAppliedCodeInBanner(const TextFault& fault, const CheckoutSession& session) {
    if (fault.view != "Label #promoCodeLbl") return false;
    const auto& offers = session.offers();
    return !fault.text.empty() && (fault.text == offers.promoCode || fault.text == offers.discountCode);
}

TEST_P(ScreenTextsTest, EveryTextOfEachScreenReadsWholeAndApart) {
    const auto check = [&](const Screen&) {
        auto top = window->topMostViewController();
        ASSERT_TRUE(top) << "no screen";
        top->view()->layoutIfNeeded();
        waitUntilSettled(gateway);
        // In dialog mode the offers sheet lies inside the checkout screen, which shows through above
        // its white part: the sheet in front is judged alone, as when it is presented over the window.
        std::shared_ptr<kit::View> front = top->view();
        if (auto sheet = screen ? screen->offersFlow().promotionVC : nullptr; sheet && sheet->parent())
            front = sheet->view();
        for (const auto& fault : textFaults(*front)) {
            const std::string line = fault.line();
            const bool cut = fault.problem.starts_with("is cut short");
            if (cut &&
                (std::ranges::any_of(truncatable, [&](const auto& t) { return fault.view == t.view; }) ||
                 (screen && isAppliedCodeInBanner(fault, screen->session()))))
                continue;
            ADD_FAILURE() << line;
        }
    };
    forEachScreen(screens(), check);
    forEachScreen(longTextScreens(), check);
    for (const auto& scheme : sixteenUPIApps()) kit::Application::shared().declareScheme(scheme, true);
    forEachScreen(longListScreens(), check);
    forEachScreen(longTextScreensWithApps(), check);
    for (const auto& scheme : sixteenUPIApps()) kit::Application::shared().declareScheme(scheme, false);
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
