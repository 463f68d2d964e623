// KorvantaOrder: the module-wide current order and its generation.
#include "korvanta/Public/KorvantaOrder.h"

namespace korvanta {

namespace {
std::optional<KorvantaOrder> gCurrentOrder;
uint64_t gGeneration = 0;
}  // namespace

const std::optional<KorvantaOrder>& currentOrder() { return gCurrentOrder; }

void setCurrentOrder(KorvantaOrder order) {
    gCurrentOrder = std::move(order);
    ++gGeneration;
}

void clearCurrentOrder() { gCurrentOrder.reset(); }

uint64_t checkoutGeneration() { return gGeneration; }

}  // namespace korvanta
