// AESGCM: sealing with OpenSSL's EVP interface.
#include "korvanta/InAppUPI/AESGCM.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

namespace korvanta {

namespace {

constexpr std::size_t kTagLength = 16;
constexpr std::size_t kMinimumNonceLength = 12;

std::nullopt_t fail(const std::string& reason) {
    std::fprintf(stderr, "AES-GCM Error: %s\n", reason.c_str());
    return std::nullopt;
}

const EVP_CIPHER* cipherFor(std::size_t keyLength) {
    switch (keyLength) {
        case 16:
            return EVP_aes_128_gcm();
        case 24:
            return EVP_aes_192_gcm();
        case 32:
            return EVP_aes_256_gcm();
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<kit::Bytes> AESGCM::encryptedDataForDataToEncrypt(std::span<const std::uint8_t> dataToEncrypt,
                                                                std::span<const std::uint8_t> keyData,
                                                                std::span<const std::uint8_t> ivData) {
    const auto key = keyData.first(std::min<std::size_t>(keyData.size(), 32));
    const EVP_CIPHER* cipher = cipherFor(key.size());
    if (!cipher) return fail("incorrect key size " + std::to_string(key.size()));
    if (ivData.size() < kMinimumNonceLength)
        return fail("incorrect nonce size " + std::to_string(ivData.size()));
    if (dataToEncrypt.size() > static_cast<std::size_t>(INT32_MAX)) return fail("data too long");

    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> context(EVP_CIPHER_CTX_new(),
                                                                            EVP_CIPHER_CTX_free);
    if (!context) return fail("out of memory");
    // The nonce length goes in before the nonce itself: the service's nonces are not 12 bytes long.
    if (EVP_EncryptInit_ex(context.get(), cipher, nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(ivData.size()),
                            nullptr) != 1 ||
        EVP_EncryptInit_ex(context.get(), nullptr, nullptr, key.data(), ivData.data()) != 1)
        return fail("the cipher could not be set up");

    kit::Bytes sealed(dataToEncrypt.size() + kTagLength);
    int written = 0;
    if (!dataToEncrypt.empty() &&
        EVP_EncryptUpdate(context.get(), sealed.data(), &written, dataToEncrypt.data(),
                          static_cast<int>(dataToEncrypt.size())) != 1)
        return fail("the data could not be sealed");
    int finalWritten = 0;
    if (EVP_EncryptFinal_ex(context.get(), sealed.data() + written, &finalWritten) != 1)
        return fail("the data could not be sealed");
    const std::size_t cipherLength =
        static_cast<std::size_t>(written) + static_cast<std::size_t>(finalWritten);
    if (cipherLength != dataToEncrypt.size() ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagLength),
                            sealed.data() + cipherLength) != 1)
        return fail("the tag could not be made");
    return sealed;
}

}  // namespace korvanta
