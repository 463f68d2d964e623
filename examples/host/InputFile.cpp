// InputFile: standard input read with plain reads.
#include "InputFile.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ios>

namespace korvanta::host {

// Blocks until the descriptor has bytes, then exposes what one read() gave, at most 4096 bytes. A
// read broken off by a signal is simply repeated.
DescriptorBuffer::int_type DescriptorBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
        const ssize_t n = ::read(fd_, buffer_, sizeof buffer_);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Saved before the throw, since std::istream by default swallows the exception and
            // keeps only badbit; failure() still tells the cause.
            failure_ = errno;
            throw std::ios_base::failure(std::strerror(failure_));
        }
        if (n == 0) return traits_type::eof();
        setg(buffer_, buffer_, buffer_ + n);
        return traits_type::to_int_type(*gptr());
    }
}

}  // namespace korvanta::host
