// The key the demo's checkout encrypts card fields with: the local gateway's own, or the one of a
// gateway given by --origin, read from a PEM file.
#pragma once

#include <optional>
#include <string>

namespace korvanta::host {

// The text of a PEM file holding an RSA public key the checkout can encrypt with (its Base64 body a
// SubjectPublicKeyInfo or a bare PKCS #1 key). None, with the reason in `error`, when the file
// cannot be read or holds anything else.
std::optional<std::string> readGatewayPublicKey(const std::string& path, std::string& error);

}  // namespace korvanta::host
