// Scenario: fixture loading, the scenario document and reply selection.
#include "gateway/Scenario.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <system_error>

#include "gateway/FileText.h"
#include "gateway/ScenarioDocuments.h"

namespace korvanta::gateway {

namespace {

using nlohmann::json;

// Reads one reply object; every key is checked, unknown keys included, so that a typo in a scenario
// fails loudly instead of being ignored.
std::optional<Reply> parseReply(const json& value, const std::string& where, std::string* error) {
    // Fills the caller's string, when there is one, and yields no reply, so each check below is a
    // single return. The prefix `where` is the path, or the path with an index, as in "/a[1]: a
    // reply must be an object".
    auto fail = [&](const std::string& why) -> std::optional<Reply> {
        if (error) *error = where + ": " + why;
        return std::nullopt;
    };
    if (!value.is_object()) return fail("a reply must be an object");
    Reply reply;
    for (const auto& [key, item] : value.items()) {
        if (key == "status") {
            if (!item.is_number_integer()) return fail("\"status\" must be an integer");
            // Read in the wide type and narrowed only after the range check: 4294967496 would
            // otherwise turn into 200 where an int has 32 bits.
            const auto status = item.get<long long>();
            if (status < 100 || status > 599) return fail("\"status\" must lie between 100 and 599");
            reply.status = int(status);
        } else if (key == "contentType") {
            if (!item.is_string()) return fail("\"contentType\" must be a string");
            reply.contentType = item.get<std::string>();
        } else if (key == "body") {
            // A string is sent as it stands; any other JSON value is sent as its JSON text.
            reply.body = item.is_string() ? item.get<std::string>() : item.dump();
        } else if (key == "headers") {
            if (!item.is_object()) return fail("\"headers\" must be an object of strings");
            for (const auto& [name, header] : item.items()) {
                if (!header.is_string()) return fail("header \"" + name + "\" must be a string");
                // Items come in the order of nlohmann's default object, sorted by name, not in the
                // order the document wrote them.
                reply.headers.emplace_back(name, header.get<std::string>());
            }
        } else if (key == "delay") {
            if (!item.is_number() || item.get<double>() < 0)
                return fail("\"delay\" must be a number of seconds");
            reply.delaySeconds = item.get<double>();
        } else if (key == "bytesPerSecond") {
            // 0 is refused here although it is the member's default: a document asks for the whole
            // body at once by leaving the key out.
            if (!item.is_number() || !(item.get<double>() > 0))
                return fail("\"bytesPerSecond\" must be a number above 0");
            reply.bytesPerSecond = item.get<double>();
        } else if (key == "delivery") {
            // A value that is no string matches none of the modes, so it ends in the same error as
            // a misspelt mode.
            const std::string mode = item.is_string() ? item.get<std::string>() : "";
            if (mode == "complete")
                reply.delivery = Reply::Delivery::complete;
            else if (mode == "truncated")
                reply.delivery = Reply::Delivery::truncated;
            else if (mode == "dropped")
                reply.delivery = Reply::Delivery::dropped;
            else if (mode == "endless")
                reply.delivery = Reply::Delivery::endless;
            else
                return fail("\"delivery\" must be \"complete\", \"truncated\", \"dropped\" or \"endless\"");
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    // Keys left out keep the defaults of Reply, so an empty object is a valid reply: status 200,
    // JSON type, no body, sent at once.
    return reply;
}

// Where the text stops being JSON, as " at line L, column C: WHAT" (both from 1, columns in bytes).
std::string syntaxErrorPlace(std::string_view text) {
    // apply() parses without exceptions and so has no position to report. The failed text is
    // parsed again here, this time throwing, just to learn where it broke.
    try {
        [[maybe_unused]] const json parsed = json::parse(text);
    } catch (const json::parse_error& fault) {
        // fault.byte is one past the byte that failed.
        const auto before = text.substr(0, std::min(text.size(), fault.byte > 0 ? fault.byte - 1 : 0));
        const auto lineStart = before.rfind('\n');
        // Counts from the last line break before the failing byte. For "{", a line break and "x",
        // fault.byte is 3: `before` holds 2 bytes, the line starts at 2, so the column is 2 - 2 +
        // 1 = 1 and the line is 2.
        const auto column = before.size() - (lineStart == std::string_view::npos ? 0 : lineStart + 1) + 1;
        const auto line = 1 + std::count(before.begin(), before.end(), '\n');
        // what(): "[json.exception.parse_error.101] parse error at line 3, column 1: syntax error ...".
        const std::string_view what = fault.what();
        // Keeps the library's message from its first ": " on, which drops its prefix and its own
        // line and column, as both are already given here.
        const auto reason = what.find(": ");
        return " at line " + std::to_string(line) + ", column " + std::to_string(column) +
               (reason == std::string_view::npos ? "" : std::string(what.substr(reason)));
    } catch (const json::exception&) {
    }
    return "";
}

}  // namespace

// The content type is not set because the default of Reply is already JSON. The body is not
// checked to be JSON.
Reply Reply::json(std::string body, int status) {
    Reply reply;
    reply.status = status;
    reply.body = std::move(body);
    return reply;
}

Reply Reply::html(std::string body, int status) {
    Reply reply;
    reply.status = status;
    reply.contentType = "text/html; charset=utf-8";
    reply.body = std::move(body);
    return reply;
}

Reply Reply::dropped() {
    Reply reply;
    reply.delivery = Delivery::dropped;
    return reply;
}

// Works on a copy, like the modifiers below, so calls can be chained and a shared reply stays as
// it was. Delay and rate add up with this, but truncated(), endless() and dropped() share the one
// `delivery` field: the last one set wins.
Reply Reply::truncated() const {
    Reply reply = *this;
    reply.delivery = Delivery::truncated;
    return reply;
}

Reply Reply::delayed(double seconds) const {
    Reply reply = *this;
    reply.delaySeconds = seconds;
    return reply;
}

Reply Reply::endless() const {
    Reply reply = *this;
    reply.delivery = Delivery::endless;
    return reply;
}

Reply Reply::trickled(double rate) const {
    Reply reply = *this;
    reply.bytesPerSecond = rate;
    return reply;
}

Scenario Scenario::standard() { return fromDirectory(fixturesFolder()); }

Scenario Scenario::fromDirectory(const std::filesystem::path& directory) {
    Scenario scenario;
    std::error_code ec;
    std::filesystem::recursive_directory_iterator it(directory, ec), end;
    if (ec) {
        scenario.problems_.push_back(directory.string() + ": " + ec.message());
        return scenario;
    }
    for (; it != end; it.increment(ec)) {
        if (ec) {
            scenario.problems_.push_back(directory.string() + ": " + ec.message());
            break;
        }
        if (!it->is_regular_file()) continue;
        const auto& file = it->path();
        const auto extension = file.extension().string();
        // Files of other types are passed over without a problem being noted.
        if (extension != ".json" && extension != ".html") continue;
        std::string error;
        auto text = readFileText(file.string(), error);
        if (!text) {
            // A bad file is noted and the walk goes on, so one load can report several of them.
            scenario.problems_.push_back(error);
            continue;
        }
        // Only checks the syntax; the text itself is kept and becomes the body unchanged, spacing
        // included.
        if (extension == ".json" && !json::accept(*text)) {
            scenario.problems_.push_back(file.string() + ": not valid JSON");
            continue;
        }
        // The iterator's paths start with `directory`: no need to resolve links to cut it off.
        auto relative = file.lexically_relative(directory).replace_extension();
        const std::string path = "/" + relative.generic_string();
        scenario.setDefault(
            path, extension == ".json" ? Reply::json(std::move(*text)) : Reply::html(std::move(*text)));
        // Must follow setDefault(), which clears this flag. Set earlier, it would be lost and
        // hasOwnReply() would take every fixture for a laid-over reply.
        scenario.routes_[path].fallbackIsFixture = true;
    }
    return scenario;
}

bool Scenario::apply(std::string_view document, std::string* error, const std::vector<std::string>* served) {
    const json root = json::parse(document, nullptr, false);
    if (root.is_discarded()) {
        if (error) *error = "the scenario is not valid JSON" + syntaxErrorPlace(document);
        return false;
    }
    if (!root.is_object()) {
        if (error) *error = "the scenario must be an object of paths";
        return false;
    }
    // Everything is collected here first and routes_ is touched only after the whole document has
    // passed. An error in the last path therefore leaves no trace of the earlier ones.
    std::vector<std::pair<std::string, Reply>> defaults, queued;
    std::optional<PaymentPageSettings> pages;
    for (const auto& [path, value] : root.items()) {
        // Comes before the check for a leading "/", which this key would fail.
        if (path == "paymentPages") {
            // Starts from fresh settings, not from the present ones, so the document's section
            // replaces paymentPages_ as a whole.
            pages.emplace();
            if (!PaymentPageSettings::fromJSON(value.dump(), *pages, error)) return false;
            continue;
        }
        if (path.empty() || path[0] != '/') {
            if (error) *error = "\"" + path + "\": a path must begin with \"/\"";
            return false;
        }
        if (served && std::find(served->begin(), served->end(), path) == served->end()) {
            if (error) *error = "\"" + path + "\": the local gateway serves no such path";
            return false;
        }
        if (value.is_array()) {
            // An empty array is accepted and queues nothing; it does not clear replies queued
            // before.
            for (size_t i = 0; i < value.size(); ++i) {
                auto reply = parseReply(value[i], path + "[" + std::to_string(i) + "]", error);
                if (!reply) return false;
                queued.emplace_back(path, std::move(*reply));
            }
        } else {
            auto reply = parseReply(value, path, error);
            if (!reply) return false;
            defaults.emplace_back(path, std::move(*reply));
        }
    }
    for (auto& [path, reply] : defaults) setDefault(path, std::move(reply));
    // New replies go behind those still waiting from earlier calls, while a new default replaces
    // the old one.
    for (auto& [path, reply] : queued) enqueue(path, std::move(reply));
    if (pages) paymentPages_ = std::move(*pages);
    return true;
}

bool Scenario::applyFile(const std::filesystem::path& file, std::string* error,
                         const std::vector<std::string>* served) {
    std::string why;
    auto text = readFileText(file.string(), why);
    if (!text) {
        if (error) *error = why;
        return false;
    }
    return apply(*text, error, served);
}

void Scenario::setDefault(std::string path, Reply reply) {
    // Creates the route when the path is new. Its queue is left alone, so replies already waiting
    // still go out before the new default.
    auto& route = routes_[std::move(path)];
    route.fallback = std::move(reply);
    route.fallbackIsFixture = false;
}

void Scenario::enqueue(std::string path, Reply reply) {
    routes_[std::move(path)].queued.push_back(std::move(reply));
}

bool Scenario::hasOwnReply(const std::string& path) const {
    auto it = routes_.find(path);
    if (it == routes_.end()) return false;
    const auto& route = it->second;
    // The answer can change as requests come in: over a fixture with one queued reply it is true
    // until take() removes that reply, then false.
    return !route.queued.empty() || (route.fallback && !route.fallbackIsFixture);
}

std::optional<Reply> Scenario::take(const std::string& path) {
    auto it = routes_.find(path);
    if (it == routes_.end()) return std::nullopt;
    auto& route = it->second;
    // A queued reply is used up, the default is copied and stays. With A and B queued over the
    // default D, four requests get A, B, D, D.
    if (!route.queued.empty()) {
        Reply reply = std::move(route.queued.front());
        route.queued.pop_front();
        return reply;
    }
    // Empty for a path that only ever had queued replies, once they are spent.
    return route.fallback;
}

const Reply* Scenario::defaultReply(const std::string& path) const {
    auto it = routes_.find(path);
    // Points into routes_, so it must not outlive this scenario, and a later setDefault() for the
    // path changes what it shows.
    return it != routes_.end() && it->second.fallback ? &*it->second.fallback : nullptr;
}

std::vector<std::string> Scenario::paths() const {
    std::vector<std::string> result;
    for (const auto& [path, route] : routes_) result.push_back(path);
    return result;
}

}  // namespace korvanta::gateway
