// AnimationView: rlottie parses and draws; the process clock decides when a pass is over.
//
// rlottie is opened with dlopen when the first animation loads, through its C interface: only the
// offer sheet plays one, and a library mapped at start costs every process its pages.
#include "kit/AnimationView.h"

#include <cairo.h>
#include <rlottie_capi.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "kit/Describe.h"
#include "kit/LibraryOnFirstUse.h"

namespace korvanta::kit {

// rlottie's entry points, found once per process; null when the library is missing. Not file-local:
// the view's document holds it.
struct AnimationLibrary {
    // The types come from rlottie's own declarations, and decltype does not evaluate its operand,
    // so naming the functions here creates no link-time need for the library.
    decltype(&lottie_animation_from_file) fromFile = nullptr;
    decltype(&lottie_animation_destroy) destroy = nullptr;
    decltype(&lottie_animation_get_totalframe) totalFrame = nullptr;
    decltype(&lottie_animation_get_framerate) frameRate = nullptr;
    decltype(&lottie_animation_render) render = nullptr;

    static const AnimationLibrary* shared() {
        // Initialised once, even with several threads calling; a failed load is remembered as null
        // and not tried again.
        static const AnimationLibrary* library = load();  // never closed: players may live until exit
        return library;
    }

  private:
    static const AnimationLibrary* load() {
        LibraryOnFirstUse library(KORVANTA_RLOTTIE_LIBRARY);
        if (!library.opened()) return nullptr;
        auto* l = new AnimationLibrary();
        auto bind = [&](auto& entry, const char* name) { library.bind(entry, name); };
        bind(l->fromFile, "lottie_animation_from_file");
        bind(l->destroy, "lottie_animation_destroy");
        bind(l->totalFrame, "lottie_animation_get_totalframe");
        bind(l->frameRate, "lottie_animation_get_framerate");
        bind(l->render, "lottie_animation_render");
        // Callers get a full table or null, so testing the one pointer is enough before using an
        // entry.
        if (library.complete()) return l;
        delete l;
        return nullptr;
    }
};

// A player with the figures read from it. The view keeps one only when both frames and rate are
// above zero, which the divisions and the modulo below rely on.
struct AnimationView::Document {
    const AnimationLibrary* library = nullptr;
    Lottie_Animation* player = nullptr;
    size_t frames = 0;
    double rate = 0;
    ~Document() {
        // A player can only have come from library->fromFile, so library is not null here.
        if (player) library->destroy(player);
    }
};

std::shared_ptr<AnimationView> AnimationView::named(std::string_view name,
                                                    const std::shared_ptr<Bundle>& bundle) {
    auto from = bundle ? bundle : Bundle::main();
    auto path = from->pathForResource(name, "json");
    auto view = path ? fromFile(path->string()) : std::make_shared<AnimationView>();
    // Replaces the file stem that fromFile() stored, and also names a view whose resource was not
    // found.
    view->name_ = std::string(name);
    return view;
}

std::shared_ptr<AnimationView> AnimationView::fromFile(const std::string& path) {
    auto view = std::make_shared<AnimationView>();
    // A file loads with rlottie's cache policy on: the parsed model stays in its shared cache.
    const AnimationLibrary* library = AnimationLibrary::shared();
    auto doc = std::make_shared<Document>();
    doc->library = library;
    doc->player = library ? library->fromFile(path.c_str()) : nullptr;
    // rlottie's duration counts one frame short; a document without frames cannot be played.
    if (doc->player && library->totalFrame(doc->player) > 0 && library->frameRate(doc->player) > 0) {
        doc->frames = library->totalFrame(doc->player);
        doc->rate = library->frameRate(doc->player);
        // A document that fails the test above never reaches the view; it is released on return,
        // and its destructor frees any player.
        view->document_ = std::move(doc);
    }
    view->name_ = std::filesystem::path(path).stem().string();
    return view;
}

AnimationView::AnimationView() = default;

AnimationView::~AnimationView() { timer_.cancel(); }

bool AnimationView::isAnimationLoaded() const { return document_ != nullptr; }

size_t AnimationView::frameCount() const { return document_ ? document_->frames : 0; }

double AnimationView::frameRate() const { return document_ ? document_->rate : 0; }

double AnimationView::animationDuration() const {
    return document_ ? static_cast<double>(document_->frames) / document_->rate : 0;
}

void AnimationView::setAnimationSpeed(double speed) {
    // play() divides by the speed, so zero must not get in; NaN fails the first comparison and
    // infinity the second.
    if (speed > 0 && std::isfinite(speed)) speed_ = speed;
}

void AnimationView::play(Completion completion) {
    // Comes first so that the earlier completion is told false before completion_ and startedAt_
    // are overwritten.
    if (playing_) endPlayback(false);
    if (!document_) return;
    playing_ = true;
    finishedOnce_ = false;
    startedAt_ = processClock().now();
    completion_ = std::move(completion);
    // Taken after endPlayback() may have raised the counter, so the timer set below carries the
    // number of this playback.
    uint64_t generation = ++generation_;
    // A loop gets no timer: it runs until stop() or another play().
    if (loopMode_ == LottieLoopMode::playOnce) {
        std::weak_ptr<AnimationView> weakSelf = std::static_pointer_cast<AnimationView>(shared_from_this());
        // 90 frames at 30 per second last 3 seconds, so at speed 2 the timer is set for 1.5. The
        // weak reference lets the view go away while the timer is pending.
        timer_ = MainQueue::shared().asyncAfter(animationDuration() / speed_, [weakSelf, generation] {
            if (auto self = weakSelf.lock()) self->finishPass(generation);
        });
    }
}

void AnimationView::stop() {
    if (playing_) endPlayback(false);
}

void AnimationView::finishPass(uint64_t generation) {
    // A callback from an earlier playback carries an older number and must not end the current
    // one.
    if (!playing_ || generation != generation_) return;
    // Makes currentFrame() rest on the last frame; after stop() the flag is still false and the
    // view goes back to frame 0.
    finishedOnce_ = true;
    endPlayback(true);
}

void AnimationView::endPlayback(bool finished) {
    timer_.cancel();
    ++generation_;
    playing_ = false;
    auto completion = std::move(completion_);
    // A moved-from std::function has an unspecified value, so it is emptied explicitly to keep the
    // completion from running twice.
    completion_ = nullptr;
    if (!completion) return;
    // Never inside play() or stop(): the caller finishes what it was doing first.
    onMain([completion = std::move(completion), finished] { completion(finished); });
}

size_t AnimationView::currentFrame() const {
    if (!document_) return 0;
    size_t last = document_->frames - 1;
    if (!playing_) return finishedOnce_ ? last : 0;
    double elapsed = toSeconds(processClock().now() - startedAt_) * speed_;
    auto frame = static_cast<size_t>(std::max(0.0, std::floor(elapsed * document_->rate)));
    // With 90 frames at 30 per second and speed 2, 1.75 seconds give frame 105: a loop shows 105 %
    // 90 = 15, a single pass holds at 89.
    return loopMode_ == LottieLoopMode::loop ? frame % document_->frames : std::min(frame, last);
}

Result<Image> AnimationView::renderCurrentFrame(Size size) const {
    if (!document_) return Error("no animation is loaded");
    auto width = static_cast<int>(std::ceil(size.width));
    auto height = static_cast<int>(std::ceil(size.height));
    // The upper limit caps the pixel buffer at 4096 * 4096 * 4 bytes, which is 64 MiB.
    if (width <= 0 || height <= 0 || width > 4096 || height > 4096) return Error("unsupported frame size");
    // rlottie draws premultiplied ARGB words, the layout of cairo's ARGB32 surfaces.
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    // The last argument is the row stride in bytes, four per pixel, and must match the stride
    // given to cairo below.
    document_->library->render(document_->player, currentFrame(), pixels.data(), static_cast<size_t>(width),
                               static_cast<size_t>(height), static_cast<size_t>(width) * 4);

    // The surface borrows the pixels without copying them, so the vector has to outlive it.
    // Drawing is finished before cairo first sees the buffer.
    auto* image = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                      CAIRO_FORMAT_ARGB32, width, height, width * 4);
    std::vector<unsigned char> png;
    // cairo delivers the PNG in pieces through a C callback, which cannot capture; the output
    // vector travels as the closure pointer.
    auto status = cairo_surface_write_to_png_stream(
        image,
        [](void* closure, const unsigned char* data, unsigned int length) {
            auto* out = static_cast<std::vector<unsigned char>*>(closure);
            out->insert(out->end(), data, data + length);
            return CAIRO_STATUS_SUCCESS;
        },
        &png);
    // Before the status check, so that the failure path releases the surface too.
    cairo_surface_destroy(image);
    if (status != CAIRO_STATUS_SUCCESS) return Error("the frame could not be encoded");
    return Image::fromData(png);
}

void AnimationView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    out.push_back("animation=" + quotedText(name_));
    if (!document_) out.push_back("unloaded");
    if (playing_) out.push_back("playing");
}

}  // namespace korvanta::kit
