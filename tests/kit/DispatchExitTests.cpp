// A serial queue released from one of its own tasks finishes on a detached thread, which may still
// be touching the dispatch state while the caller goes on and the process exits. Under
// ThreadSanitizer any touch of state that is already gone fails this test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <memory>

#include "kit/Dispatch.h"

namespace {

using korvanta::kit::SerialQueue;

TEST(DispatchExitTest, ProcessExitsWhileAQueueReleasedByItsOwnTaskWindsDown) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            auto queue = std::make_shared<SerialQueue>("test.released-by-its-task");
            SerialQueue& target = *queue;
            std::promise<void> ran;
            // The task holds the last reference: the queue goes when the task is done with.
            target.async([owner = std::move(queue), &ran] { ran.set_value(); });
            ran.get_future().wait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
