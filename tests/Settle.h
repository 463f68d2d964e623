// Settle: lets the traffic a test set off come to rest, so that the test can then assert that
// something did not happen without waiting a fixed time for it.
#pragma once

namespace korvanta::gateway {
class Gateway;
}

namespace korvanta::testing {

// Pumps the main queue, on the main thread, until a pass in which nothing moved: no URLSession
// transfer of the process in flight, no request that `gateway` (when given) is still reading or
// answering, the main queue and every serial queue idle, and no reply sent meanwhile. Timers not
// yet due are not waited for (on the manual clock, time moves only through runFor()).
// Fails the test, saying what still moves, when that takes longer than `limitSeconds` of real time;
// true when it settled.
bool waitUntilSettled(const gateway::Gateway* gateway = nullptr, double limitSeconds = 60);
inline bool waitUntilSettled(const gateway::Gateway& gateway, double limitSeconds = 60) {
    return waitUntilSettled(&gateway, limitSeconds);
}

}  // namespace korvanta::testing
