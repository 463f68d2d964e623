// URLRequest: what one HTTP request carries (address, method, headers, body, time-out, cache policy).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "kit/Bytes.h"

namespace korvanta::kit {

// The sessions keep no response cache, so both policies go to the network; the flag travels with the
// request so that loaders which do cache (the web view) can honour it.
enum class URLRequestCachePolicy { useProtocolCachePolicy, reloadIgnoringLocalCacheData };

// A plain value. Header names are matched ignoring ASCII case; setting a header replaces every
// earlier value of that name, and the order of first insertion is kept on the wire.
//
// A sensitive body (one that carries a one-time password) never outlives its use: its bytes are
// overwritten before the request lets them go (destroyed, assigned over or given a new body through
// the setters), and the session overwrites them once the transfer has ended. Assigning httpBody
// directly skips that; a sensitive body is set through setSensitiveHTTPBody only.
//
// A request that carries a secret in its address too (an id in its query), or whose reply does,
// says so (setCarriesSecrets): its body is then sensitive whatever the setter, its address is
// overwritten when the request lets it go, and whoever reads its reply wipes that (ServiceRequest).
class URLRequest {
  public:
    URLRequest() = default;
    explicit URLRequest(std::string url,
                        URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy,
                        std::optional<double> timeoutInterval = std::nullopt)
        : url(std::move(url)), cachePolicy(cachePolicy), timeoutInterval(timeoutInterval) {}
    URLRequest(const URLRequest&) = default;
    URLRequest(URLRequest&&) noexcept = default;
    URLRequest& operator=(URLRequest other) noexcept;
    ~URLRequest();

    std::string url;
    std::string httpMethod = "GET";
    // Absent and empty differ: an absent body sends nothing, an empty one an explicit zero length.
    std::optional<Bytes> httpBody;
    URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::useProtocolCachePolicy;
    // Idle time-out in seconds; absent means the session's configured one.
    std::optional<double> timeoutInterval;

    void setValue(std::string value, std::string_view field);
    void removeValue(std::string_view field);
    std::optional<std::string> value(std::string_view field) const;
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }

    // Convenience for text bodies: the bytes of `text`, unchanged.
    void setHTTPBody(std::string_view text);
    // The same for a body that holds a secret.
    void setSensitiveHTTPBody(std::string_view text);
    bool hasSensitiveBody() const { return sensitiveBody_; }
    // Overwrites a sensitive body and leaves it empty (present, so the request keeps its shape);
    // nothing for any other body.
    void wipeSensitiveBody();
    // Marks the address, the body and the reply as secret (see above); kept by copies.
    void setCarriesSecrets();
    bool carriesSecrets() const { return carriesSecrets_; }

  private:
    std::vector<std::pair<std::string, std::string>> headers_;
    bool sensitiveBody_ = false;
    bool carriesSecrets_ = false;
};

// ASCII case-insensitive comparison, the rule for HTTP header names.
bool headerNameEquals(std::string_view a, std::string_view b);

}  // namespace korvanta::kit
