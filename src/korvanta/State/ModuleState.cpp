// ModuleState: the storage of the module-wide values and their resets.
#include "korvanta/State/ModuleState.h"

#include <mutex>

namespace korvanta {

std::optional<MerchantSettings> currentMerchantSettings;
std::optional<VerifyOneClickModel> oneClickCustomer;
std::vector<std::string> upiOptimFlags;
std::optional<bool> upiCollectAllowed;
std::string upiGatewayId;
bool upiGatewayFromMobileVpaList = false;
std::optional<std::string> selectedUPIAppScheme;

namespace {

std::optional<KorvantaOrder> gCurrentOrder;
uint64_t gGeneration = 0;

struct BaseURLs {
    std::mutex mutex;
    std::string transaction, api, bhim;
};

BaseURLs& baseURLs() {
    static BaseURLs urls;
    return urls;
}

}  // namespace

const std::optional<KorvantaOrder>& currentOrder() { return gCurrentOrder; }

void setCurrentOrder(KorvantaOrder order) {
    gCurrentOrder = std::move(order);
    ++gGeneration;
}

void clearCurrentOrder() { gCurrentOrder.reset(); }

uint64_t checkoutGeneration() { return gGeneration; }

bool endCheckoutState(uint64_t generation) {
    if (generation != gGeneration) return false;
    clearCurrentOrder();
    currentMerchantSettings.reset();
    oneClickCustomer.reset();
    return true;
}

std::string transactionBaseURL() {
    std::lock_guard lock(baseURLs().mutex);
    return baseURLs().transaction;
}

std::string apiBaseURL() {
    std::lock_guard lock(baseURLs().mutex);
    return baseURLs().api;
}

std::string bhimBaseURL() {
    std::lock_guard lock(baseURLs().mutex);
    return baseURLs().bhim;
}

void setBaseURLs(const std::string& origin) {
    std::lock_guard lock(baseURLs().mutex);
    baseURLs().transaction = origin + "/transaction";
    baseURLs().api = origin + "/TransKorvanta/v4";
    baseURLs().bhim = origin + "/TransKorvanta/bhim";
}

void resetModuleState() {
    // The generation keeps counting: a screen left over from before must never match a new one.
    gCurrentOrder.reset();
    currentMerchantSettings.reset();
    oneClickCustomer.reset();
    upiOptimFlags.clear();
    upiCollectAllowed.reset();
    upiGatewayId.clear();
    upiGatewayFromMobileVpaList = false;
    selectedUPIAppScheme.reset();
    std::lock_guard lock(baseURLs().mutex);
    baseURLs().transaction.clear();
    baseURLs().api.clear();
    baseURLs().bhim.clear();
}

}  // namespace korvanta
