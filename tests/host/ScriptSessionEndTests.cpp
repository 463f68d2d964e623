// The demo's script runner at the ends of a session: quit and exit end it (at a terminal or in a
// script), and an action once the checkout has ended says so at once instead of waiting for a view.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "Checkout/StartFixture.h"
#include "host/ScriptRunner.h"

namespace korvanta {
namespace {

class ScriptSessionEndTest : public testing::StartFixture {};

TEST_F(ScriptSessionEndTest, QuitEndsTheSessionAndAnActionAfterTheEndingSaysSoAtOnce) {
    struct Case {
        const char* name;
        bool atTerminal;
        // The checkout is aborted by the customer before these lines.
        bool ended;
        const char* lines;
        int status;
        const char* failures;
    };
    const Case cases[] = {
        {"quit at a terminal", true, false, "quit\nfrobnicate\n", 0, ""},
        {"exit at a terminal", true, false, "  exit  \nfrobnicate\n", 0, ""},
        {"quit in a script", false, false, "quit\nfrobnicate\n", 0, ""},
        {"quit with words after it", true, false, "quit now\nexit\n", 0,
         "line 1: quit takes nothing after it\n"},
        {"a tap after the abort", false, true, "tap payBtn\n", 1, "line 1: the checkout has ended\n"},
        {"typing after the abort", false, true, "type cardNumberTF 4111\n", 1,
         "line 1: the checkout has ended\n"},
        {"at a terminal after the abort", true, true, "select tableView 0\nquit\n", 0,
         "line 1: the checkout has ended\n"},
        // The abort's answer is still on its way when the tap looks: it waits for it, not its time-out.
        {"a tap while the abort is answered", false, false, "tap closeBtn\nalert Yes\ntap closeBtn\n", 1,
         "line 3: the checkout has ended\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        startCheckout(baseOrder());
        ASSERT_TRUE(screen && screen->timer);
        if (c.ended) {
            ASSERT_EQ(runScript("tap closeBtn\nalert Yes\n"), "");
            ASSERT_EQ(host->responses.size(), 1u);
        }
        std::ostringstream out, err;
        host::ScriptRunner runner(out, err);
        // Explained as a person reads it: a line that waited out its time-out would say so.
        runner.setExplainTimeouts(true);
        runner.setActionTimeout(120);
        std::istringstream in(c.lines);
        EXPECT_EQ(c.atTerminal ? runner.runInteractive(in) : runner.runScript(in), c.status);
        EXPECT_EQ(err.str(), c.failures);
        EXPECT_EQ(out.str().find("no view"), std::string::npos) << out.str();
        endCase();
    }
}

}  // namespace
}  // namespace korvanta
