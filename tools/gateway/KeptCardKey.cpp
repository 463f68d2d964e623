// KeptCardKey: the card key pair read from its file, or written there once.
#include "gateway/KeptCardKey.h"

#include <fcntl.h>
#include <pwd.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <vector>

#include "gateway/FileText.h"
#include "gateway/Gateway.h"

namespace korvanta::gateway {

namespace {

namespace fs = std::filesystem;

// A PEM pair of 1024 bits is under 1 KB.
constexpr size_t kMaximumPairBytes = size_t{64} * 1024;

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return home;
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir)
        return found->pw_dir;
    std::error_code ec;
    return fs::temp_directory_path(ec);
}

// Makes `folder` and the folders above it that are missing, each for the user alone, as the
// framework makes its stores' folder; the errno value when one cannot be made, else 0.
int makeFolder(const fs::path& folder) {
    std::error_code ec;
    if (folder.empty() || fs::is_directory(folder, ec)) return 0;
    if (folder.has_parent_path() && folder.parent_path() != folder)
        if (const int reason = makeFolder(folder.parent_path())) return reason;
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) return errno;
    return fs::is_directory(folder, ec) ? 0 : ENOTDIR;
}

void wipe(std::string& text) {
    ::explicit_bzero(text.data(), text.size());
    text.clear();
}

std::string withReason(const std::string& what, int reason) {
    return what + ": " + std::generic_category().message(reason);
}

// Whether `gateway` takes the pair that `file` holds.
bool useFile(Gateway& gateway, const fs::path& file) {
    std::string unread;
    auto pem = readFileText(file.string(), unread, kMaximumPairBytes);
    if (!pem) return false;
    const bool used = gateway.useCardKeyPair(*pem);
    wipe(*pem);
    return used;
}

// Writes `pem` to a new file beside `file` (mode 0600, flushed to the disk) and puts it in place of
// whatever stands there.
bool place(const fs::path& file, const std::string& pem, std::string& error) {
    std::string temporary = (file.parent_path() / ".card-key-pair-XXXXXX").string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = withReason("cannot write in " + file.parent_path().string(), errno);
        return false;
    }
    int reason = 0;
    for (size_t written = 0; written < pem.size() && reason == 0;) {
        const ssize_t n = ::write(fd, pem.data() + written, pem.size() - written);
        if (n > 0)
            written += size_t(n);
        else if (n == 0 || errno != EINTR)
            reason = n == 0 ? EIO : errno;
    }
    if (reason == 0 && ::fsync(fd) != 0) reason = errno;
    if (::close(fd) != 0 && reason == 0) reason = errno;
    if (reason != 0) {
        error = withReason("cannot write " + temporary, reason);
        ::unlink(temporary.c_str());
        return false;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        error = withReason("cannot put the key in place at " + file.string(), errno);
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

// An exclusive lock on the lock file, across processes, held while it lives.
class FileLock {
  public:
    explicit FileLock(const fs::path& file)
        : fd_(::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600)) {
        if (fd_ < 0) {
            reason_ = errno;
            return;
        }
        while (::flock(fd_, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            reason_ = errno;
            ::close(fd_);
            fd_ = -1;
            return;
        }
    }
    ~FileLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;
    // The errno value when the lock is not held, else 0.
    int reason() const { return reason_; }

  private:
    int fd_;
    int reason_ = 0;
};

}  // namespace

fs::path keptCardKeyFile() {
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute())
        config = xdg;
    else
        config = homeFolder() / ".config";
    return config / "korvanta-gateway" / "card-key-pair.pem";
}

fs::path keptCardKeyLockFile(const fs::path& file) { return file.parent_path() / "card-key-pair.lock"; }

bool useKeptCardKey(Gateway& gateway, const fs::path& file, std::string& error) {
    const fs::path folder = file.parent_path();
    if (const int reason = makeFolder(folder)) {
        error = withReason("cannot make " + folder.string(), reason);
        return false;
    }
    // Held across the read, the decision and the write: of two starts at once, the second reads the
    // pair the first kept instead of putting its own in that one's place.
    const fs::path lockFile = keptCardKeyLockFile(file);
    const FileLock lock(lockFile);
    if (const int reason = lock.reason()) {
        // A folder that can be read but not written still lends its pair; nothing is written there.
        if (useFile(gateway, file)) return true;
        error = withReason("cannot lock " + lockFile.string(), reason);
        return false;
    }
    if (useFile(gateway, file)) return true;
    // What stands there is no pair the pages can use (missing, damaged, of another shape): it is
    // replaced.
    std::string pem = gateway.cardKeyPairPEM();
    if (pem.empty()) {
        error = "no card key could be made";
        return false;
    }
    const bool placed = place(file, pem, error);
    wipe(pem);
    return placed;
}

}  // namespace korvanta::gateway
