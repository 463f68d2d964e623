// WebCookieStore: the cookies of one web view (RFC 6265): stored from Set-Cookie replies and from
// `document.cookie`, sent back on the requests they match.
//
// Not thread-safe: the web view uses its store on the main queue only. Expiry reads the wall clock,
// since cookie dates are calendar dates. No public-suffix list is consulted: a Domain attribute must
// domain-match the host that set it, and an IP address only ever matches itself.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanta::kit {

struct WebCookie {
    std::string name;
    std::string value;
    std::string domain;  // lower case, no leading dot
    bool hostOnly = true;
    std::string path = "/";
    std::optional<std::chrono::system_clock::time_point> expires;  // none: a session cookie
    bool secure = false;
    bool httpOnly = false;
};

class WebCookieStore {
  public:
    // Stores the cookie of one Set-Cookie header value received from `url` (a script may not set
    // or replace an HttpOnly cookie: `fromScript`). Returns false when it was refused.
    bool setCookie(std::string_view url, std::string_view header, bool fromScript = false);
    // The Cookie header value for a request to `url`; empty when no cookie matches. Scripts see
    // no HttpOnly cookie (`forScript`).
    std::string cookieHeader(std::string_view url, bool forScript = false);

    // Every cookie still alive, oldest first.
    std::vector<WebCookie> allCookies();
    void removeAll() { cookies_.clear(); }

    // At most this many cookies are kept; the oldest go first.
    static constexpr size_t maximumCount = 300;
    // A name and value longer than this together are refused.
    static constexpr size_t maximumSize = 4096;

  private:
    void dropExpired();
    std::vector<WebCookie> cookies_;
};

// The time of a cookie's Expires attribute (RFC 6265 section 5.1.1), or none when it does not parse.
std::optional<std::chrono::system_clock::time_point> parseCookieDate(std::string_view text);

}  // namespace korvanta::kit
