// HTTPURLResponse: header look-up.
#include "kit/HTTPURLResponse.h"

#include <openssl/crypto.h>

#include "kit/URLRequest.h"

namespace korvanta::kit {

std::optional<std::string> HTTPURLResponse::value(std::string_view field) const {
    for (const auto& [name, value] : headers_)
        if (headerNameEquals(name, field)) return value;
    return std::nullopt;
}

std::optional<std::string> HTTPURLResponse::mimeType() const {
    auto type = value("Content-Type");
    if (!type) return std::nullopt;
    // Without a ';', find gives npos and substr keeps the whole value. "Text/HTML ; charset=utf-8"
    // is cut to "Text/HTML ", then loses its trailing space and its capitals.
    std::string result = type->substr(0, type->find(';'));
    while (!result.empty() && (result.back() == ' ' || result.back() == '\t')) result.pop_back();
    for (auto& c : result)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (result.empty()) return std::nullopt;
    return result;
}

void HTTPURLResponse::wipeURL() {
    // Growing to the capacity does not reallocate, so the cleanse also reaches bytes past the
    // current length.
    url_.resize(url_.capacity());
    OPENSSL_cleanse(url_.data(), url_.size());
    url_.clear();
}

}  // namespace korvanta::kit
