// HTTPURLResponse: the status line and headers of an HTTP reply, and the address that gave it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace korvanta::kit {

class HTTPURLResponse {
  public:
    HTTPURLResponse() = default;
    HTTPURLResponse(std::string url, int statusCode, std::vector<std::pair<std::string, std::string>> headers)
        : url_(std::move(url)), statusCode_(statusCode), headers_(std::move(headers)) {}

    // The address of the reply: after followed redirects, the last one.
    const std::string& url() const { return url_; }
    int statusCode() const { return statusCode_; }
    // Every header line as received, in order; a name may occur more than once (Set-Cookie).
    const std::vector<std::pair<std::string, std::string>>& allHeaderFields() const { return headers_; }
    // The first value of `field`, matched ignoring ASCII case.
    std::optional<std::string> value(std::string_view field) const;
    // The media type of Content-Type without parameters, lower-cased ("text/html").
    std::optional<std::string> mimeType() const;
    // Overwrites the address (its query may carry a secret) and leaves it empty.
    void wipeURL();

  private:
    std::string url_;
    int statusCode_ = 0;
    std::vector<std::pair<std::string, std::string>> headers_;
};

}  // namespace korvanta::kit
