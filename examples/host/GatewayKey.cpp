// The demo's gateway key file, checked the way the checkout reads a key text.
#include "GatewayKey.h"

#include <fstream>

#include "kit/Base64.h"
#include "kit/RSAPublicKey.h"
#include "korvanta/Network/RSAUtils.h"

namespace korvanta::host {

std::optional<std::string> readGatewayPublicKey(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the public key file " + path;
        return std::nullopt;
    }
    // A public key's PEM is well under a kilobyte for any usable size; more is not a key file.
    constexpr size_t limit = size_t{64} * 1024;
    std::string text(limit + 1, '\0');
    file.read(text.data(), std::streamsize(text.size()));
    text.resize(size_t(file.gcount()));
    if (text.size() > limit) {
        error = path + " is larger than a public key file";
        return std::nullopt;
    }
    const std::string body = RSAUtils::cleanedPublicKeyPEM(text);
    const auto der = kit::base64Decoded(body);
    if (text.find("-----BEGIN ") == std::string::npos || body.empty() || !der) {
        error = path + " is not a PEM file";
        return std::nullopt;
    }
    auto bare = RSAUtils::stripPublicKeyHeader(*der);
    if (!bare.ok()) {
        error = path + " does not hold an RSA public key: " + bare.error().message;
        return std::nullopt;
    }
    if (!bare->has_value() || !kit::RSAPublicKey::fromPKCS1(**bare)) {
        error = path + " does not hold an RSA public key";
        return std::nullopt;
    }
    return text;
}

}  // namespace korvanta::host
