// Bytes: the platform layer's byte buffer (file contents, stored data, request bodies).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvanta::kit {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string textOf(const Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace korvanta::kit
