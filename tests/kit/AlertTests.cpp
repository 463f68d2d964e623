// Alerts: buttons in order, tapping by title, dismissal before the handler.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "kit/AlertController.h"
#include "kit/Button.h"
#include "kit/Describe.h"
#include "kit/Dispatch.h"
#include "kit/Font.h"
#include "kit/Window.h"

using namespace korvanta::kit;

namespace {

// Puts alerts up in a key window on a manually moved clock and checks what the customer can read,
// tap and type. Tests present an alert from the controller in the window, pick it up again as the
// key window's top-most controller, then tap a button by its title or through the alert's own
// view. The window has to be key before anything is presented, because the lookup starts from the
// key window. Work still queued at the end of a test is run before the system clock comes back.
class AlertTest : public ::testing::Test {
  protected:
    void SetUp() override {
        useManualClock();
        window = std::make_shared<Window>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    void TearDown() override {
        MainQueue::shared().runUntilIdle();
        useSystemClock();
    }

    // The alert in front, found the way screens and the demo find it.
    static std::shared_ptr<AlertController> alertInFront() {
        // Null stands for "no alert in front" in two cases: no window is key, or the top-most
        // controller is an ordinary screen and the cast fails.
        auto key = Window::keyWindow();
        return key ? std::dynamic_pointer_cast<AlertController>(key->topMostViewController()) : nullptr;
    }

    std::shared_ptr<ViewController> root = std::make_shared<ViewController>();
    std::shared_ptr<Window> window;
};

TEST_F(AlertTest, ButtonsKeepTheirOrderAndTapRunsTheHandlerAfterDismissal) {
    auto alert = std::make_shared<AlertController>("", "Cancel the transaction?");
    std::vector<std::string> ran;
    // The handler captures the alert by reference. A copied shared pointer would make the alert
    // own an action that owns the alert, and neither would ever be freed.
    alert->addAction({"YES", AlertActionStyle::defaultStyle, [&] {
                          // By now the alert is gone from the screen.
                          EXPECT_EQ(alertInFront(), nullptr);
                          EXPECT_EQ(alert->presentingViewController(), nullptr);
                          ran.push_back("YES");
                      }});
    alert->addAction({"NO", AlertActionStyle::destructive, nullptr});
    ASSERT_TRUE(root->present(alert, false));

    auto front = alertInFront();
    ASSERT_EQ(front, alert);
    EXPECT_EQ(front->title(), "");
    EXPECT_EQ(front->message(), "Cancel the transaction?");
    EXPECT_EQ(front->preferredStyle(), AlertControllerStyle::alert);
    ASSERT_EQ(front->actions().size(), 2u);
    EXPECT_EQ(front->actions()[0].title, "YES");
    EXPECT_EQ(front->actions()[0].style, AlertActionStyle::defaultStyle);
    EXPECT_EQ(front->actions()[1].title, "NO");
    EXPECT_EQ(front->actions()[1].style, AlertActionStyle::destructive);

    EXPECT_FALSE(front->tapButton("yes")) << "titles match exactly";
    EXPECT_FALSE(front->tapButton("MAYBE"));
    EXPECT_EQ(alertInFront(), alert) << "an unknown title leaves the alert up";
    EXPECT_TRUE(ran.empty());

    EXPECT_TRUE(front->tapButton("YES"));
    // No queue turn is run between the tap and this check, so the handler has to run inside
    // tapButton() itself.
    EXPECT_EQ(ran, std::vector<std::string>{"YES"});
    EXPECT_EQ(window->topMostViewController(), root);
}

TEST_F(AlertTest, HandlerMayShowTheNextAlertAndAButtonWithoutHandlerOnlyCloses) {
    auto first = std::make_shared<AlertController>("Error", "Unable to delete the card.");
    // The handler presents from the same root that showed the first alert. Closing the first alert
    // therefore has to be over by then and must not take the new one down with it.
    first->addAction({"OKAY", AlertActionStyle::defaultStyle, [this] {
                          auto next = std::make_shared<AlertController>("Done", "");
                          next->addAction({"Cancel", AlertActionStyle::cancel, nullptr});
                          EXPECT_TRUE(root->present(next, false));
                      }});
    ASSERT_TRUE(root->present(first, false));
    ASSERT_TRUE(alertInFront()->tapButton("OKAY"));

    auto second = alertInFront();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->title(), "Done");
    EXPECT_TRUE(second->tapButton("Cancel"));
    EXPECT_EQ(alertInFront(), nullptr);
}

TEST_F(AlertTest, AlertLeavesWhatIsBehindItOnScreen) {
    // Counts how often the screen is told that it is about to leave. Under an alert the count has
    // to stay at 0, because the screen stays visible behind it.
    struct Behind : ViewController {
        int disappeared = 0;
        void viewWillDisappear(bool) override { ++disappeared; }
    };
    auto behind = std::make_shared<Behind>();
    window->setRootViewController(behind);
    auto sheet = std::make_shared<AlertController>("Pick", "", AlertControllerStyle::actionSheet);
    sheet->addAction({"Pay", AlertActionStyle::defaultStyle, nullptr});
    ASSERT_TRUE(behind->present(sheet, true));
    // The sheet is presented with animation, so the clock moves through the whole transition. A
    // disappearance reported late would be counted as well.
    MainQueue::shared().runFor(ViewController::transitionDuration);
    EXPECT_EQ(sheet->preferredStyle(), AlertControllerStyle::actionSheet);
    EXPECT_EQ(behind->disappeared, 0);
    EXPECT_TRUE(sheet->tapButton("Pay"));
    EXPECT_EQ(behind->presentedViewController(), nullptr);
}

// The box shows what the customer sees, follows later changes, and its buttons act like tapButton.
TEST_F(AlertTest, ViewShowsTheAlertAndItsButtonsTapLikeTapButton) {
    auto alert = std::make_shared<AlertController>("Enter amount", "");
    // The message is built from a styled piece and an appended one. The label must show them
    // joined as "Cancel now?", while attributedMessage() must give back an equal styled text.
    AttributedString message("Cancel ", Font::system(16, FontWeight::semibold));
    message.append("now?");
    alert->setAttributedMessage(message);
    auto field = alert->addTextField([](TextField& f) { f.setPlaceholder("Amount"); });
    ASSERT_NE(field, nullptr);
    alert->addAction({"OKAY", AlertActionStyle::defaultStyle, nullptr});
    std::string typed;
    // The field is read when the button is tapped, not when the action is added, so the handler
    // sees "42", typed after the alert was already up.
    alert->addAction({"Submit", AlertActionStyle::cancel, [&] { typed = alert->textFields()[0]->text(); }});
    ASSERT_TRUE(root->present(alert, false));

    EXPECT_EQ(describe(alert->view()),
              "View\n"
              "  View #alert\n"
              "    Label #title \"Enter amount\"\n"
              "    Label #message \"Cancel now?\"\n"
              "    TextField \"\" placeholder=\"Amount\"\n"
              "    Button \"OKAY\"\n"
              "    Button \"Submit\"\n")
        << describe(alert->view());
    EXPECT_EQ(alert->attributedMessage(), message);

    // The view has already been built and described here, so the title label has to be removed
    // from a live view, not merely left out of a new one.
    alert->setAlertTitle("");
    EXPECT_EQ(alert->view()->viewWithIdentifier("title"), nullptr) << "no title, no title label";

    field->type("42");
    // Taps the button found in the view instead of naming it to the alert. The outcome has to
    // match tapButton(): the handler has run and the alert is gone.
    auto submit = findButton(*alert->view(), "Submit");
    ASSERT_NE(submit, nullptr);
    EXPECT_TRUE(submit->tap());
    EXPECT_EQ(typed, "42");
    EXPECT_EQ(alertInFront(), nullptr);

    auto sheet = std::make_shared<AlertController>("", "", AlertControllerStyle::actionSheet);
    EXPECT_EQ(sheet->addTextField(), nullptr) << "action sheets take no text fields";
    EXPECT_TRUE(sheet->textFields().empty());
}

}  // namespace
