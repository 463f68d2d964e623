// Animation: headless view animations. The changes take effect at once (nothing is drawn in between);
// what an animation decides is when its completion runs, which follows the process clock.
//
// Threading: call on the main queue. The completion runs on the main queue, never inside the call,
// with `finished` true, once the clock has moved the delay plus the duration.
#pragma once

#include <functional>

namespace korvanta::kit {

// Timing curves and behaviour flags, combinable with |. They state the caller's intent; with no frames
// drawn they change nothing that can be observed.
enum AnimationOptions : unsigned {
    animationCurveEaseInOut = 0,
    animationCurveEaseIn = 1u << 0,
    animationCurveEaseOut = 1u << 1,
    animationCurveLinear = 1u << 2,
    animationAllowUserInteraction = 1u << 3,
    animationBeginFromCurrentState = 1u << 4,
};

using AnimationChanges = std::function<void()>;
using AnimationCompletion = std::function<void(bool finished)>;

void animate(double duration, const AnimationChanges& changes, AnimationCompletion completion = {});
void animate(double duration, double delay, unsigned options, const AnimationChanges& changes,
             AnimationCompletion completion = {});
// The spring variant: damping ratio in (0, 1], initial velocity relative to the distance travelled.
void animateWithSpring(double duration, double delay, double dampingRatio, double initialVelocity,
                       unsigned options, const AnimationChanges& changes,
                       AnimationCompletion completion = {});

}  // namespace korvanta::kit
