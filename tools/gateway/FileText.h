// FileText: a file named on a command line (the demo's order, scenario, key and CA files, the gateway
// program's scenarios), opened or read whole within a bound, or the message that says why not: a
// folder, unreadable (and from which folder a relative name was looked up), or too large.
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

// Why `path` cannot be read: "PATH is a folder, not a file", or unreadableFile(). None when it
// opens for reading.
std::optional<std::string> fileOpenError(const std::string& path);

// The bytes of `path`, at most `limit` of them. None, with the reason in `error` (fileOpenError(), a
// failed read, or "PATH is larger than 8 MB"), otherwise; an endless file stops one byte past it.
std::optional<std::string> readFileText(const std::string& path, std::string& error,
                                        size_t limit = maximumFileTextBytes);

}  // namespace korvanta::gateway
