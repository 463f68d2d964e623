// ListKeysResult: the end of the key-list request: its outcome moves on to the main queue, where the
// in-app UPI flow keeps or removes the NPCI key list.
#pragma once

#include <functional>
#include <optional>

#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

// The key-list answer's flag and payload, handed to the in-app UPI flow's handleListKeysResult on the
// main queue.
using ListKeysContinuation = std::function<void(bool success, std::optional<BhimRes> reply)>;

// Hands the flag and the payload, once, to `toMainQueue`: the checkout gateway's hop, which enqueues
// the continuation asynchronously on the main queue (and drops it for an ended checkout). Runs on
// the thread the answer was read on.
void dispatchListKeysResult(bool success, std::optional<BhimRes> reply,
                            const ListKeysContinuation& toMainQueue);

}  // namespace korvanta
