// WebCookieStore: parsing of Set-Cookie, matching by domain, path and scheme, expiry.
#include "kit/web/WebCookieStore.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "kit/web/WebURL.h"

namespace korvanta::kit {

namespace {

// The result is a view into the caller's text, so it must not outlive it. Only spaces and tabs go;
// other control characters stay for setCookie to refuse.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

std::string lowerASCII(std::string_view s) {
    std::string out(s);
    for (auto& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool isIPAddress(const std::string& host) {
    if (!host.empty() && host.front() == '[') return true;
    return !host.empty() &&
           std::all_of(host.begin(), host.end(), [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    if (isIPAddress(host)) return false;
    return host.size() > domain.size() &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// The directory of a request path (RFC 6265 section 5.1.4).
std::string defaultPath(const std::string& path) {
    // A path of /a/b gives /a, while /a gives the root, because its only slash is the first
    // character.
    if (path.empty() || path[0] != '/') return "/";
    const size_t slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The prefix must end at a segment: /docs covers /docs/x but not /docsearch. Once equality is
// ruled out, a request path that starts with the cookie path is longer, so the index in the last
// line is in range. The cookie path must not be empty; setCookie stores one that starts with a
// slash.
bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.rfind(cookiePath, 0) != 0) return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

}  // namespace

// Cuts the text at delimiters and offers each token to time, day, month and year in that order,
// the first fit winning. In "Wed, 09 Jun 2021 10:18:14 GMT", 09 becomes the day, jun month 6, 2021
// the year, and wed and gmt fit nothing. Field order in the text is therefore free.
std::optional<std::chrono::system_clock::time_point> parseCookieDate(std::string_view text) {
    // The colon, 0x3A, lies between two of these ranges and is no delimiter, which keeps 10:18:14
    // one token. The hyphen is one, so 06-Nov-94 splits into three.
    auto isDelimiter = [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u == 0x09 || (u >= 0x20 && u <= 0x2F) || (u >= 0x3B && u <= 0x40) ||
               (u >= 0x5B && u <= 0x60) || (u >= 0x7B && u <= 0x7E);
    };
    static const char* months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                   "jul", "aug", "sep", "oct", "nov", "dec"};
    std::optional<int> hour, minute, second, day, month, year;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isDelimiter(text[i])) ++i;
        size_t end = i;
        while (end < text.size() && !isDelimiter(text[end])) ++end;
        const std::string token = lowerASCII(text.substr(i, end - i));
        i = end;
        if (token.empty()) continue;
        // Counts the whole run of digits before testing its length, so 2021 is refused as a day
        // instead of being read as 20. A run is at most four digits when converted, so atoi cannot
        // overflow.
        auto digitsAt = [&](size_t from, size_t min, size_t max, size_t& next) -> std::optional<int> {
            size_t n = 0;
            while (from + n < token.size() && token[from + n] >= '0' && token[from + n] <= '9') ++n;
            if (n < min || n > max) return std::nullopt;
            next = from + n;
            return std::atoi(token.substr(from, n).c_str());
        };
        size_t next = 0;
        // Hour, minute and second are set together or not at all, so testing the hour answers for
        // all three.
        if (!hour) {
            size_t a = 0, b = 0, c = 0;
            auto h = digitsAt(0, 1, 2, a);
            if (h && a < token.size() && token[a] == ':') {
                auto m = digitsAt(a + 1, 1, 2, b);
                if (m && b < token.size() && token[b] == ':') {
                    auto s = digitsAt(b + 1, 1, 2, c);
                    if (s) {
                        hour = h, minute = m, second = s;
                        continue;
                    }
                }
            }
        }
        if (!day) {
            if (auto d = digitsAt(0, 1, 2, next);
                d && (next == token.size() || token[next] < '0' || token[next] > '9')) {
                day = d;
                continue;
            }
        }
        if (!month && token.size() >= 3) {
            bool found = false;
            for (int m = 0; m < 12; ++m)
                if (token.compare(0, 3, months[m]) == 0) {
                    month = m + 1;
                    found = true;
                    break;
                }
            if (found) continue;
        }
        if (!year) {
            if (auto y = digitsAt(0, 2, 4, next)) year = y;
        }
    }
    if (!hour || !day || !month || !year) return std::nullopt;
    int y = *year;
    // Two-digit years split at 70: 94 becomes 1994 and 37 becomes 2037. A three-digit year such as
    // 100 stays as it is and fails the 1601 limit below.
    if (y >= 70 && y <= 99) y += 1900;
    if (y >= 0 && y <= 69) y += 2000;
    if (*day < 1 || *day > 31 || y < 1601 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    // timegm reads the fields as UTC, whatever zone the text names; mktime would shift the time by
    // the machine's own zone.
    return std::chrono::system_clock::from_time_t(timegm(&tm));
}

// Everything is parsed into a local cookie first. The refusals, including the one for a stored
// HttpOnly cookie, come before the store is changed, so a false return leaves it as it was.
bool WebCookieStore::setCookie(std::string_view url, std::string_view header, bool fromScript) {
    auto parts = web::parseURL(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return false;
    const std::string host = parts->host();
    if (host.empty()) return false;

    const size_t semicolon = header.find(';');
    const std::string_view pair = header.substr(0, semicolon);
    const size_t equals = pair.find('=');
    if (equals == std::string_view::npos) return false;
    WebCookie cookie;
    cookie.name = std::string(trim(pair.substr(0, equals)));
    cookie.value = std::string(trim(pair.substr(equals + 1)));
    if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > maximumSize) return false;
    // A line break inside a name or value would otherwise end up in the header line that
    // cookieHeader builds. Inner tabs are refused too.
    for (char c : cookie.name + cookie.value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return false;

    std::optional<std::chrono::system_clock::time_point> maxAgeExpiry, dateExpiry;
    std::string domainAttribute, pathAttribute;
    std::string_view attributes =
        semicolon == std::string_view::npos ? std::string_view() : header.substr(semicolon + 1);
    // For a repeated attribute the later one overwrites the earlier, so a second Expires that does
    // not parse also clears the first. An invalid Max-Age is skipped and leaves an earlier one
    // standing. Unknown names are ignored.
    while (!attributes.empty()) {
        const size_t next = attributes.find(';');
        const std::string_view attribute = attributes.substr(0, next);
        attributes = next == std::string_view::npos ? std::string_view() : attributes.substr(next + 1);
        const size_t eq = attribute.find('=');
        const std::string key = lowerASCII(trim(attribute.substr(0, eq)));
        const std::string_view value =
            eq == std::string_view::npos ? std::string_view() : trim(attribute.substr(eq + 1));
        if (key == "expires") {
            dateExpiry = parseCookieDate(value);
        } else if (key == "max-age") {
            if (value.empty() || !(value[0] == '-' || (value[0] >= '0' && value[0] <= '9'))) continue;
            char* end = nullptr;
            const std::string digits(value);
            const long long seconds = std::strtoll(digits.c_str(), &end, 10);
            // Anything left after the number, as in 10x or a lone minus sign, voids the attribute.
            if (*end) continue;
            const auto now = std::chrono::system_clock::now();
            // Clamped to about a century, so that no arithmetic overflows.
            const long long clamped = std::clamp<long long>(seconds, 0, 100LL * 365 * 24 * 3600);
            maxAgeExpiry = clamped <= 0 ? std::chrono::system_clock::time_point::min()
                                        : now + std::chrono::seconds(clamped);
        } else if (key == "domain") {
            std::string_view d = value;
            if (!d.empty() && d.front() == '.') d.remove_prefix(1);
            domainAttribute = lowerASCII(d);
        } else if (key == "path") {
            pathAttribute = std::string(value);
        } else if (key == "secure") {
            cookie.secure = true;
        } else if (key == "httponly") {
            cookie.httpOnly = true;
        }
    }
    // Max-Age wins over Expires in whichever order they came.
    cookie.expires = maxAgeExpiry ? maxAgeExpiry : dateExpiry;

    if (!domainAttribute.empty()) {
        if (!domainMatches(host, domainAttribute)) return false;
        cookie.domain = domainAttribute;
        cookie.hostOnly = false;
    } else {
        cookie.domain = host;
    }
    // A Path that does not start with a slash counts as absent, and the directory of the request
    // is used instead.
    cookie.path =
        (!pathAttribute.empty() && pathAttribute[0] == '/') ? pathAttribute : defaultPath(parts->path);
    if (cookie.secure && parts->scheme != "https") return false;
    if (fromScript && cookie.httpOnly) return false;

    auto same = std::find_if(cookies_.begin(), cookies_.end(), [&](const WebCookie& c) {
        return c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path;
    });
    // Name, domain and path together identify a cookie. The old one is erased even if the new one
    // has already expired, which is how a server deletes: "sid=; Max-Age=0" removes sid, stores
    // nothing and still returns true.
    if (same != cookies_.end()) {
        if (fromScript && same->httpOnly) return false;
        cookies_.erase(same);
    }
    const bool expired = cookie.expires && *cookie.expires <= std::chrono::system_clock::now();
    if (!expired) cookies_.push_back(std::move(cookie));
    // Expired cookies go before the count is checked, so that they do not push live ones out. With
    // 301 left, the single oldest is erased.
    dropExpired();
    if (cookies_.size() > maximumCount) cookies_.erase(cookies_.begin(), cookies_.end() - maximumCount);
    return true;
}

// Expiry runs before the matching, since the list below holds pointers into cookies_ and any later
// erase would leave them dangling.
std::string WebCookieStore::cookieHeader(std::string_view url, bool forScript) {
    dropExpired();
    auto parts = web::parseURL(url);
    if (!parts || (parts->scheme != "http" && parts->scheme != "https")) return {};
    const std::string host = parts->host();
    const std::string path = parts->path.empty() ? "/" : parts->path;
    std::vector<const WebCookie*> matching;
    for (const auto& cookie : cookies_) {
        // A cookie set without a Domain attribute goes back to the exact host alone; one set with
        // it also reaches subdomains.
        const bool hostMatch = cookie.hostOnly ? host == cookie.domain : domainMatches(host, cookie.domain);
        if (!hostMatch || !pathMatches(path, cookie.path)) continue;
        if (cookie.secure && parts->scheme != "https") continue;
        if (forScript && cookie.httpOnly) continue;
        matching.push_back(&cookie);
    }
    // Longer paths first; otherwise the order of creation, which the vector keeps.
    std::stable_sort(matching.begin(), matching.end(),
                     [](const WebCookie* a, const WebCookie* b) { return a->path.size() > b->path.size(); });
    std::string header;
    for (const auto* cookie : matching) {
        if (!header.empty()) header += "; ";
        header += cookie->name + "=" + cookie->value;
    }
    return header;
}

std::vector<WebCookie> WebCookieStore::allCookies() {
    dropExpired();
    return cookies_;
}

// Expiry is lazy: nothing runs on a timer, so each method that stores or reads calls this. Session
// cookies have no time and pass through untouched.
void WebCookieStore::dropExpired() {
    const auto now = std::chrono::system_clock::now();
    std::erase_if(cookies_, [&](const WebCookie& c) { return c.expires && *c.expires <= now; });
}

}  // namespace korvanta::kit
