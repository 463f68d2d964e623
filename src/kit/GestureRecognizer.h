// Gesture recognisers attached to views, and simulated touches that drive them.
//
// Threading: main queue only; actions and delegate answers run inside simulateTap()/simulateSwipe().
//
// Ownership: a view's recognisers live as long as the view (kept in a table keyed weakly by view, so
// View needs no slot). A recogniser holds its action and its shouldReceiveTouch answer; both must
// capture their owner weakly, or the owner that holds the view is kept alive by its own recogniser.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "kit/View.h"

namespace korvanta::kit {

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
  public:
    using Action = std::function<void(GestureRecognizer&)>;
    // Asked before a touch on `touchedView` reaches the recogniser; no answer set means yes.
    using ShouldReceiveTouch = std::function<bool(const GestureRecognizer&, const View& touchedView)>;

    explicit GestureRecognizer(Action action = {});
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    void addAction(Action action);
    void setShouldReceiveTouch(ShouldReceiveTouch answer) { shouldReceiveTouch_ = std::move(answer); }

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }

    // The view it is attached to; null when detached or the view is gone.
    std::shared_ptr<View> view() const { return view_.lock(); }

  private:
    friend void addGestureRecognizer(const std::shared_ptr<View>&, const std::shared_ptr<GestureRecognizer>&);
    friend void removeGestureRecognizer(const std::shared_ptr<View>&,
                                        const std::shared_ptr<GestureRecognizer>&);
    friend bool deliverGesture(const std::shared_ptr<View>&, const std::function<bool(GestureRecognizer&)>&);

    bool accepts(const View& touchedView) const;
    void fire();

    std::vector<Action> actions_;
    ShouldReceiveTouch shouldReceiveTouch_;
    bool enabled_ = true;
    std::weak_ptr<View> view_;
};

class TapGestureRecognizer final : public GestureRecognizer {
  public:
    using GestureRecognizer::GestureRecognizer;
};

enum class SwipeDirection { right, left, up, down };

class SwipeGestureRecognizer final : public GestureRecognizer {
  public:
    explicit SwipeGestureRecognizer(SwipeDirection direction, Action action = {})
        : GestureRecognizer(std::move(action)), direction_(direction) {}
    SwipeDirection direction() const { return direction_; }

  private:
    SwipeDirection direction_;
};

// Attaches `recognizer` to `view`, taking it from any view it was attached to before.
void addGestureRecognizer(const std::shared_ptr<View>& view,
                          const std::shared_ptr<GestureRecognizer>& recognizer);
void removeGestureRecognizer(const std::shared_ptr<View>& view,
                             const std::shared_ptr<GestureRecognizer>& recognizer);
// In the order they were attached.
std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers(const std::shared_ptr<View>& view);

// A finger lifts from `view`. The touch goes to the recognisers of the touched view, then of each
// superview in turn; the first enabled tap recogniser that accepts the touch runs its actions. A view
// that takes no touches (a label, or any view inside a non-interactive one) passes the touch to the
// view around it; a view that is not shown (hidden or transparent, itself or a superview), or that a
// view in front covers (View::coveringView()), takes none.
// Returns whether a recogniser ran.
bool simulateTap(const std::shared_ptr<View>& view);
// The same for a swipe in `direction`, which only swipe recognisers of that direction take.
bool simulateSwipe(const std::shared_ptr<View>& view, SwipeDirection direction);

}  // namespace korvanta::kit
