// The in-app UPI credential routines: sealing and credentials against answers computed outside this
// code, the failures that give nothing, digests, random text and transaction ids.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "kit/Base64.h"
#include "korvanta/InAppUPI/AESGCM.h"
#include "korvanta/InAppUPI/UPIHelper.h"

namespace korvanta {
namespace {

using kit::Bytes;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string hexOf(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (auto byte : bytes) hex += {kHex[byte >> 4], kHex[byte & 0x0F]};
    return hex;
}

// The known answers below were computed with Python's `cryptography` package (48.0), independently
// of this code:
//   from cryptography.hazmat.primitives.ciphers.aead import AESGCM
//   AESGCM(key).encrypt(nonce, text, None).hex()   # ciphertext followed by the 16-byte tag
// and for the credentials
//   base64.b64encode(AESGCM(tokenKey).encrypt(random.encode(),
//                    hashlib.sha256(plain.encode()).hexdigest().encode(), None))
constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kNonce = "q1w2e3r4t5y6u7i8o9p0AA==";  // 24 bytes, used as they are
constexpr std::string_view kText = "in-app UPI known answer";

TEST(AESGCMTest, SealingGivesTheKnownAnswerForEachKeyLength) {
    struct Case {
        std::size_t keyLength;
        std::string_view sealed;
    };
    for (const Case& c : std::vector<Case>{
             {32, "c539f6334d840e84238710f7845820d4d0109968e1eb1b2c7170238c8a5fc5e46545b45d5ea0fa"},
             {24, "4f972f9e7710dc42efb492784bc256ebad03117711af4f627270679e2b77e45864e4fd6162ac73"},
             {16, "77862a1a56c2543edb1845a55571493b172b65a49c3a70ad7e51482f00155a7e1fb77cd9b2133f"},
         }) {
        auto sealed = AESGCM::encryptedDataForDataToEncrypt(
            bytesOf(kText), bytesOf(kKey.substr(0, c.keyLength)), bytesOf(kNonce));
        ASSERT_TRUE(sealed) << c.keyLength;
        EXPECT_EQ(hexOf(*sealed), c.sealed) << c.keyLength;
        EXPECT_EQ(sealed->size(), kText.size() + 16);
    }
    // Key bytes past 32 are not used; the helper's variant seals the same way.
    std::string longKey = std::string(kKey) + "ignored tail";
    auto cut = UPIHelper::encryptWithAES256GCMWithDataIn(bytesOf(kText), bytesOf(kNonce), bytesOf(longKey),
                                                         bytesOf("not used"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(hexOf(*cut), "c539f6334d840e84238710f7845820d4d0109968e1eb1b2c7170238c8a5fc5e46545b45d5ea0fa");
}

TEST(AESGCMTest, AKeyOrNonceTheCipherRefusesGivesNothingAndOneErrorLine) {
    struct Case {
        std::string_view key;
        std::string_view nonce;
    };
    for (const Case& c :
         std::vector<Case>{{kKey.substr(0, 20), kNonce}, {"", kNonce}, {kKey, "elevenbytes"}}) {
        testing::LogCapture capture;
        auto sealed = AESGCM::encryptedDataForDataToEncrypt(bytesOf(kText), bytesOf(c.key), bytesOf(c.nonce));
        const std::string log = capture.finish();
        EXPECT_FALSE(sealed) << c.key.size();
        EXPECT_TRUE(log.starts_with("AES-GCM Error:")) << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        if (!c.key.empty()) {
            EXPECT_EQ(log.find(c.key), std::string::npos) << "the key reached the log";
        }
    }
}

// A token whose Base64 bytes are 32 ASCII characters and a tail that the key leaves out.
const kit::SensitiveString kToken("SzcjcFIyIXZYOUBtUTQkd0w4Xm5CMyZjVDYqelkxKGUtdGFpbC1jdXQtb2Zm");
constexpr std::string_view kRandom = "Zm9vYmFyYmF6cXV4MTIzNA==";

TEST(UPIHelperTest, CredentialsGiveTheKnownAnswers) {
    const std::string credential = UPIHelper::populateHMACWithAppId(
        "com.velmont.indiasdk", "9876543210", kToken, "6F1C2B3A-0D4E-4F5A-9B8C-7D6E5F4A3B2C", kRandom);
    EXPECT_EQ(
        credential,
        "8vDnC/loqmbR1rf2Em/qRj84is6/9uLTzwGHDWs9dSavseSRXlVfuHg74N8VMiNV5OkmLGWGe6FsuqNOwv421yVqgBv4Y5iS7x+"
        "j6HC+F/c=");
    EXPECT_EQ(credential.size(), 108u);
    EXPECT_EQ(UPIHelper::generateTrustCredWithTrust("9876543210|100.00|BHIMAPISDKabc", kToken, kRandom),
              "pPDpW6w7+WfX07X/"
              "F2nvQW84hsi+p+HVyA6PXTpgdHD957jHDFcDung4sdtCZHYH4uglLjfWLaFovaEdwf5lhieIBDDY61dUrLlviAk"
              "rzMc=");
}

TEST(UPIHelperTest, ATokenThatGivesNoKeyOrASealThatFailsGivesAnEmptyCredential) {
    const Bytes notUTF8{0xC3, 0x28, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n'};
    for (const std::string& token :
         {std::string("not base64!"), std::string("SzcjcFIyIXZYOUBtUTQkd0w4Xm5CMyZj VDYq"),
          kit::base64Encoded(notUTF8), kit::base64Encoded(bytesOf("twenty bytes long!!!"))}) {
        testing::LogCapture capture;  // a refused key writes its line; that is all
        EXPECT_EQ(UPIHelper::generateTrustCredWithTrust("trust", kit::SensitiveString(token), kRandom), "")
            << token;
        EXPECT_EQ(capture.finish().find(token), std::string::npos);
    }
}

TEST(UPIHelperTest, DigestsAreLowerCaseHex) {
    EXPECT_EQ(UPIHelper::sha256(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(UPIHelper::sha256("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

class RandomSourceTest : public ::testing::Test {
  protected:
    void TearDown() override { UPIHelper::setRandomSource({}); }
};

TEST_F(RandomSourceTest, TransactionIdsAreTheAlphabetAtEachByteModulo62) {
    const std::regex shape("^BHIMAPISDK[A-Za-z0-9]{25}$");
    for (int i = 0; i < 200; ++i) {
        const std::string id = UPIHelper::transactionId();
        ASSERT_TRUE(std::regex_match(id, shape)) << id;
    }
    UPIHelper::setRandomSource([](std::span<std::uint8_t> bytes) {
        const std::uint8_t drawn[] = {0, 25, 26, 51, 52, 61, 62, 123, 124, 255};
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = drawn[i % std::size(drawn)];
        return true;
    });
    EXPECT_EQ(UPIHelper::transactionId(), "BHIMAPISDKAZaz09A9AHAZaz09A9AHAZaz0");
}

TEST_F(RandomSourceTest, RandomTextIs24Base64CharactersAndNothingWhenTheSourceFails) {
    const std::string text = UPIHelper::getBase64EncodedRandomString();
    EXPECT_EQ(text.size(), 24u);
    EXPECT_TRUE(text.ends_with("=="));
    EXPECT_NE(text, UPIHelper::getBase64EncodedRandomString());
    EXPECT_EQ(UPIHelper::randomKeyDataWithNumberOfBytes(7)->size(), 7u);

    UPIHelper::setRandomSource([](std::span<std::uint8_t>) { return false; });
    EXPECT_EQ(UPIHelper::getBase64EncodedRandomString(), "");
    EXPECT_FALSE(UPIHelper::randomKeyDataWithNumberOfBytes(16));
    EXPECT_EQ(UPIHelper::transactionId(), "");
}

}  // namespace
}  // namespace korvanta
