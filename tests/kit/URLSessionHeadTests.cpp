// URLSession's response handler: each reply head is handed over before its body's end, where the
// session's completions run, and never after the task's completion.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <mutex>

#include "gateway/Gateway.h"
#include "kit/URLSession.h"

using namespace korvanta::kit;
using korvanta::gateway::Gateway;
using korvanta::gateway::Reply;

namespace {

// Heads and the end, in the order they arrived: "head 302", "head 200", "end ok" / "end error".
// With `onMain`, the session delivers on the main queue, which this thread pumps.
std::vector<std::string> run(const Gateway& gateway, const std::string& path, bool follow,
                             bool cancelAtHead = false, bool onMain = false) {
    URLSessionConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    configuration.followsRedirects = follow;
    configuration.deliversOnMainQueue = onMain;
    auto session = URLSession::make(configuration);
    auto queue = session->delegateQueue();
    EXPECT_EQ(queue == nullptr, onMain);
    auto current = [queue] { return queue ? queue->isCurrent() : MainQueue::isMainThread(); };
    auto events = std::make_shared<std::vector<std::string>>();
    std::promise<void> done;
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto task = session->dataTask(URLRequest(gateway.origin() + path), [&, events, current, ended](
                                                                           auto data, auto, auto) {
        events->push_back(std::string("end ") + (data ? "ok" : "error") + (current() ? "" : " off-queue"));
        ended->store(true);
        done.set_value();
    });
    std::weak_ptr<URLSessionTask> weak = task;
    task->setResponseHandler([events, current, weak, cancelAtHead](const HTTPURLResponse& response) {
        events->push_back("head " + std::to_string(response.statusCode()) + (current() ? "" : " off-queue"));
        if (cancelAtHead)
            if (auto t = weak.lock()) t->cancel();
    });
    task->resume();
    if (onMain) {
        EXPECT_TRUE(MainQueue::shared().runUntil([&] { return ended->load(); }, 30));
        MainQueue::shared().runUntilIdle();
    } else {
        done.get_future().wait();
        session->delegateQueue()->sync([] {});
    }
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

    // The session's own queue, then the main queue for a session that delivers there.
    for (const bool onMain : {false, true}) {
        SCOPED_TRACE(onMain ? "main queue" : "delegate queue");
        EXPECT_EQ(run(gateway, "/b", false, false, onMain), (std::vector<std::string>{"head 200", "end ok"}));
        EXPECT_EQ(run(gateway, "/a", false, false, onMain), (std::vector<std::string>{"head 302", "end ok"}));
        EXPECT_EQ(run(gateway, "/a", true, false, onMain),
                  (std::vector<std::string>{"head 302", "head 200", "end ok"}));
        // A reply cut short after its head: the head came, then the failure.
        EXPECT_EQ(run(gateway, "/cut", false, false, onMain),
                  (std::vector<std::string>{"head 200", "end error"}));
        // Cancelled from its head: the cancellation's end comes once, and no head after it.
        EXPECT_EQ(run(gateway, "/c", true, true, onMain),
                  (std::vector<std::string>{"head 302", "end error"}));
    }
}

}  // namespace
