// ListKeysResult: the key-list answer on the main queue.
#include "korvanta/Network/ListKeysResult.h"

#include <utility>

#include "kit/Dispatch.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/State/InAppUPIStore.h"
#include "korvanta/Toolkit/LoadingOverlay.h"

namespace korvanta {

void dispatchListKeysResult(bool success, std::optional<BhimRes> reply) {
    kit::MainQueue::shared().async(
        [success, reply = std::move(reply)] { handleListKeysResult(success, reply); });
}

void handleListKeysResult(bool success, const std::optional<BhimRes>& reply) {
    LoadingOverlay::shared().hideOverlay();
    if (!success) return setLastNpciKeys(std::nullopt);
    auto model = ListKeysModel::decode(reply);
    if (!model.ok() || model->error == true) return setLastNpciKeys(std::nullopt);
    setLastNpciKeys(model->npciKeys);
}

}  // namespace korvanta
