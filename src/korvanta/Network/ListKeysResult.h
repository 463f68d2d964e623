// ListKeysResult: the end of the key-list request: its outcome moves to the main queue, where the
// kept NPCI key list is replaced or removed.
#pragma once

#include <optional>

#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

// Enqueues handleListKeysResult() with the flag and the payload on the main queue, asynchronously,
// from any thread (the answer's handler runs on the gateway's queue).
void dispatchListKeysResult(bool success, std::optional<BhimRes> reply);

// Main queue. Hides the loading overlay; keeps the answer's npciKeys as the last key list when the
// request succeeded and its answer decodes with `error` absent or false; removes the kept key list
// in every other case (also when that answer carries no key list). Shows nothing.
void handleListKeysResult(bool success, const std::optional<BhimRes>& reply);

}  // namespace korvanta
