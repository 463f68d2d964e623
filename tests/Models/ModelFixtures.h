// Helpers of the model tests: the realistic replies, edits by JSON pointer, and a walk over every
// value of a reply with the key path a decoding failure would name.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ReadFile.h"
#include "korvanta/Models/Decoding.h"

namespace korvanta::modeltests {

// The decoder's two failure texts, as the model tests compare them.
inline const std::string kWrongFormat(kDecodingWrongFormatText);
inline const std::string kMissing(kDecodingMissingText);

// tests/Models/fixtures of the source tree (set by the build, so it holds however the compiler was
// handed the file's path).
std::filesystem::path fixturesFolder();

using korvanta::testing::readFile;

inline nlohmann::json loadFixture(const std::string& name) {
    auto bytes = readFile(fixturesFolder() / name);
    auto json = nlohmann::json::parse(bytes, nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << name << " is not JSON";
    return json;
}

// A copy of the reply with the value at the pointer replaced, or removed when value is empty.
inline nlohmann::json edited(nlohmann::json json, const std::string& pointer,
                             std::optional<nlohmann::json> value) {
    nlohmann::json::json_pointer at(pointer);
    if (value) {
        json[at] = *value;
    } else {
        json[at.parent_pointer()].erase(at.back());
    }
    return json;
}

// Runs the check on the reply with the value at the pointer replaced, then puts the value back.
template <typename Check>
void withReplaced(nlohmann::json& json, const nlohmann::json::json_pointer& pointer, nlohmann::json value,
                  Check&& check) {
    nlohmann::json& slot = json[pointer];
    nlohmann::json saved = std::exchange(slot, std::move(value));
    check(static_cast<const nlohmann::json&>(json));
    json[pointer] = std::move(saved);
}

struct JSONNode {
    nlohmann::json::json_pointer pointer;
    std::string path;  // as a decoding failure names it: "data.list[3].key"
    bool inList = false;
};

// Every value below the root, parents before children.
inline std::vector<JSONNode> allNodes(const nlohmann::json& root) {
    std::vector<JSONNode> nodes;
    std::function<void(const nlohmann::json&, const nlohmann::json::json_pointer&, const std::string&)> walk =
        [&](const nlohmann::json& value, const nlohmann::json::json_pointer& pointer,
            const std::string& path) {
            if (value.is_object()) {
                for (const auto& [key, child] : value.items()) {
                    std::string childPath = path.empty() ? key : path + "." + key;
                    nodes.push_back({pointer / key, childPath, false});
                    walk(child, pointer / key, childPath);
                }
            } else if (value.is_array()) {
                for (std::size_t i = 0; i < value.size(); ++i) {
                    std::string childPath = path + "[" + std::to_string(i) + "]";
                    nodes.push_back({pointer / i, childPath, true});
                    walk(value[i], pointer / i, childPath);
                }
            }
        };
    walk(root, nlohmann::json::json_pointer(), "");
    return nodes;
}

// A value of another JSON type than the given one, wrong for whatever field holds it.
inline nlohmann::json wrongTypeFor(const nlohmann::json& value) {
    if (value.is_string()) return 5;
    if (value.is_number()) return "5";
    if (value.is_array()) return nlohmann::json::object();
    return "x";
}

}  // namespace korvanta::modeltests
