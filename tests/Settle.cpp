/*
 * Waits in passes over the main queue. Each pass first runs the queue until no transfer or gateway
 * request is counted, then drains what their completions queued. A pass that drained nothing, saw
 * no reply sent and left nothing moving ends the wait with true. Running out of time in either
 * half records a test failure and returns false.
 */
#include "Settle.h"

#include <gtest/gtest.h>

#include <chrono>

#include "gateway/Gateway.h"
#include "kit/Dispatch.h"
#include "kit/URLSession.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta::testing {

static_assert(hangSeconds > ServiceRequest::totalTimeoutInterval);

bool waitUntilSettled(const gateway::Gateway* gateway, double limitSeconds) {
    auto& main = kit::MainQueue::shared();
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&] {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    auto answering = [&] {
        return gateway ? gateway->requestsBeingAnswered() + gateway->requestsArriving() : 0;
    };
    auto sent = [&] { return gateway ? gateway->repliesSent() : 0; };
    auto moving = [&] { return kit::URLSession::tasksInFlight() + answering() > 0; };

    for (;;) {
        // Read before pumping: a request that arrives and is answered within the pass leaves the
        // counts in moving() at 0, and only a changed reply count shows that it happened.
        const size_t sentBefore = sent();
        if (!main.runUntil([&] { return !moving(); }, std::max(limitSeconds - elapsed(), 0.0))) {
            ADD_FAILURE() << "the traffic did not settle within " << limitSeconds
                          << " s: " << kit::URLSession::tasksInFlight() << " transfers in flight, "
                          << answering() << " requests still arriving at or being answered by the gateway";
            return false;
        }
        // A completion's hop to the main queue is queued by the time its transfer stops counting;
        // what the hop sets off shows in the next pass.
        const size_t ran = main.runUntilIdle();
        if (ran == 0 && !moving() && sent() == sentBefore) return true;
        if (elapsed() > limitSeconds) {
            ADD_FAILURE() << "the main queue kept running tasks for " << limitSeconds << " s";
            return false;
        }
    }
}

}  // namespace korvanta::testing
