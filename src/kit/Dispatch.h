// Dispatch: the one main queue, serial background queues, timers and the clock they all read.
//
// Threading contract:
// - The main thread is the thread that ran the program's static initialisers (the process's first
//   thread). Everything that touches views runs there, through MainQueue.
// - Nothing runs on the main queue by itself: the owner of the main thread pumps it with
//   runUntilIdle(), runUntil() or runFor(), as a phone's run loop would.
// - Every delay and timer reads the process clock (processClock()). With the manual clock installed,
//   time moves only through runFor(), so a 900-second countdown runs in microseconds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace korvanta::kit {

using Task = std::function<void()>;
using Duration = std::chrono::nanoseconds;

Duration seconds(double s);
double toSeconds(Duration d);

// Monotonic time since an arbitrary epoch.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual Duration now() const = 0;
    virtual bool isManual() const { return false; }
};

class SystemClock final : public Clock {
  public:
    Duration now() const override;
};

// Time that moves only when told to. Only MainQueue::runFor() should move it while timers are
// pending, so that they fire in deadline order.
class ManualClock final : public Clock {
  public:
    Duration now() const override { return Duration(now_.load()); }
    bool isManual() const override { return true; }
    void set(Duration t) { now_.store(t.count()); }

  private:
    std::atomic<int64_t> now_{0};
};

// The process clock. Installing a clock drops every pending timer's claim on the old one, so do it
// before scheduling anything (tests do it in their fixture).
const Clock& processClock();
ManualClock& useManualClock();
void useSystemClock();

struct QueueCore;

// Cancels a pending delay or a repeating timer. A cancelled handler that has not started never
// starts. Dropping the handle does not cancel.
class TimerHandle {
  public:
    TimerHandle() = default;
    explicit TimerHandle(std::shared_ptr<std::atomic<bool>> cancelled) : cancelled_(std::move(cancelled)) {}
    void cancel() const {
        if (cancelled_) cancelled_->store(true);
    }
    bool isCancelled() const { return !cancelled_ || cancelled_->load(); }

  private:
    std::shared_ptr<std::atomic<bool>> cancelled_;
};

class DispatchQueue {
  public:
    virtual ~DispatchQueue() = default;
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // FIFO; callable from any thread.
    void async(Task task);
    // Runs `task` on this queue once the clock has moved `delaySeconds` on.
    TimerHandle asyncAfter(double delaySeconds, Task task);
    // A repeating timer source: first fire after `firstDelay`, then every `interval`.
    TimerHandle scheduleRepeating(double firstDelay, double interval, Task handler);
    // Blocks the caller until `task` has run on this queue; runs inline when already on it.
    void sync(Task task);
    virtual bool isCurrent() const = 0;

    const std::shared_ptr<QueueCore>& core() const { return core_; }

  protected:
    explicit DispatchQueue(std::string label);
    std::shared_ptr<QueueCore> core_;
};

class MainQueue final : public DispatchQueue {
  public:
    static MainQueue& shared();
    static bool isMainThread();
    bool isCurrent() const override { return isMainThread(); }

    // Runs what is ready (including due timers and work that background queues post meanwhile)
    // until the main queue and every serial queue are idle. Returns the number of main tasks run.
    // Must be called on the main thread.
    size_t runUntilIdle();
    // Runs what a phone's run loop has run by the time it draws and takes the next touch: the tasks
    // the main queue holds, those they and background queues post meanwhile, and the timers already
    // due when it starts, until the main queue and every serial queue are idle (true) or
    // `timeoutSeconds` of real time pass (false). Timers that come due meanwhile wait for the next
    // pump, so timers set again as they run (a page's busy interval) do not hold it. Without
    // `withDueTimers` no timer fires at all: after a pump that has had the timers due in its time.
    bool runUntilSettled(double timeoutSeconds, bool withDueTimers = true);
    // Pumps until `predicate` holds or `timeoutSeconds` of real time pass; true when it holds. The
    // predicate is asked after every pass and, for state outside the queues, at least every 20 ms.
    // A pass ends once the queue is empty or 100 ms have passed, so this returns at its deadline
    // however many tasks keep coming (runUntilIdle() does not: it waits for the queues to be idle).
    bool runUntil(const std::function<bool()>& predicate, double timeoutSeconds);
    // Lets `seconds` of clock time pass while pumping. On the manual clock the clock jumps from
    // timer deadline to timer deadline; on the system clock this waits in real time, asleep between
    // tasks and timers, and returns at its deadline (plus the one task then running) however many
    // tasks and timers keep coming; timers due after the deadline, or while that task ran, wait for
    // the next pump.
    void runFor(double seconds);

    // For a host that waits in a loop of its own (poll, epoll, a toolkit's main loop) instead of
    // the pumps above: it waits until wakeupDescriptor() is readable or nextDeadline() passes, then
    // calls runPending(), and asks for the deadline again.
    //
    // A descriptor (an eventfd) that becomes readable when a task is posted to the main queue or a
    // timer is set on it, from any thread. Made on first call and never closed; runPending() reads
    // it empty.
    int wakeupDescriptor();
    // When the main queue next has work without being woken: now when a task is ready (or, on the
    // manual clock, a timer is due), a main-queue timer's deadline on the system clock, none when
    // nothing is scheduled.
    std::optional<std::chrono::steady_clock::time_point> nextDeadline();
    // Empties the descriptor, fires the main-queue timers that are due and runs the ready tasks, for
    // about 100 ms at most (what is left keeps nextDeadline() at now); never waits. Main thread
    // only. Returns the number of tasks run.
    size_t runPending();

  private:
    MainQueue();
    size_t runReady(std::optional<std::chrono::steady_clock::time_point> until = std::nullopt);
    // runUntil(); without a predicate it pumps until the time-out, waking only for work.
    bool pumpUntil(const std::function<bool()>* predicate, double timeoutSeconds);
};

// A background queue with a thread of its own. Destruction waits for tasks already queued.
class SerialQueue final : public DispatchQueue {
  public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    bool isCurrent() const override;
    const std::string& label() const;
};

// Enter/leave counting with a notification when the count returns to zero.
class DispatchGroup {
  public:
    DispatchGroup();
    void enter();
    void leave();
    // Runs `task` on `queue` once every enter has been left (at once if none is pending).
    void notify(DispatchQueue& queue, Task task);

  private:
    struct State;
    std::shared_ptr<State> state_;
};

// Convenience for the common hop.
inline void onMain(Task task) { MainQueue::shared().async(std::move(task)); }

}  // namespace korvanta::kit
