// Settle: lets the traffic a test set off come to rest, so that the test can then assert that
// something did not happen without waiting a fixed time for it.
#pragma once

#include <chrono>

namespace korvanta::gateway {
class Gateway;
}

namespace korvanta::testing {

// How long a test waits for the product's work before it calls it a hang. Past every bound of the
// product's own on real time that a test's work may reach (a gateway request's two minutes in all, a
// page load's two minutes and its scripts' limits), so that on a slow machine the product's bounds
// come first; only a hang waits this long.
inline constexpr std::chrono::seconds hangBound{180};
inline constexpr double hangSeconds = double(hangBound.count());

// Pumps the main queue, on the main thread, until a pass in which nothing moved: no URLSession
// transfer of the process in flight, no request that `gateway` (when given) is still reading or
// answering, the main queue and every serial queue idle, and no reply sent meanwhile. Timers not
// yet due are not waited for (on the manual clock, time moves only through runFor()).
// Fails the test, saying what still moves, when that takes longer than `limitSeconds` of real time;
// true when it settled.
bool waitUntilSettled(const gateway::Gateway* gateway = nullptr, double limitSeconds = hangSeconds);
inline bool waitUntilSettled(const gateway::Gateway& gateway, double limitSeconds = hangSeconds) {
    return waitUntilSettled(&gateway, limitSeconds);
}

}  // namespace korvanta::testing
