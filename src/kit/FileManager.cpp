// FileManager: std::filesystem and POSIX calls behind error values.
#include "kit/FileManager.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <system_error>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace fs = std::filesystem;

namespace {

// Guards both the override below and the map of fallback folders in privateFolderIn(), so hold it
// around every use of either.
std::mutex& tempMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}
std::optional<fs::path>& tempOverride() {
    static NoDestructor<std::optional<fs::path>> folder;
    return *folder;
}

// `err` is passed in rather than read here because closing or unlinking on the way to the report
// can overwrite errno.
Error errnoError(const fs::path& path, std::string_view what, int err) {
    return Error(std::string(what) + " " + path.string() + ": " + std::strerror(err), err);
}

Error codeError(const fs::path& path, std::string_view what, const std::error_code& ec) {
    return Error(std::string(what) + " " + path.string() + ": " + ec.message(), ec.value());
}

// Writes every byte, retrying after interruptions and short writes.
bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    // If 10 bytes are asked for and write() takes 4, `p` moves on by 4 and the loop asks for the
    // other 6. Empty input makes no call and succeeds. On false, errno still holds write()'s
    // error, which callers read at once.
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The view borrows the storage of `bytes`, so it is valid only while that object lives unchanged.
std::string_view viewOf(const Bytes& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// A folder this user alone can reach: itself (not a link), ours, nothing for group or others.
bool isPrivateFolder(const fs::path& folder) {
    struct stat info {};
    // The mask tests the group and other bits: mode 0700 leaves 0 and passes, 0750 leaves 050 and
    // is refused. lstat() reports a link as a link, so S_ISDIR fails for one even when it points
    // to a folder.
    return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
           (info.st_mode & 077) == 0;
}

// The private folder inside `base`; called with tempMutex() held.
fs::path privateFolderIn(const fs::path& base) {
    const std::string owner = "korvanta-" + std::to_string(::geteuid());
    fs::path named = base / owner;
    // EEXIST only says that the name is taken, perhaps by a file, a link or another user's folder,
    // so the check runs on an existing entry as well as on a new one.
    if ((::mkdir(named.c_str(), 0700) == 0 || errno == EEXIST) && isPrivateFolder(named)) return named;

    // Refused (or impossible): a folder made for this process alone, the same for every later call.
    static NoDestructor<std::map<fs::path, fs::path>> freshFolders;
    auto& fresh = *freshFolders;
    // The remembered folder is checked again on each call; if it was removed or its mode opened
    // up, a new one is made and replaces it in the map.
    if (auto found = fresh.find(base); found != fresh.end() && isPrivateFolder(found->second))
        return found->second;
    std::string pattern = (base / (owner + "-XXXXXX")).string();
    // mkdtemp() fills in the X's in place, so `pattern` then holds the real name. On failure the
    // path returned lies beneath a device, where nothing can be created, so later file calls fail
    // instead of landing in a shared folder.
    if (::mkdtemp(pattern.data()) == nullptr) return fs::path("/dev/null") / owner;
    return fresh[base] = pattern;
}

}  // namespace

fs::path FileManager::temporaryDirectory() {
    std::lock_guard lock(tempMutex());
    // An override is returned as it stands, with no folder created and no ownership or mode check.
    if (tempOverride()) return *tempOverride();
    fs::path base = "/tmp";
    if (const char* env = std::getenv("TMPDIR"); env && *env) {
        std::error_code ec;
        if (fs::is_directory(env, ec)) base = env;
    }
    return privateFolderIn(base);
}

void FileManager::setTemporaryDirectory(std::optional<Path> folder) {
    std::lock_guard lock(tempMutex());
    tempOverride() = std::move(folder);
}

// Links are followed, so a dangling link counts as absent; a failed lookup also gives false.
bool FileManager::fileExists(const Path& path) {
    std::error_code ec;
    return fs::exists(path, ec);
}

