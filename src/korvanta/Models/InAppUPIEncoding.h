// InAppUPIEncoding: writing the kept in-app UPI records as JSON: an absent field is left out, never
// written as null. Brings in nlohmann/json.hpp: include it from model sources only.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta {

template <typename T>
void putIfPresent(nlohmann::json& object, std::string_view key, const std::optional<T>& value) {
    if (value) object[std::string(key)] = *value;
}

// The value written out; absent when it holds text that is not UTF-8.
inline std::optional<std::string> writtenJSON(const nlohmann::json& value) {
    try {
        return value.dump();
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace korvanta
