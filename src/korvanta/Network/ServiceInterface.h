// ServiceInterface: the one shared object whose handlers read the gateway's replies, one handler
// per operation.
#pragma once

#include <memory>

namespace korvanta {

// Stateless; the handlers complete on the thread they are called on.
class ServiceInterface {
  public:
    // Created once, on first use, from any thread.
    static const std::shared_ptr<ServiceInterface>& shared();

    ServiceInterface() = default;
    ServiceInterface(const ServiceInterface&) = delete;
    ServiceInterface& operator=(const ServiceInterface&) = delete;
};

}  // namespace korvanta
