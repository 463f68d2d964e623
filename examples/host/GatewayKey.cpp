// The demo's gateway key file: a PEM armour around an RSA public key (a SubjectPublicKeyInfo or a
// bare PKCS #1 key), as the checkout reads a key text.
#include "GatewayKey.h"

#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <vector>

#include "gateway/FileText.h"

namespace korvanta::host {

namespace {

// The Base64 body between a PEM's armour lines, blanks dropped; empty when there is none.
std::string pemBody(const std::string& text) {
    std::string body;
    bool inside = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        start = end + 1;
        if (line.rfind("-----BEGIN ", 0) == 0) {
            inside = true;
            continue;
        }
        if (line.rfind("-----END ", 0) == 0) break;
        if (!inside) continue;
        for (char c : line)
            if (c != ' ' && c != '\t' && c != '\r') body += c;
    }
    return body;
}

// The bytes of a Base64 text; none when it is not Base64.
std::optional<std::vector<unsigned char>> base64Bytes(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    std::vector<unsigned char> bytes(text.size() / 4 * 3);
    const int written =
        EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (written < 0) return std::nullopt;
    size_t size = size_t(written);
    for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) --size;
    bytes.resize(size);
    return bytes;
}

bool holdsRSAPublicKey(const std::vector<unsigned char>& der) {
    const unsigned char* at = der.data();
    if (EVP_PKEY* key = d2i_PUBKEY(nullptr, &at, long(der.size()))) {
        const bool rsa = EVP_PKEY_base_id(key) == EVP_PKEY_RSA && at == der.data() + der.size();
        EVP_PKEY_free(key);
        return rsa;
    }
    at = der.data();
    EVP_PKEY* key = d2i_PublicKey(EVP_PKEY_RSA, nullptr, &at, long(der.size()));
    const bool whole = key && at == der.data() + der.size();
    EVP_PKEY_free(key);
    return whole;
}

}  // namespace

std::optional<std::string> readGatewayPublicKey(const std::string& path, std::string& error) {
    // A public key's PEM is well under a kilobyte for any usable size; more is not a key file.
    const auto read = gateway::readFileText(path, error, size_t{64} * 1024);
    if (!read) return std::nullopt;
    const std::string& text = *read;
    const auto der = base64Bytes(pemBody(text));
    if (text.find("-----BEGIN ") == std::string::npos || !der || der->empty()) {
        error = path + " is not a PEM file";
        return std::nullopt;
    }
    if (!holdsRSAPublicKey(*der)) {
        error = path + " does not hold an RSA public key";
        return std::nullopt;
    }
    return text;
}

}  // namespace korvanta::host
