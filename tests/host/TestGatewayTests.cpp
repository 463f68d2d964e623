// The test gateway a host's tests start (KorvantaTestGateway over the korvanta-gateway program):
// scenario documents laid one over another, what it prints read back, and a start that fails said so.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <nlohmann/json.hpp>

#include "Settle.h"
#include "kit/URLSession.h"
#include "korvanta/Driver/KorvantaTestGateway.h"
#include "korvanta/Network/Environment.h"
#include "korvanta/Network/RSAUtils.h"
#include "korvanta/Public/KorvantaEnvironment.h"

using namespace korvanta::kit;
using korvanta::KorvantaTestGateway;

namespace {

class TestGatewayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "korvanta-scenarios-XXXXXX").string();
        ASSERT_TRUE(mkdtemp(pattern.data()));
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    std::string document(const std::string& name, const std::string& text) {
        std::ofstream(folder / name) << text;
        return (folder / name).string();
    }

    // The body the gateway answers a POST to `path` with; "" when the transport failed.
    static std::string post(const KorvantaTestGateway& gateway, const std::string& path,
                            const std::string& body = "a=1") {
        URLSessionConfiguration configuration;
        configuration.caFile = gateway.caFile();
        auto session = URLSession::make(configuration);
        URLRequest request(gateway.origin() + path);
        request.httpMethod = "POST";
        request.setHTTPBody(body);
        std::promise<std::string> done;
        session
            ->dataTask(request,
                       [&](auto data, auto, auto) {
                           done.set_value(data ? std::string(data->begin(), data->end()) : std::string());
                       })
            ->resume();
        auto future = done.get_future();
        if (future.wait_for(korvanta::testing::hangBound) != std::future_status::ready) return {};
        return future.get();
    }

    std::filesystem::path folder;
};

TEST_F(TestGatewayTest, ServesEveryScenarioEachOverTheOnesBefore) {
    const auto first = document("first.json", R"({
        "/TransKorvanta/v4/getCountryList": {"body": {"from": "first"}},
        "/TransKorvanta/v4/getEmiPlans": {"body": {"from": "first"}}
    })");
    const auto second =
        document("second.json", R"({"/TransKorvanta/v4/getEmiPlans": {"body": {"from": "second"}}})");
    std::string caFile;
    {
        KorvantaTestGateway gateway({first, second}, KORVANTA_GATEWAY_PROGRAM);
        ASSERT_TRUE(gateway.running()) << gateway.error();
        EXPECT_TRUE(gateway.origin().starts_with("https://127.0.0.1:")) << gateway.origin();
        EXPECT_EQ(gateway.imageStoreOrigin(), gateway.origin());
        EXPECT_EQ("https://" + gateway.appIconSearchHost(), gateway.origin());
        std::ifstream key(gateway.cardKeyFile());
        std::string firstLine;
        std::getline(key, firstLine);
        EXPECT_EQ(firstLine, "-----BEGIN PUBLIC KEY-----");

        EXPECT_EQ(post(gateway, "/TransKorvanta/v4/getCountryList"), R"({"from":"first"})");
        EXPECT_EQ(post(gateway, "/TransKorvanta/v4/getEmiPlans"), R"({"from":"second"})");
        caFile = gateway.caFile();
        EXPECT_TRUE(std::filesystem::exists(caFile));
    }
    // Stopped with its helper: its folder of keys is gone.
    EXPECT_FALSE(std::filesystem::exists(caFile));
}

// The program keeps its card key pair beside the framework's stores (this process's own folder):
// every start prints the same card key, so a host's checkout, which keeps each key it is given,
// gains no item in its keychain when its test runs again.
TEST_F(TestGatewayTest, EveryStartHasTheSameCardKey) {
    std::string keys[2];
    for (auto& key : keys) {
        KorvantaTestGateway gateway({}, KORVANTA_GATEWAY_PROGRAM);
        ASSERT_TRUE(gateway.running()) << gateway.error();
        std::ifstream file(gateway.cardKeyFile());
        key.assign(std::istreambuf_iterator<char>(file), {});
        EXPECT_TRUE(key.starts_with("-----BEGIN PUBLIC KEY-----")) << key;
    }
    EXPECT_EQ(keys[0], keys[1]);
    const char* config = getenv("XDG_CONFIG_HOME");
    ASSERT_TRUE(config);
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(config) /
                                                 "korvanta-gateway/card-key-pair.pem"));
}

