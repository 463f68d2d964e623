// URLSession's response handler: each reply head is handed over before its body's end, on the
// session's queue, and never after the task's completion.
#include <gtest/gtest.h>

#include <future>
#include <mutex>

#include "gateway/Gateway.h"
#include "kit/URLSession.h"

using namespace korvanta::kit;
using korvanta::gateway::Gateway;
using korvanta::gateway::Reply;

namespace {

// Heads and the end, in the order they arrived: "head 302", "head 200", "end ok" / "end error".
std::vector<std::string> run(const Gateway& gateway, const std::string& path, bool follow,
                             bool cancelAtHead = false) {
    URLSessionConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    configuration.followsRedirects = follow;
    auto session = URLSession::make(configuration);
    auto queue = session->delegateQueue();
    auto events = std::make_shared<std::vector<std::string>>();
    std::promise<void> done;
    auto task =
        session->dataTask(URLRequest(gateway.origin() + path), [&, events, queue](auto data, auto, auto) {
            events->push_back(std::string("end ") + (data ? "ok" : "error") +
                              (queue->isCurrent() ? "" : " off-queue"));
            done.set_value();
        });
    std::weak_ptr<URLSessionTask> weak = task;
    task->setResponseHandler([events, queue, weak, cancelAtHead](const HTTPURLResponse& response) {
        events->push_back("head " + std::to_string(response.statusCode()) +
                          (queue->isCurrent() ? "" : " off-queue"));
        if (cancelAtHead)
            if (auto t = weak.lock()) t->cancel();
    });
    task->resume();
    done.get_future().wait();
    session->delegateQueue()->sync([] {});
    return *events;
}

TEST(URLSessionHeadTest, HeadsArriveBeforeTheEndOnTheSessionQueue) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    Reply moved = Reply::html("", 302);
    moved.headers.emplace_back("Location", "/b");
    gateway.setDefault("/a", moved);
    gateway.setDefault("/b", Reply::html("<p>b</p>"));
    gateway.setDefault("/cut", Reply::html(std::string(4096, 'x')).truncated());
    // A redirect to a slow page, so that a cancel from the first head comes before the page's end.
    Reply movedToSlow = Reply::html("", 302);
    movedToSlow.headers.emplace_back("Location", "/slow");
    gateway.setDefault("/c", movedToSlow);
    gateway.setDefault("/slow", Reply::html("<p>slow</p>").delayed(2));

    EXPECT_EQ(run(gateway, "/b", false), (std::vector<std::string>{"head 200", "end ok"}));
    EXPECT_EQ(run(gateway, "/a", false), (std::vector<std::string>{"head 302", "end ok"}));
    EXPECT_EQ(run(gateway, "/a", true), (std::vector<std::string>{"head 302", "head 200", "end ok"}));
    // A reply cut short after its head: the head came, then the failure.
    EXPECT_EQ(run(gateway, "/cut", false), (std::vector<std::string>{"head 200", "end error"}));
    // Cancelled from its head: the cancellation's end comes once, and no head after it.
    EXPECT_EQ(run(gateway, "/c", true, true), (std::vector<std::string>{"head 302", "end error"}));
}

}  // namespace
