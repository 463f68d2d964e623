// The payment-option rows' titles: the gateway's option descriptions, upper-cased, are keys of every
// shipped string table, so that no row shows a raw key in any language.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <string>

#include "gateway/ScenarioDocuments.h"
#include "kit/Bundle.h"
#include "kit/Strings.h"

namespace korvanta {
namespace {

namespace fs = std::filesystem;

void collectDescriptions(const nlohmann::json& value, std::set<std::string>& into) {
    if (value.is_object()) {
        for (const auto& [key, item] : value.items()) {
            if (key == "payOptUIDesc" && item.is_string())
                into.insert(kit::uppercased(item.get<std::string>()));
            collectDescriptions(item, into);
        }
    } else if (value.is_array()) {
        for (const auto& item : value) collectDescriptions(item, into);
    }
}

// Every option description of the local gateway's fixtures and scenario documents, as row keys.
std::set<std::string> gatewayDescriptions() {
    const fs::path gateway =
        gateway::scenarioDocument("charge/coupon").parent_path().parent_path().parent_path();
    std::set<std::string> keys;
    for (const char* folder : {"fixtures", "scenarios"})
        for (const auto& entry : fs::recursive_directory_iterator(gateway / folder)) {
            if (entry.path().extension() != ".json") continue;
            std::ifstream file(entry.path());
            collectDescriptions(nlohmann::json::parse(file, nullptr, false), keys);
        }
    return keys;
}

TEST(OptionTitleStringsTest, EveryGatewayOptionDescriptionHasAKeyInEveryLanguage) {
    std::set<std::string> keys = gatewayDescriptions();
    // The modes whose rows showed their raw keys; Bharat QR's description is in no fixture.
    for (const char* named : {"PAY LATER", "NEFT/RTGS", "BHARAT QR"}) keys.insert(named);
    ASSERT_GT(keys.size(), 3u) << "no descriptions found in the gateway's documents";

    auto main = kit::Bundle::main();
    for (const char* code : {"en", "hi", "mr", "bn", "gu", "ta", "te", "kn"}) {
        auto folder = main->pathForResource(code, "lproj");
        ASSERT_TRUE(folder) << code;
        auto table = kit::Bundle::atPath(*folder)->stringsTable("Localizable");
        ASSERT_TRUE(table.ok()) << code;
        for (const auto& key : keys) EXPECT_TRUE((*table)->count(key)) << code << " lacks \"" << key << "\"";
    }
}

}  // namespace
}  // namespace korvanta
