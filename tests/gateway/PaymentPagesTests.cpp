// The local gateway's payment pages: the card fields of a transaction post decrypted with the pages'
// own key pair, a paid transaction's sealed response, and the scenario document's "paymentPages"
// settings read strictly.
#include <gtest/gtest.h>
#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

#include <future>
#include <nlohmann/json.hpp>
#include <set>

#include "gateway/EncryptedResponse.h"
#include "gateway/Gateway.h"
#include "kit/URLSession.h"

using namespace korvanta;
using gateway::Gateway;
using gateway::PaymentPageSettings;
using gateway::Scenario;

namespace {

// RSA PKCS#1 v1.5 with `pem`, Base64, then "+", "/" and "=" escaped: a card field as the checkout
// sends it.
std::string encryptField(const std::string& pem, const std::string& plain) {
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), &BIO_free);
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
        PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    if (!key) return "no-key";
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key.get(), nullptr),
                                                                    &EVP_PKEY_CTX_free);
    EVP_PKEY_encrypt_init(ctx.get());
    EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING);
    size_t length = 0;
    const auto* in = reinterpret_cast<const unsigned char*>(plain.data());
    EVP_PKEY_encrypt(ctx.get(), nullptr, &length, in, plain.size());
    std::string cipher(length, '\0');
    EVP_PKEY_encrypt(ctx.get(), reinterpret_cast<unsigned char*>(cipher.data()), &length, in, plain.size());
    std::string base64(4 * ((length + 2) / 3) + 1, '\0');
    base64.resize(
        size_t(EVP_EncodeBlock(reinterpret_cast<unsigned char*>(base64.data()),
                               reinterpret_cast<const unsigned char*>(cipher.data()), int(length))));
    std::string escaped;
    for (char c : base64)
        escaped += c == '+' ? "%2B" : c == '/' ? "%2F" : c == '=' ? "%3D" : std::string(1, c);
    return escaped;
}

int post(const Gateway& gateway, const std::string& path, const std::string& body) {
    kit::URLSessionConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    kit::URLRequest request(gateway.origin() + path);
    request.httpMethod = "POST";
    request.setHTTPBody(body);
    std::promise<int> done;
    kit::URLSession::make(configuration)
        ->dataTask(request,
                   [&](auto, auto response, auto) { done.set_value(response ? response->statusCode() : 0); })
        ->resume();
    return done.get_future().get();
}

TEST(PaymentPagesTest, CardFieldsOfATransactionPostDecryptWithThePagesKey) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    const std::string pem = gateway.cardPublicKeyPEM();
    ASSERT_NE(pem.find("-----BEGIN PUBLIC KEY-----"), std::string::npos);
    EXPECT_EQ(gateway.cardPublicKeyPEM(), pem);

    const std::string body = "merchant_id=1&card_number=" + encryptField(pem, "4111111111111111") +
                             "&cvv_number=" + encryptField(pem, "123") +
                             "&expiry_month=" + encryptField(pem, "07") +
                             "&expiry_year=not%2Bbase64&amount=100.00";
    ASSERT_EQ(post(gateway, "/transaction/initTrans", body), 200);
    ASSERT_EQ(post(gateway, "/transaction/initTrans", "merchant_id=2&card_number=&cvv_number="), 200);

    const auto transactions = gateway.transactions();
    ASSERT_EQ(transactions.size(), 2u);
    EXPECT_EQ(transactions[0].id, "T1");
    EXPECT_EQ(transactions[0].cardNumber, "4111111111111111");
    EXPECT_EQ(transactions[0].cvv, "123");
    EXPECT_EQ(transactions[0].expiryMonth, "07");
    EXPECT_EQ(transactions[0].expiryYear, std::nullopt);
    EXPECT_EQ(transactions[0].field("amount"), "100.00");
    EXPECT_EQ(transactions[1].cardNumber, std::nullopt);
    EXPECT_EQ(transactions[1].field("merchant_id"), "2");
}

