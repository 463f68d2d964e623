// BoundedJSON: reading JSON that comes from outside (gateway replies, stored values, order files)
// within limits, so that a hostile document can neither exhaust memory nor nest deep enough to
// overflow the stack of the recursive code that later copies, compares or writes the value.
#pragma once

#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>

namespace korvanta::kit {

inline constexpr size_t maximumJSONBytes = size_t{8} * 1024 * 1024;
// Arrays and objects inside one another; a scalar has depth 0, "[]" and "{}" depth 1.
inline constexpr size_t maximumJSONDepth = 64;

// `text` parsed as JSON; a discarded value (is_discarded()) when it is not JSON, is longer than
// `maxBytes`, or nests arrays and objects deeper than `maxDepth`. Never throws; the depth is checked
// as the text is read, so nothing deeper than the limit is ever built or recursed into. Accepts and
// builds exactly what nlohmann::json::parse(text, nullptr, false) does within those limits.
nlohmann::json parseBoundedJSON(std::string_view text, size_t maxBytes = maximumJSONBytes,
                                size_t maxDepth = maximumJSONDepth);

// Overwrites every string of `value` (a reply that held a secret) and leaves it empty; the keys stay.
void wipeStrings(nlohmann::json& value);

// `value` as value.dump(indent) writes it (indent above 0: pretty, else compact), followed by
// `ending`. dump() grows its text as it goes and lets each smaller buffer go as it is; here every
// buffer left on the way is overwritten first, so a document holding a secret leaves no copy of it
// behind. The caller wipes the text once used. Throws as dump() does (text that is not UTF-8).
std::string dumpWithoutCopies(const nlohmann::json& value, int indent = -1, std::string_view ending = {});

// Whether `value` nests arrays and objects deeper than `maxDepth`. Looks no deeper than one level
// past the limit, so it is safe on any value.
bool isNestedDeeperThan(const nlohmann::json& value, size_t maxDepth = maximumJSONDepth);

}  // namespace korvanta::kit
