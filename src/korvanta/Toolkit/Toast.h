// Toast: a small rounded box with a message (and optionally a title and an image) that fades in over a
// host view, stays for a while and fades out by itself or when tapped. A host shows one toast at a time
// and queues the others, which then follow one after another in the order they were shown.
//
// Threading: main queue only. Fades and the hide timer run on the process clock (kit::animate,
// MainQueue::asyncAfter), so a manual clock drives them in tests.
// Ownership: the host owns its toast on screen (as a subview); the shared manager keeps each host's
// queue and refers to the host weakly; a toast keeps its own completion and timer. Timers and tap
// actions hold host and toast weakly: a host that is gone by then is left alone, and its waiting
// toasts are dropped without their completions.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kit/Color.h"
#include "kit/Dispatch.h"
#include "kit/Font.h"
#include "kit/Geometry.h"
#include "kit/Image.h"
#include "kit/NoDestructor.h"
#include "kit/Result.h"
#include "kit/View.h"

namespace korvanta {

enum class ToastPosition { Top, Center, Bottom };

// Why no toast could be built; the code of the kit::Error that toastViewForMessage() fails with.
enum class ToastError { InsufficientData = 1 };

struct ToastStyle {
    kit::Color backgroundColor{247.0 / 255, 234.0 / 255, 183.0 / 255, 0.8};
    kit::Color titleColor = kit::Color::black();
    kit::Color messageColor = kit::Color::black();
    kit::Color borderColor{214.0 / 255, 196.0 / 255, 151.0 / 255, 1};
    double borderSize = 1.0;
    // Shares of the host's width and height that title or message may take (the width less the image).
    double maxWidthPercentage = 0.8;
    double maxHeightPercentage = 0.8;
    // Inner left and right spacing, and the space after the image.
    double horizontalPadding = 10.0;
    // Inner top and bottom spacing, the space between title and message, and the distance of Top and
    // Bottom toasts from the host's edge.
    double verticalPadding = 10.0;
    double cornerRadius = 10.0;
    kit::Font titleFont = kit::Font::system(16, kit::FontWeight::bold);
    kit::Font messageFont = kit::Font::system(16);
    kit::TextAlignment titleAlignment = kit::TextAlignment::left;
    kit::TextAlignment messageAlignment = kit::TextAlignment::left;
    int titleNumberOfLines = 0;
    int messageNumberOfLines = 0;
    bool displayShadow = false;
    // Kept for callers; the shadow is always drawn in black.
    kit::Color shadowColor = kit::Color::black();
    double shadowOpacity = 0.8;
    double shadowRadius = 6.0;
    kit::Size shadowOffset{4.0, 4.0};
    kit::Size imageSize{80.0, 80.0};
    kit::Size activitySize{100.0, 100.0};
    // Each of the fade-in and the fade-out, in seconds.
    double fadeDuration = 0.2;
};

// The completion of one toast: true when a tap dismissed it, false when its time ran out.
using ToastCompletion = std::function<void(bool didTap)>;

class ToastCompletionWrapper {
  public:
    explicit ToastCompletionWrapper(ToastCompletion completion) : completion(std::move(completion)) {}
    ToastCompletion completion;
};

// The box of one toast, with what it carries while it is shown or waits in a queue.
class ToastView : public kit::View {
  public:
    using kit::View::View;
    std::string kindName() const override { return "Toast"; }

    std::shared_ptr<ToastCompletionWrapper> completionWrapper;
    // Set once the fade-in has ended; cancelled by a tap, dropped when it fires.
    std::optional<kit::TimerHandle> hideTimer;
    // Stored only while the toast waits in a queue.
    std::optional<double> queuedDuration;
    std::optional<kit::Point> queuedPoint;
};

class ToastManager {
  public:
    static ToastManager& shared();

    // Its verticalPadding places Top and Bottom toasts; its fadeDuration times every fade.
    ToastStyle style;
    bool tapToDismissEnabled = true;
    bool queueEnabled = true;
    // Defaults offered to callers.
    double duration = 3.0;
    ToastPosition position = ToastPosition::Bottom;

    // The toast `host` shows now (none when idle) and those waiting, first in front.
    std::shared_ptr<ToastView> activeToast(const kit::View& host) const;
    std::vector<std::shared_ptr<ToastView>> queuedToasts(const kit::View& host) const;

    ToastManager(const ToastManager&) = delete;
    ToastManager& operator=(const ToastManager&) = delete;

  private:
    friend class kit::NoDestructor<ToastManager>;  // the one instance
    ToastManager() = default;
    friend void showToast(const std::shared_ptr<kit::View>&, const std::shared_ptr<ToastView>&, double,
                          kit::Point, ToastCompletion);
    friend void hideToast(const std::shared_ptr<kit::View>&, const std::shared_ptr<ToastView>&);
    friend void toastTimerDidFinish(const std::shared_ptr<kit::View>&, const std::shared_ptr<ToastView>&);

    struct HostToasts {
        std::weak_ptr<kit::View> host;
        std::weak_ptr<ToastView> active;
        std::deque<std::shared_ptr<ToastView>> queue;
    };
    // The entry of `host`, made on first use; entries of hosts that are gone are dropped on the way.
    HostToasts& toastsOf(const std::shared_ptr<kit::View>& host);
    const HostToasts* findToastsOf(const kit::View& host) const;
    void presentToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
                      double duration, kit::Point point);
    // Fades the toast out over fadeDuration, then finishes it.
    void fadeOut(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
                 bool didTap);
    // Removes the toast, calls its completion and presents the next queued one.
    void finishHidingToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
                           bool didTap);
    std::vector<HostToasts> hosts_;
};

// Builds the box for `host`: fails with ToastError::InsufficientData when message, title and image
// are all absent. Title and message are sized within the style's shares of the host's bounds.
kit::Result<std::shared_ptr<ToastView>> toastViewForMessage(const kit::View& host,
                                                            const std::optional<std::string>& message,
                                                            const std::optional<std::string>& title,
                                                            const std::optional<kit::Image>& image,
                                                            const ToastStyle& style);

// The centre of `toast` at `position` in the host's coordinates (safe-area insets ignored).
kit::Point centerPoint(const kit::View& host, ToastPosition position, const kit::View& toast);

// Shows `toast` centred at `point` for `duration` seconds after its fade-in, or queues it while the
// host shows another toast (with the manager's queueEnabled on).
void showToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
               double duration, kit::Point point, ToastCompletion completion = {});

// The host's tap and timer actions: fade the toast out and finish it. A tap on a toast that is still
// fading in (no timer yet) is ignored.
void hideToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast);
void toastTimerDidFinish(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast);

}  // namespace korvanta
