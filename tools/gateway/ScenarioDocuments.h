// ScenarioDocuments: the scenario documents shipped with the local gateway (tools/gateway/scenarios),
// ready-made variations of its replies for tests and the demo.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvanta::gateway {

// The document of that name: "charge/coupon" is scenarios/charge/coupon.json of the source tree.
std::filesystem::path scenarioDocument(std::string_view name);

}  // namespace korvanta::gateway
