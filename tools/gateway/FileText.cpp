// FileText: reading a named file whole, within a bound, with the reason when it cannot be.
#include "gateway/FileText.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace korvanta::gateway {

namespace {

// "8 MB", "64 KB" or "100 bytes".
std::string sizeText(size_t bytes) {
    if (bytes % (size_t{1024} * 1024) == 0) return std::to_string(bytes / (size_t{1024} * 1024)) + " MB";
    if (bytes % 1024 == 0) return std::to_string(bytes / 1024) + " KB";
    return std::to_string(bytes) + " bytes";
}

// Opens `path` for reading into `file`; the reason when it cannot.
std::optional<std::string> open(const std::string& path, std::ifstream& file) {
    // A folder opens as a file whose reading fails: named for what it is.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return path + " is a folder, not a file";
    errno = 0;
    file.open(path, std::ios::binary);
    if (!file.is_open()) return unreadableFile(path, errno);
    return std::nullopt;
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

std::optional<std::string> fileOpenError(const std::string& path) {
    std::ifstream file;
    return open(path, file);
}

std::optional<std::string> readFileText(const std::string& path, std::string& error, size_t limit) {
    std::ifstream file;
    if (auto why = open(path, file)) {
        error = *why;
        return std::nullopt;
    }
    // In pieces, so a small file costs no more than its size; one byte past the limit is enough to
    // refuse a larger file (or an endless one).
    std::string text;
    char piece[64 * 1024];
    while (text.size() <= limit) {
        errno = 0;
        const size_t wanted = std::min(sizeof piece, limit + 1 - text.size());
        file.read(piece, std::streamsize(wanted));
        text.append(piece, size_t(file.gcount()));
        if (file.bad() || (file.fail() && !file.eof())) {
            error = unreadableFile(path, errno);
            return std::nullopt;
        }
        if (file.eof()) break;
    }
    if (text.size() > limit) {
        error = path + " is larger than " + sizeText(limit);
        return std::nullopt;
    }
    return text;
}

}  // namespace korvanta::gateway
