// FileText: a file named on a command line (the demo's order, scenario, script, key, CA and camera
// files, the gateway program's scenarios), read whole within a bound before it is used, or the
// message that says why not: no regular file (a folder, a FIFO, a device), unreadable (and from
// which folder a relative name was looked up), a read that fails, or too large.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace korvanta::gateway {

// The bound of a gateway reply, which an order or a scenario document is read within.
inline constexpr size_t maximumFileTextBytes = size_t{8} * 1024 * 1024;

// "PATH: cannot be read (looked up from FOLDER): REASON": the working directory when `path` is
// relative, and the system's reason for the errno value `reason` (none for 0).
std::string unreadableFile(const std::string& path, int reason);

// The bytes of the regular file `path`, at most `limit` of them. None, with the reason in `error`
// naming `path`, otherwise: what is no regular file ("PATH is a FIFO, not a file") is never opened
// or read, so a FIFO without a writer or an endless device is refused at once; a failed open or
// read is unreadableFile() with the system's reason; "PATH is larger than 8 MB". A buffer outgrown
// on the way is wiped (a demo script's lines hold what the customer types).
std::optional<std::string> readFileText(const std::string& path, std::string& error,
                                        size_t limit = maximumFileTextBytes);

}  // namespace korvanta::gateway
