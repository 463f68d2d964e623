// InputFile: the demo's standard input read so that a failed read is not its end. (The files its
// options name are read with gateway::readFileText.)
#pragma once

#include <streambuf>

namespace korvanta::host {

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