bool FileManager::isDirectory(const Path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

Result<std::vector<fs::path>> FileManager::contentsOfDirectory(const Path& folder) {
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) return codeError(folder, "cannot list", ec);
    std::vector<fs::path> entries;
    // On an error increment(ec) turns the iterator into the end iterator, so the loop stops and
    // the check after it tells a failure from a full listing.
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        entries.push_back(it->path());
    }
    if (ec) return codeError(folder, "cannot list", ec);
    // Directory order is unspecified; sorting makes the result repeatable.
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Works from the top down: for a/b/c with only a present, the recursion stops at a, then makes b
// and c. The umask trims `mode`, and folders already there keep theirs.
Result<void> FileManager::createDirectory(const Path& folder, mode_t mode) {
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return {};
    if (folder.has_parent_path() && folder.parent_path() != folder) {
        if (auto parent = createDirectory(folder.parent_path(), mode); !parent.ok()) return parent;
    }
    // EEXIST is let through because another thread or process may have made the folder since the
    // check above; the test below then rejects a non-folder of that name.
    if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) {
        return errnoError(folder, "cannot create folder", errno);
    }
    if (!fs::is_directory(folder, ec))
        return Error("cannot create folder " + folder.string() + ": not a folder");
    return {};
}

Result<void> FileManager::removeItem(const Path& path) {
    std::error_code ec;
    // symlink_status() looks at the link itself, so a dangling link can be removed; remove_all()
    // deletes a link, not its target.
    if (!fs::exists(fs::symlink_status(path, ec)))
        return Error("cannot remove " + path.string() + ": no such item", ENOENT);
    fs::remove_all(path, ec);
    if (ec) return codeError(path, "cannot remove", ec);
    return {};
}

Result<void> FileManager::copyItem(const Path& from, const Path& to) {
    std::error_code ec;
    // A dangling link at the destination also counts as an existing item.
    if (fs::exists(fs::symlink_status(to, ec)))
        return Error("cannot copy to " + to.string() + ": item exists", EEXIST);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) return codeError(from, "cannot copy", ec);
    return {};
}

Result<Bytes> FileManager::readBytes(const Path& path) {
    // Opened without waiting (a FIFO would block until a writer came) and read only when it is a
    // regular file: a FIFO or a device put in a file's place is refused, never read from.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return errnoError(path, "cannot read", errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int err = errno;
        ::close(fd);
        return errnoError(path, "cannot read", err);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        return Error("cannot read " + path.string() + ": not a regular file", EINVAL);
    }
    Bytes bytes;
    uint8_t buffer[64 * 1024];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            return errnoError(path, "cannot read", err);
        }
        if (n == 0) break;
        // Reads to end of file instead of relying on the size from fstat(), which may change
        // meanwhile.
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    ::close(fd);
    return bytes;
}

Result<void> FileManager::writeBytes(const Path& path, std::string_view bytes) {
    // O_TRUNC empties the old contents before the first write, so a failure part-way leaves a
    // shortened file; writeAtomically() keeps the old one.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return errnoError(path, "cannot write", errno);
    bool written = writeAll(fd, bytes);
    int err = errno;
    // close() can report a delayed write error. It counts only if the writes succeeded, so the
    // first error is the one returned.
    if (::close(fd) != 0 && written) {
        written = false;
        err = errno;
    }
    if (!written) return errnoError(path, "cannot write", err);
    return {};
}

Result<void> FileManager::writeBytes(const Path& path, const Bytes& bytes) {
    return writeBytes(path, viewOf(bytes));
}

Result<void> FileManager::writeAtomically(const Path& path, std::string_view bytes, mode_t mode) {
    fs::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    // The temporary file sits beside its target because rename() cannot cross file systems:
    // data/a.txt is written first as data/.a.txt.tmp- plus six characters.
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return errnoError(path, "cannot create a temporary file for", errno);

    auto fail = [&](int err) -> Result<void> {
        if (fd >= 0) ::close(fd);
        ::unlink(pattern.c_str());
        return errnoError(path, "cannot write", err);
    };
    if (!writeAll(fd, bytes)) return fail(errno);
    // mkostemp() creates the file as 0600; fchmod() sets `mode` exactly, unaffected by the umask.
    if (::fchmod(fd, mode) != 0) return fail(errno);
    // The data must reach the disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    if (::fsync(fd) != 0) return fail(errno);
    int closed = ::close(fd);
    // Stops fail() from closing the number again, which another thread may have been given by
    // then.
    fd = -1;
    if (closed != 0) return fail(errno);
    // Readers see either the old file or the whole new one. A link at `path` is itself replaced,
    // not followed.
    if (::rename(pattern.c_str(), path.c_str()) != 0) return fail(errno);

    // The rename itself is durable only once the folder is synced; a failure here loses nothing
    // that was visible before, so it is not reported.
    if (int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return {};
}

Result<void> FileManager::writeAtomically(const Path& path, const Bytes& bytes, mode_t mode) {
    return writeAtomically(path, viewOf(bytes), mode);
}

}  // namespace korvanta::kit
