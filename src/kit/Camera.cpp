// Camera: the host's permission statement, the image-file device and the capturing thread.
#include "kit/Camera.h"

#include <fcntl.h>
#include <linux/videodev2.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>

#include "kit/Image.h"

namespace korvanta::kit {

namespace {

// Delivers pictures as luminance frames, from the host's still files when there are some, else
// from a V4L2 device, and answers permission requests as the host has set.
// CaptureDeviceInput::make() opens the device; CaptureSession::startRunning() then starts a thread
// that pulls frames from the first input's device and offers each to every output. An output runs
// its delegate on the delegate's queue and drops frames that come while an earlier one is still
// being handled. The permission and the file list are shared by the whole process under one mutex.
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
        // Every picture is decoded here, so nextFrame() only copies. One unreadable file fails the
        // whole open, and opening again starts from an empty list.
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
        // With three pictures the index runs 0, 1, 2, 0. The empty case has returned above, so the
        // remainder never divides by zero.
        next_ = (next_ + 1) % frames_.size();
        return frame;
    }

    double frameInterval() const override { return 0.1; }

  private:
    std::vector<std::string> paths_;
    std::vector<VideoFrame> frames_;
    size_t next_ = 0;
};

// A V4L2 capture device (/dev/videoN) streaming YUYV or grey frames through memory-mapped buffers.
// Only the luminance is kept: text recognition needs nothing else.
class V4L2Device final : public CaptureDevice {
  public:
    explicit V4L2Device(std::string path) : path_(std::move(path)) {}
    ~V4L2Device() override { close(); }

    // Whether `path` is a device that can stream video captures.
    static bool canCapture(const std::string& path) {
        // Opened only to ask for its capabilities, then closed again. A camera may have several
        // nodes, some of which carry no video, so being able to open one is not enough.
        int fd = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return false;
        v4l2_capability cap{};
        bool ok = control(fd, VIDIOC_QUERYCAP, &cap) && capturesByStreaming(cap);
        ::close(fd);
        return ok;
    }

    std::string localizedName() const override { return path_; }