// The body of a POST's answer; "" when the transport failed.
std::string answerTo(const Gateway& gateway, const std::string& path, const std::string& body) {
    kit::URLSessionConfiguration configuration;
    configuration.caFile = gateway.caFile().string();
    kit::URLRequest request(gateway.origin() + path);
    request.httpMethod = "POST";
    request.setHTTPBody(body);
    std::promise<std::string> done;
    kit::URLSession::make(configuration)
        ->dataTask(request,
                   [&](auto data, auto, auto) {
                       done.set_value(data ? std::string(data->begin(), data->end()) : std::string());
                   })
        ->resume();
    return done.get_future().get();
}

// Card fields encrypted with another key than the gateway's (a client left on the built-in key) are
// no card the gateway can read: the charge refuses the number, even the decline card, and the
// transaction post fails the payment instead of offering the bank's Pay. Other faults of a form only
// stay on its record.
TEST(PaymentPagesTest, CardFieldsThatDoNotDecryptFailTheChargeAndThePayment) {
    Gateway gateway, other;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    const std::string pem = gateway.cardPublicKeyPEM(), otherPem = other.cardPublicKeyPEM();
    const std::string chargePath = std::string(Gateway::apiBase) + "/getchargeToCustomer";

    const struct {
        const char* name;
        std::string cardNumber;
        const char* refusal;  // the charge's messageDesc; empty when it is priced
    } charges[] = {
        {"the gateway's key", encryptField(pem, "4111111111111111"), ""},
        {"the decline card, the gateway's key", encryptField(pem, "4000000000000002"),
         "The card was declined by its bank"},
        {"another key", encryptField(otherPem, "4111111111111111"), "this gateway's card key"},
        {"the decline card, another key", encryptField(otherPem, "4000000000000002"),
         "this gateway's card key"},
        {"not Base64", "not%2Bbase64", "this gateway's card key"},
        {"no card", "", ""},
    };
    for (const auto& c : charges) {
        SCOPED_TRACE(c.name);
        // The gateway's JSON operations take the escaped field as a form value, escaped once more.
        std::string value;
        for (char ch : c.cardNumber) value += ch == '%' ? "%25" : std::string(1, ch);
        const auto reply = nlohmann::json::parse(
            answerTo(gateway, chargePath, "grossAmt=100.00&currency=INR&cardName=HDFC&cardNumber=" + value),
            nullptr, false);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply.value("code", -1), std::string(c.refusal).empty() ? 0 : 1);
        EXPECT_NE(reply.value("messageDesc", "").find(c.refusal), std::string::npos) << reply.dump();
    }

    const struct {
        const char* name;
        std::string fields;
        const char* refused;  // the card field the failure names; empty when the bank page follows
    } posts[] = {
        {"card fields of the gateway's key, an unknown key",
         "card_number=" + encryptField(pem, "4111111111111111") + "&cvv_number=" + encryptField(pem, "123") +
             "&surprise=1",
         ""},
        {"no card fields", "card_number=&cvv_number=", ""},
        {"a number of another key", "card_number=" + encryptField(otherPem, "4000000000000002"),
         "card_number"},
        {"a CVV that is not Base64",
         "card_number=" + encryptField(pem, "4111111111111111") + "&cvv_number=not%2Bbase64", "cvv_number"},
    };
    for (size_t i = 0; i < std::size(posts); ++i) {
        const auto& c = posts[i];
        SCOPED_TRACE(c.name);
        const std::string tracking = "TR" + std::to_string(i);
        const std::string page = answerTo(gateway, "/transaction/initTrans",
                                          "merchant_id=1&tracking_id=" + tracking + "&" + c.fields);
        const std::string id = "T" + std::to_string(i + 1);
        ASSERT_EQ(gateway.transactions().size(), i + 1);
        const auto record = gateway.transactions().back();
        // Recorded either way, with the first fault of the form.
        EXPECT_FALSE(record.problem.empty());
        const auto status = [&] {
            const auto reply = nlohmann::json::parse(
                answerTo(gateway, std::string(Gateway::apiBase) + "/checkStatus", "trackingId=" + tracking),
                nullptr, false);
            return reply.is_object() ? reply["data"] : nlohmann::json();
        };
        if (std::string(c.refused).empty()) {
            EXPECT_TRUE(record.refusal.empty()) << record.refusal;
            EXPECT_NE(page.find("action=\"/transaction/bank\""), std::string::npos) << page;
            EXPECT_NE(answerTo(gateway, "/transaction/bank", "txn=" + id).find("id=\"pay\""),
                      std::string::npos);
            continue;
        }
        const std::string because =
            std::string("the card field ") + c.refused + " was not encrypted with this gateway's card key";
        EXPECT_EQ(record.refusal, because);
        // The page "Fail" leads to, saying why: no bank page, no Pay.
        EXPECT_NE(page.find("name=\"order_status\" value=\"Failure\""), std::string::npos) << page;
        EXPECT_NE(
            page.find(std::string("the card field ") + c.refused + " was not encrypted with this gateway"),
            std::string::npos)
            << page;
        EXPECT_EQ(page.find("/transaction/bank"), std::string::npos) << page;
        EXPECT_EQ(answerTo(gateway, "/transaction/bank", "txn=" + id).find("id=\"pay\""), std::string::npos);
        // A Pay posted for it all the same is not taken.
        EXPECT_EQ(answerTo(gateway, "/transaction/bankResult", "txn=" + id + "&result=pay").find("encResp"),
                  std::string::npos);
        EXPECT_EQ(status().value("order_status", ""), "Failure");
        EXPECT_EQ(status().value("failure_message", ""), because);
    }
}

