// Dispatch: queues, the timer scheduler and the process clock.
#include "kit/Dispatch.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "kit/MainQueueWaits.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

// Recorded during static initialisation, which runs on the process's first thread.
const std::thread::id gMainThreadId = std::this_thread::get_id();

// Never destroyed, and made before any code runs: the scheduler's thread reads the clock until the
// process ends.
constinit NoDestructor<SystemClock> gSystemClock;
constinit NoDestructor<ManualClock> gManualClock;
constinit std::atomic<const Clock*> gClock{gSystemClock.get()};

// Every queue change wakes pumps waiting in runUntilIdle()/runUntil(). Never destroyed: a serial
// queue released from one of its own tasks keeps a detached thread that may still signal it while
// the process runs its exit-time destructors.
struct Activity {
    std::mutex mutex;
    std::condition_variable changed;
    uint64_t generation = 0;
};
Activity& activity() {
    static Activity* state = new Activity();
    return *state;
}

void signalActivity() {
    Activity& a = activity();
    {
        std::lock_guard lock(a.mutex);
        ++a.generation;
    }
    a.changed.notify_all();
}

uint64_t activityGeneration() {
    Activity& a = activity();
    std::lock_guard lock(a.mutex);
    return a.generation;
}

// Waits for activity after `generation`, until `until` at most (none: for as long as it takes).
void waitForActivity(uint64_t generation,
                     std::optional<std::chrono::steady_clock::time_point> until = std::nullopt) {
    Activity& a = activity();
    std::unique_lock lock(a.mutex);
    auto moved = [&] { return a.generation != generation; };
    if (until)
        a.changed.wait_until(lock, *until, moved);
    else
        a.changed.wait(lock, moved);
}

void switchClock(const Clock* clock);

// The main queue's wake-up descriptor, -1 until a host asks for it: until then posting costs no
// system call.
std::atomic<int> gMainWakeup{-1};

void wakeMainLoop() {
    const int fd = gMainWakeup.load(std::memory_order_acquire);
    if (fd < 0) return;
    const uint64_t one = 1;
    (void)!::write(fd, &one, sizeof one);
}

// Whether a main pump waits for activity, for threads waiting for that moment.
struct MainPumpWait {
    std::atomic<bool> waiting{false};
    std::atomic<int> watchers{0};
    std::mutex mutex;
    std::condition_variable started;
};

MainPumpWait& mainPumpWait() {
    static NoDestructor<MainPumpWait> state;  // read by background threads until the process ends
    return *state;
}

void mainPumpWaits(uint64_t generation, std::optional<std::chrono::steady_clock::time_point> until) {
    auto& state = mainPumpWait();
    state.waiting.store(true);
    if (state.watchers.load() > 0) {
        std::lock_guard lock(state.mutex);
        state.started.notify_all();
    }
    waitForActivity(generation, until);
    state.waiting.store(false);
}

}  // namespace

Duration seconds(double s) {
    // A century either way is "never" for a timer and still leaves room to add the clock's now;
    // converting more nanoseconds than 64 bits hold is undefined and, on x86, gives a time long past.
    constexpr double kLimit = 100.0 * 365 * 24 * 3600;
    if (std::isnan(s)) return Duration(0);
    s = std::clamp(s, -kLimit, kLimit);
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(s));
}
double toSeconds(Duration d) { return std::chrono::duration<double>(d).count(); }

Duration SystemClock::now() const { return std::chrono::steady_clock::now().time_since_epoch(); }

const Clock& processClock() { return *gClock.load(); }

ManualClock& useManualClock() {
    switchClock(gManualClock.get());
    signalActivity();
    return *gManualClock;
}

void useSystemClock() {
    switchClock(gSystemClock.get());
    signalActivity();
}

struct QueueCore {
    std::string label;
    bool isMain = false;
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<Task> tasks;
    bool busy = false;
    bool stopping = false;
    std::thread::id threadId;

    void push(Task task) {
        const bool main = isMain;  // read before the lock goes: the core may not outlive it
        {
            // Notified under the lock: once it is released, the queue's thread may run a task that
            // lets the last owner go and end, destroying this core.
            std::lock_guard lock(mutex);
            tasks.push_back(std::move(task));
            cv.notify_one();
        }
        signalActivity();
        if (main) wakeMainLoop();
    }
    bool idle() {
        std::lock_guard lock(mutex);
        return tasks.empty() && !busy;
    }
};

