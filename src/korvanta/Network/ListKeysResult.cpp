// ListKeysResult: the key-list answer on its way to the main queue.
#include "korvanta/Network/ListKeysResult.h"

#include <utility>

namespace korvanta {

void dispatchListKeysResult(bool success, std::optional<BhimRes> reply,
                            const ListKeysContinuation& toMainQueue) {
    if (toMainQueue) toMainQueue(success, std::move(reply));
}

}  // namespace korvanta