// A paid transaction's final page carries its outcome, as the status check tells it, sealed with the
// merchant's working key: the one the merchant settings reply hands out, as the scenario has it then.
// Each payment's response is its own; another key, or a changed byte, opens none.
TEST(PaymentPagesTest, APaidTransactionsResponseIsItsOutcomeSealedWithTheMerchantsWorkingKey) {
    Gateway gateway;
    ASSERT_TRUE(gateway.start()) << gateway.error();
    const std::string settingsPath = std::string(Gateway::apiBase) + "/getMerchantSetting";
    const auto fixtureKey = gateway::merchantWorkingKey(answerTo(gateway, settingsPath, ""));
    ASSERT_TRUE(fixtureKey);
    struct Case {
        const char* amount;
        const char* trackingId;
        std::string workingKey;  // empty: the fixture's
    };
    const Case cases[] = {{"100.00", "3100200300", ""},
                          {"2499.50", "3100200301", ""},
                          {"7.25", "3100200302", "0B1C2D3E4F5A6B7C8D9E0F1A2B3C4D5E"}};
    std::set<std::string> responses;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.amount);
        const std::string workingKey = c.workingKey.empty() ? *fixtureKey : c.workingKey;
        if (!c.workingKey.empty())
            gateway.setDefault(
                settingsPath, gateway::Reply::json(nlohmann::json{
                                  {"code", 0}, {"data", {{"MerchantSettings", {{"workingKey", workingKey}}}}}}
                                                       .dump()));
        ASSERT_EQ(post(gateway, "/transaction/initTrans",
                       std::string("payment_option=OPTNBK&card_name=HDFC%20Bank&amount=") + c.amount +
                           "&currency=INR&tracking_id=" + c.trackingId),
                  200);
        const std::string id = gateway.transactions().back().id;
        const std::string page = answerTo(gateway, "/transaction/bankResult", "txn=" + id + "&result=pay");
        const std::string encResp = gateway.transactions().back().encResp;
        ASSERT_FALSE(encResp.empty());
        EXPECT_NE(page.find("name=\"encResp\" value=\"" + encResp + "\""), std::string::npos) << page;
        EXPECT_TRUE(responses.insert(encResp).second) << "a response seen before";

        const auto opened = gateway::openResponse(encResp, workingKey);
        ASSERT_TRUE(opened);
        const auto outcome = nlohmann::json::parse(*opened);
        EXPECT_EQ(outcome,
                  nlohmann::json::parse(answerTo(gateway, std::string(Gateway::apiBase) + "/checkStatus",
                                                 std::string("trackingId=") + c.trackingId))["data"]);
        EXPECT_EQ(outcome["amount"], c.amount);
        EXPECT_EQ(outcome["tracking_id"], c.trackingId);
        EXPECT_EQ(outcome["order_status"], "Success");
        EXPECT_EQ(outcome["payment_mode"], "Net Banking");

        EXPECT_FALSE(gateway::openResponse(encResp, workingKey + "0"));
        std::string changed = encResp;
        changed[changed.size() / 2] = changed[changed.size() / 2] == '0' ? '1' : '0';
        EXPECT_FALSE(gateway::openResponse(changed, workingKey));
    }
    // The field's text as a scenario gives it, and no paid page for a transaction never begun.
    PaymentPageSettings given;
    given.encRespValue = "ENC123";
    gateway.setPaymentPageSettings(given);
    ASSERT_EQ(post(gateway, "/transaction/initTrans", "amount=1.00&tracking_id=3100200303"), 200);
    answerTo(gateway, "/transaction/bankResult", "txn=" + gateway.transactions().back().id + "&result=pay");
    EXPECT_EQ(gateway.transactions().back().encResp, "ENC123");
    const std::string unknown = answerTo(gateway, "/transaction/bankResult", "txn=T99&result=pay");
    EXPECT_EQ(unknown.find("encResp"), std::string::npos) << unknown;
    EXPECT_NE(unknown.find("name=\"order_status\" value=\"Failure\""), std::string::npos) << unknown;
}

