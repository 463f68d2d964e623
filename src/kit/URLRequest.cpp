// URLRequest: header bookkeeping.
#include "kit/URLRequest.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace korvanta::kit {

bool headerNameEquals(std::string_view a, std::string_view b) {
    auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : char(c); };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

void URLRequest::setValue(std::string value, std::string_view field) {
    auto it = std::find_if(headers_.begin(), headers_.end(),
                           [&](const auto& h) { return headerNameEquals(h.first, field); });
    if (it == headers_.end()) {
        headers_.emplace_back(std::string(field), std::move(value));
        return;
    }
    it->second = std::move(value);
    headers_.erase(std::remove_if(std::next(it), headers_.end(),
                                  [&](const auto& h) { return headerNameEquals(h.first, field); }),
                   headers_.end());
}

void URLRequest::removeValue(std::string_view field) {
    headers_.erase(std::remove_if(headers_.begin(), headers_.end(),
                                  [&](const auto& h) { return headerNameEquals(h.first, field); }),
                   headers_.end());
}

std::optional<std::string> URLRequest::value(std::string_view field) const {
    for (const auto& [name, value] : headers_)
        if (headerNameEquals(name, field)) return value;
    return std::nullopt;
}

// By value: what this request held leaves with `other`, whose destructor wipes a sensitive body.
URLRequest& URLRequest::operator=(URLRequest other) noexcept {
    std::swap(url, other.url);
    std::swap(httpMethod, other.httpMethod);
    std::swap(httpBody, other.httpBody);
    std::swap(cachePolicy, other.cachePolicy);
    std::swap(timeoutInterval, other.timeoutInterval);
    std::swap(headers_, other.headers_);
    std::swap(sensitiveBody_, other.sensitiveBody_);
    std::swap(carriesSecrets_, other.carriesSecrets_);
    return *this;
}

URLRequest::~URLRequest() {
    wipeSensitiveBody();
    if (carriesSecrets_) {
        url.resize(url.capacity());
        OPENSSL_cleanse(url.data(), url.size());
    }
}

void URLRequest::setCarriesSecrets() {
    carriesSecrets_ = true;
    sensitiveBody_ = true;
}

void URLRequest::setHTTPBody(std::string_view text) {
    wipeSensitiveBody();
    sensitiveBody_ = carriesSecrets_;
    httpBody.emplace(text.begin(), text.end());
}

void URLRequest::setSensitiveHTTPBody(std::string_view text) {
    wipeSensitiveBody();
    sensitiveBody_ = true;
    httpBody.emplace(text.begin(), text.end());
}

void URLRequest::wipeSensitiveBody() {
    if (!sensitiveBody_ || !httpBody) return;
    // The whole allocation: a body that shrank may have left bytes past its end.
    httpBody->resize(httpBody->capacity());
    OPENSSL_cleanse(httpBody->data(), httpBody->size());
    httpBody->clear();
}

}  // namespace korvanta::kit
