// Toast: building, placing, showing, queueing and hiding toasts.
#include "korvanta/Toolkit/Toast.h"

#include <algorithm>

#include "kit/Animation.h"
#include "kit/GestureRecognizer.h"
#include "kit/ImageView.h"
#include "kit/Label.h"
#include "kit/NoDestructor.h"

namespace korvanta {

namespace {

std::shared_ptr<kit::Label> toastLabel(const std::string& text, int lines, const kit::Font& font,
                                       kit::TextAlignment alignment, kit::Color color) {
    auto label = std::make_shared<kit::Label>();
    label->setNumberOfLines(lines);
    label->setFont(font);
    label->setTextAlignment(alignment);
    label->setLineBreakMode(kit::LineBreakMode::truncatingTail);
    label->setTextColor(color);
    label->setBackgroundColor(kit::Color::clear());
    label->setText(text);
    return label;
}

}  // namespace

ToastManager& ToastManager::shared() {
    static kit::NoDestructor<ToastManager> manager;
    return *manager;
}

// The returned reference points into hosts_ and holds only until the next call, since erasing
// expired entries or appending a new one can move the others. Dropping an expired entry also
// releases the toasts queued in it.
ToastManager::HostToasts& ToastManager::toastsOf(const std::shared_ptr<kit::View>& host) {
    std::erase_if(hosts_, [](const HostToasts& entry) { return entry.host.expired(); });
    for (auto& entry : hosts_)
        if (entry.host.lock() == host) return entry;
    hosts_.push_back(HostToasts{host, {}, {}});
    return hosts_.back();
}

const ToastManager::HostToasts* ToastManager::findToastsOf(const kit::View& host) const {
    // Compares addresses and leaves expired entries in place, which keeps the lookup const; such
    // an entry locks to null and can't match a live host.
    for (const auto& entry : hosts_)
        if (entry.host.lock().get() == &host) return &entry;
    return nullptr;
}

std::shared_ptr<ToastView> ToastManager::activeToast(const kit::View& host) const {
    const auto* entry = findToastsOf(host);
    return entry ? entry->active.lock() : nullptr;
}

std::vector<std::shared_ptr<ToastView>> ToastManager::queuedToasts(const kit::View& host) const {
    const auto* entry = findToastsOf(host);
    if (!entry) return {};
    return {entry->queue.begin(), entry->queue.end()};
}

kit::Result<std::shared_ptr<ToastView>> toastViewForMessage(const kit::View& host,
                                                            const std::optional<std::string>& message,
                                                            const std::optional<std::string>& title,
                                                            const std::optional<kit::Image>& image,
                                                            const ToastStyle& style) {
    if (!message && !title && !image)
        return kit::Error("InsufficientData", static_cast<int>(ToastError::InsufficientData));

    // The host is only read for its bounds here. The box is laid out at origin (0, 0), and
    // presentToast later moves it to its point.
    auto box = std::make_shared<ToastView>();
    box->setBackgroundColor(style.backgroundColor);
    box->setBorderColor(style.borderColor);
    box->setBorderWidth(style.borderSize);
    box->setCornerRadius(style.cornerRadius);
    box->setAutoresizingMask(kit::flexibleLeftMargin | kit::flexibleRightMargin | kit::flexibleTopMargin |
                             kit::flexibleBottomMargin);
    if (style.displayShadow) {
        kit::Shadow shadow;
        shadow.color = kit::Color::black();
        shadow.opacity = style.shadowOpacity;
        shadow.radius = style.shadowRadius;
        shadow.offset = style.shadowOffset;
        box->setShadow(shadow);
    }

    std::shared_ptr<kit::ImageView> imageView;
    // Stays all zero without an image, so the formulas below need no separate case: with the
    // default style textX is 0 + 0 + 10 = 10, or 10 + 80 + 10 = 100 beside an image.
    kit::Rect imageRect;
    if (image) {
        imageView = std::make_shared<kit::ImageView>(*image);
        imageView->setContentMode(kit::ContentMode::scaleAspectFit);
        imageRect = kit::Rect(style.horizontalPadding, style.verticalPadding, style.imageSize.width,
                              style.imageSize.height);
        imageView->setFrame(imageRect);
    }

    // By default a host 400 wide and 500 high allows text 400 * 0.8 - 80 = 240 wide beside an
    // image, 320 without one, and 400 high either way.
    const kit::Size maxSize{host.bounds().width() * style.maxWidthPercentage - imageRect.width(),
                            host.bounds().height() * style.maxHeightPercentage};
    const double textX = imageRect.origin.x + imageRect.width() + style.horizontalPadding;

    std::shared_ptr<kit::Label> titleLabel;
    kit::Rect titleRect;
    if (title) {
        titleLabel = toastLabel(*title, style.titleNumberOfLines, style.titleFont, style.titleAlignment,
                                style.titleColor);
        const kit::Size size = titleLabel->sizeThatFits(maxSize);
        titleRect = kit::Rect(textX, style.verticalPadding, size.width, size.height);
    }

    std::shared_ptr<kit::Label> messageLabel;
    kit::Rect messageRect;
    if (message) {
        messageLabel = toastLabel(*message, style.messageNumberOfLines, style.messageFont,
                                  style.messageAlignment, style.messageColor);
        const kit::Size size = messageLabel->sizeThatFits(maxSize);
        // An absent title leaves titleRect at zero, which puts the message at y = 10 by default; a
        // title 20 high moves it down to 10 + 20 + 10 = 40.
        messageRect = kit::Rect(textX, titleRect.origin.y + titleRect.height() + style.verticalPadding,
                                size.width, size.height);
    }

    // Title and message share textX and an absent one counts as 0, so the maximum finds the text
    // column. Text 240 wide beside a default image gives 100 + 240 + 10 = 350; an image alone
    // gives 80 + 2 * 10 = 100.
    const double widestX = std::max(titleRect.origin.x, messageRect.origin.x);
    const double widestText = std::max(titleRect.width(), messageRect.width());
    const double width = std::max(imageRect.width() + 2 * style.horizontalPadding,
                                  widestX + widestText + style.horizontalPadding);
    const double height = std::max(messageRect.origin.y + messageRect.height() + style.verticalPadding,
                                   imageRect.height() + 2 * style.verticalPadding);
    box->setFrame(kit::Rect(0, 0, width, height));

    if (titleLabel) {
        titleLabel->setFrame(titleRect);
        box->addSubview(titleLabel);
    }
    if (messageLabel) {
        messageLabel->setFrame(messageRect);
        box->addSubview(messageLabel);
    }
    if (imageView) box->addSubview(imageView);
    return box;
}

// The padding comes from the shared manager's style, not from the style the toast was built with,
// and the toast needs its final height beforehand. In a host 800 high, a toast 40 high gets centre
// y = 10 + 20 = 30 at the top and 800 - 20 - 10 = 770 at the bottom.
kit::Point centerPoint(const kit::View& host, ToastPosition position, const kit::View& toast) {
    const double padding = ToastManager::shared().style.verticalPadding;
    const kit::Rect bounds = host.bounds();
    const double h = toast.frame().height();
    switch (position) {
        case ToastPosition::Top:
            return kit::Point{bounds.width() / 2, padding + h / 2};
        case ToastPosition::Center:
            return kit::Point{bounds.width() / 2, bounds.height() / 2};
        case ToastPosition::Bottom:
            break;
    }
    return kit::Point{bounds.width() / 2, bounds.height() - h / 2 - padding};
}

void showToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
               double duration, kit::Point point, ToastCompletion completion) {
    if (!host || !toast) return;
    auto& manager = ToastManager::shared();
    // Attached before the queue check, so a waiting toast carries its completion with it until
    // finishHidingToast calls it.
    toast->completionWrapper = std::make_shared<ToastCompletionWrapper>(std::move(completion));
    auto& entry = manager.toastsOf(host);
    // The active toast stays registered until its fade-out has ended, so a toast shown during that
    // fade still waits. The reference is weak: a toast destroyed in some other way no longer holds
    // up the queue.
    if (entry.active.lock() && manager.queueEnabled) {
        toast->queuedDuration = duration;
        toast->queuedPoint = point;
        entry.queue.push_back(toast);
        return;
    }
    manager.presentToast(host, toast, duration, point);
}

