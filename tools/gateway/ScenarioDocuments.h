// ScenarioDocuments: the scenario documents shipped with the local gateway (tools/gateway/scenarios),
// ready-made variations of its replies for tests and the demo, and where its fixtures are.
#pragma once

#include <filesystem>
#include <string_view>

namespace korvanta::gateway {

// The document of that name: "charge/coupon" is scenarios/charge/coupon.json of the source tree.
std::filesystem::path scenarioDocument(std::string_view name);

// The folder of the replies every operation answers with unless a scenario says otherwise: beside
// an installed gateway program (PREFIX/share/korvanta-checkout/gateway/fixtures), else the source
// tree's.
const std::filesystem::path& fixturesFolder();

}  // namespace korvanta::gateway
