// The demo's --public-key file: a key the checkout can encrypt with is taken as it stands and card
// fields encrypted with it decrypt at its gateway; any other file is refused with its reason. Its
// --ca file: one that holds a certificate is taken, any other refused with its reason.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <fstream>
#include <string>

#include "gateway/Gateway.h"
#include "gateway/LocalCertificate.h"
#include "host/GatewayKey.h"
#include "kit/FileManager.h"
#include "kit/Keychain.h"
#include "kit/PlantedFifo.h"
#include "kit/TempFolder.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/RSAUtils.h"

namespace korvanta {
namespace {

class GatewayKeyTest : public ::testing::Test {
  protected:
    void SetUp() override { kit::Keychain::setStandardPath(folder / "keychain.json"); }
    void TearDown() override {
        kit::Keychain::setStandardPath(std::nullopt);
        setGatewayPublicKeyPEM(std::string(defaultGatewayPublicKeyPEM));
    }

    std::string write(const std::string& name, const std::string& text) {
        const auto path = folder / name;
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    korvanta::testing::TempFolder folder;
    gateway::Gateway gateway;  // not started: its card key pair is all these tests need
};

TEST_F(GatewayKeyTest, TheGatewaysKeyFileEncryptsCardFieldsItDecrypts) {
    const std::string pem = gateway.cardPublicKeyPEM();
    std::string error;
    const auto key = host::readGatewayPublicKey(write("key.pem", pem), error);
    ASSERT_TRUE(key) << error;
    EXPECT_EQ(*key, pem);
    setGatewayPublicKeyPEM(*key);
    for (const char* clear : {"4111111111111111", "123", "5", "2027"})
        EXPECT_EQ(gateway.decryptCardField(encryptedFieldText(kit::SensitiveString(clear))), clear);
}

TEST_F(GatewayKeyTest, AFileThatHoldsNoUsableKeyIsRefusedWithItsReason) {
    // A key of another kind, in the same armour.
    EVP_PKEY* ec = EVP_EC_gen("P-256");
    ASSERT_NE(ec, nullptr);
    BIO* bio = BIO_new(BIO_s_mem());
    ASSERT_EQ(PEM_write_bio_PUBKEY(bio, ec), 1);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const std::string ecPEM(data, size_t(length));
    BIO_free(bio);
    EVP_PKEY_free(ec);

    const std::string pem = gateway.cardPublicKeyPEM();
    const std::string body = pem.substr(pem.find('\n') + 1, 40);
    struct Case {
        std::string name, text, error;
    };
    const std::vector<Case> cases = {
        {"empty.pem", "", " is not a PEM file"},
        {"text.pem", "not a key at all\n", " is not a PEM file"},
        {"cut.pem", "-----BEGIN PUBLIC KEY-----\n" + body + "\n-----END PUBLIC KEY-----\n",
         " does not hold an RSA public key"},
        {"ec.pem", ecPEM, " does not hold an RSA public key"},
        {"huge.pem", std::string(100 * 1024, 'A'), " is larger than 64 KB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const std::string path = write(c.name, c.text);
        EXPECT_EQ(host::readGatewayPublicKey(path, error), std::nullopt);
        EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
    }
    std::string error;
    EXPECT_EQ(host::readGatewayPublicKey((folder / "absent.pem").string(), error), std::nullopt);
    EXPECT_EQ(error, (folder / "absent.pem").string() + ": cannot be read: No such file or directory");
}

// libcurl would find these only at the first request, and fail it as an unreachable gateway fails.
TEST_F(GatewayKeyTest, ACAFileMustHoldACertificate) {
    std::string error;
    ASSERT_TRUE(gateway::LocalCertificate::make(folder / "ca.pem", &error)) << error;
    const std::string ca = kit::textOf(*kit::FileManager::readBytes(folder / "ca.pem"));
    const std::string key = gateway.cardPublicKeyPEM();
    korvanta::testing::PlantedFifo fifo(folder / "fifo.pem", ca);
    ASSERT_TRUE(fifo.planted());
    struct Case {
        std::string name, text, error;  // no error: taken
    };
    const std::vector<Case> cases = {
        {"ca.pem", ca, ""},
        {"key-and-ca.pem", key + ca, ""},
        {"empty.pem", "", " holds no certificate"},
        {"key.pem", key, " holds no certificate"},
        {"cut.pem", ca.substr(0, ca.size() / 2) + "\n-----END CERTIFICATE-----\n",
         " is not a PEM file of certificates: "},
        {"fifo.pem", "", " is a FIFO, not a file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = c.name == "fifo.pem" ? (folder / c.name).string() : write(c.name, c.text);
        bool taken = true;
        error.clear();
        ASSERT_TRUE(fifo.returnsInTime([&] { taken = host::checkGatewayCAFile(path, error); }));
        EXPECT_EQ(taken, c.error.empty()) << error;
        if (!c.error.empty()) {
            EXPECT_EQ(error.rfind(path + c.error, 0), 0u) << error;
        }
    }
    EXPECT_TRUE(fifo.unread());
    EXPECT_FALSE(host::checkGatewayCAFile("/proc/self/mem", error));
    EXPECT_EQ(error, "/proc/self/mem: cannot be read: Input/output error");
}

}  // namespace
}  // namespace korvanta
