// Card data encryption: values encrypted with the local gateway's key decrypt there to the clear
// text, the key's header is checked byte by byte with the family's messages, and the key item is
// stored once under a tag that is the same in every run.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gateway/Gateway.h"
#include "kit/Base64.h"
#include "kit/Keychain.h"
#include "kit/TempFolder.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/RSAUtils.h"

using namespace korvanta;
namespace fs = std::filesystem;

namespace {

// Encrypts texts with the local gateway's public key and lets the gateway decrypt them, then feeds
// altered keys to the header check. The helpers turn key bytes into PEM text and back, so a test
// can change one byte at a known index and send the result through the same entry point as a good
// key. Two kinds of failure are kept apart: a header that does not fit gives an error, while a
// text without a usable key gives a successful result without bytes. The keychain path and the
// gateway key are process-wide, so the fixture resets both after each test.
std::string pemOf(const kit::Bytes& der) {
    return "-----BEGIN PUBLIC KEY-----\n" + kit::base64Encoded(der) + "\n-----END PUBLIC KEY-----\n";
}

// Uses the cleaning of the code under test. Text that does not decode gives empty bytes, which is
// why the header tests assert the size before they rely on indexes.
kit::Bytes derOf(std::string_view pem) {
    return kit::base64Decoded(RSAUtils::cleanedPublicKeyPEM(pem)).value_or(kit::Bytes());
}

// A well-formed public key in the same outer structure but with another algorithm identifier, so
// the header check must refuse it for the algorithm alone.
kit::Bytes ecPublicKey() {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    unsigned char* der = nullptr;
    // Given a null pointer, i2d_PUBKEY allocates the buffer itself, so it has to be released with
    // OPENSSL_free after the copy. A length of zero or less gives empty bytes.
    const int length = i2d_PUBKEY(key.get(), &der);
    kit::Bytes bytes(der, der + (length > 0 ? length : 0));
    OPENSSL_free(der);
    return bytes;
}

// A keychain file that was never written reads as empty text. Parsing without exceptions then
// gives a value that is no object, and the result is an empty list, so "nothing stored" needs no
// file.
nlohmann::json storedKeys(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    const auto stored = nlohmann::json::parse(text.str(), nullptr, false);
    return stored.is_object() ? stored["keys"] : nlohmann::json::array();
}

class RSAUtilsTest : public ::testing::Test {
  protected:
    void SetUp() override { kit::Keychain::setStandardPath(keychainFile); }
    // Puts the built-in key back as well, because a later test compares the current key with it.
    void TearDown() override {
        kit::Keychain::setStandardPath(std::nullopt);
        setGatewayPublicKeyPEM(std::string(defaultGatewayPublicKeyPEM));
    }

