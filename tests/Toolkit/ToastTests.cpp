// Tests of toasts: building, placing, and showing one at a time on the clock.
#include <gtest/gtest.h>

#include <vector>

#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Label.h"
#include "korvanta/Toolkit/Toast.h"

namespace korvanta {
namespace {

// Drives toasts on a manual clock, so fades and display times pass only when a test runs the main
// queue forward. Toasts are built for a host of 375 by 600 points; those handed to showToast go on
// screen or wait in the shared manager's queue. Their completions write to a log, which shows the
// order they ended in and whether a tap or the timer ended them. The manager outlasts each test,
// so teardown restores its switches and lets pending toasts finish before the host is released.
class ToastTest : public ::testing::Test {
  protected:
    void SetUp() override {
        kit::useManualClock();
        host = std::make_shared<kit::View>(kit::Rect(0, 0, 375, 600));
    }
    void TearDown() override {
        auto& manager = ToastManager::shared();
        manager.queueEnabled = true;
        manager.tapToDismissEnabled = true;
        // Sixty seconds is longer than any sequence here needs, so the remaining completions run
        // while the log they refer to still exists. It has to happen before the system clock
        // returns.
        kit::MainQueue::shared().runFor(60);
        host.reset();
        kit::useSystemClock();
    }

    std::shared_ptr<ToastView> make(const std::string& message) {
        auto toast = toastViewForMessage(*host, message, std::nullopt, std::nullopt, ToastStyle());
        EXPECT_TRUE(toast.ok());
        return *toast;
    }
    void show(const std::shared_ptr<ToastView>& toast, double duration, std::vector<std::string>& log,
              const std::string& name) {
        // The log is captured by reference and the name by copy, because the completion runs long
        // after the caller's temporary name is gone.
        showToast(host, toast, duration, centerPoint(*host, ToastPosition::Center, *toast),
                  [&log, name](bool tapped) { log.push_back(name + (tapped ? " tapped" : " timed out")); });
    }
    static void wait(double seconds) { kit::MainQueue::shared().runFor(seconds); }
    bool onScreen(const std::shared_ptr<ToastView>& toast) const { return toast->superview() == host; }