namespace {

// Serial queues alive now, so that a pump can wait for background work to settle. Never destroyed,
// for the same reason as the activity signal: a detached queue thread may still make a queue.
struct SerialRegistry {
    std::mutex mutex;
    std::vector<std::weak_ptr<QueueCore>> cores;
};
SerialRegistry& serialRegistry() {
    static SerialRegistry* registry = new SerialRegistry();
    return *registry;
}

void registerSerial(const std::shared_ptr<QueueCore>& core) {
    SerialRegistry& r = serialRegistry();
    std::lock_guard lock(r.mutex);
    std::erase_if(r.cores, [](const auto& w) { return w.expired(); });
    r.cores.push_back(core);
}

bool allSerialIdle() {
    std::vector<std::shared_ptr<QueueCore>> cores;
    {
        SerialRegistry& r = serialRegistry();
        std::lock_guard lock(r.mutex);
        for (auto& w : r.cores)
            if (auto c = w.lock()) cores.push_back(std::move(c));
    }
    for (auto& c : cores)
        if (!c->idle()) return false;
    return true;
}

// One scheduler for every delay and timer of the process. On the system clock its thread fires
// those of background queues, and the main thread's pumps, which wait no longer than the next one's
// deadline, fire those of the main queue (whose tasks run only in a pump anyway): a main-queue timer
// wakes no other thread. On the manual clock only the main thread's pumps fire them, as time is
// moved.
class Scheduler {
  public:
    struct Entry {
        std::weak_ptr<QueueCore> queue;
        Task handler;
        Duration interval{0};
        std::shared_ptr<std::atomic<bool>> cancelled;
    };

    void add(Duration deadline, Entry entry) {
        const bool main = onMain(entry);
        {
            std::lock_guard lock(mutex_);
            entries_.emplace(std::make_pair(deadline, seq_++), std::move(entry));
            if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
        }
        cv_.notify_all();
        signalActivity();
        // A host's loop waiting with an older deadline learns of the new one.
        if (main) wakeMainLoop();
    }

    // Posts every entry due at `now` to its queue, in deadline order. Returns how many fired.
    size_t fireDue(Duration now) {
        std::vector<Entry> due, dropped;
        {
            std::lock_guard lock(mutex_);
            collectDue(now, due, dropped);
        }
        for (auto& e : due) post(e);
        return due.size();
    }

    // Makes `clock` the process clock and forgets every pending delay and timer, whose deadlines
    // were read from the old one. Both under the lock the scheduler's thread reads the clock under,
    // so it never compares an old deadline with the new clock's time.
    void switchClock(const Clock* clock) {
        std::map<Key, Entry> dropped;
        {
            std::lock_guard lock(mutex_);
            gClock.store(clock);
            dropped.swap(entries_);
        }
        cv_.notify_all();  // the thread re-reads the clock it waits on
        for (auto& [key, entry] : dropped) entry.cancelled->store(true);
    }

    std::optional<Duration> earliest() {
        std::vector<Entry> dropped;  // destroyed after the lock is released
        std::lock_guard lock(mutex_);
        dropCancelled(dropped);
        if (entries_.empty()) return std::nullopt;
        return entries_.begin()->first.first;
    }

    // The earliest deadline of a main-queue entry, for a main pump's wait.
    std::optional<Duration> earliestOnMain() {
        std::lock_guard lock(mutex_);
        for (const auto& [key, entry] : entries_)
            if (onMain(entry) && !entry.cancelled->load()) return key.first;
        return std::nullopt;
    }

  private:
    using Key = std::pair<Duration, uint64_t>;

