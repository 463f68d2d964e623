// JSONFile: the JSON document of a file the demo is given (its order), or a message that says what
// is wrong with it: no regular file, unreadable, or where its text stops being JSON.
#pragma once

#include <cstddef>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta::host {

// Within the limits of a gateway reply (8 MB, 64 levels of nesting). None, with the reason in `error`
// (naming `path`, as gateway::readFileText() does), when the file cannot be read or its text is not such a
// document.
std::optional<nlohmann::json> readJSONFile(const std::string& path, std::string& error);

// "line L, column C" (both from 1, columns in bytes) of the byte at `offset` of `text`; an offset
// at or past the end names the place after the last byte.
std::string textPosition(std::string_view text, size_t offset);

}  // namespace korvanta::host