    std::shared_ptr<kit::View> host;
    // What the completions report; it outlives the toasts still shown when a test ends.
    std::vector<std::string> log;
};

TEST_F(ToastTest, BuildingWithoutMessageTitleOrImageFails) {
    auto toast = toastViewForMessage(*host, std::nullopt, std::nullopt, std::nullopt, ToastStyle());
    ASSERT_FALSE(toast.ok());
    EXPECT_EQ(toast.error().code, static_cast<int>(ToastError::InsufficientData));
}

TEST_F(ToastTest, BoxFitsItsPartsWithinTheHostsShareAndIsPlacedByPosition) {
    const ToastStyle style;
    std::string longMessage;
    // This makes 400 characters, far too many for one line of 300 points, so the message has to
    // wrap.
    for (int i = 0; i < 80; ++i) longMessage += "word ";
    auto toast = *toastViewForMessage(*host, longMessage, std::string("Title"), std::nullopt, style);
    ASSERT_EQ(toast->subviews().size(), 2u);
    auto title = std::dynamic_pointer_cast<kit::Label>(toast->subviews()[0]);
    auto message = std::dynamic_pointer_cast<kit::Label>(toast->subviews()[1]);
    ASSERT_TRUE(title && message);
    EXPECT_EQ(title->text(), "Title");
    // The message wraps within 375 × 0.8 and sits under the title, 10 points of padding around.
    EXPECT_LE(message->frame().width(), 300);
    EXPECT_GT(message->frame().height(), title->frame().height());
    EXPECT_EQ(message->frame().origin.x, 10);
    EXPECT_EQ(message->frame().origin.y, title->frame().origin.y + title->frame().height() + 10);
    // At most 300 points of text plus 10 of padding on either side.
    EXPECT_LE(toast->frame().width(), 320);
    EXPECT_EQ(toast->frame().height(), message->frame().origin.y + message->frame().height() + 10);
    EXPECT_EQ(toast->backgroundColor(), style.backgroundColor);
    EXPECT_EQ(toast->cornerRadius(), 10);
    EXPECT_EQ(toast->borderWidth(), 1);

    // An image alone: a box of the image and the padding around it.
    auto picture = *toastViewForMessage(*host, std::nullopt, std::nullopt, kit::Image(), style);
    // With 10 points of padding on each side, 80 are left for the picture, even though this image
    // is empty.
    EXPECT_EQ(picture->frame(), kit::Rect(0, 0, 100, 100));

    auto box = std::make_shared<kit::View>(kit::Rect(0, 0, 200, 40));
    // The x is half of 375. For a box 40 high, Bottom is 600 - 10 - 20 = 570, Top is 10 + 20 = 30
    // and Center is half of 600.
    EXPECT_EQ(centerPoint(*host, ToastPosition::Bottom, *box), (kit::Point{187.5, 570}));
    EXPECT_EQ(centerPoint(*host, ToastPosition::Top, *box), (kit::Point{187.5, 30}));
    EXPECT_EQ(centerPoint(*host, ToastPosition::Center, *box), (kit::Point{187.5, 300}));
}

TEST_F(ToastTest, ToastsShownInARowFollowOneAnotherEachForItsOwnTime) {
    auto first = make("first"), second = make("second"), third = make("third");
    show(first, 1.0, log, "first");
    show(second, 2.0, log, "second");
    show(third, 1.0, log, "third");
    EXPECT_TRUE(onScreen(first));
    EXPECT_FALSE(onScreen(second));
    // The toast on screen is not part of the queue, which lists the waiting ones in the order they
    // were shown.
    EXPECT_EQ(ToastManager::shared().queuedToasts(*host),
              (std::vector<std::shared_ptr<ToastView>>{second, third}));

    // Fade-in 0.2 s, shown 1 s, fade-out 0.2 s.
    wait(1.35);
    EXPECT_TRUE(onScreen(first));
    EXPECT_TRUE(log.empty());
    // The first toast lasts 1.4 s in all: 1.35 s falls within its fade-out, 1.45 s is past its
    // end, and the second has taken its place.
    wait(0.1);
    EXPECT_EQ(log, std::vector<std::string>{"first timed out"});
    EXPECT_FALSE(onScreen(first));
    EXPECT_TRUE(onScreen(second));
    EXPECT_EQ(ToastManager::shared().activeToast(*host), second);

    // The second toast starts at about 1.4 s and lasts 2.4 s, so it ends near 3.8 s; the checks
    // fall at 3.75 s and 3.85 s.
    wait(2.3);
    EXPECT_TRUE(onScreen(second));
    wait(0.1);
    EXPECT_TRUE(onScreen(third));
    wait(1.5);
    EXPECT_EQ(log, (std::vector<std::string>{"first timed out", "second timed out", "third timed out"}));
    EXPECT_TRUE(host->subviews().empty());
    EXPECT_EQ(ToastManager::shared().activeToast(*host), nullptr);
}

TEST_F(ToastTest, ATapHidesTheToastInFrontOnceItHasFadedIn) {
    auto first = make("first"), second = make("second");
    show(first, 3.0, log, "first");
    show(second, 3.0, log, "second");

    // Still fading in: no timer yet, the tap is ignored.
    EXPECT_TRUE(kit::simulateTap(first));
    // This passes the 0.2 s fade-in, so the timer is running and the next tap counts.
    wait(0.25);
    EXPECT_TRUE(onScreen(first));
    EXPECT_TRUE(log.empty());

    EXPECT_TRUE(kit::simulateTap(first));
    wait(0.2);
    EXPECT_EQ(log, std::vector<std::string>{"first tapped"});
    EXPECT_TRUE(onScreen(second));
    // The cancelled timer of the first toast does not end the second early.
    wait(2.9);
    // The clock stands at 3.35 s. The first toast's timer would have fired at 3.2 s, while the
    // second, on screen since about 0.45 s, lasts until about 3.85 s.
    EXPECT_TRUE(onScreen(second));
    wait(0.6);
    EXPECT_EQ(log, (std::vector<std::string>{"first tapped", "second timed out"}));
}

TEST_F(ToastTest, WithoutTheQueueASecondToastShowsOnTopAtOnce) {
    ToastManager::shared().queueEnabled = false;
    auto first = make("first"), second = make("second");
    show(first, 1.0, log, "first");
    show(second, 1.0, log, "second");
    EXPECT_TRUE(onScreen(first));
    EXPECT_TRUE(onScreen(second));
    // The last subview is drawn in front, so the later toast covers the earlier one.
    EXPECT_EQ(host->subviews().back(), second);
}

}  // namespace
}  // namespace korvanta
