// LogCapture: everything the process writes to its standard output and standard error while one is
// running, from any thread and any library. The framework's diagnostics have no sink of their own:
// they are lines written to standard error, so a capture of the two descriptors sees every one of
// them, also those that would bypass a logging function.
//
// Threading: start and finish on the main thread; writes from other threads in between are caught.
// A test that fails while capturing prints its failure into the capture, not to the terminal.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <string>

namespace korvanta::testing {

class LogCapture {
  public:
    LogCapture() {
        file_ = std::tmpfile();
        if (!file_) return;
        flushAll();
        savedOut_ = ::dup(STDOUT_FILENO);
        savedErr_ = ::dup(STDERR_FILENO);
        if (savedOut_ < 0 || savedErr_ < 0 || ::dup2(::fileno(file_), STDOUT_FILENO) < 0 ||
            ::dup2(::fileno(file_), STDERR_FILENO) < 0) {
            restore();
            return;
        }
        capturing_ = true;
    }
    ~LogCapture() {
        restore();
        if (file_) std::fclose(file_);
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // Whether the descriptors were redirected.
    bool capturing() const { return capturing_; }

    // Ends the capture and answers what was written meanwhile.
    std::string finish() {
        restore();
        std::string text;
        if (!file_) return text;
        std::rewind(file_);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, file_)) > 0;) text.append(buffer, n);
        return text;
    }

  private:
    static void flushAll() {
        std::cout.flush();
        std::cerr.flush();
        std::clog.flush();
        std::fflush(nullptr);
    }
    void restore() {
        if (savedOut_ < 0 && savedErr_ < 0) return;
        flushAll();
        if (savedOut_ >= 0) ::dup2(savedOut_, STDOUT_FILENO), ::close(savedOut_);
        if (savedErr_ >= 0) ::dup2(savedErr_, STDERR_FILENO), ::close(savedErr_);
        savedOut_ = savedErr_ = -1;
        capturing_ = false;
    }

    std::FILE* file_ = nullptr;
    int savedOut_ = -1;
    int savedErr_ = -1;
    bool capturing_ = false;
};

}  // namespace korvanta::testing