    Result<void> open() override {
        // Opening again first releases the descriptor and mappings of the earlier run.
        close();
        fd_ = ::open(path_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ < 0) return Error(path_ + ": " + std::strerror(errno));
        v4l2_capability cap{};
        if (!control(fd_, VIDIOC_QUERYCAP, &cap) || !capturesByStreaming(cap))
            return fail("not a video capture device");
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        format.fmt.pix.width = 1280;
        format.fmt.pix.height = 720;
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_YUYV;
        format.fmt.pix.field = V4L2_FIELD_NONE;
        // The driver may change the requested values and still report success, so the format and
        // size are read back from the struct; 1280 by 720 is only a wish.
        if (!control(fd_, VIDIOC_S_FMT, &format)) return fail("the picture format cannot be set");
        if (format.fmt.pix.pixelformat != V4L2_PIX_FMT_YUYV) {
            format.fmt.pix.pixelformat = V4L2_PIX_FMT_GREY;
            if (!control(fd_, VIDIOC_S_FMT, &format) || format.fmt.pix.pixelformat != V4L2_PIX_FMT_GREY)
                return fail("the device delivers neither YUYV nor grey pictures");
        }
        pixelFormat_ = format.fmt.pix.pixelformat;
        width_ = static_cast<int>(format.fmt.pix.width);
        height_ = static_cast<int>(format.fmt.pix.height);
        bytesPerLine_ = format.fmt.pix.bytesperline;
        const uint32_t bytesPerPixel = pixelFormat_ == V4L2_PIX_FMT_YUYV ? 2 : 1;
        // Rows may be padded, so a line may be longer than its pixels but never shorter, or
        // nextFrame() would read beyond the last row. A YUYV picture 1280 wide needs at least 2560
        // bytes a line.
        if (width_ <= 0 || height_ <= 0 || bytesPerLine_ < static_cast<uint32_t>(width_) * bytesPerPixel)
            return fail("the device reports an unusable picture size");

        v4l2_requestbuffers request{};
        request.count = 4;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // The driver may grant another number of buffers than the four asked for and writes it
        // into count, which the loop below follows.
        if (!control(fd_, VIDIOC_REQBUFS, &request) || request.count == 0) return fail("no capture buffers");
        for (uint32_t i = 0; i < request.count; ++i) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = i;
            if (!control(fd_, VIDIOC_QUERYBUF, &buffer)) return fail("a capture buffer cannot be queried");
            void* start =
                ::mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, fd_, buffer.m.offset);
            if (start == MAP_FAILED) return fail("a capture buffer cannot be mapped");
            // Recorded before the buffer is queued, so that a failure from here on unmaps it
            // through fail() and close().
            mapped_.push_back({start, buffer.length});
            // The driver fills only queued buffers, so all of them are handed over before
            // streaming starts.
            if (!control(fd_, VIDIOC_QBUF, &buffer)) return fail("a capture buffer cannot be queued");
        }
        int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (!control(fd_, VIDIOC_STREAMON, &type)) return fail("streaming cannot start");
        // Set only after STREAMON succeeded; close() after an earlier failure then skips
        // STREAMOFF.
        streaming_ = true;
        return {};
    }

    VideoFrame nextFrame() override {
        pollfd ready{fd_, POLLIN, 0};
        // Waits at most a second. A timeout or an error gives an empty frame, which returns
        // control to the capturing loop so it can see a stop request.
        if (fd_ < 0 || ::poll(&ready, 1, 1000) <= 0) return {};
        v4l2_buffer buffer{};
        buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        buffer.memory = V4L2_MEMORY_MMAP;
        if (!control(fd_, VIDIOC_DQBUF, &buffer)) return {};
        VideoFrame frame;
        const size_t needed = static_cast<size_t>(bytesPerLine_) * static_cast<size_t>(height_);
        // A buffer holding less than a full picture leaves the frame empty; its missing rows are
        // not read.
        if (buffer.index < mapped_.size() && buffer.bytesused >= needed) {
            const auto* bytes = static_cast<const uint8_t*>(mapped_[buffer.index].start);
            const size_t step = pixelFormat_ == V4L2_PIX_FMT_YUYV ? 2 : 1;  // YUYV: Y on every other byte
            frame.width = width_;
            frame.height = height_;
            frame.luma.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_));
            for (int y = 0; y < height_; ++y) {
                // Rows are found by the device's line length, padding included, while luma is
                // packed without gaps. In YUYV, pixel 3 of a row is its byte 6.
                const uint8_t* row = bytes + static_cast<size_t>(y) * bytesPerLine_;
                for (int x = 0; x < width_; ++x)
                    frame
                        .luma[static_cast<size_t>(y) * static_cast<size_t>(width_) + static_cast<size_t>(x)] =
                        row[static_cast<size_t>(x) * step];
            }
        }
        // Requeued only after the copy, because the driver may then overwrite the memory. Short
        // buffers go back too: each one kept out would leave the driver one fewer, until no frame
        // could come.
        control(fd_, VIDIOC_QBUF, &buffer);
        return frame;
    }

    // The device paces its frames itself (nextFrame() waits for the next one).
    double frameInterval() const override { return 0; }

  private:
    static bool control(int fd, unsigned long request, void* arg) {
        int result;
        // A signal can interrupt the call before it has done its work; that is no failure, so it
        // is made again.
        do result = ::ioctl(fd, request, arg);
        while (result < 0 && errno == EINTR);
        return result >= 0;
    }
    static bool capturesByStreaming(const v4l2_capability& cap) {
        // When the driver fills device_caps, they describe this node alone, while capabilities
        // covers all nodes of the hardware.
        uint32_t caps = (cap.capabilities & V4L2_CAP_DEVICE_CAPS) ? cap.device_caps : cap.capabilities;
        return (caps & V4L2_CAP_VIDEO_CAPTURE) && (caps & V4L2_CAP_STREAMING);
    }
    Result<void> fail(const std::string& why) {
        // Releases whatever open() had acquired so far, so a failed open leaves the device closed.
        close();
        return Error(path_ + ": " + why);
    }
    void close() {
        // A negative descriptor means closed, which makes repeated calls harmless: fail() closes
        // and the destructor closes again.
        if (fd_ < 0) return;
        // Streaming stops before the buffers are unmapped and the descriptor is closed, so the
        // driver is no longer filling them.
        if (streaming_) {
            int type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            control(fd_, VIDIOC_STREAMOFF, &type);
            streaming_ = false;
        }
        for (const auto& m : mapped_) ::munmap(m.start, m.length);
        mapped_.clear();
        ::close(fd_);
        fd_ = -1;
    }

    struct Mapping {
        void* start;
        size_t length;
    };
    std::string path_;
    int fd_ = -1;
    bool streaming_ = false;
    uint32_t pixelFormat_ = 0;
    int width_ = 0;
    int height_ = 0;
    uint32_t bytesPerLine_ = 0;
    std::vector<Mapping> mapped_;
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
            // Only an undecided status is settled here, and the answer sticks: once denied, later
            // requests are denied too until setAuthorization() changes the status.
            if (s.status == CameraAuthorization::notDetermined)
                s.status = s.grantsWhenAsked ? CameraAuthorization::authorized : CameraAuthorization::denied;
            granted = s.status == CameraAuthorization::authorized;
        }
        // Called after the lock is released, since the completion may itself call Camera functions
        // that take the same mutex.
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
            // A pixel that cannot be read counts as white.
            auto c = image.pixelAt(x, y).value_or(Color(1, 1, 1));
            // Rec. 601 luma of the pixel laid over white.
            double lum = 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
            // Black at alpha 0.25 gives 0 * 0.25 + 0.75 = 0.75, stored as 191; a fully transparent
            // pixel gives 255 whatever its colour.
            double over = lum * c.a + (1 - c.a);
            frame.luma[static_cast<size_t>(y) * static_cast<size_t>(frame.width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(std::lround(std::clamp(over, 0.0, 1.0) * 255));
        }
    }
    return frame;
}

