// ImageReplies: merchant logos, the app-icon search and the icons it names, from the fixtures.
#include "gateway/ImageReplies.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "gateway/FileText.h"
#include "gateway/ScenarioDocuments.h"

namespace korvanta::gateway {

namespace {

namespace fs = std::filesystem;

// Both prefixes end in a slash, so what follows one in a path is the bare file name. iconBase also
// builds the links search() hands out, which brings them back to answerImageRequest().
constexpr std::string_view logoBase = "/ImgStore/Images/";
constexpr std::string_view iconBase = "/AppIcons/";

fs::path fixtures() { return fixturesFolder(); }

// Changes ASCII letters alone, whatever the locale; the bytes of a UTF-8 name pass through as they
// are.
char lowered(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// A name the way an app is searched for: lower case, without blanks.
std::string searchKey(std::string_view name) {
    // "Google Pay" and "googlepay" both become "googlepay". Only the space character is dropped; a
    // tab stays.
    std::string key;
    for (char c : name)
        if (c != ' ') key.push_back(lowered(c));
    return key;
}

// A single file name of a fixture folder: nothing that climbs out of it or names a folder.
bool isPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\\') == std::string_view::npos;
}

std::optional<Reply> picture(const fs::path& file) {
    // A picture that cannot be read (or is no regular file) is a missing one.
    std::string error;
    auto bytes = readFileText(file.string(), error);
    if (!bytes) return std::nullopt;
    Reply reply;
    const std::string extension = file.extension().string();
    // The type follows from the file's ending, not its bytes: whatever is not one of these two
    // goes out as PNG.
    reply.contentType = (extension == ".jpg" || extension == ".jpeg") ? "image/jpeg" : "image/png";
    reply.body = std::move(*bytes);
    return reply;
}

Reply notFound() {
    return Reply::json(R"({"code":404,"message":"NOT_FOUND","messageDesc":"No such picture"})", 404);
}

// -1 marks a character that is no hex digit, so decoded() can test both digits before it uses
// them.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = lowered(c);
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// A query value decoded as a form value: "%XX" escapes, "+" for a blank.
std::string decoded(std::string_view value) {
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '+') {
            // "%41" gives 4 * 16 + 1 = 65, "A". A "%" without two hex digits after it, as in "50%"
            // or "%4", is kept as it stands.
            out.push_back(' ');
        } else if (value[i] == '%' && i + 2 < value.size() && hexValue(value[i + 1]) >= 0 &&
                   hexValue(value[i + 2]) >= 0) {
            out.push_back(char(hexValue(value[i + 1]) * 16 + hexValue(value[i + 2])));
            i += 2;
        } else {
            out.push_back(value[i]);
        }
    }
    return out;
}

// The first pair with this name wins. Names are compared undecoded, and a name without "=" yields
// an empty string rather than none.
std::optional<std::string> queryValue(std::string_view query, std::string_view name) {
    while (!query.empty()) {
        const size_t end = query.find('&');
        const std::string_view pair = query.substr(0, end);
        const size_t equals = pair.find('=');
        if (pair.substr(0, equals) == name)
            return decoded(equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1));
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

Reply search(std::string_view query) {
    nlohmann::json results = nlohmann::json::array();
    const std::string term = queryValue(query, "term").value_or("");
    // With an error code the folder walk does not throw: a folder that cannot be opened gives an
    // empty result list.
    std::error_code ec;
    if (!searchKey(term).empty())
        for (fs::directory_iterator it(fixtures() / "AppIcons", ec), end; !ec && it != end;
             it.increment(ec)) {
            if (!it->is_regular_file(ec)) continue;
            if (searchKey(it->path().stem().string()) != searchKey(term)) continue;
            // trackName repeats the term as asked, not the file's spelling. Gateway's handler puts
            // the real origin in place of the marker.
            results.push_back(
                {{"trackName", term},
                 {"artworkUrl100", "{{origin}}" + std::string(iconBase) + it->path().filename().string()}});
            // One match is enough, so resultCount is 0 or 1.
            break;
        }
    return Reply::json(nlohmann::json{{"resultCount", results.size()}, {"results", results}}.dump());
}

}  // namespace

// None lets Gateway's handler go on to the payment pages, while a 404 settles the request here. A
// path under either picture folder therefore always gets a reply to a GET.
std::optional<Reply> answerImageRequest(std::string_view method, std::string_view path,
                                        std::string_view query) {
    if (method != "GET") return std::nullopt;
    if (path == "/search") return search(query);
    for (auto [base, folder] : {std::pair{logoBase, "ImgStore/Images"}, std::pair{iconBase, "AppIcons"}}) {
        if (!path.starts_with(base)) continue;
        const std::string_view name = path.substr(base.size());
        if (!isPlainFileName(name)) return notFound();
        auto found = picture(fixtures() / folder / name);
        return found ? *found : notFound();
    }
    return std::nullopt;
}

}  // namespace korvanta::gateway
