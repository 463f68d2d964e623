// InputFile: a file named by one of the demo's options, read whole before any request, or the message
// that says why it cannot be: missing or unreadable, a folder, a FIFO or a device, a read that
// fails, or larger than its bound. And standard input read so that a failed read is not its end.
#pragma once

#include <cstddef>
#include <optional>
#include <streambuf>
#include <string>

#include "gateway/FileText.h"

namespace korvanta::host {

// The bytes of the regular file `path`, at most `limit` of them. None, with the reason in `error`
// naming `path`, otherwise: what is no regular file ("PATH is a FIFO, not a file") is never opened
// or read, so a FIFO without a writer or an endless device is refused at once; a failed open or
// read is gateway::unreadableFile() with the system's reason; "PATH is larger than 8 MB".
std::optional<std::string> readInputFile(const std::string& path, std::string& error,
                                         size_t limit = gateway::maximumFileTextBytes);

// A stream buffer reading a file descriptor (the demo's standard input, when it is no terminal). A
// read that fails throws, which leaves the stream reading it bad: std::cin takes such a failure for
// the end of its input, and a script cut short would pass for a whole one.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd) : fd_(fd) {}
    // The errno value of the read that failed; 0 while none has.
    int failure() const { return failure_; }

  protected:
    int_type underflow() override;

  private:
    int fd_;
    int failure_ = 0;
    char buffer_[4096];
};

}  // namespace korvanta::host
