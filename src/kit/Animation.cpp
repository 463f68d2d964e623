// Animation: changes at once, completion on the main queue after the delay and duration.
#include "kit/Animation.h"

#include <algorithm>

#include "kit/Dispatch.h"

namespace korvanta::kit {

void animate(double duration, const AnimationChanges& changes, AnimationCompletion completion) {
    animate(duration, 0, animationCurveEaseInOut, changes, std::move(completion));
}

void animate(double duration, double delay, unsigned /*options*/, const AnimationChanges& changes,
             AnimationCompletion completion) {
    if (changes) changes();
    // Even an animation of no length completes on a later turn of the main queue, so callers see
    // one order whatever the duration.
    double total = std::max(0.0, delay) + std::max(0.0, duration);
    MainQueue::shared().asyncAfter(total, [completion = std::move(completion)] {
        if (completion) completion(true);
    });
}

void animateWithSpring(double duration, double delay, double /*dampingRatio*/, double /*initialVelocity*/,
                       unsigned options, const AnimationChanges& changes, AnimationCompletion completion) {
    animate(duration, delay, options, changes, std::move(completion));
}

}  // namespace korvanta::kit
