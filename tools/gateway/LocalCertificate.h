// LocalCertificate: a throw-away certificate authority and a server certificate for 127.0.0.1 and
// localhost, made at start so that the local gateway speaks verified TLS.
#pragma once

#include <openssl/types.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace korvanta::gateway {

class LocalCertificate {
  public:
    // Makes a new P-256 authority and a server certificate it signs (names "localhost", 127.0.0.1
    // and ::1), and writes the authority's certificate as PEM to `caFile`, the file a client trusts.
    // Nothing, with the reason in `error`, when OpenSSL or the file system refuses.
    static std::optional<LocalCertificate> make(const std::filesystem::path& caFile, std::string* error);

    const std::filesystem::path& caFile() const { return caFile_; }
    // Owned by this object; a TLS context takes references of its own.
    X509* serverCertificate() const { return serverCertificate_.get(); }
    EVP_PKEY* serverKey() const { return serverKey_.get(); }

  private:
    struct X509Free {
        void operator()(X509* p) const;
    };
    struct KeyFree {
        void operator()(EVP_PKEY* p) const;
    };
    std::filesystem::path caFile_;
    std::unique_ptr<X509, X509Free> serverCertificate_;
    std::unique_ptr<EVP_PKEY, KeyFree> serverKey_;
};

}  // namespace korvanta::gateway
