// InputFile: a file named by one of the demo's options, read whole before any request, or the message
// that says why it cannot be: missing or unreadable, a folder, a FIFO or a device, a read that
// fails, or larger than its bound.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "gateway/FileText.h"

namespace korvanta::host {

// The bytes of the regular file `path`, at most `limit` of them. None, with the reason in `error`
// naming `path`, otherwise: what is no regular file ("PATH is a FIFO, not a file") is never opened
// or read, so a FIFO without a writer or an endless device is refused at once; a failed open or
// read is gateway::unreadableFile() with the system's reason; "PATH is larger than 8 MB".
std::optional<std::string> readInputFile(const std::string& path, std::string& error,
                                         size_t limit = gateway::maximumFileTextBytes);

}  // namespace korvanta::host
