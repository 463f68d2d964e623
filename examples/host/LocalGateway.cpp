/*
 * Opens the gateway's shared module once per process, finds its C entry point by name and passes
 * the gateway it makes to the caller as a unique_ptr.
 */
#include "LocalGateway.h"

#include <dlfcn.h>

namespace korvanta::host {

std::unique_ptr<LocalGateway> makeLocalGateway(std::string& error) {
    // Never closed: the gateway's code and its threads' code are in it.
    static void* const module = dlopen(KORVANTA_GATEWAY_MODULE, RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        // The open is tried just once, so after a failure a later call may find no pending
        // dlerror(); the module's path then stands in.
        const char* reason = dlerror();
        error = "cannot open its module: " + std::string(reason ? reason : KORVANTA_GATEWAY_MODULE);
        return nullptr;
    }
    auto make = reinterpret_cast<decltype(&korvanta_demo_make_local_gateway)>(
        dlsym(module, "korvanta_demo_make_local_gateway"));
    if (!make) {
        error = std::string("no entry point in its module ") + KORVANTA_GATEWAY_MODULE;
        return nullptr;
    }
    return std::unique_ptr<LocalGateway>(make());
}

}  // namespace korvanta::host
