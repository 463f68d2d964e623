// The files of a gateway given by --origin: the key the demo's checkout encrypts card fields with
// (the local gateway brings its own) and the certificate authorities it is trusted by.
#pragma once

#include <optional>
#include <string>

namespace korvanta::host {

// The text of a PEM file holding an RSA public key the checkout can encrypt with (its Base64 body a
// SubjectPublicKeyInfo or a bare PKCS #1 key). None, with the reason in `error`, when the file
// cannot be read or holds anything else.
std::optional<std::string> readGatewayPublicKey(const std::string& path, std::string& error);

// Whether the CA file `path` holds at least one PEM certificate and nothing OpenSSL cannot parse, as
// libcurl will load it at the first request; false, with the reason in `error`, otherwise (as
// gateway::readFileText() refuses a file, or "PATH holds no certificate").
bool checkGatewayCAFile(const std::string& path, std::string& error);

}  // namespace korvanta::host
