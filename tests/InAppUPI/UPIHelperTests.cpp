// The in-app UPI credential routines: sealing and credentials against answers computed outside this
// code, the failures that give nothing, digests, random text and transaction ids.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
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
using nlohmann::json;

Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

std::string hexOf(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (auto byte : bytes) hex += {kHex[byte >> 4], kHex[byte & 0x0F]};
    return hex;
}

// The known answers come from tests/InAppUPI/fixtures/sealing-answers.json, which
// fixtures/make_sealing_answers.py computes with Python's `cryptography` package (AESGCM) and
// hashlib, independently of this code:
//   AESGCM(key).encrypt(nonce, text, None)   # ciphertext followed by the 16-byte tag
// and for the credentials
//   base64.b64encode(AESGCM(tokenKey).encrypt(random.encode(),
//                    hashlib.sha256(plain.encode()).hexdigest().encode(), None))
// ctest reruns the script with --check, so the file cannot drift from what the script computes.
const json& knownAnswers() {
    static const json answers = [] {
        std::ifstream in(std::filesystem::path(KORVANTA_INAPPUPI_FIXTURES_DIR) / "sealing-answers.json");
        return json::parse(in, nullptr, /*allow_exceptions=*/false);
    }();
    return answers;
}

// A member of the fixture, null when it is not there (a const json's [] would not check).
const json& member(const json& object, const char* key) {
    static const json none;
    if (!object.is_object()) return none;
    auto found = object.find(key);
    return found == object.end() ? none : *found;
}

std::string text(const json& object, const char* key) {
    const json& value = member(object, key);
    return value.is_string() ? value.get<std::string>() : std::string();
}

constexpr std::string_view kKey = "0123456789abcdef0123456789abcdef";
constexpr std::string_view kNonce = "q1w2e3r4t5y6u7i8o9p0AA==";  // 24 bytes, used as they are
constexpr std::string_view kText = "in-app UPI known answer";

TEST(AESGCMTest, SealingGivesTheKnownAnswerForEachKeyLength) {
    const json& answers = knownAnswers();
    ASSERT_TRUE(answers.is_object()) << "the fixture is missing or not JSON";
    ASSERT_EQ(member(answers, "sealing").size(), 3u);
    for (const json& c : member(answers, "sealing")) {
        const std::string key = text(c, "key"), plain = text(c, "text");
        SCOPED_TRACE(key.size());
        auto sealed =
            AESGCM::encryptedDataForDataToEncrypt(bytesOf(plain), bytesOf(key), bytesOf(text(c, "nonce")));
        ASSERT_TRUE(sealed);
        EXPECT_EQ(hexOf(*sealed), text(c, "sealed"));
        EXPECT_EQ(sealed->size(), plain.size() + 16);
    }
    // Key bytes past 32 are not used; the helper's variant seals the same way.
    const json& full = member(answers, "sealing").at(0);
    ASSERT_EQ(text(full, "key").size(), 32u);
    std::string longKey = text(full, "key") + "ignored tail";
    auto cut = UPIHelper::encryptWithAES256GCMWithDataIn(
        bytesOf(text(full, "text")), bytesOf(text(full, "nonce")), bytesOf(longKey), bytesOf("not used"));
    ASSERT_TRUE(cut);
    EXPECT_EQ(hexOf(*cut), text(full, "sealed"));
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

// A random text as the callers make it: 24 bytes, a nonce the cipher takes.
constexpr std::string_view kRandom = "Zm9vYmFyYmF6cXV4MTIzNA==";

TEST(UPIHelperTest, CredentialsGiveTheKnownAnswers) {
    const json& answers = knownAnswers();
    ASSERT_TRUE(answers.is_object()) << "the fixture is missing or not JSON";
    const kit::SensitiveString token(text(answers, "npciToken"));
    const std::string random = text(answers, "random");
    const json& app = member(answers, "appCredential");
    const std::string credential = UPIHelper::populateHMACWithAppId(
        text(app, "appId"), text(app, "mobileNumber"), token, text(app, "deviceId"), random);
    EXPECT_EQ(credential, text(app, "credential"));
    EXPECT_EQ(credential.size(), 108u);
    const json& trust = member(answers, "trustCredential");
    EXPECT_EQ(UPIHelper::generateTrustCredWithTrust(text(trust, "trust"), token, random),
              text(trust, "credential"));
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
