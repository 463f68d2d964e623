// AESGCM: AES-GCM sealing as the UPI service expects it: the key's length picks AES-128, -192 or
// -256, the nonce is used as given (the in-app UPI credentials pass 24 bytes), there is no additional
// data, and the result is the ciphertext followed by the 16-byte tag, without the nonce.
//
// Stateless; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "kit/Bytes.h"

namespace korvanta {

class AESGCM {
  public:
    // The sealed bytes (as many as the plaintext, then the tag). The key is the first 32 bytes of
    // `keyData` (all of it when shorter) and must then be 16, 24 or 32 bytes long; the nonce must be
    // at least 12 bytes. Anything else, or a failure of the cipher, writes one line beginning
    // "AES-GCM Error:" to standard error and gives no result. Neither the key nor the text appears
    // in that line.
    static std::optional<kit::Bytes> encryptedDataForDataToEncrypt(
        std::span<const std::uint8_t> dataToEncrypt, std::span<const std::uint8_t> keyData,
        std::span<const std::uint8_t> ivData);
};

}  // namespace korvanta
