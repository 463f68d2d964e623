// ScenarioDocuments: where the shipped scenario documents and fixtures are (set by the build).
#include "gateway/ScenarioDocuments.h"

#include <string>
#include <system_error>

namespace korvanta::gateway {

// Turns build-time folders into paths: a document's name is joined to one of them, while the
// fixtures are first looked for beside the running program.
std::filesystem::path scenarioDocument(std::string_view name) {
    return std::filesystem::path(KORVANTA_GATEWAY_SCENARIOS) / (std::string(name) + ".json");
}

const std::filesystem::path& fixturesFolder() {
    // Worked out on the first call and kept, so the returned reference stays valid.
    static const std::filesystem::path folder = [] {
        std::error_code ec;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", ec);
        if (!ec) {
            // A program in /usr/bin gives /usr/share/korvanta-checkout/gateway/fixtures.
            auto installed =
                (program.parent_path() / "../share/korvanta-checkout/gateway/fixtures").lexically_normal();
            if (std::filesystem::is_directory(installed, ec)) return installed;
        }
        return std::filesystem::path(KORVANTA_GATEWAY_FIXTURES);
    }();
    return folder;
}

}  // namespace korvanta::gateway