void ToastManager::presentToast(const std::shared_ptr<kit::View>& host,
                                const std::shared_ptr<ToastView>& toast, double duration, kit::Point point) {
    // Keeps the size and turns the centre into an origin: a 120 by 40 toast at (200, 770) lands at
    // (140, 750).
    const kit::Rect frame = toast->frame();
    toast->setFrame(
        kit::Rect(point.x - frame.width() / 2, point.y - frame.height() / 2, frame.width(), frame.height()));
    toast->setAlpha(0);

    // The toast owns its hide timer and the host owns the toast, so callbacks holding either one
    // strongly could keep both alive past their use.
    std::weak_ptr<kit::View> weakHost = host;
    std::weak_ptr<ToastView> weakToast = toast;
    // Read once per presentation: switching the flag later leaves toasts already on screen as they
    // are.
    if (tapToDismissEnabled) {
        auto tap =
            std::make_shared<kit::TapGestureRecognizer>([weakHost, weakToast](kit::GestureRecognizer&) {
                auto h = weakHost.lock();
                auto t = weakToast.lock();
                if (h && t) hideToast(h, t);
            });
        kit::addGestureRecognizer(toast, tap);
        toast->setUserInteractionEnabled(true);
        toast->setExclusiveTouch(true);
    }

    toastsOf(host).active = toast;
    host->addSubview(toast);

    // With the defaults a toast fades in for 0.2 s, stays for 3 s and fades out for 0.2 s. The
    // timer set in the completion is also what makes the toast dismissible, because both hide
    // functions return early without one.
    kit::animate(
        style.fadeDuration, 0, kit::animationCurveEaseOut | kit::animationAllowUserInteraction,
        [toast] { toast->setAlpha(1); },
        [weakHost, weakToast, duration](bool) {
            auto t = weakToast.lock();
            if (!t) return;
            // The display time starts once the toast is fully shown.
            t->hideTimer = kit::MainQueue::shared().asyncAfter(duration, [weakHost, weakToast] {
                auto h = weakHost.lock();
                auto t = weakToast.lock();
                if (h && t) toastTimerDidFinish(h, t);
            });
        });
}

