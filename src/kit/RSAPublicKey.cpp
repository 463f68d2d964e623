// RSAPublicKey: decoding PKCS #1 public keys and encrypting blocks with EVP.
#include "kit/RSAPublicKey.h"

#include <openssl/decoder.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace korvanta::kit {

namespace {

using ContextPtr = std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)>;

size_t overhead(RSAPublicKey::Padding padding) { return padding == RSAPublicKey::Padding::pkcs1 ? 11 : 42; }

}  // namespace

std::optional<RSAPublicKey> RSAPublicKey::fromPKCS1(std::span<const std::uint8_t> der) {
    if (der.empty()) return std::nullopt;
    EVP_PKEY* decoded = nullptr;
    std::unique_ptr<OSSL_DECODER_CTX, decltype(&OSSL_DECODER_CTX_free)> decoder(
        OSSL_DECODER_CTX_new_for_pkey(&decoded, "DER", "type-specific", "RSA", EVP_PKEY_PUBLIC_KEY, nullptr,
                                      nullptr),
        &OSSL_DECODER_CTX_free);
    if (!decoder) return std::nullopt;
    const unsigned char* data = der.data();
    size_t left = der.size();
    const bool ok = OSSL_DECODER_from_data(decoder.get(), &data, &left) == 1;
    std::shared_ptr<evp_pkey_st> key(decoded, &EVP_PKEY_free);
    // Bytes after the key would mean the caller stored something other than what it meant to.
    if (!ok || !key || left != 0 || !EVP_PKEY_is_a(key.get(), "RSA")) return std::nullopt;
    return RSAPublicKey(std::move(key));
}

bool RSAPublicKey::operator==(const RSAPublicKey& other) const {
    return key_ == other.key_ || EVP_PKEY_eq(key_.get(), other.key_.get()) == 1;
}

size_t RSAPublicKey::blockSize() const {
    const int size = EVP_PKEY_get_size(key_.get());
    return size > 0 ? size_t(size) : 0;
}

size_t RSAPublicKey::maximumPlainBlock(Padding padding) const {
    const size_t size = blockSize();
    return size > overhead(padding) ? size - overhead(padding) : 0;
}

std::optional<Bytes> RSAPublicKey::encrypt(std::span<const std::uint8_t> block, Padding padding) const {
    if (block.size() > maximumPlainBlock(padding)) return std::nullopt;
    // Setting a context up (the provider's cipher fetched, the padding set) costs about as much as
    // the padding and the modular power of a short field: each thread keeps the context of the last
    // key it used, one per padding, and encrypts with it again. It holds the key, so a key freed and
    // another made at the same address never meets an old context.
    struct Kept {
        std::shared_ptr<evp_pkey_st> key;
        ContextPtr context{nullptr, &EVP_PKEY_CTX_free};
    };
    thread_local Kept kept[2];
    Kept& mine = kept[padding == Padding::pkcs1 ? 0 : 1];
    if (mine.key != key_ || !mine.context) {
        mine.context.reset();
        mine.key.reset();
        ContextPtr context(EVP_PKEY_CTX_new_from_pkey(nullptr, key_.get(), nullptr), &EVP_PKEY_CTX_free);
        if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(
                context.get(), padding == Padding::pkcs1 ? RSA_PKCS1_PADDING : RSA_PKCS1_OAEP_PADDING) != 1)
            return std::nullopt;
        mine.context = std::move(context);
        mine.key = key_;
    }
    static const std::uint8_t nothing = 0;  // never a null input pointer, even for no bytes
    size_t length = blockSize();
    Bytes out(length);
    if (EVP_PKEY_encrypt(mine.context.get(), out.data(), &length, block.empty() ? &nothing : block.data(),
                         block.size()) != 1 ||
        length != out.size()) {
        mine.context.reset();  // set up afresh next time rather than trust a context that failed
        return std::nullopt;
    }
    return out;
}

}  // namespace korvanta::kit