// A host whose checkout was never pointed at the program's card key (no useForCheckout()) encrypts
// with the built-in key: the program cannot read the card, so it neither prices nor pays it, the
// decline card included, and says which key was wrong.
TEST_F(TestGatewayTest, CardFieldsOnAnotherKeyAreRefusedNotPaid) {
    KorvantaTestGateway gateway({}, KORVANTA_GATEWAY_PROGRAM);
    ASSERT_TRUE(gateway.running()) << gateway.error();
    korvanta::setGatewayPublicKeyPEM(std::string(korvanta::defaultGatewayPublicKeyPEM));
    const std::string field = korvanta::encryptedFieldText(SensitiveString("4000000000000002"));
    ASSERT_FALSE(field.empty());
    // A JSON operation's form escapes the field's own escapes once more; the transaction form does not.
    std::string formValue;
    for (char c : field) formValue += c == '%' ? "%25" : std::string(1, c);

    const auto charge = nlohmann::json::parse(
        post(gateway, "/TransKorvanta/v4/getchargeToCustomer", "grossAmt=100.00&cardNumber=" + formValue),
        nullptr, false);
    ASSERT_TRUE(charge.is_object());
    EXPECT_EQ(charge.value("code", -1), 1);
    EXPECT_EQ(charge.value("messageDesc", ""),
              "The card number was not encrypted with this gateway's card key");

    const std::string page = post(gateway, "/transaction/initTrans", "merchant_id=1&card_number=" + field);
    EXPECT_NE(page.find("name=\"order_status\" value=\"Failure\""), std::string::npos) << page;
    EXPECT_NE(page.find("card_number was not encrypted"), std::string::npos) << page;
    EXPECT_EQ(page.find("/transaction/bank"), std::string::npos) << page;
}

TEST_F(TestGatewayTest, AGatewayThatCannotServeIsNotRunningAndSaysWhy) {
    const auto broken = document("broken.json", "{\"/TransKorvanta/v4/getEmiPlans\": {},}");
    const struct {
        const char* name;
        std::vector<std::string> scenarios;
        std::string program;
    } cases[] = {
        {"a scenario it refuses", {broken}, KORVANTA_GATEWAY_PROGRAM},
        {"no such program", {}, (folder / "no-gateway").string()},
    };
    for (const auto& [name, scenarios, program] : cases) {
        SCOPED_TRACE(name);
        KorvantaTestGateway gateway(scenarios, program);
        EXPECT_FALSE(gateway.running());
        EXPECT_NE(gateway.error().find("ended before it served"), std::string::npos) << gateway.error();
        EXPECT_EQ(gateway.origin(), "");
    }
}

// Scenario files named relative to the working directory (a test that ctest runs in the build folder
// naming a document beside its source) load from there, and one that is not there is named as given,
// with the folder it was looked up from. A bare name is an installed document; a program of the build
// tree runs the tree's gateway and its documents.
TEST_F(TestGatewayTest, AScenarioIsAFileFromTheWorkingDirectoryOrAnInstalledName) {
    std::filesystem::create_directory(folder / "beside");
    document("beside/emi.json", R"({"/TransKorvanta/v4/getEmiPlans": {"body": {"from": "beside"}}})");
    // Back in the folder the test started in, however it ends.
    struct WorkingDirectory {
        std::filesystem::path before = std::filesystem::current_path();
        ~WorkingDirectory() { std::filesystem::current_path(before); }
    } restored;
    std::filesystem::current_path(folder);
    {
        KorvantaTestGateway gateway({"beside/emi.json"}, KORVANTA_GATEWAY_PROGRAM);
        ASSERT_TRUE(gateway.running()) << gateway.error();
        EXPECT_EQ(post(gateway, "/TransKorvanta/v4/getEmiPlans"), R"({"from":"beside"})");
    }
    for (const std::string missing : {"beside/decline.json", "decline.json", "beside/decline"}) {
        SCOPED_TRACE(missing);
        KorvantaTestGateway gateway({missing}, KORVANTA_GATEWAY_PROGRAM);
        EXPECT_FALSE(gateway.running());
        EXPECT_NE(gateway.error().find("scenario " + missing + ":"), std::string::npos) << gateway.error();
        EXPECT_NE(gateway.error().find("looked up from " + folder.string()), std::string::npos)
            << gateway.error();
        EXPECT_EQ(gateway.error().find(".json.json"), std::string::npos) << gateway.error();
    }
    std::filesystem::current_path(restored.before);

    KorvantaTestGateway installed({"cards/new-card"});
    EXPECT_TRUE(installed.running()) << installed.error();
    EXPECT_EQ(installed.installedProgram(), KORVANTA_GATEWAY_PROGRAM);
}

// A gateway program named by the caller, installed in a prefix other than the one configured (a
// static library's program after `cmake --install --prefix`), finds the scenarios by name in its own
// prefix.
TEST_F(TestGatewayTest, ANamedProgramFindsTheScenariosInstalledWithIt) {
    const auto bin = folder / "prefix/bin";
    const auto scenarios = folder / "prefix/share/korvanta-checkout/gateway/scenarios";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(scenarios / "moved");
    std::filesystem::copy_file(KORVANTA_GATEWAY_PROGRAM, bin / "korvanta-gateway");
    std::ofstream(scenarios / "moved/emi.json")
        << R"({"/TransKorvanta/v4/getEmiPlans": {"body": {"from": "moved"}}})";

    KorvantaTestGateway gateway({"moved/emi"}, (bin / "korvanta-gateway").string());
    ASSERT_TRUE(gateway.running()) << gateway.error();
    EXPECT_EQ(post(gateway, "/TransKorvanta/v4/getEmiPlans"), R"({"from":"moved"})");
}

}  // namespace
