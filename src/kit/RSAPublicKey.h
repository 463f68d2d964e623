// RSAPublicKey: a reference to an RSA public key that encrypts (the stand-in for the system's key
// references), on OpenSSL 3.
//
// Threading: immutable once made; copies share the key and may encrypt from any thread at once.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>

#include "kit/Bytes.h"

struct evp_pkey_st;

namespace korvanta::kit {

class RSAPublicKey {
  public:
    enum class Padding { pkcs1, oaep };

    // The key held in the DER bytes of a PKCS #1 RSAPublicKey (modulus and exponent, nothing
    // before or after); absent when the bytes are anything else.
    static std::optional<RSAPublicKey> fromPKCS1(std::span<const std::uint8_t> der);

    // The modulus length in bytes: every encrypted block has this size.
    size_t blockSize() const;
    // The most bytes one block can carry with the padding: blockSize() less 11 for PKCS #1 v1.5,
    // less 42 for OAEP (SHA-1); 0 when the key is too small for the padding.
    size_t maximumPlainBlock(Padding padding) const;

    // One block encrypted with fresh random padding: blockSize() bytes. Absent when the input is
    // longer than maximumPlainBlock(padding) or OpenSSL refuses.
    std::optional<Bytes> encrypt(std::span<const std::uint8_t> block, Padding padding) const;

    // The same key: the same modulus and exponent.
    bool operator==(const RSAPublicKey& other) const;

  private:
    explicit RSAPublicKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}
    std::shared_ptr<evp_pkey_st> key_;
};

}  // namespace korvanta::kit
