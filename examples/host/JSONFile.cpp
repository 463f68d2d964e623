// JSONFile: reading a JSON file without exceptions escaping, and placing a syntax error in its text.
#include "JSONFile.h"

#include <algorithm>

#include "gateway/FileText.h"

namespace korvanta::host {

namespace {

// The nesting limit of a gateway reply: a document nested deeper would crash whatever copies it.
// Arrays and objects inside one another: "[]" and "{}" nest one level deep.
constexpr int maximumJSONFileDepth = 64;

// `text` as JSON, or a discarded value when it is not JSON or nests deeper than the limit. Nothing
// past the limit is kept, so nothing deeper is built; the parser itself does not recurse.
nlohmann::json parseWithinDepth(const std::string& text) {
    bool tooDeep = false;
    nlohmann::json document = nlohmann::json::parse(
        text,
        [&tooDeep](int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
            // A container's start is told the depth of the one holding it: 0 at the top.
            const bool opens = event == nlohmann::json::parse_event_t::object_start ||
                               event == nlohmann::json::parse_event_t::array_start;
            if (opens && depth >= maximumJSONFileDepth) tooDeep = true;
            return !tooDeep;
        },
        false);
    return tooDeep ? nlohmann::json(nlohmann::json::value_t::discarded) : document;
}

}  // namespace

std::string textPosition(std::string_view text, size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const size_t line = 1 + size_t(std::count(before.begin(), before.end(), '\n'));
    const size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

std::optional<nlohmann::json> readJSONFile(const std::string& path, std::string& error) {
    auto text = gateway::readFileText(path, error);
    if (!text) return std::nullopt;
    nlohmann::json document = parseWithinDepth(*text);
    if (!document.is_discarded()) return document;
    // Read again for the place of the fault; the callback keeps no value, so nothing deep is built.
    try {
        [[maybe_unused]] const auto nothing = nlohmann::json::parse(
            *text, [](int, nlohmann::json::parse_event_t, nlohmann::json&) { return false; }, true);
    } catch (const nlohmann::json::parse_error& fault) {
        // what(): "[json.exception.parse_error.101] parse error at line 3, column 1: syntax error ...".
        const std::string_view what = fault.what();
        const size_t reason = what.find(": ");
        error = path + ": not JSON at " + textPosition(*text, fault.byte > 0 ? fault.byte - 1 : 0) +
                (reason == std::string_view::npos ? "" : std::string(what.substr(reason)));
        return std::nullopt;
    }
    error =
        path + " nests arrays and objects deeper than " + std::to_string(maximumJSONFileDepth) + " levels";
    return std::nullopt;
}

}  // namespace korvanta::host
