// Gesture recogniser table and touch delivery.
#include "kit/GestureRecognizer.h"

#include <algorithm>
#include <map>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

using Table =
    std::map<std::weak_ptr<View>, std::vector<std::shared_ptr<GestureRecognizer>>, std::owner_less<>>;

Table& table() {
    // Never destroyed: its recognisers' actions may own screens that would then go during exit.
    static NoDestructor<Table> t;
    return *t;
}

void pruneDeadViews() {
    std::erase_if(table(), [](const auto& entry) { return entry.first.expired(); });
}

}  // namespace

GestureRecognizer::GestureRecognizer(Action action) {
    if (action) actions_.push_back(std::move(action));
}

void GestureRecognizer::addAction(Action action) {
    if (action) actions_.push_back(std::move(action));
}

bool GestureRecognizer::accepts(const View& touchedView) const {
    return enabled_ && (!shouldReceiveTouch_ || shouldReceiveTouch_(*this, touchedView));
}

void GestureRecognizer::fire() {
    auto keep = shared_from_this();
    auto actions = actions_;  // an action may add another
    for (auto& a : actions) a(*this);
}

void addGestureRecognizer(const std::shared_ptr<View>& view,
                          const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!view || !recognizer) return;
    if (auto old = recognizer->view()) removeGestureRecognizer(old, recognizer);
    pruneDeadViews();
    table()[view].push_back(recognizer);
    recognizer->view_ = view;
}

void removeGestureRecognizer(const std::shared_ptr<View>& view,
                             const std::shared_ptr<GestureRecognizer>& recognizer) {
    if (!view || !recognizer) return;
    auto it = table().find(view);
    if (it == table().end()) return;
    std::erase(it->second, recognizer);
    if (it->second.empty()) table().erase(it);
    if (recognizer->view() == view) recognizer->view_.reset();
}

std::vector<std::shared_ptr<GestureRecognizer>> gestureRecognizers(const std::shared_ptr<View>& view) {
    if (!view) return {};
    auto it = table().find(view);
    return it == table().end() ? std::vector<std::shared_ptr<GestureRecognizer>>{} : it->second;
}

// The view a finger on `view` really touches: `view` itself when it and every superview take touches;
// otherwise the superview of the outermost view that does not, as hit-testing passes over a view that
// takes no touches (and everything inside it). Null when nothing there is shown or can be touched,
// or a view in front takes the finger wherever it goes on `view`.
std::shared_ptr<View> touchedView(const std::shared_ptr<View>& view) {
    if (!view || !view->isVisibleInTree() || view->coveringView()) return nullptr;
    auto target = view;
    for (auto v = view; v; v = v->superview())
        if (!v->isUserInteractionEnabled()) target = v->superview();
    return target;
}

bool deliverGesture(const std::shared_ptr<View>& finger,
                    const std::function<bool(GestureRecognizer&)>& kindMatches) {
    auto touched = touchedView(finger);
    if (!touched) return false;
    for (auto v = touched; v; v = v->superview()) {
        for (auto& r : gestureRecognizers(v)) {
            if (kindMatches(*r) && r->accepts(*touched)) {
                r->fire();
                return true;
            }
        }
    }
    return false;
}

bool simulateTap(const std::shared_ptr<View>& view) {
    return deliverGesture(
        view, [](GestureRecognizer& r) { return dynamic_cast<TapGestureRecognizer*>(&r) != nullptr; });
}

bool simulateSwipe(const std::shared_ptr<View>& view, SwipeDirection direction) {
    return deliverGesture(view, [direction](GestureRecognizer& r) {
        auto* swipe = dynamic_cast<SwipeGestureRecognizer*>(&r);
        return swipe && swipe->direction() == direction;
    });
}

}  // namespace korvanta::kit
