// WebURL: the address rules of the web view: splitting and resolving references (RFC 3986), the
// loopback rule for plain http, and the browser's form encodings.
//
// Addresses are kept as the text a page or a caller wrote: an absolute address is never rewritten
// (a link "upi://pay?pa=x" stays exactly that), only relative references are resolved.
// All functions are pure and may be called from any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanta::kit::web {

struct URLParts {
    std::string scheme;  // lower case
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;     // without "?"
    std::optional<std::string> fragment;  // without "#"

    // The authority's host in lower case, IPv6 literals with their brackets; empty when none.
    std::string host() const;
    // The explicit port, or none.
    std::optional<int> port() const;
    std::string serialize() const;
};

// Splits an absolute address; none when the text has no valid scheme.
std::optional<URLParts> parseURL(std::string_view text);

// Lower-cased scheme of an absolute address, or empty.
std::string schemeOf(std::string_view url);

// Resolves `reference` against the absolute address `base` as a browser does for links and form
// actions: surrounding spaces and control characters are dropped, tabs and line breaks removed; an
// absolute reference comes back as written; none when nothing sensible results.
std::optional<std::string> resolveURL(std::string_view base, std::string_view reference);

// The address without its fragment.
std::string withoutFragment(std::string_view url);

// True for https, and for http whose host is this machine ("localhost", 127.0.0.0/8, [::1]); the
// rule every page load and form post of the web view follows.
bool isFetchAllowed(std::string_view url);

// True for the schemes the web view loads itself (http, https, about).
bool isLoadableScheme(std::string_view scheme);

// application/x-www-form-urlencoded: ASCII letters, digits and "*-._" stay, a space becomes "+",
// every other byte of the UTF-8 text becomes %XX.
std::string formURLEncode(std::string_view text);
std::string formURLEncode(const std::vector<std::pair<std::string, std::string>>& entries);
// Percent-decoding (and "+" as space when `plusAsSpace`); invalid escapes stay as they are.
std::string percentDecode(std::string_view text, bool plusAsSpace = false);

}  // namespace korvanta::kit::web