// The pages make their key pair themselves: a 1024-bit RSA key with the usual public exponent, a new
// one for each gateway.
TEST(PaymentPagesTest, CardKeyIsAFreshRSAKeyOfTheExpectedShape) {
    auto read = [](const std::string& pem) {
        std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())),
                                                      &BIO_free);
        return std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>(
            PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr), &EVP_PKEY_free);
    };
    Gateway first, second;
    const std::string pem = first.cardPublicKeyPEM();
    auto key = read(pem);
    ASSERT_TRUE(key) << pem;
    EXPECT_TRUE(EVP_PKEY_is_a(key.get(), "RSA"));
    EXPECT_EQ(EVP_PKEY_get_bits(key.get()), 1024);
    BIGNUM* exponent = nullptr;
    ASSERT_EQ(EVP_PKEY_get_bn_param(key.get(), OSSL_PKEY_PARAM_RSA_E, &exponent), 1);
    EXPECT_TRUE(BN_is_word(exponent, 65537));
    BN_free(exponent);
    EXPECT_NE(second.cardPublicKeyPEM(), pem);
}

TEST(PaymentPagesTest, ScenarioDocumentSetsThePageVariantsStrictly) {
    Scenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.apply(
        R"({"paymentPages": {"bankPanel": "prompt", "encResp": "number", "redirectChain": true,
                             "dropBankPageOf": "HDFC Bank"},
            "/a": {"status": 204}})",
        &error))
        << error;
    EXPECT_EQ(scenario.paymentPages().bankPanel, PaymentPageSettings::Panel::prompt);
    EXPECT_EQ(scenario.paymentPages().encResp, PaymentPageSettings::EncResp::number);
    EXPECT_TRUE(scenario.paymentPages().redirectChain);
    EXPECT_FALSE(scenario.paymentPages().dropFinalPage);
    EXPECT_EQ(scenario.paymentPages().dropBankPageOf, "HDFC Bank");

    for (const char* bad :
         {R"({"paymentPages": {"bankPanel": "popup"}})", R"({"paymentPages": {"dropFinal": true}})",
          R"({"paymentPages": {"upiIntentLink": "yes"}})", R"({"paymentPages": {"dropBankPageOf": true}})",
          R"({"paymentPages": []})"}) {
        Scenario other;
        EXPECT_FALSE(other.apply(bad, &error)) << bad;
        EXPECT_EQ(error.rfind("paymentPages: ", 0), 0u) << error;
        EXPECT_EQ(other.paymentPages().bankPanel, PaymentPageSettings::Panel::none);
    }
}

}  // namespace
