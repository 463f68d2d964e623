// The transaction's card-field encryption (number, CVV, expiry month and year, each through
// encryptedFieldText: key look-up in the keychain, RSA PKCS #1 v1.5, Base64, escape) against
// OpenSSL's bare encryption of the same four values to the same text, with a key loaded and its
// context set up once: RSA PKCS #1 v1.5, OpenSSL's Base64, the same escape. Each iteration times
// both, interleaved; the counters give the medians and their ratio.
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <array>

#include "BenchSupport.h"
#include "kit/Base64.h"
#include "kit/PercentEncoding.h"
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

// OpenSSL's encryption context for the key, set up once as the framework keeps one per thread.
std::shared_ptr<EVP_PKEY_CTX> encryptionContext(EVP_PKEY* key) {
    std::shared_ptr<EVP_PKEY_CTX> ctx(EVP_PKEY_CTX_new(key, nullptr), &EVP_PKEY_CTX_free);
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
        throw std::runtime_error("the encryption context does not set up");
    return ctx;
}

// Every character of the escaped set as %XX.
std::string bareEscaped(std::string_view base64) {
    static const auto escaped = [] {
        std::array<bool, 256> set{};
        for (char c : encryptedFieldEscapedCharacters) set[static_cast<unsigned char>(c)] = true;
        return set;
    }();
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(base64.size() + 32);
    for (char c : base64) {
        const auto byte = static_cast<unsigned char>(c);
        if (escaped[byte]) {
            text += '%';
            text += hex[byte >> 4];
            text += hex[byte & 0xF];
        } else {
            text += c;
        }
    }
    return text;
}

// The field's text as the transaction form carries it: the encrypted block in Base64 (OpenSSL's
// encoder), escaped.
std::string bareEncryptedText(EVP_PKEY_CTX* ctx, std::string_view plain) {
    unsigned char block[512];
    size_t length = sizeof block;
    if (EVP_PKEY_encrypt(ctx, block, &length, reinterpret_cast<const unsigned char*>(plain.data()),
                         plain.size()) != 1)
        throw std::runtime_error("bare encryption failed");
    unsigned char base64[4 * sizeof block / 3 + 4];
    const int written = EVP_EncodeBlock(base64, block, int(length));
    return bareEscaped(std::string_view(reinterpret_cast<const char*>(base64), size_t(written)));
}

void BM_CardFieldEncryption(benchmark::State& state) {
    kit::UserDefaults::setStandardPath(benchFolder() / "defaults.json");  // the keychain file beside it
    const std::string pem = gatewayPublicKeyPEM();
    const auto key = loadedKey(pem);
    const auto ctx = encryptionContext(key.get());
    std::vector<kit::SensitiveString> fields;
    for (const char* field : kFields) fields.emplace_back(field);
    if (encryptedFieldText(fields[0]).empty())
        throw std::runtime_error("encryption failed");  // stores the key
    // The floor's text is the framework's kind: the same escape, over a block of the same size.
    const std::string sample = "AB+/cd==";
    const auto allowed = kit::PercentEncodingSet::allAsciiExcept(encryptedFieldEscapedCharacters);
    const auto blockOf = [](std::string text) {
        for (size_t at; (at = text.find('%')) != std::string::npos;)
            text.replace(at, 3, 1, char(std::stoi(text.substr(at + 1, 2), nullptr, 16)));
        return kit::base64Decoded(text).value_or(kit::Bytes()).size();
    };
    const size_t block = blockOf(encryptedFieldText(fields[0]));
    if (bareEscaped(sample) != kit::percentEncoded(sample, allowed) || block == 0 ||
        blockOf(bareEncryptedText(ctx.get(), kFields[0])) != block)
        throw std::runtime_error("the floor's text is not the framework's");

    std::vector<double> framework, bare;
    for (auto _ : state) {
        auto start = Clock::now();
        for (const auto& field : fields) benchmark::DoNotOptimize(encryptedFieldText(field));
        framework.push_back(secondsSince(start));
        start = Clock::now();
        for (const auto& field : fields)
            benchmark::DoNotOptimize(bareEncryptedText(ctx.get(), field.reveal()));
        bare.push_back(secondsSince(start));
        state.SetIterationTime(framework.back());
    }
    reportAgainstFloor(state, framework, bare, 1e6, "us");
}

BENCHMARK(BM_CardFieldEncryption)
    ->UseManualTime()
    ->Iterations(iterations(2000))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvanta::bench

BENCHMARK_MAIN();
