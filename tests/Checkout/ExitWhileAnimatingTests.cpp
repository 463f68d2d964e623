// A host whose main() returns while a presentation of the checkout still animates: the pending
// transition is then all that holds the checkout's screens, which must never be destroyed after the
// process-wide objects they use. Each case runs in a child (a fresh run of this test, as a fork would
// have no queue threads) that must end with status 0; under AddressSanitizer a use of anything
// already destroyed aborts it, and LeakSanitizer fails it with its own status if it finds a leak.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <system_error>

#include "Card/CardPicture.h"
#include "Checkout/StartFixture.h"
#include "Settle.h"
#include "kit/Application.h"
#include "kit/Camera.h"
#include "korvanta/Card/CardScannerController.h"
#include "korvanta/Card/CardViewController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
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
    static void require(bool holds, const std::string& what) {
        if (holds) return;
        std::fprintf(stderr, "not reached: %s\n", what.c_str());
        std::_Exit(3);
    }
    // Script lines carried out, or the child ends with the failures.
    void act(const std::string& lines) {
        const std::string failures = runScript(lines);
        require(failures.empty(), failures);
    }

    // The card scenario, with the offers of the wallets one.
    void useCardScenarioWithOffers() {
        useScenario("cards/new-card");
        auto read = [](const char* name) {
            std::ifstream in(gateway::scenarioDocument(name));
            return nlohmann::json::parse(in).at(optionsPath).at("body");
        };
        auto options = read("cards/new-card");
        options["data"]["PaymentOptions"]["promotionList"] =
            read("options/wallets")["data"]["PaymentOptions"]["promotionList"];
        gateway.setDefault(optionsPath, gateway::Reply::json(options.dump()));
    }

    // The controller in front of the host's screen.
    std::shared_ptr<kit::ViewController> frontmost() const {
        std::shared_ptr<kit::ViewController> front = merchantScreen;
        while (auto next = front->presentedViewController()) front = next;
        return front;
    }

    // As a host's main() returning: it lets go of everything it held, and the process exits. The
    // local gateway stands for a server elsewhere, so it goes first (its threads would otherwise still
    // serve the checkout's last requests while the TLS library cleans up at exit).
    [[noreturn]] void endAsTheHostWould() {
        gateway.stop();
        checkout.reset();
        screen.reset();
        merchantScreen.reset();
        window.reset();
        // std::exit skips the fixture's own clean-up: its folder goes now, as at the test's end.
        std::error_code ignored;
        std::filesystem::remove_all(folder.path(), ignored);
        std::exit(0);
    }
};

TEST_F(ExitWhileAnimatingTest, TheOffersSheetStillComingUpOverTheCardScreen) {
    EXPECT_EXIT(
        {
            useCardScenarioWithOffers();
            startCheckout(baseOrder());
            require(screen && screen->timer, "the first step");
            act("select tableView 0\n");
            require(screen->cardFlow().cardVC != nullptr, "the card screen");
            act("tap selectPromotionBtn\n");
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
            kit::Application::shared().setDeclaresCameraUsage(true);  // the card screen offers the scan
            useScenario("cards/new-card");
            startCheckout(baseOrder());
            require(screen && screen->timer, "the first step");
            act("select tableView 0\n");
            require(screen->cardFlow().cardVC != nullptr, "the card screen");
            act("tap scanToFillBtn\n");
            std::weak_ptr<kit::ViewController> scanner = frontmost();
            require(std::dynamic_pointer_cast<CardScannerController>(scanner.lock()) != nullptr,
                    "the scanner");
            // The card read: the scanner is on its way out, and the number is in its field.
            require(kit::MainQueue::shared().runUntil(
                        [&] {
                            auto s = scanner.lock();
                            return s && s->isBeingDismissed();
                        },
                        hangSeconds),
                    "the scan");
            require(!screen->cardFlow().cardVC->cardNumberTF.lock()->text().empty(), "the scanned number");
            endAsTheHostWould();
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace korvanta::testing
