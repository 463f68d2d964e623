// The transaction's card-field encryption (number, CVV, expiry month and year, each through
// encryptedFieldText: key look-up in the keychain, RSA PKCS #1 v1.5, Base64, escape) against
// OpenSSL's bare encryption of the same four values with a key loaded once. Each iteration times
// both, interleaved; the counters give the medians and their ratio.
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "BenchSupport.h"
#include "kit/Base64.h"
#include "kit/SensitiveString.h"
#include "korvanta/Network/RSAUtils.h"

namespace korvanta::bench {
namespace {

const char* const kFields[] = {"4111111111111111", "123", "5", "2027"};

// OpenSSL's PEM reader refuses the blank lines of the key text: the key is read from its DER.
std::shared_ptr<EVP_PKEY> loadedKey(std::string_view pem) {
    const auto der = kit::base64Decoded(RSAUtils::cleanedPublicKeyPEM(pem)).value_or(kit::Bytes());
    const unsigned char* data = der.data();
    std::shared_ptr<EVP_PKEY> key(d2i_PUBKEY(nullptr, &data, long(der.size())), &EVP_PKEY_free);
    if (!key) throw std::runtime_error("the gateway key does not load");
    return key;
}

size_t bareEncrypt(EVP_PKEY* key, std::string_view plain) {
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key, nullptr),
                                                                    &EVP_PKEY_CTX_free);
    unsigned char out[512];
    size_t length = sizeof out;
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1 ||
        EVP_PKEY_encrypt(ctx.get(), out, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                         plain.size()) != 1)
        throw std::runtime_error("bare encryption failed");
    return length;
}

void BM_CardFieldEncryption(benchmark::State& state) {
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");  // the keychain file beside it
    const std::string pem = gatewayPublicKeyPEM();
    const auto key = loadedKey(pem);
    std::vector<kit::SensitiveString> fields;
    for (const char* field : kFields) fields.emplace_back(field);
    if (encryptedFieldText(fields[0]).empty())
        throw std::runtime_error("encryption failed");  // stores the key

    std::vector<double> framework, bare;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& field : fields) benchmark::DoNotOptimize(encryptedFieldText(field));
        framework.push_back(secondsSince(start));
        start = Clock::now();
        for (const auto& field : fields) benchmark::DoNotOptimize(bareEncrypt(key.get(), field.reveal()));
        bare.push_back(secondsSince(start));
        state.SetIterationTime(framework.back());
    }
    reportAgainstFloor(state, framework, bare, 1e6, "us");
}

BENCHMARK(BM_CardFieldEncryption)->UseManualTime()->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
