// KRTimerModel: a once-a-second countdown that reports the remaining time as "MM:SS mins" and,
// at the end, that the time is up.
//
// Threading: the count ticks on the main queue, where the delegate is called, in tick order, the
// finish notice after the last text; a tick wakes no thread of its own. startTimer(), stopTimer()
// and invalidateTimer() may be called from any thread.
//
// Ownership: create the model with std::make_shared (the tick holds it weakly). The delegate is held
// weakly; a delegate that is gone misses the reports. A model released while running invalidates
// itself, so its background task never stays open.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "kit/Application.h"
#include "kit/Dispatch.h"

namespace korvanta {

class KRTimerModelDelegate {
  public:
    virtual ~KRTimerModelDelegate() = default;
    // The remaining time as text.
    virtual void timerDidUpdate(const std::string& text) = 0;
    // The count is over.
    virtual void timerDidFinish() = 0;
};

class KRTimerModel : public std::enable_shared_from_this<KRTimerModel> {
  public:
    KRTimerModel() = default;
    virtual ~KRTimerModel();
    KRTimerModel(const KRTimerModel&) = delete;
    KRTimerModel& operator=(const KRTimerModel&) = delete;

    std::weak_ptr<KRTimerModelDelegate> delegate;
    // Seconds still to count. Set it before starting; while running only the tick changes it.
    std::atomic<int64_t> totalSeconds{180};

    // Reports the full count at once, then counts down once a second starting now. Does nothing
    // while running.
    virtual void startTimer();
    // Invalidates, then reports the end once, if that ended a running count.
    virtual void stopTimer();
    // Ends the count silently; does nothing when idle.
    virtual void invalidateTimer();

    bool isTimerRunning() const;
    kit::BackgroundTaskIdentifier backgroundTask() const;

    // "%02i:%02i mins" of whole minutes modulo 60 and seconds (truncated toward zero): 900 gives
    // "15:00 mins", 3661 "01:01 mins", -5 "00:-5 mins".
    static std::string formatTime(double seconds);

  private:
    // The same text for a whole count, which a conversion to double could round.
    static std::string formatSeconds(int64_t seconds);
    void tick(uint64_t source);
    // Ends the running count; true when there was one. Caller holds mutex_.
    bool invalidateLocked();
    void endBackgroundTaskLocked();
    void report(std::string text);

    mutable std::mutex mutex_;
    std::optional<kit::TimerHandle> timer_;
    uint64_t source_ = 0;  // which start the current source belongs to
    kit::BackgroundTaskIdentifier backgroundTask_ = kit::invalidBackgroundTask;
    bool isTimerRunning_ = false;
};

}  // namespace korvanta
