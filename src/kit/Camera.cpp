// Camera: the host's permission statement, the image-file device and the capturing thread.
#include "kit/Camera.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "kit/Image.h"

namespace korvanta::kit {

namespace {

struct CameraSettings {
    std::mutex mutex;
    CameraAuthorization status = CameraAuthorization::authorized;
    bool grantsWhenAsked = true;
    std::vector<std::string> files;
};

CameraSettings& settings() {
    static CameraSettings* shared = new CameraSettings();  // used by capturing threads until exit
    return *shared;
}

// The permission answer arrives off the caller's thread, as the system's prompt answers.
SerialQueue& accessQueue() {
    static SerialQueue* queue = new SerialQueue("camera.access");
    return *queue;
}

// The host's still pictures, one after another and round again, at ten frames a second.
class ImageFileDevice final : public CaptureDevice {
  public:
    explicit ImageFileDevice(std::vector<std::string> paths) : paths_(std::move(paths)) {}

    std::string localizedName() const override { return "Image files"; }

    Result<void> open() override {
        frames_.clear();
        for (const auto& path : paths_) {
            auto image = Image::fromFile(path);
            if (!image) return Error("camera picture " + path + ": " + image.error().message);
            frames_.push_back(videoFrameFromImage(*image));
        }
        next_ = 0;
        return {};
    }

    VideoFrame nextFrame() override {
        if (frames_.empty()) return {};
        VideoFrame frame = frames_[next_];
        next_ = (next_ + 1) % frames_.size();
        return frame;
    }

    double frameInterval() const override { return 0.1; }

  private:
    std::vector<std::string> paths_;
    std::vector<VideoFrame> frames_;
    size_t next_ = 0;
};

}  // namespace

CameraAuthorization Camera::authorizationStatus() {
    std::lock_guard lock(settings().mutex);
    return settings().status;
}

void Camera::requestAccess(std::function<void(bool granted)> completion) {
    accessQueue().async([completion = std::move(completion)] {
        bool granted;
        {
            auto& s = settings();
            std::lock_guard lock(s.mutex);
            if (s.status == CameraAuthorization::notDetermined)
                s.status = s.grantsWhenAsked ? CameraAuthorization::authorized : CameraAuthorization::denied;
            granted = s.status == CameraAuthorization::authorized;
        }
        if (completion) completion(granted);
    });
}

void Camera::setAuthorization(CameraAuthorization status, bool grantsWhenAsked) {
    std::lock_guard lock(settings().mutex);
    settings().status = status;
    settings().grantsWhenAsked = grantsWhenAsked;
}

void Camera::setImageFiles(std::vector<std::string> paths) {
    std::lock_guard lock(settings().mutex);
    settings().files = std::move(paths);
}

std::vector<std::string> Camera::imageFiles() {
    std::lock_guard lock(settings().mutex);
    return settings().files;
}

VideoFrame videoFrameFromImage(const Image& image) {
    VideoFrame frame;
    if (!image.hasPixels()) return frame;
    frame.width = image.pixelWidth();
    frame.height = image.pixelHeight();
    frame.luma.resize(static_cast<size_t>(frame.width) * static_cast<size_t>(frame.height));
    for (int y = 0; y < frame.height; ++y) {
        for (int x = 0; x < frame.width; ++x) {
            auto c = image.pixelAt(x, y).value_or(Color(1, 1, 1));
            // Rec. 601 luma of the pixel laid over white.
            double lum = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            double over = lum * c.a + (1 - c.a);
            frame.luma[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(std::clamp(over, 0.0, 1.0) * 255));
        }
    }
    return frame;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
    auto files = Camera::imageFiles();
    if (files.empty()) return nullptr;
    return std::make_shared<ImageFileDevice>(std::move(files));
}

Result<std::shared_ptr<CaptureDeviceInput>> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device) {
    if (!device) return Error("no capture device");
    if (auto opened = device->open(); !opened) return opened.error();
    return std::make_shared<CaptureDeviceInput>(std::move(device));
}

void CaptureVideoDataOutput::setSampleBufferDelegate(SampleBufferDelegate delegate,
                                                     std::shared_ptr<SerialQueue> queue) {
    std::lock_guard lock(mutex_);
    delegate_ = delegate ? std::make_shared<SampleBufferDelegate>(std::move(delegate)) : nullptr;
    queue_ = std::move(queue);
}

bool CaptureVideoDataOutput::deliver(VideoFrame frame) {
    std::shared_ptr<SampleBufferDelegate> delegate;
    std::shared_ptr<SerialQueue> queue;
    {
        std::lock_guard lock(mutex_);
        delegate = delegate_;
        queue = queue_;
    }
    if (!delegate || !queue) return false;
    bool expected = false;
    if (!busy_->compare_exchange_strong(expected, true)) return false;
    queue->async([delegate, busy = busy_, frame = std::move(frame)] {
        (*delegate)(frame);
        busy->store(false);
    });
    return true;
}

CaptureSession::~CaptureSession() { stopRunning(); }

std::string CaptureSession::sessionPreset() const {
    std::lock_guard lock(mutex_);
    return preset_;
}

void CaptureSession::setSessionPreset(std::string preset) {
    std::lock_guard lock(mutex_);
    preset_ = std::move(preset);
}

bool CaptureSession::canAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard lock(mutex_);
    return input && std::find(inputs_.begin(), inputs_.end(), input) == inputs_.end();
}

void CaptureSession::addInput(std::shared_ptr<CaptureDeviceInput> input) {
    if (!canAddInput(input)) return;
    std::lock_guard lock(mutex_);
    inputs_.push_back(std::move(input));
}

bool CaptureSession::canAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
    std::lock_guard lock(mutex_);
    return output && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void CaptureSession::addOutput(std::shared_ptr<CaptureVideoDataOutput> output) {
    if (!canAddOutput(output)) return;
    std::lock_guard lock(mutex_);
    outputs_.push_back(std::move(output));
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    return inputs_;
}

std::vector<std::shared_ptr<CaptureVideoDataOutput>> CaptureSession::outputs() const {
    std::lock_guard lock(mutex_);
    return outputs_;
}

void CaptureSession::startRunning() {
    std::lock_guard lock(mutex_);
    if (stop_ || inputs_.empty()) return;
    stop_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, stop = stop_] { capture(stop); });
}

void CaptureSession::stopRunning() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!stop_) return;
        stop_->store(true);
        stop_.reset();
        thread = std::move(thread_);
    }
    wake_.notify_all();
    if (thread.joinable()) thread.join();
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return stop_ != nullptr;
}

void CaptureSession::capture(std::shared_ptr<std::atomic<bool>> stop) {
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(mutex_);
        device = inputs_.front()->device();
    }
    // Frames come at the device's pace in real time: a camera is not a timer of the app's clock.
    auto interval = std::chrono::duration<double>(device->frameInterval());
    while (!stop->load()) {
        VideoFrame frame = device->nextFrame();
        for (const auto& output : outputs()) output->deliver(frame);
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, interval, [&] { return stop->load(); });
    }
}

void CaptureVideoPreviewView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (gravity_ == VideoGravity::resizeAspectFill) out.push_back("aspectFill");
    if (!session()) out.push_back("noSession");
}

}  // namespace korvanta::kit
