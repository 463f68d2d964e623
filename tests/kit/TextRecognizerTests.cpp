// Tests of the text recognizer's hold on the process: the engine works on the calling thread alone,
// and a recognition under way when the process exits is cancelled rather than waited out.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANTA_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(leak_sanitizer)
#define KORVANTA_TEST_LSAN 1
#endif
#endif
#if defined(KORVANTA_TEST_LSAN)
#include <sanitizer/lsan_interface.h>
#endif

#include "Card/CardPicture.h"
#include "kit/Camera.h"
#include "kit/Image.h"
#include "kit/TempFolder.h"
#include "kit/TextRecognizer.h"

namespace korvanta::kit {
namespace {

VideoFrame drawnCard() {
    testing::TempFolder folder;
    auto file = folder / "card.png";
    EXPECT_TRUE(testing::drawCardPicture(file, {{"4111 1111 1111 1111", 54}, {"VALID THRU 12/27", 30}}));
    auto image = Image::fromFile(file.string());
    EXPECT_TRUE(image);
    return image ? videoFrameFromImage(*image) : VideoFrame{};
}

std::set<std::string> threadIds() {
    std::set<std::string> ids;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task"))
        ids.insert(entry.path().filename().string());
    return ids;
}

// The engine's OpenMP runtime would start a team of workers for each recognition, crowding a busy
// machine; they stay parked for the calling thread's next parallel work, so they are still there
// when the recognition returns.
TEST(TextRecognizerTest, ReadsOnTheCallingThreadAloneStartingNoOther) {
    const VideoFrame frame = drawnCard();
    TextRecognizer recognizer(TextRecognizer::Options{.usesLanguageCorrection = false});
    Result<std::vector<RecognizedTextObservation>> lines = Error("not run");
    std::set<std::string> started;
    std::thread reader([&] {
        const auto before = threadIds();
        lines = recognizer.perform(frame);
        for (const auto& id : threadIds())
            if (!before.contains(id)) started.insert(id);
    });
    reader.join();
    ASSERT_TRUE(lines) << lines.error().message;
    std::string text;
    for (const auto& line : *lines) text += line.topCandidate + "\n";
    EXPECT_NE(text.find("4111 1111 1111 1111"), std::string::npos) << text;
    EXPECT_EQ(started.size(), 0u) << "threads started by a recognition";
}

// A second recognition, with the engine started by a first, is under way as the process exits: held
// at its first cancel check until the exit closes the engine's gate, so it cannot end by itself
// first. That check answers that the process ends, and the engine asks no other: one that read on
// (the exit not cancelling it) would ask again before each word left. Its thread prints how it
// ended and how many checks were asked once the exit began, which an exit handler registered first
// (so run after the recognizer's own) waits for.
TEST(TextRecognizerDeathTest, AnExitCancelsTheRecognitionUnderWay) {
    const VideoFrame frame = drawnCard();
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            static std::mutex mutex;
            static std::condition_variable changed;
            static std::atomic<bool> second{false};
            static std::atomic<int> checksPastTheExit{0};
            static bool underWay = false;
            static bool reported = false;
            std::atexit([] {
                std::unique_lock lock(mutex);
                changed.wait(lock, [] { return reported; });
            });
            TextRecognizer::setCancelCheckObserverForTesting([](bool (*processEnding)()) {
                if (!second) return;
                {
                    std::lock_guard lock(mutex);
                    underWay = true;
                    changed.notify_all();
                }
                while (!processEnding()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ++checksPastTheExit;
            });
            // Kept reachable: an engine let go during exit is left to the process's end.
            static auto* recognizer =
                new TextRecognizer(TextRecognizer::Options{.usesLanguageCorrection = false});
            std::thread reader([&frame] {
#if defined(KORVANTA_TEST_LSAN)
                // The thread is still running as the process ends, by design: what the engine's
                // runtime keeps for it (its thread-local settings) is not a leak.
                __lsan::ScopedDisabler notChecked;
#endif
                if (!recognizer->perform(frame)) std::abort();
                second = true;
                auto lines = recognizer->perform(frame);
                if (lines)
                    std::fprintf(stderr, "recognition: read %zu lines", lines->size());
                else
                    std::fprintf(stderr, "recognition: %s", lines.error().message.c_str());
                std::fprintf(stderr, " (cancel checks asked once the exit began: %d)\n",
                             checksPastTheExit.load());
                std::lock_guard lock(mutex);
                reported = true;
                changed.notify_all();
            });
            {
                std::unique_lock lock(mutex);
                changed.wait(lock, [] { return underWay; });
            }
            reader.detach();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "recognition: cancelled as the process ends \\(cancel checks asked once the exit began: 1\\)");
}

}  // namespace
}  // namespace korvanta::kit
