// Fuzz target: any bytes read by the bounded parser give the document the former way gives (a count
// of brackets outside strings, then nlohmann's own parser), bit for bit, or both are refused; at the
// default limits, a small depth that deep inputs cross and one past the reader's own recursion.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "../tests/kit/SameJSON.h"
#include "kit/BoundedJSON.h"

namespace {

using nlohmann::json;

bool bracketsDeeperThan(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using korvanta::kit::parseBoundedJSON;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const json reference = json::parse(text, nullptr, false);
    const json discarded(json::value_t::discarded);

    for (size_t depth : {korvanta::kit::maximumJSONDepth, size % 6, size_t(1000)}) {
        const json& expected = bracketsDeeperThan(text, depth) ? discarded : reference;
        const json parsed = parseBoundedJSON(text, korvanta::kit::maximumJSONBytes, depth);
        if (!korvanta::testing::sameJSON(parsed, expected)) __builtin_trap();
    }
    if (size > 0 && !parseBoundedJSON(text, size - 1).is_discarded()) __builtin_trap();
    return 0;
}
