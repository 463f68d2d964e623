// LocalCertificate: key generation and X.509 issuance with the OpenSSL 3 API.
#include "gateway/LocalCertificate.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace korvanta::gateway {

// Makes two certificates at each call of make(): a self-signed authority and a server certificate
// signed by it, of which only the authority's is written to a file. Both come from issue(), which
// takes the issuer's name and key from the certificate itself or from the authority. The authority
// has to exist first, because the server certificate copies its name and key identifier. Its
// private key is freed when make() returns, while the server's certificate and key pass to the
// returned object. A step that fails ends the work with a text drawn from OpenSSL's error queue.
void LocalCertificate::X509Free::operator()(X509* p) const { X509_free(p); }
void LocalCertificate::KeyFree::operator()(EVP_PKEY* p) const { EVP_PKEY_free(p); }

namespace {

using CertPtr = std::unique_ptr<X509, decltype(&X509_free)>;
using KeyPtr = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

// Takes the oldest queued error as the reason and drops the rest, so that a later failure does not
// report what this one left behind.
std::string opensslError(const char* what) {
    std::string text = what;
    if (unsigned long code = ERR_get_error()) {
        char buffer[256];
        ERR_error_string_n(code, buffer, sizeof buffer);
        text += ": ";
        text += buffer;
    }
    ERR_clear_error();
    return text;
}

bool addExtension(X509* cert, X509V3_CTX* ctx, int nid, const char* value) {
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, ctx, nid, value);
    if (!ext) return false;
    const bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// Issues a certificate for `subjectKey`; self-signed when `issuer` is null.
CertPtr issue(EVP_PKEY* subjectKey, const char* commonName, X509* issuer, EVP_PKEY* issuerKey,
              bool authority) {
    CertPtr cert(X509_new(), &X509_free);
    if (!cert) return cert;
    X509* c = cert.get();

    // A random positive 127-bit serial: every run's certificates differ.
    unsigned char serial[16];
    if (RAND_bytes(serial, sizeof serial) != 1) return CertPtr(nullptr, &X509_free);
    serial[0] &= 0x7f;
    std::unique_ptr<BIGNUM, decltype(&BN_free)> bn(BN_bin2bn(serial, sizeof serial, nullptr), &BN_free);
    if (!bn || !BN_to_ASN1_INTEGER(bn.get(), X509_get_serialNumber(c))) return CertPtr(nullptr, &X509_free);

    X509_NAME* name = X509_get_subject_name(c);
    // The start lies an hour back, so a client whose clock runs slightly behind still accepts the
    // certificate; it ends 30 days from now. The public key is set here, before the extensions,
    // because the "hash" key identifier is computed from it.
    const bool ok =
        X509_set_version(c, X509_VERSION_3) == 1 && X509_gmtime_adj(X509_getm_notBefore(c), -3600) &&
        X509_gmtime_adj(X509_getm_notAfter(c), 30L * 24 * 3600) && X509_set_pubkey(c, subjectKey) == 1 &&
        X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("Korvanta local gateway"), -1, -1,
                                   0) == 1 &&
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>(commonName), -1, -1, 0) == 1 &&
        X509_set_issuer_name(c, issuer ? X509_get_subject_name(issuer) : name) == 1;
    if (!ok) return CertPtr(nullptr, &X509_free);

    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer ? issuer : c, c, nullptr, nullptr, 0);
    bool extensions = addExtension(c, &ctx, NID_subject_key_identifier, "hash");
    if (authority) {
        extensions = extensions &&
                     addExtension(c, &ctx, NID_basic_constraints, "critical,CA:TRUE,pathlen:0") &&
                     addExtension(c, &ctx, NID_key_usage, "critical,keyCertSign,cRLSign");
    } else {
        // "keyid:always" copies the issuer's subject key identifier and fails when there is none.
        // The authority has one because that extension is added in both cases.
        extensions = extensions && addExtension(c, &ctx, NID_authority_key_identifier, "keyid:always") &&
                     addExtension(c, &ctx, NID_basic_constraints, "critical,CA:FALSE") &&
                     addExtension(c, &ctx, NID_key_usage, "critical,digitalSignature") &&
                     addExtension(c, &ctx, NID_ext_key_usage, "serverAuth") &&
                     addExtension(c, &ctx, NID_subject_alt_name, "DNS:localhost,IP:127.0.0.1,IP:::1");
    }
    // Signing comes last: the signature covers the names, dates and extensions set above.
    if (!extensions || X509_sign(c, issuerKey, EVP_sha256()) == 0) return CertPtr(nullptr, &X509_free);
    return cert;
}

}  // namespace

std::optional<LocalCertificate> LocalCertificate::make(const std::filesystem::path& caFile,
                                                       std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<LocalCertificate> {
        if (error) *error = why;
        return std::nullopt;
    };
    KeyPtr caKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    KeyPtr serverKey(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    if (!caKey || !serverKey) return fail(opensslError("cannot generate keys"));

    CertPtr ca = issue(caKey.get(), "Korvanta local gateway CA", nullptr, caKey.get(), true);
    if (!ca) return fail(opensslError("cannot issue the authority certificate"));
    CertPtr server = issue(serverKey.get(), "127.0.0.1", ca.get(), caKey.get(), false);
    if (!server) return fail(opensslError("cannot issue the server certificate"));

    std::unique_ptr<BIO, decltype(&BIO_free)> out(BIO_new_file(caFile.c_str(), "w"), &BIO_free);
    // The flush brings out a write error that buffering would otherwise hide until the file is
    // closed, when nobody checks for it.
    if (!out || PEM_write_bio_X509(out.get(), ca.get()) != 1 || BIO_flush(out.get()) != 1)
        return fail(opensslError(("cannot write " + caFile.string()).c_str()));

    LocalCertificate result;
    result.caFile_ = caFile;
    // release() hands each pointer over to a holder with another deleter type, so it is freed
    // once, by the result.
    result.serverCertificate_.reset(server.release());
    result.serverKey_.reset(serverKey.release());
    return result;
}

}  // namespace korvanta::gateway
