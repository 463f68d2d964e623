// FileText: reading a named file whole, within a bound, with plain reads, refusing what is no regular
// file; the reason when it cannot be read.
#include "gateway/FileText.h"

#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace korvanta::gateway {

namespace {

// "a folder", "a FIFO", "a character device"...: what stands at a path that is no regular file.
std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

std::string notAFile(const std::string& path, mode_t mode) {
    return path + " is " + kindOf(mode) + ", not a file";
}

// "8 MB", "64 KB" or "100 bytes".
std::string sizeText(size_t bytes) {
    if (bytes % (size_t{1024} * 1024) == 0) return std::to_string(bytes / (size_t{1024} * 1024)) + " MB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

}  // namespace

std::string unreadableFile(const std::string& path, int reason) {
    std::string message = path + ": cannot be read";
    std::error_code ec;
    if (std::filesystem::path(path).is_relative())
        message += " (looked up from " + std::filesystem::current_path(ec).string() + ")";
    if (reason != 0) message += ": " + std::generic_category().message(reason);
    return message;
}

std::optional<std::string> readFileText(const std::string& path, std::string& error, size_t limit) {
    // Looked at before it is opened: opening a FIFO waits for a writer, and opening a device may do
    // more than reading does.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        error = unreadableFile(path, errno);
        return std::nullopt;
    }
    if (!S_ISREG(info.st_mode)) {
        error = notAFile(path, info.st_mode);
        return std::nullopt;
    }
    // Without waiting, should something else have taken its place since.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = unreadableFile(path, errno);
        return std::nullopt;
    }
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int reason = errno;
        error = S_ISREG(info.st_mode) ? unreadableFile(path, reason) : notAFile(path, info.st_mode);
        ::close(fd);
        return std::nullopt;
    }
    // Read straight into the text, with room for one byte past the bound (enough to refuse a larger
    // file). A script's lines hold what the customer types, card numbers among them: a buffer
    // outgrown is wiped, not left behind.
    std::string text(std::min(size_t(info.st_size), limit) + 1, '\0');
    size_t filled = 0;
    for (;;) {
        if (filled == text.size()) {
            if (filled > limit) break;
            std::string larger(std::min(text.size() * 2, limit + 1), '\0');
            std::memcpy(larger.data(), text.data(), filled);
            ::explicit_bzero(text.data(), text.size());
            text.swap(larger);
        }
        const ssize_t n = ::read(fd, text.data() + filled, text.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = unreadableFile(path, errno);
            ::explicit_bzero(text.data(), text.size());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        filled += size_t(n);
    }
    ::close(fd);
    if (filled > limit) {
        ::explicit_bzero(text.data(), text.size());
        error = path + " is larger than " + sizeText(limit);
        return std::nullopt;
    }
    text.resize(filled);
    return text;
}

}  // namespace korvanta::gateway
