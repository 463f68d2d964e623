// Tests of the card scanner: what it takes from recognised text, a drawn card read through the
// camera's image files and Tesseract, and its close, no-camera and permission-denied reports as the
// checkout screen hands them to the card screen.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

#include "CardPicture.h"
#include "Checkout/CheckoutFixture.h"
#include "Settle.h"
#include "kit/AlertController.h"
#include "kit/Camera.h"
#include "kit/Window.h"
#include "korvanta/Card/CardScannerController.h"
#include "korvanta/Checkout/Flows/CardFlow.h"
#include "korvanta/Checkout/MainSBStoryboard.h"
#include "korvanta/Checkout/MainSBViewController.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {
namespace {

using testing::CheckoutFixture;

struct Report {
    std::string number;
    std::string expiry;
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& r, std::ostream* os) { *os << "{" << r.number << ", " << r.expiry << "}"; }

class CardScannerTest : public CheckoutFixture {
  protected:
    void SetUp() override {
        CheckoutFixture::SetUp();
        CustomFontRegistrar::registerBundledFonts();
        setCurrentOrder(sampleOrder());
    }
    void TearDown() override {
        kit::Camera::setAuthorization(kit::CameraAuthorization::authorized);
        kit::Camera::setImageFiles({});
        CheckoutFixture::TearDown();
    }

    // A scanner that is not shown, recording its card reports.
    std::shared_ptr<CardScannerController> recordingScanner() {
        auto scanner = std::make_shared<CardScannerController>();
        scanner->onCardDetected = [this](const kit::SensitiveString& number, const std::string& expiry) {
            reports.push_back({number.reveal(), expiry});
        };
        return scanner;
    }

    // The checkout screen as the key window's root, and a scan started from it whose result the fake
    // card screen (this test) records.
    void openCheckoutAndScan() {
        screen = mainSBStoryboard()->instantiate<MainSBViewController>("MainSBViewController");
        window->setRootViewController(screen);
        window->makeKeyAndVisible();
        screen->loadViewIfNeeded();
        screen->cardFlow().showCardScanner(
            [this](const kit::SensitiveString& number, const std::string& expiry) {
                reports.push_back({number.reveal(), expiry});
            });
        scanner = std::dynamic_pointer_cast<CardScannerController>(screen->presentedViewController());
        ASSERT_TRUE(scanner);
    }

    std::string drawCard(const std::string& name, const std::vector<testing::CardLine>& lines) {
        auto file = folder / (name + ".png");
        EXPECT_TRUE(testing::drawCardPicture(file, lines));
        return file.string();
    }

