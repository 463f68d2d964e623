// WebURL: reference resolution after RFC 3986 section 5, with the browser's clean-up of what a page
// writes into an attribute.
#include "kit/web/WebURL.h"

#include <cstdio>

namespace korvanta::kit::web {

namespace {

// Takes addresses apart, joins references to a base address, and encodes and decodes form text,
// treating only ASCII letters and digits specially. schemeLength decides whether a text is
// absolute. parseURL builds on it and on splitRest, while resolveURL runs the same splitter over
// base and reference, merges the two and writes the result with serialize. isFetchAllowed reads
// the parsed scheme and host and leaves the loopback test to isLoopbackHost. No state is shared
// between calls, and input that does not parse gives an empty optional, an empty string or false.
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = lower(c);
    return out;
}

// The length of a valid scheme at the start of `text` (without the colon), or 0.
size_t schemeLength(std::string_view text) {
    // A scheme must start with a letter, so "//host/x", "/x" and "?q" count as relative at once.
    if (text.empty() || !isAlpha(text[0])) return 0;
    for (size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ':') return i;
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return 0;
    }
    // No colon was met: "index.html" consists of scheme characters throughout, yet it is a
    // relative path.
    return 0;
}

// Splits what follows the scheme (or a whole relative reference).
void splitRest(std::string_view rest, URLParts& parts) {
    if (rest.substr(0, 2) == "//") {
        rest.remove_prefix(2);
        const size_t end = rest.find_first_of("/?#");
        // With no delimiter `end` is npos and substr takes all that is left, so "//host" gives the
        // authority "host" and an empty path.
        parts.authority = std::string(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    // The fragment has to come off before the query is looked for, since a "?" after "#" belongs
    // to the fragment: "p#a?b" is path "p" and fragment "a?b", with no query.
    const size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        parts.fragment = std::string(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    const size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        parts.query = std::string(rest.substr(question + 1));
        rest = rest.substr(0, question);
    }
    parts.path = std::string(rest);
}

// Moves `in` to `output` one segment at a time, each with its leading slash, and lets ".." take
// the last one back. "/a/b/../c" builds "/a/b", drops "/b" at "/../c" and ends as "/a/c".
std::string removeDotSegments(std::string_view input) {
    std::string output;
    std::string in(input);
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) {
            in.erase(0, 3);
        } else if (in.rfind("./", 0) == 0) {
            in.erase(0, 2);
        } else if (in.rfind("/./", 0) == 0) {
            in.replace(0, 3, "/");
        } else if (in == "/.") {
            in = "/";
        } else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            const size_t slash = output.rfind('/');
            // With nothing left to take back the output just stays empty, so surplus ".." cannot
            // climb above the root: "/../x" gives "/x".
            output.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") {
            in.clear();
        } else {
            const size_t next = in.find('/', in[0] == '/' ? 1 : 0);
            output += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return output;
}

// What a browser does with an attribute value before reading it as an address.
std::string cleaned(std::string_view text) {
    // Bytes are compared as unsigned, because UTF-8 bytes from 0x80 up would be negative in a
    // signed char and be trimmed as control characters. Spaces inside the text stay; tabs and line
    // breaks go everywhere.
    size_t begin = 0, end = text.size();
    while (begin < end && static_cast<unsigned char>(text[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= 0x20) --end;
    std::string out;
    out.reserve(end - begin);
    for (size_t i = begin; i < end; ++i)
        if (text[i] != '\t' && text[i] != '\n' && text[i] != '\r') out += text[i];
    return out;
}

bool isLoopbackHost(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    // 127.0.0.0/8 in dotted decimal.
    int parts = 0;
    size_t start = 0;
    for (;;) {
        const size_t dot = host.find('.', start);
        const std::string part =
            host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        // One to three digits per part, checked before the conversion, mean that std::stoi cannot
        // throw for an empty, non-numeric or oversized part.
        if (part.empty() || part.size() > 3) return false;
        for (char c : part)
            if (!isDigit(c)) return false;
        const int value = std::stoi(part);
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

}  // namespace

std::string URLParts::host() const {
    if (!authority) return {};
    std::string_view hostPort = *authority;
    if (const size_t at = hostPort.rfind('@'); at != std::string_view::npos) hostPort.remove_prefix(at + 1);
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        return close == std::string_view::npos ? std::string() : lowerASCII(hostPort.substr(0, close + 1));
    }
    return lowerASCII(hostPort.substr(0, hostPort.find(':')));
}

std::optional<int> URLParts::port() const {
    if (!authority) return std::nullopt;
    std::string_view hostPort = *authority;
    if (const size_t at = hostPort.rfind('@'); at != std::string_view::npos) hostPort.remove_prefix(at + 1);
    size_t colon = std::string_view::npos;
    // The colons inside an IPv6 literal are not port separators, so here only one directly after
    // the closing bracket counts: "[::1]:8080" has port 8080, "[::1]" has none.
    if (!hostPort.empty() && hostPort[0] == '[') {
        const size_t close = hostPort.find(']');
        if (close != std::string_view::npos && close + 1 < hostPort.size() && hostPort[close + 1] == ':')
            colon = close + 1;
    } else {
        colon = hostPort.find(':');
    }
    if (colon == std::string_view::npos) return std::nullopt;
    const std::string_view digits = hostPort.substr(colon + 1);
    // "host:" counts as having no port. The length bound keeps the sum below at 99999 or less,
    // well inside an int.
    if (digits.empty() || digits.size() > 5) return std::nullopt;
    int value = 0;
    for (char c : digits) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// An empty query or fragment that is present still writes its "?" or "#", because the optionals
// keep "absent" and "empty" apart.
std::string URLParts::serialize() const {
    std::string out = scheme + ":";
    if (authority) out += "//" + *authority;
    out += path;
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::optional<URLParts> parseURL(std::string_view text) {
    const size_t length = schemeLength(text);
    if (length == 0) return std::nullopt;
    URLParts parts;
    parts.scheme = lowerASCII(text.substr(0, length));
    splitRest(text.substr(length + 1), parts);
    return parts;
}

std::string schemeOf(std::string_view url) {
    const size_t length = schemeLength(url);
    return length ? lowerASCII(url.substr(0, length)) : std::string();
}

std::optional<std::string> resolveURL(std::string_view baseText, std::string_view referenceText) {
    const std::string reference = cleaned(referenceText);
    // Returns the cleaned text and not a parsed and rewritten one, so the letter case, dots and
    // escapes of an absolute reference survive. The base is not even looked at in this case.
    if (schemeLength(reference) > 0) return reference;
    auto base = parseURL(baseText);
    if (!base) return std::nullopt;
    // An opaque base ("about:blank", "mailto:x") has no hierarchy to resolve against.
    if (!base->authority && (base->path.empty() || base->path[0] != '/')) return std::nullopt;

    URLParts ref;
    splitRest(reference, ref);
    URLParts target;
    target.scheme = base->scheme;
    if (ref.authority) {
        target.authority = ref.authority;
        target.path = removeDotSegments(ref.path);
        target.query = ref.query;
    } else {
        target.authority = base->authority;
        if (ref.path.empty()) {
            target.path = base->path;
            // "?x" keeps the base's path and replaces its query; "#f" or an empty reference keeps
            // both.
            target.query = ref.query ? ref.query : base->query;
        } else {
            if (ref.path[0] == '/') {
                target.path = removeDotSegments(ref.path);
            } else {
                std::string merged;
                if (base->authority && base->path.empty()) {
                    merged = "/" + ref.path;
                } else {
                    // The base's last segment gives way to the reference: base path "/a/b" with
                    // "../c" merges to "/a/../c" and resolves to "/c".
                    const size_t slash = base->path.rfind('/');
                    merged = (slash == std::string::npos ? std::string() : base->path.substr(0, slash + 1)) +
                             ref.path;
                }
                target.path = removeDotSegments(merged);
            }
            target.query = ref.query;
        }
    }
    // The base's fragment is not inherited, even when the reference is empty.
    target.fragment = ref.fragment;
    return target.serialize();
}

std::string withoutFragment(std::string_view url) {
    const size_t hash = url.find('#');
    return std::string(url.substr(0, hash));
}

bool isFetchAllowed(std::string_view url) {
    auto parts = parseURL(url);
    if (!parts || !parts->authority || parts->host().empty()) return false;
    if (parts->scheme == "https") return true;
    // Plain http with user info is refused even for a loopback host; https was accepted above
    // whatever its user info.
    if (parts->scheme != "http" || parts->authority->find('@') != std::string::npos) return false;
    return isLoopbackHost(parts->host());
}

bool isLoadableScheme(std::string_view scheme) {
    return scheme == "http" || scheme == "https" || scheme == "about";
}

std::string formURLEncode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (isAlpha(char(c)) || isDigit(char(c)) || c == '*' || c == '-' || c == '.' || c == '_') {
            out += char(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            // Room for "%", two hex digits and the terminator. `c` is unsigned, so it prints as
            // two digits at most: the bytes of "é" become "%C3%A9".
            char escape[4];
            std::snprintf(escape, sizeof escape, "%%%02X", c);
            out += escape;
        }
    }
    return out;
}

std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string out;
    for (const auto& [name, value] : entries) {
        // Every entry adds at least "=", so `out` is empty only before the first one and no
        // separator is lost, even for empty names.
        if (!out.empty()) out += '&';
        out += formURLEncode(name) + "=" + formURLEncode(value);
    }
    return out;
}

std::string percentDecode(std::string_view text, bool plusAsSpace) {
    auto hex = [](char c) -> int {
        if (isDigit(c)) return c - '0';
        c = lower(c);
        return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
    };
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Both hex digits must lie inside the text. "%41" becomes "A", while "%4" and "%zz" fall
        // through and are copied character by character.
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else if (plusAsSpace && text[i] == '+') {
            out += ' ';
        } else {
            out += text[i];
        }
    }
    return out;
}

}  // namespace korvanta::kit::web
