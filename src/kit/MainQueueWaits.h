// MainQueueWaits: for background work that keeps out of the main thread's way, whether the main queue
// waits for work (the main thread runs nothing until a pump wakes).
#pragma once

#include <chrono>

namespace korvanta::kit {

// Whether a main-queue pump is waiting for work now.
bool mainQueueIsWaiting();

// Blocks until a main-queue pump waits for work or `until` passes; true when one waits. Any thread
// but the main one.
bool waitForMainQueueToWait(std::chrono::steady_clock::time_point until);

}  // namespace korvanta::kit
