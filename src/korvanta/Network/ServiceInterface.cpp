// ServiceInterface: the shared instance.
#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {

const std::shared_ptr<ServiceInterface>& ServiceInterface::shared() {
    static const std::shared_ptr<ServiceInterface> instance = std::make_shared<ServiceInterface>();
    return instance;
}

}  // namespace korvanta
