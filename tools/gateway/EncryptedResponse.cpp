/*
 * Seals a text into one hex string with AES-256-GCM, opens such a string again, and picks the
 * working key out of a JSON settings reply. Sealing and opening mirror each other: both derive the
 * key through aesKey and share one byte layout, so a change to one needs the same change in the
 * other. No state is kept between calls. Sealing reports failure as an empty string, the other two
 * as nullopt.
 */
#include "gateway/EncryptedResponse.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>
#include <memory>
#include <nlohmann/json.hpp>

namespace korvanta::gateway {

namespace {

// 12 bytes is GCM's default nonce length in OpenSSL, so neither direction sets a length before its
// init call.
constexpr size_t kNonceSize = 12, kTagSize = 16;

using Cipher = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// The digest is 32 bytes for a working key of any length, an empty one included, which is exactly
// what AES-256 takes.
std::optional<std::array<unsigned char, 32>> aesKey(std::string_view workingKey) {
    std::array<unsigned char, 32> key{};
    unsigned int size = 0;
    if (EVP_Digest(workingKey.data(), workingKey.size(), key.data(), &size, EVP_sha256(), nullptr) != 1 ||
        size != key.size())
        return std::nullopt;
    return key;
}

std::string hexOf(const unsigned char* bytes, size_t count) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

std::optional<std::string> bytesOfHex(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        // Uppercase digits fall through to -1, so only the lowercase form hexOf writes is
        // accepted.
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    if (text.size() % 2) return std::nullopt;
    std::string out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        const int high = digit(text[i]), low = digit(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        // "3f" gives 3 * 16 + 15 = 63.
        out += char(high * 16 + low);
    }
    return out;
}

}  // namespace

std::string sealResponse(std::string_view plaintext, std::string_view workingKey) {
    const auto key = aesKey(workingKey);
    // A 5-byte text takes 12 + 5 + 16 = 33 bytes, returned as 66 hex digits.
    std::string sealed(kNonceSize + plaintext.size() + kTagSize, '\0');
    auto* out = reinterpret_cast<unsigned char*>(sealed.data());
    Cipher cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0, last = 0;
    // The chain stops at the first failure, so the key is tested before it is dereferenced, and
    // the nonce is drawn into the buffer before the init call reads it there.
    if (!key || !cipher || RAND_bytes(out, int(kNonceSize)) != 1 ||
        EVP_EncryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key->data(), out) != 1 ||
        EVP_EncryptUpdate(cipher.get(), out + kNonceSize, &written,
                          reinterpret_cast<const unsigned char*>(plaintext.data()),
                          int(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(cipher.get(), out + kNonceSize + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_GET_TAG, int(kTagSize),
                            out + kNonceSize + plaintext.size()) != 1)
        return {};
    return hexOf(out, sealed.size());
}

std::optional<std::string> openResponse(std::string_view encResp, std::string_view workingKey) {
    const auto key = aesKey(workingKey);
    auto sealed = bytesOfHex(encResp);
    // The 28-byte minimum, a sealed empty text, also keeps the subtraction for textSize from
    // wrapping around.
    if (!key || !sealed || sealed->size() < kNonceSize + kTagSize) return std::nullopt;
    auto* in = reinterpret_cast<unsigned char*>(sealed->data());
    const size_t textSize = sealed->size() - kNonceSize - kTagSize;
    std::string plaintext(textSize, '\0');
    Cipher cipher(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    int written = 0, last = 0;
    // Decryption fills plaintext before the tag is checked; only the final call verifies it, so
    // nothing may be returned earlier.
    if (!cipher || EVP_DecryptInit_ex(cipher.get(), EVP_aes_256_gcm(), nullptr, key->data(), in) != 1 ||
        EVP_DecryptUpdate(cipher.get(), reinterpret_cast<unsigned char*>(plaintext.data()), &written,
                          in + kNonceSize, int(textSize)) != 1 ||
        EVP_CIPHER_CTX_ctrl(cipher.get(), EVP_CTRL_GCM_SET_TAG, int(kTagSize), in + kNonceSize + textSize) !=
            1 ||
        EVP_DecryptFinal_ex(cipher.get(), reinterpret_cast<unsigned char*>(plaintext.data()) + written,
                            &last) != 1)
        return std::nullopt;
    return plaintext;
}

std::optional<std::string> merchantWorkingKey(std::string_view merchantSettingsReply) {
    // With exceptions off, malformed JSON yields a discarded value, which the is_object test turns
    // away.
    const auto reply = nlohmann::json::parse(merchantSettingsReply, nullptr, false);
    if (!reply.is_object()) return std::nullopt;
    const auto data = reply.find("data");
    if (data == reply.end() || !data->is_object()) return std::nullopt;
    const auto settings = data->find("MerchantSettings");
    if (settings == data->end() || !settings->is_object()) return std::nullopt;
    const auto key = settings->find("workingKey");
    if (key == settings->end() || !key->is_string()) return std::nullopt;
    return key->get<std::string>();
}

}  // namespace korvanta::gateway
