// UPIHelper: the in-app UPI credential routines: random material, SHA-256 in hexadecimal, AES-GCM
// sealing, the app credential, the trust credential and the transaction id. The credentials prove to
// the UPI service that they come from this app and from the holder of the NPCI token; their layout
// is the service's protocol and must stay byte for byte as it is.
//
// Stateless; any thread (the flows call them on the main queue). Nothing here logs a token, a key
// or a credential.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/Bytes.h"
#include "kit/SensitiveString.h"

namespace korvanta {

class UPIHelper {
  public:
    // That many bytes from the secure random source; absent when the source fails.
    static std::optional<kit::Bytes> randomKeyDataWithNumberOfBytes(std::size_t count);
    // The Base64 text of 16 random bytes (24 characters ending in "=="); empty when the source fails.
    static std::string getBase64EncodedRandomString();
    // The SHA-256 digest of the text's bytes as 64 lower-case hexadecimal digits.
    static std::string sha256(std::string_view text);
    // AESGCM's sealing with the key and nonce given; the additional data is not used.
    static std::optional<kit::Bytes> encryptWithAES256GCMWithDataIn(std::span<const std::uint8_t> dataIn,
                                                                    std::span<const std::uint8_t> iv,
                                                                    std::span<const std::uint8_t> key,
                                                                    std::span<const std::uint8_t> aad);
    // The app credential: the hex SHA-256 of "appId|mobileNumber|deviceId", sealed with the key the
    // NPCI token gives and the random text's bytes as nonce, in Base64 (108 characters). Empty when
    // the token gives no key (not Base64, or its bytes not UTF-8) or the sealing fails.
    static std::string populateHMACWithAppId(std::string_view appId, std::string_view mobileNumber,
                                             const kit::SensitiveString& npciToken, std::string_view deviceId,
                                             std::string_view random);
    // The trust credential: the same with the trust text hashed in place of the joined text.
    static std::string generateTrustCredWithTrust(std::string_view trust,
                                                  const kit::SensitiveString& npciToken,
                                                  std::string_view random);
    // "BHIMAPISDK" and 25 characters of A-Z, a-z and 0-9, each the alphabet's character at a random
    // byte modulo 62; empty when the source fails.
    static std::string transactionId();

    // The secure random source every routine draws from (OpenSSL's RAND_bytes unless replaced): it
    // fills the span and answers whether it could. Tests replace it; empty restores the default.
    using RandomSource = std::function<bool(std::span<std::uint8_t>)>;
    static void setRandomSource(RandomSource source);
};

}  // namespace korvanta
