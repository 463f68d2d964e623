// ScenarioDocuments: where the shipped scenario documents are (set by the build).
#include "gateway/ScenarioDocuments.h"

#include <string>

namespace korvanta::gateway {

std::filesystem::path scenarioDocument(std::string_view name) {
    return std::filesystem::path(KORVANTA_GATEWAY_SCENARIOS) / (std::string(name) + ".json");
}

}  // namespace korvanta::gateway