    korvanta::testing::TempFolder folder;
    // Declared after the folder because its initial value is built from it, and members are
    // initialised in the order of their declaration.
    fs::path keychainFile = folder / "keychain.json";
    gateway::Gateway gateway;  // not started: its card key pair is all these tests need
};

TEST_F(RSAUtilsTest, CardFieldsDecryptAtTheGatewayToTheClearText) {
    setGatewayPublicKeyPEM(gateway.cardPublicKeyPEM());
    for (const char* clear : {"4111111111111111", "123", "5", "2027"}) {
        const std::string field = encryptedFieldText(kit::SensitiveString(clear));
        EXPECT_EQ(gateway.decryptCardField(field), clear);
        // One 128-byte block: 172 Base64 characters, of which "+", "/" and "=" are written as "%XX".
        const auto escapes = std::count(field.begin(), field.end(), '%');
        // An escaped character takes three places instead of one, so two are taken off for each
        // "%". 128 bytes end in one "=", so a field with no other escape has 174 characters, and
        // 174 - 2 = 172.
        EXPECT_EQ(field.size() - 2 * size_t(escapes), 172u);
        EXPECT_EQ(field.find_first_of("+/="), std::string::npos);
    }
    // Fresh padding every time: equal values never give equal fields.
    EXPECT_NE(encryptedFieldText(kit::SensitiveString("123")),
              encryptedFieldText(kit::SensitiveString("123")));
    // An empty value stays empty text; it is not encrypted as an empty block.
    EXPECT_EQ(encryptedFieldText(kit::SensitiveString()), "");
}

// PKCS #1 v1.5 padding takes at least 11 bytes, so a 128-byte block has room for 117. 300 bytes
// need three blocks, and 3 * 128 = 384.
TEST_F(RSAUtilsTest, LongTextGoesInBlocksOf117Bytes) {
    const std::string pem = gateway.cardPublicKeyPEM();
    std::string text;
    for (int i = 0; i < 300; ++i) text += char('A' + i % 26);
    const auto encrypted = RSAUtils::encrypt(text, pem);
    ASSERT_TRUE(encrypted.ok() && encrypted->has_value());
    EXPECT_EQ((*encrypted)->size(), 384u);  // 117 + 117 + 66 bytes in
    setGatewayPublicKeyPEM(pem);
    // The blocks must also come back joined in their order; the running alphabet would show a
    // swapped or lost one.
    EXPECT_EQ(gateway.decryptCardField(encryptedFieldText(kit::SensitiveString(text))), text);

    // No text means no blocks, yet the result still holds a value. This differs from a key that
    // cannot be used, where the value itself is missing.
    const auto empty = RSAUtils::encrypt("", pem);
    ASSERT_TRUE(empty.ok() && empty->has_value());
    EXPECT_TRUE((*empty)->empty());
}

TEST_F(RSAUtilsTest, TheBuiltInKeyHasTheShapeItIsKnownBy) {
    EXPECT_EQ(defaultGatewayPublicKeyPEM.size(), 271u);
    EXPECT_EQ(gatewayPublicKeyPEM(), defaultGatewayPublicKeyPEM);
    const kit::Bytes der = derOf(defaultGatewayPublicKeyPEM);
    ASSERT_EQ(der.size(), 162u);
    // The long length form: the algorithm at 3, the bit string at 18, the bare key after 21.
    const auto stripped = RSAUtils::stripPublicKeyHeader(der);
    ASSERT_TRUE(stripped.ok() && stripped->has_value());
    // The header takes 22 bytes, indexes 0 to 21, which leaves 162 - 22 = 140 for the bare key.
    EXPECT_EQ(**stripped, kit::Bytes(der.end() - 140, der.end()));
    const auto encrypted = RSAUtils::encrypt("4111111111111111", defaultGatewayPublicKeyPEM);
    ASSERT_TRUE(encrypted.ok() && encrypted->has_value());
    EXPECT_EQ((*encrypted)->size(), 128u);
}

TEST_F(RSAUtilsTest, HeaderCheckNamesTheFirstByteThatDoesNotFit) {
    const kit::Bytes key = derOf(gateway.cardPublicKeyPEM());
    ASSERT_EQ(key.size(), 162u);
    // Changes a copy, so each case differs from the good key in one byte only.
    auto with = [&](size_t index, uint8_t value) {
        kit::Bytes changed = key;
        changed[index] = value;
        return changed;
    };
    const std::string x509 = std::string(RSAUtils::invalidX509Message);
    const std::string truncated = std::string(RSAUtils::truncatedHeaderMessage);
    // Index 0 must hold the SEQUENCE tag 0x30, index 17 the zero length of the algorithm's NULL,
    // index 18 the bit string tag 3 and index 21 the count of unused bits, 0. The messages give
    // the offending byte in decimal. The cut keys end just before a byte that is still needed: 18
    // bytes cover indexes 0 to 17 and so lack the bit string tag.
    const struct {
        const char* what;
        kit::Bytes der;
        std::string message;
    } cases[] = {
        {"not a sequence", with(0, 0x31), std::string(RSAUtils::invalidASN1Message)},
        {"another algorithm", ecPublicKey(), x509},
        {"algorithm without NULL", with(17, 0x01), x509},
        {"no bit string", with(18, 0x04), "Invalid byte at index 18 (4) for public key header."},
        {"unused bits", with(21, 0x07), "Invalid byte at index 21 (7) for public key header."},
        {"one byte", kit::Bytes{0x30}, truncated},
        {"long form past the end", kit::Bytes{0x30, 0xFF, 0x00}, truncated},
        {"ends in the algorithm", kit::Bytes(key.begin(), key.begin() + 10), truncated},
        {"ends at the bit string", kit::Bytes(key.begin(), key.begin() + 18), truncated},
        {"ends before the unused bits", kit::Bytes(key.begin(), key.begin() + 21), truncated},
    };
    for (const auto& c : cases) {
        const auto stripped = RSAUtils::stripPublicKeyHeader(c.der);
        ASSERT_FALSE(stripped.ok()) << c.what;
        EXPECT_EQ(stripped.error().message, c.message) << c.what;
        EXPECT_EQ(stripped.error().code, RSAUtilsError::code) << c.what;

        // Through the one entry point: the same error, and nothing stored.
        const auto encrypted = RSAUtils::encrypt("4111", pemOf(c.der));
        ASSERT_FALSE(encrypted.ok()) << c.what;
        EXPECT_EQ(encrypted.error(), kit::Error(c.message, 500)) << c.what;
        // The tag is derived from the same text that was just refused, so a key stored in spite of
        // the error would be found here.
        EXPECT_FALSE(RSAUtils::copyPublicKey(RSAUtils::publicKeyTag(pemOf(c.der)))) << c.what;
    }
    EXPECT_FALSE(*RSAUtils::stripPublicKeyHeader(kit::Bytes()));  // no bytes: nothing, no error
}

TEST_F(RSAUtilsTest, KeyTextsThatHoldNoUsableKeyGiveNoBytes) {
    const std::string pem = gateway.cardPublicKeyPEM();
    const kit::Bytes key = derOf(pem);
    kit::Bytes wrongKeyBits = key;
    // The bare key starts at index 22 with a three-byte SEQUENCE header, so index 25 holds the
    // modulus's tag. The outer header stays correct and the check passes; it is the key itself
    // that cannot be used.
    wrongKeyBits[25] = 0x05;  // the bare key's modulus is no INTEGER
    for (const std::string& text :
         {std::string(), std::string("no key here"),
          std::string("-----BEGIN PUBLIC KEY-----\nMIGf=\n-----END PUBLIC KEY-----\n"),
          pemOf(kit::Bytes(key.begin(), key.begin() + 22)), pemOf(wrongKeyBits)}) {
        const auto encrypted = RSAUtils::encrypt("4111", text);
        // Successful but without a value, unlike the header errors above. The field text is empty
        // in these cases, so a caller sees no ciphertext.
        ASSERT_TRUE(encrypted.ok()) << text;
        EXPECT_FALSE(encrypted->has_value()) << text;
        setGatewayPublicKeyPEM(text);
        EXPECT_EQ(encryptedFieldText(kit::SensitiveString("4111")), "") << text;
    }
    EXPECT_TRUE(storedKeys(keychainFile).empty());
}

TEST_F(RSAUtilsTest, ABarePKCS1KeyIsStoredUnchanged) {
    const kit::Bytes key = derOf(gateway.cardPublicKeyPEM());
    // Cuts off the 22 header bytes. In a bare PKCS #1 key the modulus follows the outer SEQUENCE
    // directly, with no algorithm part in between.
    const kit::Bytes bare(key.begin() + 22, key.end());
    EXPECT_EQ(**RSAUtils::stripPublicKeyHeader(bare), bare);
    setGatewayPublicKeyPEM(pemOf(bare));
    // Decrypting at the gateway shows that the bare form gives the same working key as the wrapped
    // one.
    EXPECT_EQ(gateway.decryptCardField(encryptedFieldText(kit::SensitiveString("737"))), "737");
}

TEST_F(RSAUtilsTest, TheKeyIsStoredOnceUnderATagThatIsTheSameInEveryRun) {
    const std::string pem = gateway.cardPublicKeyPEM();
    const std::string tag = RSAUtils::publicKeyTag(pem);
    // The prefix is part of the stored tag exactly as spelled here; changing it would keep keys
    // already stored from being found.
    EXPECT_EQ(tag.substr(0, 6), "PUBIC-");
    EXPECT_EQ(tag.size(), 6u + 64u);
    // The tag depends on the text as given: one more newline makes another tag, although the key
    // inside is the same.
    EXPECT_NE(RSAUtils::publicKeyTag(pem + "\n"), tag);

    ASSERT_TRUE(RSAUtils::encrypt("4111", pem)->has_value());
    // A marker in the file shows whether a later encryption writes it again.
    auto marked = nlohmann::json{{"keys", storedKeys(keychainFile)}, {"marker", 1}};
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // next encryption looks at it.
    std::ofstream(keychainFile) << marked.dump();
    ASSERT_TRUE(RSAUtils::encrypt("4111", pem)->has_value());

    kit::Keychain::setStandardPath(std::nullopt);  // the next run opens the file afresh
    kit::Keychain::setStandardPath(keychainFile);
    ASSERT_TRUE(RSAUtils::encrypt("5", pem)->has_value());

    std::ifstream in(keychainFile);
    const auto stored = nlohmann::json::parse(in);
    // The marker is still there, so neither the second encryption nor the one after reopening
    // wrote the file again.
    EXPECT_EQ(stored["marker"], 1);
    ASSERT_EQ(stored["keys"].size(), 1u);
    EXPECT_EQ(stored["keys"][0]["tag"], tag);
}

}  // namespace