void toastTimerDidFinish(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast) {
    // Empty when a tap got here first. Clearing it before the fade-out makes a tap during that
    // fade do nothing, so the toast is not finished twice.
    if (!toast->hideTimer) return;
    toast->hideTimer.reset();
    ToastManager::shared().fadeOut(host, toast, false);
}

void hideToast(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast) {
    if (!toast->hideTimer) return;
    // Besides cancelling, the handle is cleared, so a second tap during the fade-out stops at the
    // check above.
    toast->hideTimer->cancel();
    toast->hideTimer.reset();
    ToastManager::shared().fadeOut(host, toast, true);
}

// Carries didTap through the animation to finishHidingToast, which hands it to the completion. If
// host or toast is gone when the fade ends, that step is skipped, and with it the completion and
// the next queued toast.
void ToastManager::fadeOut(const std::shared_ptr<kit::View>& host, const std::shared_ptr<ToastView>& toast,
                           bool didTap) {
    std::weak_ptr<kit::View> weakHost = host;
    std::weak_ptr<ToastView> weakToast = toast;
    kit::animate(
        style.fadeDuration, 0, kit::animationCurveEaseIn | kit::animationBeginFromCurrentState,
        [toast] { toast->setAlpha(0); },
        [weakHost, weakToast, didTap](bool) {
            auto h = weakHost.lock();
            auto t = weakToast.lock();
            if (h && t) ToastManager::shared().finishHidingToast(h, t, didTap);
        });
}

void ToastManager::finishHidingToast(const std::shared_ptr<kit::View>& host,
                                     const std::shared_ptr<ToastView>& toast, bool didTap) {
    // This gives up the host's ownership of the toast; the strong pointer locked by fadeOut's
    // callback keeps it alive for the rest of the method.
    toast->removeFromSuperview();
    auto& entry = toastsOf(host);
    entry.active.reset();
    // The local copy keeps the wrapper alive during the call while the toast already lets go of
    // it, so the completion can't be run again through this toast. The inner check is needed
    // because calling an empty std::function throws.
    if (auto wrapper = toast->completionWrapper) {
        toast->completionWrapper.reset();
        if (wrapper->completion) wrapper->completion(didTap);
    }
    // The completion may have shown or queued toasts of its own; the entry is looked up again.
    auto& after = toastsOf(host);
    if (after.queue.empty()) return;
    // The queue holds an owning reference, so a copy is taken before pop_front to keep the toast
    // alive until the host owns it.
    auto next = after.queue.front();
    if (!next->queuedDuration || !next->queuedPoint) return;
    after.queue.pop_front();
    // Copied out before the fields are cleared, as they are set only while a toast waits;
    // showToast fills both before queueing.
    const double duration = *next->queuedDuration;
    const kit::Point point = *next->queuedPoint;
    next->queuedDuration.reset();
    next->queuedPoint.reset();
    // Starts the same cycle for the next toast, whose own finish takes the one after it, until the
    // queue is empty.
    presentToast(host, next, duration, point);
}

}  // namespace korvanta
