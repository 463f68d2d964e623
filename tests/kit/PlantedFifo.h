// PlantedFifo: a FIFO put where a store expects its file, holding text that a store reading it would
// take for its contents. The test keeps both ends open, so opening it never waits and the text stays
// in the pipe until someone reads it.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <thread>

#include "Settle.h"

namespace korvanta::testing {

class PlantedFifo {
  public:
    PlantedFifo(const std::filesystem::path& path, const std::string& text) : text_(text) {
        if (::mkfifo(path.c_str(), 0600) != 0) return;
        fd_ = ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0 && ::write(fd_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) close();
    }
    ~PlantedFifo() { close(); }
    PlantedFifo(const PlantedFifo&) = delete;
    PlantedFifo& operator=(const PlantedFifo&) = delete;

    bool planted() const { return fd_ >= 0; }

    // Runs `use` on a thread of its own; false when it has not returned within `bound`. A call stuck
    // reading the pipe is then let go (the pipe's last writer closes), so the test fails instead of
    // hanging.
    bool returnsInTime(const std::function<void()>& use, std::chrono::seconds bound = hangBound) {
        std::packaged_task<void()> task(use);
        auto done = task.get_future();
        std::thread runner(std::move(task));
        const bool inTime = done.wait_for(bound) == std::future_status::ready;
        if (!inTime) close();
        runner.join();
        return inTime;
    }

    // Whether the text is still in the pipe, every byte of it: nobody read from it.
    bool unread() {
        if (fd_ < 0) return false;
        std::string left(text_.size() + 1, '\0');
        const ssize_t n = ::read(fd_, left.data(), left.size());
        return n == static_cast<ssize_t>(text_.size()) && left.compare(0, text_.size(), text_) == 0;
    }

  private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    std::string text_;
    int fd_ = -1;
};

}  // namespace korvanta::testing
