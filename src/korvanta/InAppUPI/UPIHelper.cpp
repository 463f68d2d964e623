// UPIHelper: the credential routines on OpenSSL.
#include "korvanta/InAppUPI/UPIHelper.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <mutex>

#include "kit/Base64.h"
#include "kit/Strings.h"
#include "korvanta/InAppUPI/AESGCM.h"

namespace korvanta {

namespace {

// Makes random values and transaction ids, and seals SHA-256 digests with AES-GCM under a key
// taken from a token. Both credential methods pass their text to sealedDigest, which derives the
// key, hashes the text, encrypts the digest and returns Base64. Random bytes all come through
// fillRandom, which uses a replacement source when one is set and OpenSSL otherwise. The methods
// that return strings signal failure with an empty string, so callers have to check for it.
constexpr std::string_view kTransactionPrefix = "BHIMAPISDK";
constexpr std::size_t kTransactionLength = 35;
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::mutex& sourceMutex() {
    static std::mutex mutex;
    return mutex;
}
// Read or write this only while holding sourceMutex.
UPIHelper::RandomSource& replacedSource() {
    static UPIHelper::RandomSource source;
    return source;
}

bool fillRandom(std::span<std::uint8_t> bytes) {
    UPIHelper::RandomSource source;
    {
        // The source is copied under the lock and called after it is released, so a source that
        // itself calls setRandomSource does not deadlock.
        std::lock_guard lock(sourceMutex());
        source = replacedSource();
    }
    if (source) return source(bytes);
    // RAND_bytes takes its count as an int, so a larger size is refused instead of being narrowed.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return false;
    return RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) == 1;
}

std::span<const std::uint8_t> bytesOf(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Wipes its bytes when it goes.
struct KeyBytes {
    kit::Bytes bytes;
    ~KeyBytes() { OPENSSL_cleanse(bytes.data(), bytes.size()); }
};

// The credential key: the token's Base64 bytes, which must be UTF-8 text, cut to 32 bytes.
bool credentialKey(const kit::SensitiveString& npciToken, KeyBytes& key) {
    auto decoded = kit::base64Decoded(npciToken.reveal());
    if (!decoded) return false;
    // From here the caller's KeyBytes owns the decoded bytes and wipes them, also when the UTF-8
    // check below fails.
    key.bytes = std::move(*decoded);
    if (!kit::isValidUtf8(
            std::string_view(reinterpret_cast<const char*>(key.bytes.data()), key.bytes.size())))
        return false;
    if (key.bytes.size() > 32) {
        // The destructor wipes only up to the current size, so the tail has to be wiped before the
        // resize hides it. A 44-byte token keeps 32 bytes and clears 12. The UTF-8 check has
        // already seen the whole text, so a cut through a character does no harm.
        OPENSSL_cleanse(key.bytes.data() + 32, key.bytes.size() - 32);
        key.bytes.resize(32);
    }
    return true;
}

std::string sealedDigest(std::string_view plain, const kit::SensitiveString& npciToken,
                         std::string_view random) {
    KeyBytes key;
    if (!credentialKey(npciToken, key)) return {};
    // What gets encrypted is the digest's 64 hex characters, not its 32 raw bytes.
    const std::string digest = UPIHelper::sha256(plain);
    // `random` is used as the IV byte for byte and is not Base64-decoded: a 24-character string
    // gives a 24-byte IV.
    auto sealed = AESGCM::encryptedDataForDataToEncrypt(bytesOf(digest), key.bytes, bytesOf(random));
    if (!sealed) return {};
    return kit::base64Encoded(*sealed);
}

}  // namespace

// An empty source brings back RAND_bytes, since fillRandom tests the source before calling it.
void UPIHelper::setRandomSource(RandomSource source) {
    std::lock_guard lock(sourceMutex());
    replacedSource() = std::move(source);
}

std::optional<kit::Bytes> UPIHelper::randomKeyDataWithNumberOfBytes(std::size_t count) {
    kit::Bytes bytes(count);
    if (!fillRandom(bytes)) return std::nullopt;
    return bytes;
}

// Sixteen random bytes become 24 Base64 characters, padding included.
std::string UPIHelper::getBase64EncodedRandomString() {
    auto bytes = randomKeyDataWithNumberOfBytes(16);
    if (!bytes) return {};
    return kit::base64Encoded(*bytes);
}

std::string UPIHelper::sha256(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(size_t{length} * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half of the byte comes first: 0xA7 gives "a7", and 0x0F keeps its leading zero
        // as "0f".
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0F]);
    }
    return hex;
}

std::optional<kit::Bytes> UPIHelper::encryptWithAES256GCMWithDataIn(std::span<const std::uint8_t> dataIn,
                                                                    std::span<const std::uint8_t> iv,
                                                                    std::span<const std::uint8_t> key,
                                                                    std::span<const std::uint8_t> /*aad*/) {
    return AESGCM::encryptedDataForDataToEncrypt(dataIn, key, iv);
}

// The three parts are joined as "appId|mobileNumber|deviceId" before hashing, so their order and
// both separators are part of the result.
std::string UPIHelper::populateHMACWithAppId(std::string_view appId, std::string_view mobileNumber,
                                             const kit::SensitiveString& npciToken, std::string_view deviceId,
                                             std::string_view random) {
    std::string plain;
    plain.reserve(appId.size() + mobileNumber.size() + deviceId.size() + 2);
    plain.append(appId).append("|").append(mobileNumber).append("|").append(deviceId);
    return sealedDigest(plain, npciToken, random);
}

std::string UPIHelper::generateTrustCredWithTrust(std::string_view trust,
                                                  const kit::SensitiveString& npciToken,
                                                  std::string_view random) {
    return sealedDigest(trust, npciToken, random);
}

std::string UPIHelper::transactionId() {
    // The prefix takes 10 of the 35 characters, which leaves 25 random ones.
    constexpr std::size_t count = kTransactionLength - kTransactionPrefix.size();
    auto bytes = randomKeyDataWithNumberOfBytes(count);
    if (!bytes) return {};
    std::string id(kTransactionPrefix);
    // The remainder picks the character: byte 0 gives "A", 61 gives "9", and 130 leaves 6, which
    // gives "G".
    for (std::uint8_t byte : *bytes) id.push_back(kAlphabet[byte % kAlphabet.size()]);
    return id;
}

}  // namespace korvanta
