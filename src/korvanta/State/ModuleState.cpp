// ModuleState: the storage of the module-wide values and their resets.
#include "korvanta/State/ModuleState.h"

#include <mutex>
#include <utility>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"

namespace korvanta {

namespace {

// Kept in static storage and never destroyed (see kit/NoDestructor.h).
constinit kit::NoDestructor<std::optional<MerchantSettings>> gMerchantSettings;
// These hold what the header publishes as references. Apart from the record reached through
// oneClickCustomer, code outside reads them through const references and writes them through the
// setters below.
constinit kit::NoDestructor<std::optional<VerifyOneClickModel>> gOneClickCustomer;
constinit kit::NoDestructor<std::vector<std::string>> gUPIOptimFlags;
// Not constinit: clang does not take libstdc++'s std::string constructor as a constant one. Only
// its address is bound below, which is a constant either way.
kit::NoDestructor<std::string> gUPIGatewayId;
constinit kit::NoDestructor<std::optional<std::string>> gSelectedUPIAppScheme;
std::optional<bool> gUPICollectAllowed;
bool gUPIGatewayFromMobileVpaList = false;
constinit kit::NoDestructor<std::optional<KorvantaOrder>> gOrder;
// constinit makes the binding a constant initialisation, so the reference is already valid while
// other static objects are being constructed.
constinit std::optional<KorvantaOrder>& gCurrentOrder = *gOrder;
// Only setCurrentOrder() changes this, and only upwards. The guarded setters compare their
// caller's number with it before they write.
uint64_t gGeneration = 0;

struct BaseURLs {
    std::mutex mutex;
    std::string transaction, api, bhim;
};

// The static is built on the first call, and the language makes that construction happen once even
// when several threads arrive together.
BaseURLs& baseURLs() {
    static kit::NoDestructor<BaseURLs> urls;  // never destroyed: see kit/NoDestructor.h
    return *urls;
}

}  // namespace

constinit std::optional<MerchantSettings>& currentMerchantSettings = *gMerchantSettings;
constinit std::optional<VerifyOneClickModel>& oneClickCustomer = *gOneClickCustomer;

constinit const std::vector<std::string>& upiOptimFlags = *gUPIOptimFlags;
constinit const std::optional<bool>& upiCollectAllowed = gUPICollectAllowed;
constinit const std::string& upiGatewayId = *gUPIGatewayId;
constinit const bool& upiGatewayFromMobileVpaList = gUPIGatewayFromMobileVpaList;
constinit const std::optional<std::string>& selectedUPIAppScheme = *gSelectedUPIAppScheme;

const std::optional<KorvantaOrder>& currentOrder() { return gCurrentOrder; }

// From the increment on, writes naming an earlier generation are refused. With a first order at
// generation 1 and a second at 2, a late setMerchantSettings(1, ...) returns false and leaves the
// second checkout's settings alone.
void setCurrentOrder(KorvantaOrder order) {
    gCurrentOrder = std::move(order);
    ++gGeneration;
}

void clearCurrentOrder() { gCurrentOrder.reset(); }

uint64_t checkoutGeneration() { return gGeneration; }

bool setMerchantSettings(uint64_t generation, std::optional<MerchantSettings> settings) {
    if (generation != gGeneration) return false;
    currentMerchantSettings = std::move(settings);
    return true;
}

// The && keeps the dereference from running without settings. An absent field is compared as "",
// so it gives false; "y" gives true and "yes" gives false.
bool merchantSettingIsY(const std::optional<std::string> MerchantSettings::*field) {
    return currentMerchantSettings &&
           kit::uppercased(((*currentMerchantSettings).*field).value_or("")) == "Y";
}

bool setUPIOptimFlags(uint64_t generation, std::vector<std::string> flags) {
    if (generation != gGeneration) return false;
    *gUPIOptimFlags = std::move(flags);
    return true;
}

bool setUPICollectAllowed(uint64_t generation, std::optional<bool> allowed) {
    if (generation != gGeneration) return false;
    gUPICollectAllowed = allowed;
    return true;
}

bool setUPIGateway(uint64_t generation, std::string gatewayId, bool fromMobileVpaList) {
    if (generation != gGeneration) return false;
    *gUPIGatewayId = std::move(gatewayId);
    gUPIGatewayFromMobileVpaList = fromMobileVpaList;
    return true;
}

bool setSelectedUPIAppScheme(uint64_t generation, std::optional<std::string> scheme) {
    if (generation != gGeneration) return false;
    *gSelectedUPIAppScheme = std::move(scheme);
    return true;
}

// The reply is tested for presence before succeeded() is called on it. False covers both a
// replaced checkout and an unsuccessful reply, so a caller can't tell the two apart from the
// result.
bool keepOneClickCustomer(uint64_t generation, std::optional<VerifyOneClickModel> reply) {
    if (generation != gGeneration || !reply || !reply->succeeded()) return false;
    oneClickCustomer = std::move(reply);
    return true;
}

bool clearOneClickCustomer(uint64_t generation) {
    if (generation != gGeneration) return false;
    oneClickCustomer.reset();
    return true;
}

// The generation stays as it is, so a second call with the same number returns true again and only
// resets values that are already empty.
bool endCheckoutState(uint64_t generation) {
    if (generation != gGeneration) return false;
    clearCurrentOrder();
    currentMerchantSettings.reset();
    oneClickCustomer.reset();
    return true;
}

// Returned by value: the copy is made while the lock is held, whereas a reference could be read
// during a later setBaseURLs().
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

// One lock spans the three assignments, so no reader sees a half-written string. The origin is
// joined as given; one that ends in "/" would yield "//transaction".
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
    // The containers are emptied in place, so the public references bound to them stay valid.
    gUPIOptimFlags->clear();
    gUPICollectAllowed.reset();
    gUPIGatewayId->clear();
    gUPIGatewayFromMobileVpaList = false;
    gSelectedUPIAppScheme->reset();
    // The lock is taken only here because the values above belong to the main queue, while the
    // addresses may be read from other threads.
    std::lock_guard lock(baseURLs().mutex);
    baseURLs().transaction.clear();
    baseURLs().api.clear();
    baseURLs().bhim.clear();
}

}  // namespace korvanta
