// RSAUtils: card data encrypted with the gateway's RSA public key before it goes into a request.
//
// The key's PEM text is the key: every encryption reads it, and the keychain (kit::Keychain) keeps
// its key item as a cache under a tag made from the text. A stored item that is not the text's key is
// replaced, never used, and a keychain that cannot be written never stops an encryption. Plain text is
// encrypted as its UTF-8 bytes with PKCS #1 v1.5 padding, block by block. Callers put the result into a form
// body as encryptedFieldText() does: Base64, then the escape of encryptedFieldEscapedCharacters.
//
// Threading: every function may be called from any thread. No function logs the text it encrypts.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Bytes.h"
#include "kit/RSAPublicKey.h"
#include "kit/Result.h"
#include "kit/SensitiveString.h"

namespace korvanta {

// The one error of this family: a key text whose bytes are not a usable public key.
struct RSAUtilsError {
    static constexpr std::string_view domain = "com.korvanta.checkout.RSAUtils";
    static constexpr int code = 500;

    explicit RSAUtilsError(std::string message) : localizedDescription(std::move(message)) {}
    // As the platform layer's error value: the message with code 500.
    kit::Error error() const { return kit::Error(localizedDescription, code); }

    std::string localizedDescription;
};

class RSAUtils {
  public:
    RSAUtils() = delete;

    // `plain` encrypted with the key of `publicKeyPEM`: one 128-byte block per 117 bytes of text for
    // a 1024-bit key, the empty buffer for the empty text. Fails with an RSAUtilsError when the key's
    // bytes do not pass stripPublicKeyHeader(); no bytes when they hold no RSA public key or an
    // encryption step fails.
    static kit::Result<std::optional<std::vector<uint8_t>>> encrypt(std::string_view plain,
                                                                    std::string_view publicKeyPEM);

    // The keychain's key stored under `tag`, if any.
    static std::optional<kit::RSAPublicKey> copyPublicKey(std::string_view tag);
    // Removes the key stored under `tag`; whether there was one does not matter.
    static void deletePublicKey(std::string_view tag);
    // Stores the key of `der` (SubjectPublicKeyInfo or bare PKCS #1) under `tag`, replacing any
    // item of that tag, and returns the stored key; the header check's error is passed on; absent
    // when the check gives nothing or the keychain refuses the key.
    static kit::Result<std::optional<kit::RSAPublicKey>> addPublicKey(std::span<const uint8_t> der,
                                                                      std::string_view tag);
    // The bare PKCS #1 RSAPublicKey inside the DER of an RSA SubjectPublicKeyInfo, or the bytes
    // unchanged when they are a bare key already; absent for no bytes. Fails with an RSAUtilsError
    // naming the first byte that does not fit, or when the bytes end before the header does.
    static kit::Result<std::optional<kit::Bytes>> stripPublicKeyHeader(std::span<const uint8_t> der);
    // `data` cut into chunks of the key's largest block for the padding, each encrypted on its own,
    // the blocks in input order; the empty buffer for no data; absent when any block fails.
    static std::optional<kit::Bytes> encryptChunked(std::span<const uint8_t> data,
                                                    const kit::RSAPublicKey& key,
                                                    kit::RSAPublicKey::Padding padding);

    // The keychain tag of a key text: "PUBIC-" and the lower-case hex SHA-256 of the text, the
    // same in every run.
    static std::string publicKeyTag(std::string_view publicKeyPEM);
    // The key text with its armour lines and all white space removed: the Base64 body. Empty for
    // text that is not UTF-8.
    static std::string cleanedPublicKeyPEM(std::string_view publicKeyPEM);

    static constexpr std::string_view invalidASN1Message =
        "Provided key doesn't have a valid ASN.1 structure (first byte should be 0x30).";
    static constexpr std::string_view invalidX509Message = "Provided key doesn't have a valid X509 header.";
    static constexpr std::string_view truncatedHeaderMessage =
        "Provided key ends before its public key header does.";
    // "Invalid byte at index <index> (<value>) for public key header."
    static std::string invalidByteMessage(size_t index, uint8_t value);
};

// The characters a Base64 card field is escaped for: each becomes "%" and two upper-case hex digits.
inline constexpr std::string_view encryptedFieldEscapedCharacters = "!*'();:@&=+$,/?%#[]";

// A card value as it goes into a gateway form: encrypted with gatewayPublicKeyPEM(), Base64-encoded
// and escaped (172 characters before the escape for up to 117 bytes of text). The empty text when
// any step fails, and for the empty value.
std::string encryptedFieldText(const kit::SensitiveString& clear);

}  // namespace korvanta
