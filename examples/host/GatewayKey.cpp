// The demo's gateway files: the key file, a PEM armour around an RSA public key (a
// SubjectPublicKeyInfo or a bare PKCS #1 key) as the checkout reads a key text, and the CA file, PEM
// certificates as libcurl's OpenSSL loads them.
#include "GatewayKey.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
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

bool checkGatewayCAFile(const std::string& path, std::string& error) {
    const auto text = gateway::readFileText(path, error);
    if (!text) return false;
    // Read as OpenSSL's file loader reads it for libcurl: every PEM block, certificates kept, the rest
    // (keys, revocation lists) passed over; a block that does not parse fails the whole file. No
    // pass phrase is ever asked for: an encrypted key is passed over undecrypted.
    BIO* bio = BIO_new_mem_buf(text->data(), int(text->size()));
    STACK_OF(X509_INFO)* blocks = bio ? PEM_X509_INFO_read_bio(
                                            bio, nullptr, [](char*, int, int, void*) { return 0; }, nullptr)
                                      : nullptr;
    BIO_free(bio);
    int certificates = 0;
    for (int i = 0; blocks && i < sk_X509_INFO_num(blocks); ++i)
        if (sk_X509_INFO_value(blocks, i)->x509) ++certificates;
    if (!blocks) {
        const unsigned long fault = ERR_peek_last_error();
        const char* reason = fault ? ERR_reason_error_string(fault) : nullptr;
        error = path + " is not a PEM file of certificates" + (reason ? std::string(": ") + reason : "");
    } else if (certificates == 0) {
        error = path + " holds no certificate (PEM, \"-----BEGIN CERTIFICATE-----\")";
    }
    sk_X509_INFO_pop_free(blocks, X509_INFO_free);
    ERR_clear_error();
    return blocks && certificates > 0;
}

}  // namespace korvanta::host