    // Takes out the cancelled entries and those of queues that are gone. The caller destroys them
    // once the lock is released: a handler may hold the last reference to an object whose destructor
    // takes a lock of its own or cancels a timer.
    void dropCancelled(std::vector<Entry>& dropped) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (it->second.cancelled->load() || it->second.queue.expired()) {
                dropped.push_back(std::move(it->second));
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    static bool onMain(const Entry& e) {
        auto queue = e.queue.lock();
        return queue && queue->isMain;
    }

    // Takes the entries due at `now`, in deadline order; those of the main queue only when asked. The
    // caller destroys both lists once the lock is released.
    void collectDue(Duration now, std::vector<Entry>& due, std::vector<Entry>& dropped,
                    bool withMain = true) {
        dropCancelled(dropped);
        for (auto it = entries_.begin(); it != entries_.end() && it->first.first <= now;) {
            if (!withMain && onMain(it->second)) {
                ++it;
                continue;
            }
            auto node = entries_.extract(it++);
            Entry& e = node.mapped();
            if (e.interval.count() > 0) {
                Entry again = e;
                entries_.emplace(std::make_pair(node.key().first + e.interval, seq_++), std::move(again));
            }
            due.push_back(std::move(e));
        }
    }

    static void post(const Entry& e) {
        auto queue = e.queue.lock();
        if (!queue) return;
        queue->push([handler = e.handler, cancelled = e.cancelled] {
            if (!cancelled->load()) handler();
        });
    }

    // Sleeps until the earliest deadline, or until an entry is added or the clock is swapped (both
    // notify), never on a fixed interval: an idle process must not be woken for nothing.
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            const Clock& c = processClock();
            if (c.isManual() || entries_.empty()) {
                cv_.wait(lock);
                continue;
            }
            std::optional<Duration> next;
            for (const auto& [key, entry] : entries_) {
                if (onMain(entry)) continue;
                next = key.first;
                break;
            }
            if (!next) {
                cv_.wait(lock);
                continue;
            }
            Duration now = c.now();
            if (*next > now) {
                cv_.wait_for(lock, *next - now);
                continue;
            }
            std::vector<Entry> due, dropped;
            collectDue(now, due, dropped, false);
            lock.unlock();
            for (auto& e : due) post(e);
            due.clear();
            dropped.clear();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::map<Key, Entry> entries_;
    uint64_t seq_ = 0;
    std::thread thread_;
};

// Never destroyed: its pending delays hold their handlers, which may own whole screens (an animated
// presentation does), and those must not be destroyed after the statics they use. Its thread sleeps
// on through exit.
Scheduler& scheduler() {
    static NoDestructor<Scheduler> s;
    return *s;
}

void switchClock(const Clock* clock) { scheduler().switchClock(clock); }

// When a main pump must wake to fire the next main-queue timer: only on the system clock, whose
// time is the steady clock's.
std::optional<std::chrono::steady_clock::time_point> nextMainTimer() {
    if (processClock().isManual()) return std::nullopt;
    auto next = scheduler().earliestOnMain();
    if (!next) return std::nullopt;
    return std::chrono::steady_clock::time_point(
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(*next));
}

}  // namespace

DispatchQueue::DispatchQueue(std::string label) : core_(std::make_shared<QueueCore>()) {
    core_->label = std::move(label);
}

void DispatchQueue::async(Task task) { core_->push(std::move(task)); }

TimerHandle DispatchQueue::asyncAfter(double delaySeconds, Task task) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    Duration delay = delaySeconds > 0 ? seconds(delaySeconds) : Duration(0);
    scheduler().add(processClock().now() + delay, {core_, std::move(task), Duration(0), cancelled});
    return TimerHandle(cancelled);
}

TimerHandle DispatchQueue::scheduleRepeating(double firstDelay, double interval, Task handler) {
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    Duration first = firstDelay > 0 ? seconds(firstDelay) : Duration(0);
    Duration every = interval > 0 ? seconds(interval) : seconds(1.0);
    scheduler().add(processClock().now() + first, {core_, std::move(handler), every, cancelled});
    return TimerHandle(cancelled);
}

void DispatchQueue::sync(Task task) {
    if (isCurrent()) {
        task();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        task();
        done.set_value();
    });
    future.wait();
}

// ---- MainQueue ----

MainQueue::MainQueue() : DispatchQueue("com.apple.main-thread") {
    core_->isMain = true;
    core_->threadId = gMainThreadId;
}

MainQueue& MainQueue::shared() {
    static MainQueue* queue = new MainQueue();  // never destroyed: background threads may post late
    return *queue;
}

bool MainQueue::isMainThread() { return std::this_thread::get_id() == gMainThreadId; }

