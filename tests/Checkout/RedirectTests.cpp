// A gateway that answers the first request of a checkout with redirects, laid over the local gateway
// as a scenario document: hops within the rules reach the option list, the method and body kept or
// dropped by the kind of redirect; a hop to plain http, or one past the tenth, ends the checkout
// with 104 as a failed start request does.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "Checkout/StartFixture.h"
#include "gateway/Scenario.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta {
namespace {

using nlohmann::json;
using testing::settingsPath;

class RedirectTest : public testing::StartFixture {
  protected:
    // Queues `hops` redirects of `status` to `location` on the settings path, as a document would.
    void redirect(int status, const std::string& location, int hops) {
        json replies = json::array();
        for (int i = 0; i < hops; ++i)
            replies.push_back({{"status", status}, {"headers", {{"Location", location}}}});
        gateway::Scenario scenario;
        std::string error;
        ASSERT_TRUE(scenario.apply(json{{settingsPath, replies}}.dump(), &error)) << error;
        for (int i = 0; i < hops; ++i) gateway.enqueue(settingsPath, *scenario.take(settingsPath));
    }
};

TEST_F(RedirectTest, HopsWithinTheRulesReachTheOptionList) {
    gateway.setDefault(settingsPath, gateway::Reply::json(testing::settingsReply(testing::plainSettings())));
    gateway.setDefault(testing::optionsPath,
                       gateway::Reply::json(testing::optionsReply(testing::plainOptionMap())));
    const std::string self = std::string("{{origin}}") + settingsPath;
    struct Case {
        int status;
        int hops;
        const char* method;  // of the hops after the first request
        bool keepsBody;
    };
    const Case cases[] = {{307, 1, "POST", true},
                          {308, 1, "POST", true},
                          {307, 10, "POST", true},
                          {303, 1, "GET", false},
                          {302, 1, "GET", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " x" + std::to_string(c.hops));
        host = std::make_shared<testing::RecordingHost>();
        redirect(c.status, self, c.hops);
        startCheckout(baseOrder());

        EXPECT_TRUE(host->responses.empty()) << result();
        EXPECT_TRUE(screen && screen->timer) << "no option list";
        EXPECT_EQ(gateway.requests(testing::optionsPath).size(), 1u);
        const auto sent = gateway.requests(settingsPath);
        ASSERT_EQ(sent.size(), size_t(c.hops + 1));
        EXPECT_EQ(sent[0].method, "POST");
        EXPECT_NE(sent[0].body, "");
        for (size_t i = 1; i < sent.size(); ++i) {
            EXPECT_EQ(sent[i].method, c.method);
            EXPECT_EQ(sent[i].body, c.keepsBody ? sent[0].body : "");
        }
        endCase();
    }
}

TEST_F(RedirectTest, AHopToPlainHttpOrPastTheTenthEndsWith104) {
    const json failed = {{"statusCode", 104}, {"statusMessage", std::string(noDataMessage)}};
    const std::string self = std::string("{{origin}}") + settingsPath;
    const std::string plain = "http://127.0.0.1:" + std::to_string(gateway.port()) + settingsPath;
    struct Case {
        const char* name;
        std::string location;
        int hops;
        size_t sent;  // requests that reach the gateway
    };
    const Case cases[] = {{"https to http", plain, 1, 1}, {"eleven hops", self, 11, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        host = std::make_shared<testing::RecordingHost>();
        redirect(307, c.location, c.hops);
        startCheckout(baseOrder());

        EXPECT_EQ(result(), failed);
        EXPECT_EQ(gateway.requests(settingsPath).size(), c.sent);
        EXPECT_TRUE(gateway.requests(testing::optionsPath).empty());
        EXPECT_FALSE(LoadingOverlay::shared().isShowing);
        endCase();
    }
}

}  // namespace
}  // namespace korvanta
