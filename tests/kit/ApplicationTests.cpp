// Application services: opened URLs, declared schemes, background tasks, host declarations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/Application.h"

using namespace korvanta::kit;

namespace {

// Exercises the process-wide application object that stands in for the host: URLs it was asked to
// open, schemes it declares, background tasks and screen facts. All tests share that one object,
// so it is reset before and after each of them; otherwise a scheme or handler set in one test
// would still be there in the next.
class ApplicationTest : public ::testing::Test {
  protected:
    void SetUp() override { Application::shared().reset(); }
    void TearDown() override { Application::shared().reset(); }
    Application& app = Application::shared();
};

TEST_F(ApplicationTest, OpenURLIsRecordedInOrderAndHandedToTheHost) {
    std::vector<std::string> handled;
    // Opened before a handler is set, so it is recorded but not handed over later: openedURLs()
    // ends with three entries and the handler sees two.
    app.openURL("https://example.invalid/terms");
    app.setOpenURLHandler([&](const std::string& url) { handled.push_back(url); });
    app.openURL("upi://pay?pa=shop@bank&am=10");
    app.openURL("sms:+911234567890&body=hello");
    EXPECT_EQ(app.openedURLs(),
              (std::vector<std::string>{"https://example.invalid/terms", "upi://pay?pa=shop@bank&am=10",
                                        "sms:+911234567890&body=hello"}));
    EXPECT_EQ(handled,
              (std::vector<std::string>{"upi://pay?pa=shop@bank&am=10", "sms:+911234567890&body=hello"}));
}

TEST_F(ApplicationTest, CanOpenOnlyDeclaredAndInstalledSchemes) {
    // The second argument says whether an app for the scheme is installed. A scheme needs both the
    // declaration and the installed app to be openable.
    app.declareScheme("upiapp", true);
    app.declareScheme("PhonePe", true);
    app.declareScheme("gpay", false);
    struct Case {
        const char* url;
        bool expected;
    };
    const Case cases[] = {
        {"upiapp://", true},   {"UPIAPP://pay?pa=x", true}, {"phonepe://", true},
        {"gpay://", false},     // declared, not installed
        {"paytm://", false},    // installed or not, never declared
        {"upiapp", false},      // no scheme at all
        {" upiapp://", false},  // not a URL
        {"://upiapp", false},  {"1upi://", false},          {"", false},
    };
    // Schemes compare without regard to case in both directions: "UPIAPP" finds "upiapp", and
    // "phonepe" finds "PhonePe". "1upi" is refused because a URL scheme has to start with a
    // letter.
    for (const auto& c : cases) EXPECT_EQ(app.canOpenURL(c.url), c.expected) << '"' << c.url << '"';
}

TEST_F(ApplicationTest, BackgroundTasksStayActiveUntilEnded) {
    // The identifiers must differ from one another and from the invalid value, since ending a task
    // goes by its identifier alone.
    auto first = app.beginBackgroundTask("com.korv.timer", [] {});
    auto second = app.beginBackgroundTask("upload", nullptr);
    EXPECT_NE(first, invalidBackgroundTask);
    EXPECT_NE(second, invalidBackgroundTask);
    EXPECT_NE(first, second);
    EXPECT_EQ(app.activeBackgroundTasks(), (std::map<BackgroundTaskIdentifier, std::string>{
                                               {first, "com.korv.timer"}, {second, "upload"}}));

    app.endBackgroundTask(first);
    // The second task has to survive both a repeated ending and the ending of the invalid
    // identifier.
    app.endBackgroundTask(first);  // again: ignored
    app.endBackgroundTask(invalidBackgroundTask);
    EXPECT_EQ(app.activeBackgroundTasks(),
              (std::map<BackgroundTaskIdentifier, std::string>{{second, "upload"}}));
    app.endBackgroundTask(second);
    EXPECT_TRUE(app.activeBackgroundTasks().empty());
}

TEST_F(ApplicationTest, HostDeclarationsAndScreen) {
    EXPECT_FALSE(app.declaresCameraUsage());
    EXPECT_EQ(app.screenSize(), (Size{390, 844}));
    EXPECT_EQ(app.screenScale(), 3);
    app.setDeclaresCameraUsage(true);
    app.setScreenSize(Size{375, 667});
    app.setScreenScale(2);
    EXPECT_TRUE(app.declaresCameraUsage());
    EXPECT_EQ(app.screenBounds(), Rect(0, 0, 375, 667));
    EXPECT_EQ(app.screenScale(), 2);
    // Resetting brings back the default screen of 390 by 844 and withdraws the camera declaration,
    // which the other tests rely on.
    app.reset();
    EXPECT_FALSE(app.declaresCameraUsage());
    EXPECT_EQ(app.screenSize(), (Size{390, 844}));
}

}  // namespace