// Runs tasks until the queue is empty or, when given, `until` has passed (asked after every task, so
// a pump overruns it by one task at most): a task that keeps queueing another (a page's chain of
// zero-delay timers) must not keep a pump from its deadline.
size_t MainQueue::runReady(std::optional<std::chrono::steady_clock::time_point> until) {
    size_t ran = 0;
    for (;;) {
        Task task;
        {
            std::lock_guard lock(core_->mutex);
            if (core_->tasks.empty()) break;
            task = std::move(core_->tasks.front());
            core_->tasks.pop_front();
        }
        task();
        ++ran;
        if (until && std::chrono::steady_clock::now() >= *until) break;
    }
    return ran;
}

size_t MainQueue::runUntilIdle() {
    size_t total = 0;
    for (;;) {
        uint64_t generation = activityGeneration();
        size_t ran = runReady();
        total += ran;
        size_t fired = scheduler().fireDue(processClock().now());
        if (ran || fired) continue;
        if (core_->idle() && allSerialIdle()) {
            // Work may have moved between queues while they were checked one by one; only a pass in
            // which nothing happened anywhere proves the process idle.
            if (activityGeneration() == generation) break;
            continue;
        }
        // Whatever can end the wait signals activity: a task queued, a serial task done, a timer
        // added; the next main-queue timer ends it too, as this pump fires those.
        mainPumpWaits(generation, nextMainTimer());
    }
    return total;
}

bool MainQueue::runUntilSettled(double timeoutSeconds, bool withDueTimers) {
    const auto deadline =
        std::chrono::steady_clock::now() +
        std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds(timeoutSeconds));
    const Duration dueBy = processClock().now();
    for (;;) {
        uint64_t generation = activityGeneration();
        size_t ran = runReady(deadline);
        size_t fired = withDueTimers ? scheduler().fireDue(dueBy) : 0;
        if (std::chrono::steady_clock::now() >= deadline) return core_->idle() && allSerialIdle();
        if (ran || fired) continue;
        if (core_->idle() && allSerialIdle()) {
            // As in runUntilIdle(): only a pass in which nothing happened anywhere proves it idle.
            if (activityGeneration() == generation) return true;
            continue;
        }
        mainPumpWaits(generation, deadline);
    }
}

bool mainQueueIsWaiting() { return mainPumpWait().waiting.load(); }

bool waitForMainQueueToWait(std::chrono::steady_clock::time_point until) {
    auto& state = mainPumpWait();
    ++state.watchers;
    bool waiting;
    {
        std::unique_lock lock(state.mutex);
        waiting = state.started.wait_until(lock, until, [&] { return state.waiting.load(); });
    }
    --state.watchers;
    return waiting;
}

bool MainQueue::runUntil(const std::function<bool()>& predicate, double timeoutSeconds) {
    return pumpUntil(&predicate, timeoutSeconds);
}

bool MainQueue::pumpUntil(const std::function<bool()>* predicate, double timeoutSeconds) {
    auto deadline = std::chrono::steady_clock::now() +
                    std::chrono::duration_cast<std::chrono::steady_clock::duration>(seconds(timeoutSeconds));
    // A predicate may read state that changes without a queue noticing (another thread's flag), so
    // it is also asked at this interval; a pump with no predicate sleeps until work or its deadline.
    constexpr auto kRecheck = std::chrono::milliseconds(20);
    constexpr auto kSlice = std::chrono::milliseconds(100);
    auto holds = [&] { return predicate && (*predicate)(); };
    for (;;) {
        uint64_t generation = activityGeneration();
        if (holds()) return true;
        // A pass that does not empty the queue within a slice ends anyway, for the deadline's sake.
        size_t ran = runReady(std::min(deadline, std::chrono::steady_clock::now() + kSlice));
        // A pass whose tasks ran past the deadline fires nothing more: a page timer that came due
        // meanwhile would hold the pump for another of its tasks. It waits for the next pump, as do
        // the timers due after the deadline.
        if (ran && std::chrono::steady_clock::now() >= deadline) return holds();
        Duration dueBy = processClock().now();
        if (!processClock().isManual()) dueBy = std::min(dueBy, deadline.time_since_epoch());
        size_t fired = scheduler().fireDue(dueBy);
        if (ran || fired) {
            if (std::chrono::steady_clock::now() >= deadline) return holds();
            continue;
        }
        if (holds()) return true;
        auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return false;
        auto until = predicate ? std::min(deadline, now + kRecheck) : deadline;
        if (auto timer = nextMainTimer()) until = std::min(until, *timer);
        mainPumpWaits(generation, until);
    }
}

