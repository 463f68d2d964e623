// FileManager: the file operations the framework needs, as thin wrappers that report errors as values.
//
// All functions may be called from any thread. Errors carry the failing path and the system's
// reason; their code is the errno value when there is one.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "kit/Bytes.h"
#include "kit/Result.h"

namespace korvanta::kit {

class FileManager {
  public:
    using Path = std::filesystem::path;

    // The folder for temporary and cached files, private to this user. The override when one is set
    // (tests point it at a folder of their own); else "korvanta-<uid>" inside $TMPDIR (when it names
    // a folder) or /tmp, made with mode 0700. In a shared folder another user could plant files or a
    // link under that name: when it is a symbolic link, not a folder, owned by another user or open
    // to others, it is not used, and the process takes a fresh folder of its own beside it (mode
    // 0700, kept for the rest of the run). When no private folder can be made, a path under which
    // every file operation fails.
    static Path temporaryDirectory();
    static void setTemporaryDirectory(std::optional<Path> folder);

    // Follows symbolic links: a dangling link does not exist.
    static bool fileExists(const Path& path);
    static bool isDirectory(const Path& path);

    // The full paths of a folder's entries (hidden ones included), sorted by name.
    static Result<std::vector<Path>> contentsOfDirectory(const Path& folder);
    // Creates the folder (and its missing parents) with the given mode; an existing folder is fine.
    static Result<void> createDirectory(const Path& folder, mode_t mode = 0700);
    // Removes a file, or a folder with everything in it. A missing item is an error.
    static Result<void> removeItem(const Path& path);
    // Copies a file or a folder tree. The destination must not exist yet.
    static Result<void> copyItem(const Path& from, const Path& to);

    // A regular file's contents. Anything else in its place (a folder, a FIFO, a device) is an error
    // with code EINVAL, found without blocking and never read from.
    static Result<Bytes> readBytes(const Path& path);
    // Replaces the file's contents in place (created with mode 0644 before the umask).
    static Result<void> writeBytes(const Path& path, std::string_view bytes);
    static Result<void> writeBytes(const Path& path, const Bytes& bytes);
    // Writes a temporary file in the same folder, syncs it to disk and renames it over the path, so
    // that readers see either the old or the new contents, never a half-written file.
    static Result<void> writeAtomically(const Path& path, std::string_view bytes, mode_t mode = 0644);
    static Result<void> writeAtomically(const Path& path, const Bytes& bytes, mode_t mode = 0644);
};

}  // namespace korvanta::kit
