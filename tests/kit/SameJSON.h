// sameJSON: whether two documents are the same value, types and bits included. nlohmann's == counts
// 1, 1u and 1.0 as equal, 0.0 as -0.0, and a discarded value as unequal to everything, itself too.
#pragma once

#include <bit>
#include <cstdint>
#include <nlohmann/json.hpp>

namespace korvanta::testing {

inline bool sameJSON(const nlohmann::json& a, const nlohmann::json& b) {
    using nlohmann::json;
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::object: {
            const auto& x = a.get_ref<const json::object_t&>();
            const auto& y = b.get_ref<const json::object_t&>();
            if (x.size() != y.size()) return false;
            for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
                if (i->first != j->first || !sameJSON(i->second, j->second)) return false;
            return true;
        }
        case json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!sameJSON(a[i], b[i])) return false;
            return true;
        }
        case json::value_t::number_float:
            return std::bit_cast<uint64_t>(a.get<double>()) == std::bit_cast<uint64_t>(b.get<double>());
        case json::value_t::discarded:
            return true;
        default:
            return a == b;
    }
}

}  // namespace korvanta::testing
