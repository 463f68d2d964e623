// A host whose main() returns while a presentation of the checkout still animates: the pending
// transition is then all that holds the checkout's screens, which must never be destroyed after the
// process-wide objects they use. Each case runs in a child (a fresh run of this test, as a fork would
// have no queue threads) that must end with status 0; under AddressSanitizer a use of anything
// already destroyed aborts it, and LeakSanitizer fails it with its own status if it finds a leak.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Card/CardPicture.h"
#include "Checkout/StartFixture.h"
#include "kit/Camera.h"
#include "korvanta/Card/CardScannerController.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/PromotionViewController.h"

namespace korvanta::testing {
namespace {

class ExitWhileAnimatingTest : public StartFixture {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        StartFixture::SetUp();
    }

    // In the child: a step that did not come about ends it with a status of its own and the reason.
    static void require(bool holds, const char* what) {
        if (holds) return;
        std::fprintf(stderr, "not reached: %s\n", what);
        std::_Exit(3);
    }

    // The controller in front of the host's screen.
    std::shared_ptr<kit::ViewController> frontmost() const {
        std::shared_ptr<kit::ViewController> front = merchantScreen;
        while (auto next = front->presentedViewController()) front = next;
        return front;
    }

    // As a host's main() returning: it lets go of everything it held, and the process exits.
    [[noreturn]] void endAsTheHostWould() {
        checkout.reset();
        screen.reset();
        merchantScreen.reset();
        window.reset();
        std::exit(0);
    }
};

TEST_F(ExitWhileAnimatingTest, TheOffersSheetStillComingUpOverTheCardScreen) {
    EXPECT_EXIT(
        {
            useScenario("cards/new-card");
            useScenario("options/wallets");  // offers for cards and wallets
            startCheckout(baseOrder());
            require(screen && screen->timer, "the first step");
            require(runScript("select tableView 0\n").empty() && screen->cardVC, "the card screen");
            require(runScript("tap selectPromotionBtn\n").empty(), "a tap on the offers");
            auto sheet = std::dynamic_pointer_cast<PromotionViewController>(frontmost());
            require(sheet && sheet->isBeingPresented(), "the offers sheet coming up");
            sheet.reset();
            endAsTheHostWould();
        },
        ::testing::ExitedWithCode(0), "");
}

TEST_F(ExitWhileAnimatingTest, TheCardScannerStillGoingAwayAfterAScan) {
    EXPECT_EXIT(
        {
            const auto picture = folder / "card.png";
            require(drawCardPicture(picture, {{"KORVANTA BANK", 34},
                                              {"4111 1111 1111 1111", 54},
                                              {"VALID FROM 01/20 THRU 12/27", 30}}),
                    "the card's picture");
            kit::Camera::setImageFiles({picture.string()});
            useScenario("cards/new-card");
            startCheckout(baseOrder());
            require(screen && screen->timer, "the first step");
            require(runScript("select tableView 0\n").empty() && screen->cardVC, "the card screen");
            require(runScript("tap scanToFillBtn\n").empty(), "a tap on scan");
            std::weak_ptr<kit::ViewController> scanner = frontmost();
            require(std::dynamic_pointer_cast<CardScannerController>(scanner.lock()) != nullptr, "the scanner");
            // The card read: the scanner is on its way out, and the number is in its field.
            require(kit::MainQueue::shared().runUntil(
                        [&] {
                            auto s = scanner.lock();
                            return s && s->isBeingDismissed();
                        },
                        120),
                    "the scan");
            require(!screen->cardVC->cardNumberTF.lock()->text().empty(), "the scanned number");
            endAsTheHostWould();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvanta::testing