    std::shared_ptr<kit::Window> window = std::make_shared<kit::Window>();
    std::shared_ptr<MainSBViewController> screen;
    std::shared_ptr<CardScannerController> scanner;
    std::vector<Report> reports;
};

TEST_F(CardScannerTest, TakesTheFirstValidNumberOfTheTextAndTheRightDate) {
    const std::vector<std::pair<std::string, std::vector<Report>>> cases = {
        // Grouped number, a word, then two dates: the second date is the expiry.
        {"4111 1111 1111 1111 VALID 01/20 12/27", {{"4111111111111111", "12/27"}}},
        {"4111-1111-1111-1111 EXP 09/30", {{"4111111111111111", "09/30"}}},
        {"card 4111111111111111 holder", {{"4111111111111111", ""}}},
        {"AMEX 3782 822463 10005 THRU 01/2027", {{"378282246310005", "01/20"}}},
        // A date right after the number lends it its month: 18 digits fit no card.
        {"4111 1111 1111 1111 12/27", {}},
        // The first candidate fails the Luhn test, the second is reported.
        {"4111 1111 1111 1112 x 5555 5555 5555 4444 x 03/29", {{"5555555555554444", "03/29"}}},
        // Luhn-valid, but no card starts with 9.
        {"9111 1111 1111 1110 VALID 12/27", {}},
        // Two blanks end a candidate: two runs of eight digits.
        {"4111 1111  1111 1111 12/27", {}},
        {"no digits here", {}},
    };
    for (const auto& [text, expected] : cases) {
        reports.clear();
        auto s = recordingScanner();
        s->extractCardDetails(text);
        kit::MainQueue::shared().runUntilIdle();
        EXPECT_EQ(reports, expected) << text;
    }
}

TEST_F(CardScannerTest, ReadsADrawnCardOnceAndHandsItToTheCardScreen) {
    kit::Camera::setImageFiles({drawCard("card", {{"KORVANTA BANK", 34},
                                                  {"4111 1111 1111 1111", 54},
                                                  {"VALID FROM 01/20 THRU 12/27", 30},
                                                  {"ASHA KUMAR", 30}})});
    openCheckoutAndScan();
    auto root = scanner->view();
    auto preview = scanner->previewLayer();
    ASSERT_TRUE(preview);
    EXPECT_EQ(preview->frame(), kit::Rect(20, 80, root->frame().width() - 40, 250));
    EXPECT_EQ(preview->borderWidth(), 2);
    EXPECT_EQ(preview->borderColor(), ThemeManager::shared().appColor());
    EXPECT_EQ(preview->videoGravity(), kit::CaptureVideoPreviewView::VideoGravity::resizeAspectFill);
    EXPECT_EQ(scanner->closeBtn->title(kit::ControlState::normal), "\u2715");
    EXPECT_EQ(scanner->session->sessionPreset(), kit::CaptureSession::presetHigh);

    ASSERT_TRUE(kit::MainQueue::shared().runUntil([&] { return !reports.empty(); }, testing::hangSeconds));
    EXPECT_EQ(reports, (std::vector<Report>{{"4111111111111111", "12/27"}}));
    EXPECT_FALSE(scanner->session->isRunning());
    // A frame still being read when the card was found, which finds another card, reports nothing
    // more; nor does the frame the recogniser may have had under way.
    kit::SerialQueue lateFrame("late frame");
    lateFrame.async([s = scanner] { s->extractCardDetails("5555 5555 5555 4444 03/29"); });
    ASSERT_TRUE(testing::waitUntilSettled());
    EXPECT_EQ(reports.size(), 1u);
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(CardScannerTest, ClosingBeforeACardReportsOnceWithTwoEmptyTexts) {
    kit::Camera::setImageFiles({drawCard("blank", {{"KORVANTA BANK", 34}})});
    openCheckoutAndScan();
    kit::MainQueue::shared().runUntil([&] { return scanner->session->isRunning(); }, testing::hangSeconds);
    scanner->closeBtn->sendActions(kit::ControlEvent::touchUpInside);
    scanner->closeBtn->sendActions(kit::ControlEvent::touchUpInside);
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(reports, (std::vector<Report>{{"", ""}}));
    EXPECT_FALSE(scanner->session->isRunning());
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->presentedViewController());
    EXPECT_EQ(reports.size(), 1u);
}

// A camera that yields no input (here: a picture that is no picture) ends the scan as closed.
TEST_F(CardScannerTest, WithoutACameraInputTheScanEndsAsClosed) {
    std::ofstream(folder / "broken.png") << "not a picture";
    kit::Camera::setImageFiles({(folder / "broken.png").string()});
    openCheckoutAndScan();
    kit::MainQueue::shared().runUntilIdle();
    EXPECT_EQ(reports, (std::vector<Report>{{"", ""}}));
    EXPECT_FALSE(scanner->session->isRunning());
    EXPECT_FALSE(scanner->previewLayer());
    kit::MainQueue::shared().runFor(0.3);
    EXPECT_FALSE(screen->presentedViewController());
}

TEST_F(CardScannerTest, ADeniedCameraShowsTheCameraAccessAlert) {
    struct Case {
        kit::CameraAuthorization status;
        bool grantsWhenAsked;
    };
    for (auto c :
         {Case{kit::CameraAuthorization::denied, true}, Case{kit::CameraAuthorization::restricted, true},
          Case{kit::CameraAuthorization::notDetermined, false}}) {
        SCOPED_TRACE(static_cast<int>(c.status));
        reports.clear();
        kit::Camera::setAuthorization(c.status, c.grantsWhenAsked);
        kit::Camera::setImageFiles({drawCard("card", {{"4111 1111 1111 1111", 54}, {"THRU 12/27", 30}})});
        openCheckoutAndScan();
        kit::MainQueue::shared().runUntil([&] { return scanner->isBeingDismissed(); }, testing::hangSeconds);
        EXPECT_FALSE(scanner->session->isRunning());
        kit::MainQueue::shared().runFor(0.3);
        EXPECT_EQ(reports, (std::vector<Report>{{"", ""}}));
        auto alert = std::dynamic_pointer_cast<kit::AlertController>(screen->presentedViewController());
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), "Camera Access Needed");
        EXPECT_EQ(alert->message(), "Please enable camera access in Settings to scan your card.");
        ASSERT_EQ(alert->actions().size(), 1u);
        EXPECT_EQ(alert->actions()[0].title, localized("OKAY"));
        alert->tapButton(alert->actions()[0].title);
        kit::MainQueue::shared().runUntilIdle();
    }
}

// The camera hands a frame over only when the last one has been dealt with: late frames are dropped.
TEST(CaptureVideoDataOutputTest, DropsFramesWhileTheDelegateIsBusy) {
    auto queue = std::make_shared<kit::SerialQueue>("frames");
    kit::CaptureVideoDataOutput output;
    std::promise<void> release;
    auto released = release.get_future().share();
    std::atomic<int> handled{0};
    output.setSampleBufferDelegate(
        [&](const kit::VideoFrame&) {
            released.wait();
            ++handled;
        },
        queue);
    EXPECT_TRUE(output.deliver({}));
    EXPECT_FALSE(output.deliver({}));
    release.set_value();
    queue->sync([] {});
    EXPECT_EQ(handled.load(), 1);
    EXPECT_TRUE(output.deliver({}));
    queue->sync([] {});
    EXPECT_EQ(handled.load(), 2);
}

}  // namespace
}  // namespace korvanta
