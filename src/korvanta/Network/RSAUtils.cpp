// RSAUtils: the key text to a keychain item, the X.509 header check, and block-wise encryption.
#include "korvanta/Network/RSAUtils.h"

#include <openssl/evp.h>

#include <array>
#include <memory>

#include "kit/Base64.h"
#include "kit/Keychain.h"
#include "kit/NoDestructor.h"
#include "kit/PercentEncoding.h"
#include "kit/Regex.h"
#include "kit/Strings.h"
#include "korvanta/Network/Environment.h"

namespace korvanta {

namespace {

// The AlgorithmIdentifier of rsaEncryption (1.2.840.113549.1.1.1) with NULL parameters.
constexpr std::array<uint8_t, 15> rsaEncryptionIdentifier = {0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86,
                                                             0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};

kit::Error headerError(std::string message) { return RSAUtilsError(std::move(message)).error(); }

}  // namespace

std::string RSAUtils::invalidByteMessage(size_t index, uint8_t value) {
    return "Invalid byte at index " + std::to_string(index) + " (" + std::to_string(value) +
           ") for public key header.";
}

std::string RSAUtils::publicKeyTag(std::string_view publicKeyPEM) {
    // Every encryption asks for the tag of the same key text: the last one is kept per thread.
    thread_local std::string lastText, lastTag;
    if (!lastTag.empty() && lastText == publicKeyPEM) return lastTag;
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(publicKeyPEM.data(), publicKeyPEM.size(), digest, &length, EVP_sha256(), nullptr) != 1)
        length = 0;
    static constexpr char hex[] = "0123456789abcdef";
    std::string tag = "PUBIC-";
    for (unsigned int i = 0; i < length; ++i) {
        tag += hex[digest[i] >> 4];
        tag += hex[digest[i] & 0xF];
    }
    lastText = publicKeyPEM;
    lastTag = tag;
    return tag;
}

std::string RSAUtils::cleanedPublicKeyPEM(std::string_view publicKeyPEM) {
    // The armour lines (each up to its closing five hyphens on the same line) and every run of white
    // space, line breaks included.
    static const kit::NoDestructor<kit::Result<kit::Regex>> armourAndSpace(
        kit::Regex::compile("-----BEGIN.*?-----|-----END.*?-----|\\s+"));
    // Text that is not UTF-8 holds no key (and ICU's matching of ill-formed UTF-8 is not to be relied on).
    if (!armourAndSpace->ok() || !kit::isValidUtf8(publicKeyPEM)) return {};
    return (*armourAndSpace)->replacingAll(publicKeyPEM, "").valueOr(std::string());
}

kit::Result<std::optional<kit::Bytes>> RSAUtils::stripPublicKeyHeader(std::span<const uint8_t> der) {
    const size_t n = der.size();
    if (n == 0) return std::optional<kit::Bytes>();
    if (der[0] != 0x30) return headerError(std::string(invalidASN1Message));
    if (n < 2) return headerError(std::string(truncatedHeaderMessage));

    // The sequence's content starts after its length: one byte in the short form, 0x81 and 0x82
    // add one and two bytes.
    const size_t p = der[1] <= 0x80 ? 2 : size_t(der[1]) - 126;
    if (p >= n) return headerError(std::string(truncatedHeaderMessage));
    if (der[p] == 0x02) return std::optional<kit::Bytes>(kit::Bytes(der.begin(), der.end()));  // bare key

    if (n < p + rsaEncryptionIdentifier.size()) return headerError(std::string(truncatedHeaderMessage));
    if (!std::equal(rsaEncryptionIdentifier.begin(), rsaEncryptionIdentifier.end(), der.begin() + long(p)))
        return headerError(std::string(invalidX509Message));

    const size_t bitString = p + 15;
    if (n <= bitString) return headerError(std::string(truncatedHeaderMessage));
    if (der[bitString] != 0x03) return headerError(invalidByteMessage(bitString, der[bitString]));
    if (n <= bitString + 1) return headerError(std::string(truncatedHeaderMessage));

    const uint8_t lengthByte = der[bitString + 1];
    const size_t q = lengthByte <= 0x80 ? p + 17 : p + size_t(lengthByte) - 111;
    if (q >= n) return headerError(std::string(truncatedHeaderMessage));
    if (der[q] != 0x00) return headerError(invalidByteMessage(q, der[q]));  // unused bits
    return std::optional<kit::Bytes>(kit::Bytes(der.begin() + long(q) + 1, der.end()));
}

