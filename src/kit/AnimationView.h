// AnimationView: a view that plays a Lottie vector animation (parsed and drawn by rlottie) on the
// process clock.
//
// Threading: main queue only. play()'s completion runs on the main queue, never inside the call.
//
// Timing: the length of one pass is the animation's frame count divided by its frame rate (read from
// the file), divided by the speed. Playing once, the completion runs with `finished` true when that
// length has passed on the clock; stop() or a new play() before then runs the pending completion with
// `finished` false. Looping, the completion runs only when playback is stopped. Each completion runs
// exactly once. An animation that could not be loaded never plays and never calls its completion.
//
// Ownership: the view owns its player. Parsed documents stay in rlottie's shared model cache, keyed by
// file, so a popup shown again does not parse its file again.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Bundle.h"
#include "kit/Dispatch.h"
#include "kit/Image.h"
#include "kit/Result.h"
#include "kit/View.h"

namespace korvanta::kit {

enum class LottieLoopMode { playOnce, loop };

class AnimationView : public View {
  public:
    using Completion = std::function<void(bool finished)>;

    // "<name>.json" at the root of `bundle` (the main bundle when null). A missing or unreadable file
    // gives a view without an animation (isAnimationLoaded() false).
    static std::shared_ptr<AnimationView> named(std::string_view name,
                                                const std::shared_ptr<Bundle>& bundle = nullptr);
    // A Lottie document from a file.
    static std::shared_ptr<AnimationView> fromFile(const std::string& path);

    AnimationView();
    ~AnimationView() override;
    std::string kindName() const override { return "AnimationView"; }

    bool isAnimationLoaded() const;
    // Frames per pass and frames per second, as the file gives them (0 without an animation).
    size_t frameCount() const;
    double frameRate() const;
    // One pass at speed 1, in seconds: frameCount() / frameRate().
    double animationDuration() const;

    LottieLoopMode loopMode() const { return loopMode_; }
    void setLoopMode(LottieLoopMode mode) { loopMode_ = mode; }
    // Positive; other values are ignored.
    double animationSpeed() const { return speed_; }
    void setAnimationSpeed(double speed);

    void play(Completion completion = {});
    void stop();
    bool isAnimationPlaying() const { return playing_; }
    // The frame on screen now, from the clock: 0 before playing, the last frame after a finished pass.
    size_t currentFrame() const;

    // The current frame drawn at `size` (scaled to fit, as rlottie lays it out), for a look at it.
    Result<Image> renderCurrentFrame(Size size) const;

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    struct Document;
    void finishPass(uint64_t generation);
    void endPlayback(bool finished);

    std::shared_ptr<Document> document_;
    std::string name_;
    LottieLoopMode loopMode_ = LottieLoopMode::playOnce;
    double speed_ = 1;
    bool playing_ = false;
    bool finishedOnce_ = false;
    Duration startedAt_{0};
    Completion completion_;
    TimerHandle timer_;
    // Tells a pass's timer whether it still belongs to the current playback.
    uint64_t generation_ = 0;
};

}  // namespace korvanta::kit
