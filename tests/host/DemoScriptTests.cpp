// The demo's script runner on a whole checkout against the local gateway: an ending started by the
// last lines is answered before the script ends, and the loading overlay keeps a finger off the
// close button.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Checkout/StartFixture.h"
#include "host/ScriptRunner.h"

namespace korvanta {
namespace {

constexpr const char* abortPath = "/TransKorvanta/v4/initiateAbort";

class DemoScriptTest : public testing::StartFixture {
  protected:
    int run(const std::string& script) {
        std::istringstream in(script);
        return runner.runScript(in);
    }

    std::ostringstream out, err;
    host::ScriptRunner runner{out, err};
};

TEST_F(DemoScriptTest, AnAbortAskedForOnTheLastLineIsAnsweredBeforeTheScriptEnds) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer);
    EXPECT_EQ(run("tap closeBtn\nalert Yes\n"), 0) << err.str();
    // Nothing pumped the main queue after the script.
    ASSERT_EQ(host->responses.size(), 1u);
    EXPECT_EQ(result()["data"]["order_status"], "Aborted") << result();
    EXPECT_EQ(gateway.requests(abortPath).size(), 1u);
}

TEST_F(DemoScriptTest, TheLoadingOverlayCoversTheCloseButtonWhileTheAbortIsOnItsWay) {
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->timer);
    // Late enough for the next line to find the overlay up; that line looks once, without waiting.
    gateway.enqueue(abortPath,
                    gateway::Reply::json(R"({"code": 0, "data": {"order_status": "Aborted"}})").delayed(1));
    runner.setActionTimeout(0);
    EXPECT_EQ(run("tap closeBtn\nalert Yes\ntap closeBtn\n"), 1);
    EXPECT_EQ(err.str(), "line 3: 'closeBtn' is covered by a view in front of it (View)\n");
    // The failed line ends the script, not the abort already asked for.
    ASSERT_EQ(host->responses.size(), 1u);
    EXPECT_EQ(result()["data"]["order_status"], "Aborted") << result();
    EXPECT_EQ(gateway.requests(abortPath).size(), 1u);
}

TEST_F(DemoScriptTest, ARowOfTheOptionListOpensItsModesScreen) {
    gateway.enqueue(testing::settingsPath,
                    gateway::Reply::json(testing::settingsReply(testing::plainSettings())));
    gateway.enqueue(testing::optionsPath,
                    gateway::Reply::json(testing::optionsReply(testing::plainOptionMap())));
    startCheckout(baseOrder());
    ASSERT_TRUE(screen && screen->paymentOptionVC);
    ASSERT_GE(screen->session().optionLists().paymentOptnsArray.size(), 2u);
    const std::string code = screen->session().optionLists().paymentOptnsArray[1].payOpt.value_or("");
    EXPECT_EQ(run("select tableView 1\n"), 0) << err.str();
    EXPECT_EQ(screen->session().transaction().selectedPaymentOptn, code);
    EXPECT_EQ(screen->stepHost().currentStep() != 7, code != "OPTCASHC" && code != "OPTMOBP") << code;
    // Back to the list.
    EXPECT_EQ(run("tap backBtn\n"), 0) << err.str();
    EXPECT_EQ(screen->stepHost().currentStep(), 7);
}

}  // namespace
}  // namespace korvanta