std::optional<kit::RSAPublicKey> RSAUtils::copyPublicKey(std::string_view tag) {
    return kit::Keychain::standard()->copyKey(tag);
}

void RSAUtils::deletePublicKey(std::string_view tag) { (void)kit::Keychain::standard()->deleteKey(tag); }

kit::Result<std::optional<kit::RSAPublicKey>> RSAUtils::addPublicKey(std::span<const uint8_t> der,
                                                                     std::string_view tag) {
    deletePublicKey(tag);
    auto stripped = stripPublicKeyHeader(der);
    if (!stripped.ok()) return stripped.error();
    if (!stripped->has_value()) return std::optional<kit::RSAPublicKey>();
    const auto status = kit::Keychain::standard()->addKey({std::string(tag), std::move(**stripped)});
    if (status != kit::KeychainStatus::success && status != kit::KeychainStatus::duplicateItem)
        return std::optional<kit::RSAPublicKey>();
    return copyPublicKey(tag);
}

std::optional<kit::Bytes> RSAUtils::encryptChunked(std::span<const uint8_t> data,
                                                   const kit::RSAPublicKey& key,
                                                   kit::RSAPublicKey::Padding padding) {
    const size_t chunk = key.maximumPlainBlock(padding);
    if (chunk == 0) return std::nullopt;  // a key too small for the padding
    kit::Bytes out;
    out.reserve((data.size() + chunk - 1) / chunk * key.blockSize());
    for (size_t at = 0; at < data.size(); at += chunk) {
        auto block = key.encrypt(data.subspan(at, std::min(chunk, data.size() - at)), padding);
        if (!block) return std::nullopt;
        out.insert(out.end(), block->begin(), block->end());
    }
    return out;
}

kit::Result<std::optional<std::vector<uint8_t>>> RSAUtils::encrypt(std::string_view plain,
                                                                   std::string_view publicKeyPEM) {
    // The key text decides the key; the keychain only caches it. Anyone who can write the keychain
    // file could otherwise plant a key of their own under the tag and read what it encrypts.
    // Decoding the text is most of an encryption's time, so the last text's key is kept per thread,
    // with the keychain it was last found stored in.
    thread_local std::string lastText;
    thread_local std::optional<kit::RSAPublicKey> lastKey;
    thread_local std::weak_ptr<kit::Keychain> storedIn;
    if (!lastKey || lastText != publicKeyPEM) {
        lastKey.reset();
        storedIn.reset();
        // A body that is not strict Base64 goes on as no bytes, which hold no key.
        const kit::Bytes der = kit::base64Decoded(cleanedPublicKeyPEM(publicKeyPEM)).value_or(kit::Bytes());
        auto stripped = stripPublicKeyHeader(der);
        if (!stripped.ok()) return stripped.error();
        if (!stripped->has_value()) return std::optional<std::vector<uint8_t>>();
        lastKey = kit::RSAPublicKey::fromPKCS1(**stripped);
        if (!lastKey) return std::optional<std::vector<uint8_t>>();
        lastText = publicKeyPEM;
    }
    const kit::RSAPublicKey& key = *lastKey;
    // A stored key that is not this one is replaced; a keychain that cannot be written loses only
    // the cache, never the payment. The key in memory is the one used, so a keychain that holds it
    // is not read again for each field.
    const auto keychain = kit::Keychain::standard();
    if (storedIn.lock() != keychain) {
        const std::string tag = publicKeyTag(publicKeyPEM);
        auto stored = copyPublicKey(tag);
        if (!stored || !(*stored == key)) {
            const kit::Bytes der =
                kit::base64Decoded(cleanedPublicKeyPEM(publicKeyPEM)).value_or(kit::Bytes());
            stored = addPublicKey(der, tag).valueOr(std::nullopt);
        }
        if (stored && *stored == key) storedIn = keychain;
    }
    const auto* bytes = reinterpret_cast<const uint8_t*>(plain.data());
    return encryptChunked(std::span(bytes, plain.size()), key, kit::RSAPublicKey::Padding::pkcs1);
}

std::string encryptedFieldText(const kit::SensitiveString& clear) {
    auto encrypted = RSAUtils::encrypt(clear.reveal(), gatewayPublicKeyPEM());
    if (!encrypted.ok() || !encrypted->has_value()) return {};
    static const auto allowed = kit::PercentEncodingSet::allAsciiExcept(encryptedFieldEscapedCharacters);
    return kit::percentEncoded(kit::base64Encoded(**encrypted), allowed).value_or(std::string());
}

}  // namespace korvanta
