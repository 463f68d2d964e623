// Where the model tests find their fixture replies.
#include "Models/ModelFixtures.h"

namespace korvanta::modeltests {

std::filesystem::path fixturesFolder() { return std::filesystem::path(KORVANTA_MODEL_FIXTURES_DIR); }

}  // namespace korvanta::modeltests
