// BoundedJSON: a scan of the nesting depth ahead of nlohmann's parser.
#include "kit/BoundedJSON.h"

#include <nlohmann/json.hpp>

namespace korvanta::kit {

namespace {

// Counts brackets outside strings. For valid JSON this is its nesting depth; for anything else the
// parser refuses the text anyway, so the count only has to be right for documents that parse.
bool nestsDeeperThan(std::string_view text, size_t maxDepth) {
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
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

}  // namespace

nlohmann::json parseBoundedJSON(std::string_view text, size_t maxBytes, size_t maxDepth) {
    if (text.size() > maxBytes || nestsDeeperThan(text, maxDepth))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return nlohmann::json::parse(text, nullptr, false);
}

bool isNestedDeeperThan(const nlohmann::json& value, size_t maxDepth) {
    if (!value.is_structured()) return false;
    if (maxDepth == 0) return true;
    for (const auto& member : value)
        if (isNestedDeeperThan(member, maxDepth - 1)) return true;
    return false;
}

}  // namespace korvanta::kit
