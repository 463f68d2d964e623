// Camera: camera permission, capture devices, a capture session that delivers video frames to a
// delegate on a serial queue, and the preview of a session.
//
// Where frames come from: the image files the host supplied (setImageFiles()), when there are any,
// delivered one after another and then again from the first, as a camera held over still cards
// would (the demo and the tests); otherwise the first V4L2 video capture device (/dev/video0...9)
// that streams, its frames' luminance taken from YUYV or grey pictures; otherwise there is none.
//
// Permission: the host states what the customer allowed (setAuthorization()); without a statement
// access is authorised, since a desktop grants devices by file permissions, not by asking.
//
// Threading: the permission, devices and session may be used from any thread; the preview view on
// the main queue only. A session's frames are read on a thread of its own and handed to the output's
// delegate on the output's queue, one at a time: a frame that arrives while the delegate is still
// busy with the previous one is dropped, not queued. stopRunning() returns once no further frame
// will be handed over (a frame already on the queue still runs).
//
// Ownership: a session owns its inputs and outputs; an output holds its delegate callback, which
// must capture its owner weakly, and shares its queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kit/Dispatch.h"
#include "kit/Result.h"
#include "kit/View.h"

namespace korvanta::kit {

enum class CameraAuthorization { notDetermined, restricted, denied, authorized };

class Camera {
  public:
    static CameraAuthorization authorizationStatus();
    // Asks the customer. The answer goes to `completion` on a background queue (not the caller's);
    // while the status is not determined the answer is the one the host gave (granted unless said
    // otherwise) and becomes the status; otherwise it is whether the status is authorised.
    static void requestAccess(std::function<void(bool granted)> completion);
    // For hosts and tests: the status, and what a request answers while it is not determined.
    static void setAuthorization(CameraAuthorization status, bool grantsWhenAsked = true);

    // The frames of the default device: image files (PNG or JPEG). An empty list leaves no device.
    static void setImageFiles(std::vector<std::string> paths);
    static std::vector<std::string> imageFiles();
};

// One video frame: 8-bit luminance, row after row without padding. Empty when the device delivered
// no picture.
struct VideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> luma;
    bool hasImageBuffer() const { return width > 0 && height > 0; }
};

// Converts an image's pixels (alpha over white) to a luminance frame; empty for an image without
// pixels.
VideoFrame videoFrameFromImage(const class Image& image);

class CaptureDevice {
  public:
    virtual ~CaptureDevice() = default;
    virtual std::string localizedName() const = 0;
    // Makes the device ready to deliver frames; fails when it cannot be used.
    virtual Result<void> open() = 0;
    // The next frame, after waiting for it on the capturing thread. Called only after open().
    virtual VideoFrame nextFrame() = 0;
    // Time between two frames, in seconds.
    virtual double frameInterval() const = 0;

    // The system's default video device; null when there is none.
    static std::shared_ptr<CaptureDevice> defaultVideoDevice();
};

class CaptureDeviceInput {
  public:
    // Opens `device`; fails when it is null or cannot be opened.
    static Result<std::shared_ptr<CaptureDeviceInput>> make(std::shared_ptr<CaptureDevice> device);
    const std::shared_ptr<CaptureDevice>& device() const { return device_; }

    explicit CaptureDeviceInput(std::shared_ptr<CaptureDevice> device) : device_(std::move(device)) {}

  private:
    std::shared_ptr<CaptureDevice> device_;
};

class CaptureVideoDataOutput {
  public:
    using SampleBufferDelegate = std::function<void(const VideoFrame& frame)>;
    // Frames go to `delegate` on `queue`; a null delegate stops the delivery.
    void setSampleBufferDelegate(SampleBufferDelegate delegate, std::shared_ptr<SerialQueue> queue);

    // Called by the session's capturing thread: hands the frame over unless the last one is still
    // being handled. True when it was handed over.
    bool deliver(VideoFrame frame);

  private:
    std::mutex mutex_;
    std::shared_ptr<SampleBufferDelegate> delegate_;
    std::shared_ptr<SerialQueue> queue_;
    std::shared_ptr<std::atomic<bool>> busy_ = std::make_shared<std::atomic<bool>>(false);
};

class CaptureSession {
  public:
    // The presets a session may be given; recorded, since the devices deliver what they have.
    static constexpr const char* presetHigh = "high";

    CaptureSession() = default;
    ~CaptureSession();
    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    std::string sessionPreset() const;
    void setSessionPreset(std::string preset);

    bool canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void addInput(std::shared_ptr<CaptureDeviceInput> input);
    bool canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
    void addOutput(std::shared_ptr<CaptureVideoDataOutput> output);
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs() const;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs() const;

    // Starts the capturing thread; nothing happens without an input or when already running.
    void startRunning();
    // Stops and waits for the capturing thread (which runs no outside code, so any thread may wait
    // for it). Harmless when not running.
    void stopRunning();
    bool isRunning() const;

  private:
    void capture(std::shared_ptr<std::atomic<bool>> stop);

    mutable std::mutex mutex_;
    std::string preset_;
    std::vector<std::shared_ptr<CaptureDeviceInput>> inputs_;
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> outputs_;
    std::thread thread_;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::condition_variable wake_;
};

// What a session shows on screen. Headless: the view records the session and how it fills its frame.
class CaptureVideoPreviewView : public View {
  public:
    enum class VideoGravity { resizeAspect, resizeAspectFill, resize };

    explicit CaptureVideoPreviewView(const std::shared_ptr<CaptureSession>& session) : session_(session) {}
    std::string kindName() const override { return "CaptureVideoPreview"; }

    std::shared_ptr<CaptureSession> session() const { return session_.lock(); }
    VideoGravity videoGravity() const { return gravity_; }
    void setVideoGravity(VideoGravity gravity) { gravity_ = gravity; }

    void describeAttributes(std::vector<std::string>& out) const override;

  private:
    std::weak_ptr<CaptureSession> session_;
    VideoGravity gravity_ = VideoGravity::resizeAspect;
};

}  // namespace korvanta::kit