std::shared_ptr<CaptureDevice> CaptureDevice::defaultVideoDevice() {
    auto files = Camera::imageFiles();
    // The host's files take precedence over real hardware. The device gets its own copy of the
    // list, so a later setImageFiles() does not affect it.
    if (!files.empty()) return std::make_shared<ImageFileDevice>(std::move(files));
    for (int n = 0; n < 10; ++n) {
        std::string path = "/dev/video" + std::to_string(n);
        // The first capable node from /dev/video0 to /dev/video9 is taken. It is returned
        // unopened; CaptureDeviceInput::make() opens it.
        if (V4L2Device::canCapture(path)) return std::make_shared<V4L2Device>(path);
    }
    return nullptr;
}

Result<std::shared_ptr<CaptureDeviceInput>> CaptureDeviceInput::make(std::shared_ptr<CaptureDevice> device) {
    if (!device) return Error("no capture device");
    // Opened before the input is made, because the session's thread asks for frames without
    // opening the device itself.
    if (auto opened = device->open(); !opened) return opened.error();
    return std::make_shared<CaptureDeviceInput>(std::move(device));
}

void CaptureVideoDataOutput::setSampleBufferDelegate(SampleBufferDelegate delegate,
                                                     std::shared_ptr<SerialQueue> queue) {
    std::lock_guard lock(mutex_);
    // Held by shared pointer so that a delivery already queued keeps its delegate alive when
    // another is set meanwhile.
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
    // Claims the output for this frame, or drops the frame. With frames every 100 ms and a
    // delegate that takes 250 ms, the one at 0 is handled, those at 100 and 200 are dropped, and
    // the one at 300 is handled.
    if (!busy_->compare_exchange_strong(expected, true)) return false;
    // The block holds its own references to the delegate and the busy flag, so it can finish after
    // the output is gone.
    queue->async([delegate, busy = busy_, frame = std::move(frame)] {
        (*delegate)(frame);
        busy->store(false);
    });
    return true;
}

// The capturing thread uses this object, so it must have ended before the members are destroyed.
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
    // Inputs are compared by pointer: null and an input already present are refused.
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
    // A non-null stop_ means running, so a second start does nothing. The check for inputs is what
    // lets capture() take the first one unasked.
    if (stop_ || inputs_.empty()) return;
    // Each run has its own flag, and its thread keeps a reference, so stopRunning() can drop the
    // member and a later start cannot revive an old run.
    stop_ = std::make_shared<std::atomic<bool>>(false);
    thread_ = std::thread([this, stop = stop_] { capture(stop); });
}

void CaptureSession::stopRunning() {
    std::thread thread;
    {
        std::lock_guard lock(mutex_);
        if (!stop_) return;
        // Set under the mutex that the capturing loop waits with, so the stop cannot slip in
        // between the loop's check and its sleep and miss the wake-up.
        stop_->store(true);
        stop_.reset();
        thread = std::move(thread_);
    }
    wake_.notify_all();
    // Joined outside the lock, because the thread needs the same mutex to finish its round. The
    // wait can last as long as the device's nextFrame(), about a second for a silent V4L2 device.
    if (thread.joinable()) thread.join();
}

bool CaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    // False as soon as a stop is requested, even while stopRunning() still waits for the thread.
    return stop_ != nullptr;
}

void CaptureSession::capture(std::shared_ptr<std::atomic<bool>> stop) {
    std::shared_ptr<CaptureDevice> device;
    {
        std::lock_guard lock(mutex_);
        device = inputs_.front()->device();
    }
    // Frames come at the device's pace in real time: a camera is not a timer of the app's clock. A
    // device that delivers nothing is asked again a little later, not at once.
    while (!stop->load()) {
        VideoFrame frame = device->nextFrame();
        // The V4L2 interval is 0, so after a good frame the loop goes straight on to the next
        // poll, and after an empty one it rests 0.1 s.
        double pause =
            frame.hasImageBuffer() ? device->frameInterval() : std::max(device->frameInterval(), 0.1);
        // outputs() returns a copy, so the mutex is free during delivery. Each output gets its own
        // copy of the frame, empty ones included.
        for (const auto& output : outputs()) output->deliver(frame);
        std::unique_lock lock(mutex_);
        wake_.wait_for(lock, std::chrono::duration<double>(pause), [&] { return stop->load(); });
    }
}

void CaptureVideoPreviewView::describeAttributes(std::vector<std::string>& out) const {
    View::describeAttributes(out);
    if (gravity_ == VideoGravity::resizeAspectFill) out.push_back("aspectFill");
    if (!session()) out.push_back("noSession");
}

}  // namespace korvanta::kit