int MainQueue::wakeupDescriptor() {
    static const int fd = [] {
        const int made = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        gMainWakeup.store(made, std::memory_order_release);
        return made;
    }();
    return fd;
}

std::optional<std::chrono::steady_clock::time_point> MainQueue::nextDeadline() {
    const auto now = std::chrono::steady_clock::now();
    {
        std::lock_guard lock(core_->mutex);
        if (!core_->tasks.empty()) return now;
    }
    if (processClock().isManual()) {
        auto next = scheduler().earliestOnMain();
        if (next && *next <= processClock().now()) return now;
        return std::nullopt;
    }
    return nextMainTimer();
}

size_t MainQueue::runPending() {
    if (const int fd = gMainWakeup.load(std::memory_order_acquire); fd >= 0) {
        uint64_t count;
        (void)!::read(fd, &count, sizeof count);
    }
    scheduler().fireDue(processClock().now());
    return runReady(std::chrono::steady_clock::now() + std::chrono::milliseconds(100));
}

void MainQueue::runFor(double secs) {
    // Not followed by runUntilIdle(), which would wait for as long as tasks and due timers keep
    // coming: a page's timers whose runs outlast their interval would hold it past its deadline.
    if (!processClock().isManual()) {
        pumpUntil(nullptr, secs);
        return;
    }
    Duration target = processClock().now() + seconds(secs);
    for (;;) {
        runUntilIdle();
        auto next = scheduler().earliest();
        if (!next || *next > target) break;
        if (*next > gManualClock->now()) gManualClock->set(*next);
    }
    gManualClock->set(target);
    runUntilIdle();
}

// ---- SerialQueue ----

namespace {
void serialLoop(std::shared_ptr<QueueCore> core) {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(core->mutex);
            core->cv.wait(lock, [&] { return core->stopping || !core->tasks.empty(); });
            if (core->tasks.empty()) return;  // stopping and drained
            task = std::move(core->tasks.front());
            core->tasks.pop_front();
            core->busy = true;
        }
        task();
        task = nullptr;
        {
            std::lock_guard lock(core->mutex);
            core->busy = false;
        }
        signalActivity();
    }
}

struct SerialThreads {
    std::mutex mutex;
    std::map<QueueCore*, std::thread> threads;
};
SerialThreads& serialThreads() {
    static SerialThreads* t = new SerialThreads();
    return *t;
}
}  // namespace

SerialQueue::SerialQueue(std::string label) : DispatchQueue(std::move(label)) {
    registerSerial(core_);
    std::thread thread(serialLoop, core_);
    core_->threadId = thread.get_id();
    auto& reg = serialThreads();
    std::lock_guard lock(reg.mutex);
    reg.threads.emplace(core_.get(), std::move(thread));
}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard lock(core_->mutex);
        core_->stopping = true;
    }
    core_->cv.notify_all();
    std::thread thread;
    {
        auto& reg = serialThreads();
        std::lock_guard lock(reg.mutex);
        auto it = reg.threads.find(core_.get());
        if (it != reg.threads.end()) {
            thread = std::move(it->second);
            reg.threads.erase(it);
        }
    }
    if (!thread.joinable()) return;
    // Released from one of its own tasks: the thread finishes the queue and exits by itself.
    if (thread.get_id() == std::this_thread::get_id())
        thread.detach();
    else
        thread.join();
}

bool SerialQueue::isCurrent() const { return std::this_thread::get_id() == core_->threadId; }
const std::string& SerialQueue::label() const { return core_->label; }

// ---- DispatchGroup ----

struct DispatchGroup::State {
    std::mutex mutex;
    int count = 0;
    std::vector<std::pair<std::weak_ptr<QueueCore>, Task>> waiters;
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard lock(state_->mutex);
    ++state_->count;
}

void DispatchGroup::leave() {
    std::vector<std::pair<std::weak_ptr<QueueCore>, Task>> ready;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) --state_->count;
        if (state_->count == 0) ready.swap(state_->waiters);
    }
    for (auto& [queue, task] : ready)
        if (auto q = queue.lock()) q->push(std::move(task));
}

void DispatchGroup::notify(DispatchQueue& queue, Task task) {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->count > 0) {
            state_->waiters.emplace_back(queue.core(), std::move(task));
            return;
        }
    }
    queue.async(std::move(task));
}

}  // namespace korvanta::kit
