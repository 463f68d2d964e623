// KRTimerModel: the countdown of the checkout and of the OTP screen.
#include "korvanta/Toolkit/KRTimerModel.h"

#include <cmath>
#include <limits>

#include "kit/Numbers.h"

namespace korvanta {

KRTimerModel::~KRTimerModel() {
    std::lock_guard lock(mutex_);
    invalidateLocked();
}

void KRTimerModel::startTimer() {
    int64_t full = 0;
    {
        std::lock_guard lock(mutex_);
        if (isTimerRunning_) return;
        full = totalSeconds.load();

        std::weak_ptr<KRTimerModel> weak = weak_from_this();
        backgroundTask_ = kit::Application::shared().beginBackgroundTask("com.korv.timer", [weak] {
            auto self = weak.lock();
            if (!self) return;
            std::lock_guard lock(self->mutex_);
            self->endBackgroundTaskLocked();
        });

        // The full count goes to the main queue before the source exists, so that no tick's text
        // can overtake it.
        report(formatSeconds(full));

        // The ticks go straight to the main queue, where their texts are shown.
        uint64_t source = ++source_;
        timer_ = kit::MainQueue::shared().scheduleRepeating(0, 1.0, [weak, source] {
            if (auto self = weak.lock()) self->tick(source);
        });
        isTimerRunning_ = true;
    }
}

void KRTimerModel::tick(uint64_t source) {
    {
        std::lock_guard lock(mutex_);
        // A tick of a source that was cancelled (or replaced) after it had begun.
        if (!isTimerRunning_ || source != source_) return;
    }
    int64_t remaining = totalSeconds.load();
    if (remaining < 1) {
        stopTimer();
        return;
    }
    totalSeconds.store(remaining - 1);
    report(formatSeconds(remaining - 1));
}

void KRTimerModel::stopTimer() {
    bool ended;
    {
        std::lock_guard lock(mutex_);
        ended = invalidateLocked();
    }
    if (!ended) return;
    std::weak_ptr<KRTimerModelDelegate> weakDelegate = delegate;
    kit::MainQueue::shared().async([weakDelegate] {
        if (auto d = weakDelegate.lock()) d->timerDidFinish();
    });
}

void KRTimerModel::invalidateTimer() {
    std::lock_guard lock(mutex_);
    invalidateLocked();
}

bool KRTimerModel::invalidateLocked() {
    if (!isTimerRunning_) return false;
    if (timer_) timer_->cancel();
    timer_.reset();
    isTimerRunning_ = false;
    endBackgroundTaskLocked();
    return true;
}

void KRTimerModel::endBackgroundTaskLocked() {
    if (backgroundTask_ == kit::invalidBackgroundTask) return;
    kit::Application::shared().endBackgroundTask(backgroundTask_);
    backgroundTask_ = kit::invalidBackgroundTask;
}

void KRTimerModel::report(std::string text) {
    std::weak_ptr<KRTimerModelDelegate> weakDelegate = delegate;
    kit::MainQueue::shared().async([weakDelegate, text = std::move(text)] {
        if (auto d = weakDelegate.lock()) d->timerDidUpdate(text);
    });
}

bool KRTimerModel::isTimerRunning() const {
    std::lock_guard lock(mutex_);
    return isTimerRunning_;
}

kit::BackgroundTaskIdentifier KRTimerModel::backgroundTask() const {
    std::lock_guard lock(mutex_);
    return backgroundTask_;
}

std::string KRTimerModel::formatTime(double seconds) {
    // Truncation toward zero, saturating where the value does not fit.
    int64_t s = 0;
    if (std::isnan(seconds))
        s = 0;
    else if (seconds >= 9.2e18)
        s = std::numeric_limits<int64_t>::max();
    else if (seconds <= -9.2e18)
        s = std::numeric_limits<int64_t>::min();
    else
        s = static_cast<int64_t>(seconds);
    return formatSeconds(s);
}

std::string KRTimerModel::formatSeconds(int64_t s) {
    int64_t minutes = s / 60 - (s / 3600) * 60;
    int64_t secs = s % 60;
    return kit::zeroPadded(minutes, 2) + ":" + kit::zeroPadded(secs, 2) + " mins";
}

}  // namespace korvanta
