// EncryptedResponse: the "encResp" of a paid transaction's final page. The gateway seals the
// transaction's outcome with the merchant's working key, so only the merchant (whose server holds that
// key) reads what was paid; the checkout hands the text over unread.
//
// Form, this test gateway's own (not the Korvanta gateway's): lowercase hex of a 12-byte nonce, the
// AES-256-GCM cipher text and its 16-byte tag; the AES key is the SHA-256 of the working key's text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanta::gateway {

// `plaintext` sealed under `workingKey`, with a fresh nonce; empty when OpenSSL cannot do it.
std::string sealResponse(std::string_view plaintext, std::string_view workingKey);

// The text `encResp` seals; none when it is not of the form above, or was not sealed under
// `workingKey` or was changed since.
std::optional<std::string> openResponse(std::string_view encResp, std::string_view workingKey);

// The merchant's "workingKey" in a merchant settings reply (data.MerchantSettings.workingKey); none
// when the reply is not JSON or holds no such text.
std::optional<std::string> merchantWorkingKey(std::string_view merchantSettingsReply);

}  // namespace korvanta::gateway
