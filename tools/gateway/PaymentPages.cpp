// PaymentPages: the pages' HTML, the transactions they saw, and the card key pair (OpenSSL 3).
#include "gateway/PaymentPages.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>

#include <algorithm>
#include <cctype>
#include <iterator>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>

#include "gateway/EncryptedResponse.h"

namespace korvanta::gateway {

namespace {

// Plays the payment site to a client: a request's path and form become a page, a redirect or a
// JSON answer. A payment runs through answer(): the transaction post is stored with its card
// fields decrypted, the bank page shows it, the bank's result goes into the same record, and the
// last page posts the outcome to the merchant's return address. The stored transactions are the
// shared state, which the status answer reads too. The settings bend single steps of this path.
// The card key pair must be made or loaded before a transaction post, since decrypting does not
// make one.
std::string percentDecode(std::string_view text) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // Only a literal plus becomes a space; "%2B" is decoded below and stays a plus.
        if (text[i] == '+') {
            out += ' ';
        } else if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += char(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            i += 2;
        } else {
            // A percent sign without two hex digits after it is kept as it stands, so "100%" comes
            // out unchanged.
            out += text[i];
        }
    }
    return out;
}

// Escapes text for element content and for quoted attribute values. Each input character is looked
// at once, so the ampersands this adds are not escaped again; text that is already escaped would
// be.
std::string html(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// Standard Base64, strictly: padding only at the end, no other characters.
std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    auto value = [](char c) -> int {
        if (c >= 'A' && c <= 'Z') return c - 'A';
        if (c >= 'a' && c <= 'z') return c - 'a' + 26;
        if (c >= '0' && c <= '9') return c - '0' + 52;
        if (c == '+') return 62;
        if (c == '/') return 63;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 4) {
        int v[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k) {
            const char c = text[i + size_t(k)];
            // Padding counts only in the last two places of the last group. Its value of 0 keeps
            // the bit positions below right.
            if (c == '=' && i + 4 == text.size() && k >= 2) {
                v[k] = 0;
                ++padding;
                continue;
            }
            // Once padding was seen, a further character is refused, so "TW=E" fails while "TWE="
            // passes.
            if (padding || (v[k] = value(c)) < 0) return std::nullopt;
        }
        // Four 6-bit values make 24 bits, cut into three bytes. "TWE=" gives 19, 22, 4 and 0, so n
        // is 5071104 and the bytes are 77, 97 and 0; with one padding sign the last is left out
        // and "Ma" remains.
        const unsigned n = unsigned(v[0]) << 18 | unsigned(v[1]) << 12 | unsigned(v[2]) << 6 | unsigned(v[3]);
        out += char(n >> 16);
        if (padding < 2) out += char((n >> 8) & 0xFF);
        if (padding < 1) out += char(n & 0xFF);
    }
    return out;
}

// Puts its three parts in as they are, so callers escape request values with html() first.
// `bodyAttributes` follows the tag name directly and must start with a space when it is not empty.
std::string page(std::string_view title, std::string_view bodyAttributes, std::string_view body) {
    return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + std::string(title) +
           "</title></head>\n<body" + std::string(bodyAttributes) + ">\n" + std::string(body) +
           "</body></html>\n";
}

Reply redirect(int status, std::string location) {
    Reply reply = Reply::html("<p>Moved</p>", status);
    reply.headers.emplace_back("Location", std::move(location));
    return reply;
}

std::string hidden(std::string_view name, std::string_view value) {
    return "<input type=\"hidden\" name=\"" + html(name) + "\" value=\"" + html(value) + "\">\n";
}

// The page after the bank's "Fail": it posts the failure to the merchant's return address, with no
// marker. `reason`, when given, says why the payment failed.
Reply failurePage(const std::string& id, std::string returnURL, std::string_view reason = {}) {
    // A transaction without a return address ends on the gateway's own merchant page.
    if (returnURL.empty()) returnURL = "/merchant/return";
    const std::string why =
        reason.empty() ? "The payment failed." : "The payment failed: " + html(reason) + ".";
    return Reply::html(page("Korvanta - Payment failed", " onload=\"document.forms['response'].submit();\"",
                            "<p>" + why +
                                " Returning to the merchant.</p>\n"
                                "<form name=\"response\" method=\"post\" action=\"" +
                                html(returnURL) + "\">\n" + hidden("orderNo", id) +
                                hidden("order_status", "Failure") + "</form>\n"));
}

}  // namespace

// Accepts a field only when each reserved character was sent as an escape: "a%2Bb" gives "a+b",
// while "a+b" or a cut-off "%2" gives nothing. An empty field is accepted and gives an empty text.
std::optional<std::string> unescapedCardField(std::string_view escaped) {
    for (size_t i = 0; i < escaped.size(); ++i) {
        const char c = escaped[i];
        if (c == '%') {
            if (i + 2 >= escaped.size() || !std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) ||
                !std::isxdigit(static_cast<unsigned char>(escaped[i + 2])))
                return std::nullopt;
            i += 2;
        } else if (std::string_view("!*'();:@&=+$,/?#[]").find(c) != std::string_view::npos) {
            return std::nullopt;
        }
    }
    return percentDecode(escaped);  // no "+" is left to read as a space
}

// Splits at "&" and the first "=" before decoding, so an escaped "%26" stays inside its value and
// a later "=" belongs to the value. "a=1&&b" gives a with "1" and b with an empty value; the empty
// piece is skipped. Order and duplicates are kept.
std::vector<std::pair<std::string, std::string>> parseFormBody(std::string_view body) {
    std::vector<std::pair<std::string, std::string>> fields;
    size_t start = 0;
    while (start <= body.size() && !body.empty()) {
        const size_t end = std::min(body.find('&', start), body.size());
        const std::string_view pair = body.substr(start, end - start);
        if (!pair.empty()) {
            const size_t equals = pair.find('=');
            fields.emplace_back(
                percentDecode(pair.substr(0, equals)),
                equals == std::string_view::npos ? std::string() : percentDecode(pair.substr(equals + 1)));
        }
        start = end + 1;
    }
    return fields;
}

// The first field of that name wins. An absent field gives nothing, which differs from a field
// sent empty.
std::optional<std::string> TransactionRecord::field(std::string_view name) const {
    for (const auto& [key, value] : fields)
        if (key == name) return value;
    return std::nullopt;
}

// Fills a fresh object and assigns it at the end, so a refused document leaves `settings`
// untouched. A key that is absent gets its default and does not keep the value `settings` had
// before.
bool PaymentPageSettings::fromJSON(std::string_view document, PaymentPageSettings& settings,
                                   std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = "paymentPages: " + why;
        return false;
    };
    // Exceptions are off, so malformed text yields a discarded value. That is no object either,
    // and both cases end in the same message.
    const auto root = nlohmann::json::parse(document, nullptr, false);
    if (!root.is_object()) return fail("must be an object");
    PaymentPageSettings result;
    // Named references, not a structured binding: clang 14 cannot capture those in lambdas.
    for (const auto& item : root.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        auto flag = [&](bool& target) {
            if (!value.is_boolean()) return fail("\"" + key + "\" must be true or false");
            target = value.get<bool>();
            return true;
        };
        if (key == "encResp") {
            // A value of another type becomes an empty text, which matches no mode and falls
            // through to the error. The other named choices below work the same way.
            const std::string mode = value.is_string() ? value.get<std::string>() : "";
            if (mode == "text")
                result.encResp = EncResp::text;
            else if (mode == "missing")
                result.encResp = EncResp::missing;
            else if (mode == "number")
                result.encResp = EncResp::number;
            else
                return fail("\"encResp\" must be \"text\", \"missing\" or \"number\"");
        } else if (key == "encRespValue") {
            if (!value.is_string()) return fail("\"encRespValue\" must be a string");
            // An empty string still counts as given: the final page then carries an empty field
            // and no sealed outcome.
            result.encRespValue = value.get<std::string>();
        } else if (key == "bankPanel") {
            const std::string panel = value.is_string() ? value.get<std::string>() : "";
            if (panel == "none")
                result.bankPanel = Panel::none;
            else if (panel == "alert")
                result.bankPanel = Panel::alert;
            else if (panel == "confirm")
                result.bankPanel = Panel::confirm;
            else if (panel == "prompt")
                result.bankPanel = Panel::prompt;
            else
                return fail("\"bankPanel\" must be \"none\", \"alert\", \"confirm\" or \"prompt\"");
        } else if (key == "scriptErrorAtMarker") {
            if (!flag(result.scriptErrorAtMarker)) return false;
        } else if (key == "dropFinalPage") {
            if (!flag(result.dropFinalPage)) return false;
        } else if (key == "dropBankPageOf") {
            if (!value.is_string()) return fail("\"dropBankPageOf\" must be a string");
            result.dropBankPageOf = value.get<std::string>();
        } else if (key == "redirectChain") {
            if (!flag(result.redirectChain)) return false;
        } else if (key == "upiIntentLink") {
            if (!flag(result.upiIntentLink)) return false;
        } else if (key == "bankAppLink") {
            if (!flag(result.bankAppLink)) return false;
        } else if (key == "dropFirstPost") {
            if (!flag(result.dropFirstPost)) return false;
        } else if (key == "hostileBankPage") {
            static const std::pair<const char*, HostileBankPage> names[] = {
                {"none", HostileBankPage::none},
                {"joinLoop", HostileBankPage::joinLoop},
                {"regexLoop", HostileBankPage::regexLoop},
                {"slowInterval", HostileBankPage::slowInterval},
                {"zeroTimeoutChain", HostileBankPage::zeroTimeoutChain},
                {"deepNesting", HostileBankPage::deepNesting},
                {"denseMarkup", HostileBankPage::denseMarkup},
                {"endless", HostileBankPage::endless},
                {"oversized", HostileBankPage::oversized},
                {"trickled", HostileBankPage::trickled},
                {"endlessAlerts", HostileBankPage::endlessAlerts},
            };
            const std::string name = value.is_string() ? value.get<std::string>() : "";
            const auto* found = std::find_if(std::begin(names), std::end(names),
                                             [&](const auto& entry) { return name == entry.first; });
            if (found == std::end(names)) return fail("\"hostileBankPage\" is not a known page");
            result.hostileBankPage = found->second;
        } else if (key == "hostileTaskSeconds") {
            if (!value.is_number() || !(value.get<double>() > 0))
                return fail("\"hostileTaskSeconds\" must be a number above 0");
            result.hostileTaskSeconds = value.get<double>();
        } else if (key == "selfNavigation") {
            using Kind = PaymentPageSettings::SelfNavigation;
            const std::string kind = value.is_string() ? value.get<std::string>() : "";
            if (kind == "none")
                result.selfNavigation = Kind::none;
            else if (kind == "location")
                result.selfNavigation = Kind::location;
            else if (kind == "reload")
                result.selfNavigation = Kind::reload;
            else if (kind == "submit")
                result.selfNavigation = Kind::submit;
            else
                return fail("\"selfNavigation\" must be \"none\", \"location\", \"reload\" or \"submit\"");
        } else if (key == "selfNavigatingPage") {
            using Which = PaymentPageSettings::SelfNavigatingPage;
            const std::string which = value.is_string() ? value.get<std::string>() : "";
            if (which == "bank")
                result.selfNavigatingPage = Which::bank;
            else if (which == "return")
                result.selfNavigatingPage = Which::merchantReturn;
            else
                return fail("\"selfNavigatingPage\" must be \"bank\" or \"return\"");
        } else if (key == "selfNavigationSeconds") {
            if (!value.is_number() || !(value.get<double>() >= 0))
                return fail("\"selfNavigationSeconds\" must be a number, 0 or above");
            result.selfNavigationSeconds = value.get<double>();
        } else {
            return fail("unknown key \"" + key + "\"");
        }
    }
    settings = std::move(result);
    return true;
}

namespace {

using BigNumber = std::unique_ptr<BIGNUM, decltype(&BN_clear_free)>;

// Null when the allocation fails, which the callers test. The deleter wipes the number before
// freeing it, since these hold primes and private exponents.
BigNumber bigNumber() { return BigNumber(BN_new(), &BN_clear_free); }

// Random bytes drawn from OpenSSL's generator in large blocks. Its key generation draws once per
// prime candidate and per primality round, and every draw asks the kernel for the process id (the
// generator's fork check): some 270 system calls for one key, where this makes one or two.
class RandomBlock {
  public:
    // Hands out `count` bytes and refills the block when too few are left; the rest is then
    // overwritten unused. With requests of 80 bytes a block of 8192 serves 102, and the 103rd
    // draws anew. A request larger than the block fails.
    bool take(unsigned char* out, size_t count) {
        if (count > sizeof(block_)) return false;
        if (used_ + count > sizeof(block_)) {
            if (RAND_bytes(block_, int(sizeof(block_))) != 1) return false;
            used_ = 0;
        }
        std::copy_n(block_ + used_, count, out);
        // Bytes handed out are wiped here, so that none is given twice and none that went into a
        // prime stays behind.
        std::fill_n(block_ + used_, count, 0);
        used_ += count;
        return true;
    }
    ~RandomBlock() { OPENSSL_cleanse(block_, sizeof(block_)); }

  private:
    unsigned char block_[8192];
    // Starts as fully used, so the first request fills the block.
    size_t used_ = sizeof(block_);
};

// This is a prime, so it has an inverse modulo p - 1 unless it divides p - 1. randomPrime() relies
// on that for its single remainder test.
constexpr unsigned long kPublicExponent = 65537;
// The client encrypts a card field in blocks of this key's size, 128 bytes.
constexpr int kCardKeyBits = 1024;

// Miller-Rabin with `rounds` random bases, as many as OpenSSL's own check makes for this size.
bool probablyPrime(const BIGNUM* n, RandomBlock& random, BN_CTX* ctx, int rounds = 64) {
    // Expects an odd n above 3. It writes n - 1 as 2^s times an odd d and raises each base to d.
    // For 13 that is 12 = 2^2 * 3; base 2 gives 8, whose square is 12 modulo 13, so the round
    // passes. A failed allocation or draw also returns false, which the caller can't tell from a
    // composite number.
    BigNumber minusOne = bigNumber(), d = bigNumber(), a = bigNumber(), x = bigNumber(), range = bigNumber();
    std::unique_ptr<BN_MONT_CTX, decltype(&BN_MONT_CTX_free)> mont(BN_MONT_CTX_new(), &BN_MONT_CTX_free);
    if (!minusOne || !d || !a || !x || !range || !mont || !BN_copy(minusOne.get(), n) ||
        !BN_sub_word(minusOne.get(), 1) || !BN_copy(range.get(), n) || !BN_sub_word(range.get(), 3) ||
        !BN_MONT_CTX_set(mont.get(), n, ctx))
        return false;
    int s = 0;
    while (!BN_is_bit_set(minusOne.get(), s)) ++s;
    if (!BN_rshift(d.get(), minusOne.get(), s)) return false;
    // Room for a 64-byte prime and the 16 extra bytes, exactly 80. A larger prime fails the size
    // test below and would be taken for composite at each try, so this has to grow with the key
    // size.
    unsigned char bytes[80];
    for (int round = 0; round < rounds; ++round) {
        // A base in [2, n - 2]: 16 bytes more than n keep the reduction's bias negligible.
        const int size = BN_num_bytes(n) + 16;
        if (size > int(sizeof(bytes)) || !random.take(bytes, size_t(size)) ||
            !BN_bin2bn(bytes, size, a.get()) || !BN_mod(a.get(), a.get(), range.get(), ctx) ||
            !BN_add_word(a.get(), 2) || !BN_mod_exp_mont(x.get(), a.get(), d.get(), n, ctx, mont.get()))
            return false;
        // A result of 1 or n - 1 is what a prime may give at once. Otherwise up to s - 1 squarings
        // have to reach n - 1; if they don't, the base proves n composite.
        if (BN_is_one(x.get()) || BN_cmp(x.get(), minusOne.get()) == 0) continue;
        bool witness = true;
        for (int i = 1; i < s && witness; ++i) {
            if (!BN_mod_sqr(x.get(), x.get(), n, ctx)) return false;
            if (BN_cmp(x.get(), minusOne.get()) == 0) witness = false;
        }
        if (witness) return false;
    }
    OPENSSL_cleanse(bytes, sizeof(bytes));
    return true;
}

// A prime of `bits` bits (its top two set, so two of them make a modulus of twice the size) that
// the public exponent can invert: the first one from a random odd start, stepping by two.
BigNumber randomPrime(int bits, RandomBlock& random, BN_CTX* ctx) {
    // Cheap division by small primes sorts out most candidates before the costly rounds. The
    // candidates are far larger than these primes, so a remainder of 0 means composite.
    static constexpr unsigned short smallPrimes[] = {
        3,   5,   7,   11,  13,  17,  19,  23,  29,  31,  37,  41,  43,  47,  53,  59,  61,  67,  71,  73,
        79,  83,  89,  97,  101, 103, 107, 109, 113, 127, 131, 137, 139, 149, 151, 157, 163, 167, 173, 179,
        181, 191, 193, 197, 199, 211, 223, 227, 229, 233, 239, 241, 251, 257, 263, 269, 271, 277, 281, 283};
    BigNumber p = bigNumber();
    unsigned char bytes[128];
    const int size = bits / 8;
    if (!p || bits % 8 != 0 || size > int(sizeof(bytes))) return BigNumber(nullptr, &BN_clear_free);
    for (;;) {
        if (!random.take(bytes, size_t(size))) return BigNumber(nullptr, &BN_clear_free);
        // With the top two bits set, p and q are each at least 0.75 * 2^512, so their product is
        // at least 0.5625 * 2^1024 and has the full 1024 bits. With only the top bit set it could
        // come out one bit short.
        bytes[0] |= 0xC0;
        bytes[size - 1] |= 1;
        if (!BN_bin2bn(bytes, size, p.get())) return BigNumber(nullptr, &BN_clear_free);
        OPENSSL_cleanse(bytes, sizeof(bytes));
        // Tries 4096 odd numbers from one start, a span of 8192, then draws a new start. The bit
        // count ends the walk early if the additions carry past the wanted size.
        for (int step = 0; step < 4096 && BN_num_bits(p.get()) == bits; ++step) {
            const bool divisible = std::any_of(std::begin(smallPrimes), std::end(smallPrimes),
                                               [&](auto q) { return BN_mod_word(p.get(), q) == 0; });
            // A remainder of 1 means the exponent divides p - 1, and then no private exponent
            // would exist.
            if (!divisible && BN_mod_word(p.get(), kPublicExponent) != 1 &&
                probablyPrime(p.get(), random, ctx))
                return p;
            if (!BN_add_word(p.get(), 2)) return BigNumber(nullptr, &BN_clear_free);
        }
    }
}

// An RSA key pair of `bits` bits with the public exponent 65537.
EVP_PKEY* generateRSAKey(int bits) {
    std::unique_ptr<BN_CTX, decltype(&BN_CTX_free)> ctx(BN_CTX_new(), &BN_CTX_free);
    if (!ctx) return nullptr;
    RandomBlock random;
    BigNumber p = randomPrime(bits / 2, random, ctx.get());
    BigNumber q = randomPrime(bits / 2, random, ctx.get());
    // Equal primes are refused: the product would be a square, and (p - 1)(q - 1) would not be its
    // totient.
    if (!p || !q || BN_cmp(p.get(), q.get()) == 0) return nullptr;
    // The private exponent d inverts e modulo (p - 1)(q - 1). The other three values speed up
    // private operations: d modulo p - 1, d modulo q - 1, and the inverse of q modulo p. That
    // inverse goes with this order of the factors, so p and q must not be swapped in only some
    // places.
    BigNumber n = bigNumber(), e = bigNumber(), d = bigNumber(), pMinusOne = bigNumber(),
              qMinusOne = bigNumber(), phi = bigNumber(), dp = bigNumber(), dq = bigNumber(),
              qInverse = bigNumber();
    if (!n || !e || !d || !pMinusOne || !qMinusOne || !phi || !dp || !dq || !qInverse ||
        !BN_mul(n.get(), p.get(), q.get(), ctx.get()) || !BN_set_word(e.get(), kPublicExponent) ||
        !BN_sub(pMinusOne.get(), p.get(), BN_value_one()) ||
        !BN_sub(qMinusOne.get(), q.get(), BN_value_one()) ||
        !BN_mul(phi.get(), pMinusOne.get(), qMinusOne.get(), ctx.get()) ||
        !BN_mod_inverse(d.get(), e.get(), phi.get(), ctx.get()) ||
        !BN_mod(dp.get(), d.get(), pMinusOne.get(), ctx.get()) ||
        !BN_mod(dq.get(), d.get(), qMinusOne.get(), ctx.get()) ||
        !BN_mod_inverse(qInverse.get(), q.get(), p.get(), ctx.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM_BLD, decltype(&OSSL_PARAM_BLD_free)> build(OSSL_PARAM_BLD_new(),
                                                                          &OSSL_PARAM_BLD_free);
    // The builder refers to these numbers until it is turned into parameters below, so they have
    // to live that long.
    if (!build || !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_D, d.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR1, p.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_FACTOR2, q.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT1, dp.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_EXPONENT2, dq.get()) ||
        !OSSL_PARAM_BLD_push_BN(build.get(), OSSL_PKEY_PARAM_RSA_COEFFICIENT1, qInverse.get()))
        return nullptr;
    std::unique_ptr<OSSL_PARAM, decltype(&OSSL_PARAM_free)> params(OSSL_PARAM_BLD_to_param(build.get()),
                                                                   &OSSL_PARAM_free);
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> make(
        EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr), &EVP_PKEY_CTX_free);
    EVP_PKEY* key = nullptr;
    if (!params || !make || EVP_PKEY_fromdata_init(make.get()) != 1 ||
        EVP_PKEY_fromdata(make.get(), &key, EVP_PKEY_KEYPAIR, params.get()) != 1)
        return nullptr;
    // The caller owns the key; keyOf() takes it over.
    return key;
}

}  // namespace

// Owns the pair and keeps the public half as ready text, so a request for it needs no new
// encoding.
struct PaymentPages::Key {
    EVP_PKEY* key = nullptr;
    std::string publicPEM;
    ~Key() { EVP_PKEY_free(key); }
};

// Defined here, after Key, because destroying the held key needs its full type, which only this
// file has.
PaymentPages::PaymentPages() = default;
PaymentPages::~PaymentPages() = default;

// Takes ownership of `pair` in every case: once `key` holds it, a failed encoding frees it too, so
// the caller must not free it after this call. Null gives null, which lets a failed key generation
// pass straight through.
std::unique_ptr<PaymentPages::Key> PaymentPages::keyOf(EVP_PKEY* pair) {
    if (!pair) return nullptr;
    auto key = std::make_unique<Key>();
    key->key = pair;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || PEM_write_bio_PUBKEY(bio.get(), pair) != 1) return nullptr;
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    // The data belongs to the BIO, so it is copied before the BIO goes.
    key->publicPEM.assign(data, size_t(size));
    return key;
}

// A key that was set wins over the gateway's own, which is made at the first need and then kept,
// so that all answers are sealed alike. If the random draw fails, the result is empty and the next
// call tries again.
const std::string& PaymentPages::workingKey() {
    if (workingKey_) return *workingKey_;
    // Sealing hashes the key's text, so raw random bytes serve as well as a printable key.
    if (ownWorkingKey_.empty()) {
        std::string bytes(16, '\0');
        if (RAND_bytes(reinterpret_cast<unsigned char*>(bytes.data()), int(bytes.size())) == 1)
            ownWorkingKey_ = std::move(bytes);
    }
    return ownWorkingKey_;
}

// Makes the pair at the first call and keeps it, so later transactions are decrypted with the key
// handed out here. A failed generation gives an empty text and is tried again at the next call.
std::string PaymentPages::cardPublicKeyPEM() {
    if (!key_) key_ = keyOf(generateRSAKey(kCardKeyBits));
    return key_ ? key_->publicPEM : std::string();
}

// Makes the pair if there is none yet. The text is not encrypted, so useCardKeyPair() can read it
// back without a pass phrase. The returned string is an ordinary copy of the private key;
// useKeptCardKey() wipes its own after writing it.
std::string PaymentPages::cardKeyPairPEM() {
    if (cardPublicKeyPEM().empty()) return {};
    // Secure memory, wiped when freed.
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_secmem()), &BIO_free);
    if (!bio || PEM_write_bio_PrivateKey(bio.get(), key_->key, nullptr, nullptr, 0, nullptr, nullptr) != 1)
        return {};
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, size_t(size));
}

bool PaymentPages::useCardKeyPair(std::string_view pem) {
    // The BIO takes its length as an int, hence the upper bound.
    if (pem.empty() || pem.size() > size_t(std::numeric_limits<int>::max())) return false;
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), int(pem.size())), &BIO_free);
    // No pass phrase is asked for: an encrypted key is none the pages can use.
    auto noPassPhrase = [](char*, int, int, void*) { return 0; };
    // The callback matters: without one, OpenSSL would ask for a pass phrase on the terminal and
    // hold up the start.
    EVP_PKEY* pair = bio ? PEM_read_bio_PrivateKey(bio.get(), nullptr, noPassPhrase, nullptr) : nullptr;
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> check(
        pair ? EVP_PKEY_CTX_new(pair, nullptr) : nullptr, &EVP_PKEY_CTX_free);
    // The shape the client encrypts for, and a private half that belongs to the public one.
    if (!pair || !EVP_PKEY_is_a(pair, "RSA") || EVP_PKEY_get_bits(pair) != kCardKeyBits || !check ||
        EVP_PKEY_pairwise_check(check.get()) != 1) {
        EVP_PKEY_free(pair);
        ERR_clear_error();  // what the refusal left is no fault of a later call
        return false;
    }
    // keyOf() now owns `pair` and frees it on failure, so there is no free on the next line.
    auto key = keyOf(pair);
    if (!key) return false;
    // The old pair is dropped only at this point; a refused text leaves the current key in use.
    // Fields a client encrypted for the old key can't be read after this.
    key_ = std::move(key);
    return true;
}

// Decodes the Base64 text and decrypts it block by block, joining the parts. Nothing comes back
// for an empty field, when no key was made or loaded, for malformed Base64, or for a block OpenSSL
// refuses.
std::optional<std::string> PaymentPages::decrypt(const std::string& base64) {
    if (base64.empty() || !key_) return std::nullopt;
    auto blocks = base64Decode(base64);
    // 128 bytes for a 1024-bit key, which is 172 Base64 characters. A longer field is two or more
    // such blocks run together, so a length that is no multiple of 128 can't be right.
    const size_t blockSize = size_t(EVP_PKEY_get_size(key_->key));
    if (!blocks || blocks->empty() || blocks->size() % blockSize != 0) return std::nullopt;
    std::string plain;
    for (size_t at = 0; at < blocks->size(); at += blockSize) {
        std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> ctx(EVP_PKEY_CTX_new(key_->key, nullptr),
                                                                        &EVP_PKEY_CTX_free);
        if (!ctx || EVP_PKEY_decrypt_init(ctx.get()) != 1 ||
            EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) != 1)
            return std::nullopt;
        const auto* in = reinterpret_cast<const unsigned char*>(blocks->data() + at);
        size_t length = 0;
        // The first call only asks for the largest possible output. The second sets `length` to
        // the real size, which is shorter because of the padding, and the text is cut to it.
        if (EVP_PKEY_decrypt(ctx.get(), nullptr, &length, in, blockSize) != 1) return std::nullopt;
        std::string out(length, '\0');
        if (EVP_PKEY_decrypt(ctx.get(), reinterpret_cast<unsigned char*>(out.data()), &length, in,
                             blockSize) != 1)
            return std::nullopt;
        out.resize(length);
        plain += out;
    }
    return plain;
}

Reply PaymentPages::hostileBankPage() const {
    using Page = PaymentPageSettings::HostileBankPage;
    auto scripted = [](const std::string& script) {
        return Reply::html(
            page("Korvanta Test Bank", "", "<p>Loading...</p>\n<script>\n" + script + "\n</script>\n"));
    };
    switch (settings_.hostileBankPage) {
        case Page::none:
            break;
        case Page::joinLoop:
            return scripted("for (;;) { var s = new Array(1e6).join('x'); }");
        case Page::regexLoop:
            // The text is 22 letters and a "!" that keeps the pattern from matching. The nested
            // repeats let the engine split 22 letters in 2^21, about two million, ways before it
            // gives up. The catch keeps the loop going when an engine stops the match with an
            // exception.
            return scripted(
                "var pattern = /(a+)+$/, text = new Array(23).join('a') + '!';\n"
                "for (;;) { try { pattern.test(text); } catch (e) {} }");
        case Page::slowInterval:
            // runStarts: when each run began, for a test to count the runs in a span of its own.
            return scripted("var runStarts = [];\nsetInterval(function () { var end = Date.now() + " +
                            std::to_string(int(settings_.hostileTaskSeconds * 1000)) +
                            "; runStarts.push(Date.now()); while (Date.now() < end) {} }, 0);");
        case Page::zeroTimeoutChain:
            return scripted("function next() { setTimeout(next, 0); }\nnext();");
        case Page::deepNesting: {
            std::string body;
            // The tags are not closed, so each one nests inside the one before.
            for (int i = 0; i < 10000; ++i) body += "<div>";
            return Reply::html("<!DOCTYPE html><html><body>" + body + "</body></html>");
        }
        case Page::denseMarkup: {
            std::string body;
            // Four bytes a paragraph make 524288 paragraphs in 2 MB: a small download that becomes
            // a very large document.
            body.reserve(size_t(2) << 20);
            while (body.size() < (size_t(2) << 20)) body += "<p>a";
            return Reply::html("<!DOCTYPE html><html><body>" + body + "</body></html>");
        }
        case Page::endless:
            return Reply::html("<p>" + std::string(4096, 'x') + "</p>\n").endless();
        case Page::oversized:
            return Reply::html("<p>" + std::string(size_t(17) << 20, 'x') + "</p>\n");
        case Page::trickled:
            // At 2 bytes a second the 4096 letters alone take over half an hour.
            return Reply::html(page("Korvanta Test Bank", "", "<p>" + std::string(4096, 'x') + "</p>\n"))
                .trickled(2);
        case Page::endlessAlerts:
            return scripted("for (;;) { alert('Do not close this page.'); }");
    }
    return Reply::html("");
}

// The markup a page appends to navigate itself, or nothing when the setting is off or names the
// other page. `path` and `fields` are used only for the form that posts the page to itself.
std::string PaymentPages::selfNavigation(
    PaymentPageSettings::SelfNavigatingPage which, std::string_view path,
    const std::vector<std::pair<std::string, std::string>>& fields) const {
    using Kind = PaymentPageSettings::SelfNavigation;
    if (settings_.selfNavigation == Kind::none || settings_.selfNavigatingPage != which) return {};
    switch (settings_.selfNavigation) {
        case Kind::none:
            break;
        case Kind::location:
            return "<script>setTimeout(function () { location.href = location.href; }, " +
                   std::to_string(int(settings_.selfNavigationSeconds * 1000)) + ");</script>\n";
        case Kind::reload:
            return "<script>setTimeout(function () { location.reload(); }, 0);</script>\n";
        case Kind::submit: {
            // The page's fields are posted again, so the next copy has the same transaction or
            // return data to show and submits itself in turn.
            std::string form = "<form id=\"again\" method=\"post\" action=\"" + html(path) + "\">\n";
            for (const auto& [name, value] : fields) form += hidden(name, value);
            return form + "</form>\n<script>document.getElementById('again').submit();</script>\n";
        }
    }
    return {};
}

// Each of these has its branch in answer(); a page added there needs its entry here.
std::vector<std::string> PaymentPages::paths() {
    return {"/transaction/initTrans",  "/transaction/hop", "/transaction/bank",
            "/transaction/bankResult", "/merchant/return", std::string(statusPath),
            std::string(abortPath)};
}

// Points at the stored record itself, so what the bank result writes through it is seen by later
// status answers.
TransactionRecord* PaymentPages::find(const std::string& id) {
    for (auto& record : transactions_)
        if (record.id == id) return &record;
    return nullptr;
}

// Searches from the newest back, so that after a second attempt at an order the last one counts.
// An empty id finds nothing; otherwise it would match a transaction that sent the field empty.
const TransactionRecord* PaymentPages::latestWithTrackingId(const std::string& trackingId) const {
    if (trackingId.empty()) return nullptr;
    for (auto it = transactions_.rbegin(); it != transactions_.rend(); ++it)
        if (it->field("tracking_id") == trackingId) return &*it;
    return nullptr;
}

namespace {

// An option not listed here passes through unchanged, also an empty one.
std::string paymentModeName(std::string_view option) {
    if (option == "OPTNBK") return "Net Banking";
    if (option == "OPTCRDC") return "Credit Card";
    if (option == "OPTDBCRD") return "Debit Card";
    if (option == "OPTUPI") return "Unified Payments";
    if (option == "OPTWLT") return "Wallet";
    if (option == "OPTEMI") return "EMI";
    return std::string(option);
}

// What the status check says of a transaction, as its bank page left it: paid, failed, or never
// finished there (aborted).
nlohmann::json outcomeOf(const TransactionRecord& record) {
    nlohmann::json data = {{"tracking_id", record.field("tracking_id").value_or("")}};
    data["amount"] = record.field("amount").value_or("");
    data["currency"] = record.field("currency").value_or("");
    data["payment_mode"] = paymentModeName(record.field("payment_option").value_or(""));
    data["card_name"] = record.field("card_name").value_or("");
    // A payment that carried a standing instruction: whether the card holds it now, which takes
    // the customer's consent and a paid transaction.
    if (!record.field("si_type").value_or("").empty())
        data["si_created"] = record.field("saveSiDetails") == "Y" && record.bankResult == "pay" ? "Y" : "N";
    // The order of the cases matters: a refusal comes first, since such a payment never had a bank
    // result. "pay" is success, another non-empty result is a failure, and an empty one means the
    // customer never finished on the bank page.
    std::string status = "Aborted";
    if (!record.refusal.empty()) {
        status = "Failure";
        data["failure_message"] = record.refusal;
    } else if (record.bankResult == "pay") {
        status = "Success";
        // For the first transaction, T1, this is "KTBT1".
        data["bank_ref_no"] = "KTB" + record.id;
    } else if (!record.bankResult.empty()) {
        status = "Failure";
        data["failure_message"] = "The bank declined the payment";
    }
    data["order_status"] = status;
    return data;
}

}  // namespace

// The status of the order's latest transaction (outcomeOf). An order that never reached the pages
// counts as aborted.
Reply PaymentPages::statusAnswer(const std::vector<std::pair<std::string, std::string>>& request) const {
    auto value = [&](std::string_view name) -> std::string {
        for (const auto& [key, v] : request)
            if (key == name) return v;
        return {};
    };
    const std::string trackingId = value("trackingId");
    const TransactionRecord* record = latestWithTrackingId(trackingId);
    nlohmann::json data;
    if (record) {
        data = outcomeOf(*record);
    } else {
        // Without a record, the answer repeats the amount and currency of the request.
        data = {{"tracking_id", trackingId},
                {"amount", value("amount")},
                {"currency", value("currency")},
                {"order_status", "Aborted"}};
    }
    const std::string status = data["order_status"];
    const char* description = status == "Success"   ? "Transaction successful"
                              : status == "Failure" ? "Transaction failed"
                                                    : "Transaction aborted";
    // The code and message report that the check itself worked, also for a failed payment; the
    // payment's outcome stands in the data.
    return Reply::json(nlohmann::json{
        {"code", 0},
        {"message", "SUCCESS"},
        {"messageDesc", description},
        {"data", data}}.dump());
}

// The merchant's abort of an order: aborted, with the reason it gave.
Reply PaymentPages::abortAnswer(const std::vector<std::pair<std::string, std::string>>& request) const {
    auto value = [&](std::string_view name) -> std::string {
        for (const auto& [key, v] : request)
            if (key == name) return v;
        return {};
    };
    // Built from the request alone. No stored transaction is read or changed, so a later status
    // answer still follows the bank's result.
    const nlohmann::json data = {{"tracking_id", value("trackingId")},
                                 {"order_status", "Aborted"},
                                 {"amount", value("amount")},
                                 {"currency", value("currency")},
                                 {"order_bank_response", value("orderBankResponse")}};
    return Reply::json(nlohmann::json{
        {"code", 0},
        {"message", "SUCCESS"},
        {"messageDesc", "Transaction aborted"},
        {"data", data}}.dump());
}

// Routes one request by its path and returns nothing for a path that is not one of the pages.
// Fields come from the body of a POST and from the query otherwise, so a page works the same
// whether a form or a redirect led to it. `value` gives the first field of a name, or an empty
// text.
std::optional<Reply> PaymentPages::answer(const std::string& method, const std::string& path,
                                          const std::string& query, const std::string& body) {
    const auto form = method == "POST" ? parseFormBody(body) : parseFormBody(query);
    auto value = [&](std::string_view name) -> std::string {
        for (const auto& [key, v] : form)
            if (key == name) return v;
        return {};
    };

    if (path == statusPath) return statusAnswer(form);
    if (path == abortPath) return abortAnswer(form);
    if (path == "/transaction/initTrans") {
        // The drop comes before a record is made, so it leaves no transaction behind, and the
        // client's next attempt gets the id this one would have had.
        if (keepsConnectionsAlive()) {
            postDropped_ = true;
            return Reply::dropped();
        }
        TransactionRecord record;
        // Numbered from T1 by the count so far. The ids stay unique as long as records are only
        // added.
        record.id = "T" + std::to_string(transactions_.size() + 1);
        record.fields = form;
        // The fields are decrypted before the two checks below, which are given the whole record.
        record.cardNumber = decrypt(value("card_number"));
        record.cvv = decrypt(value("cvv_number"));
        record.expiryMonth = decrypt(value("expiry_month"));
        record.expiryYear = decrypt(value("expiry_year"));
        // The problem is only noted in the record; the refusal below is what stops a payment here.
        record.problem = transactionFormProblem(record);
        // Card fields encrypted with another key than this gateway's: the payment fails here, as the
        // customer and a host's test see it, rather than being paid with details nobody read.
        const std::string undecrypted = undecryptedCardField(record);
        if (!undecrypted.empty())
            record.refusal =
                "the card field " + undecrypted + " was not encrypted with this gateway's card key";
        transactions_.push_back(std::move(record));
        // `record` was moved from, so the rest reads the stored one.
        const TransactionRecord& stored = transactions_.back();
        const std::string& id = stored.id;
        // The refused transaction is already stored, so the status answer reports it as failed,
        // with this reason.
        if (!stored.refusal.empty())
            return failurePage(id, stored.field("redirect_url").value_or(""), stored.refusal);
        // The chain has three redirects: to the hop with n=1, to the hop with n=2, and to the bank
        // page. The id travels in the query because the form body is not sent along once the
        // browser switches to GET.
        if (settings_.redirectChain) return redirect(302, "/transaction/hop?txn=" + id + "&n=1");
        return Reply::html(page("Korvanta - Redirecting to your bank",
                                " onload=\"document.forms['redirect'].submit();\"",
                                "<p>Please wait while we take you to your bank.</p>\n"
                                "<form name=\"redirect\" method=\"post\" action=\"/transaction/bank\">\n" +
                                    hidden("txn", id) + "</form>\n"));
    }
    if (path == "/transaction/hop") {
        const std::string id = value("txn");
        if (value("n") == "1") return redirect(302, "/transaction/hop?txn=" + id + "&n=2");
        // Any count but "1" ends the chain, so it can't run on. A 303 tells the browser to fetch
        // the bank page with GET.
        return redirect(303, "/transaction/bank?txn=" + id);
    }
    // Tested ahead of the ordinary bank page, so the hostile one appears whatever the transaction
    // is, even a refused one.
    if (path == "/transaction/bank" &&
        settings_.hostileBankPage != PaymentPageSettings::HostileBankPage::none)
        return hostileBankPage();
    if (path == "/transaction/bank") {
        const std::string id = value("txn");
        // A null record is allowed here: the page shows empty amounts, and the bank result then
        // fails the unknown transaction.
        const TransactionRecord* record = find(id);
        if (record && !record->refusal.empty())
            return failurePage(id, record->field("redirect_url").value_or(""), record->refusal);
        const std::string amount = record ? record->field("amount").value_or("") : "";
        const std::string currency = record ? record->field("currency").value_or("") : "";
        // Pay and Fail are separate forms to the same address, told apart by the hidden result.
        // Only the Pay form has the "answer" field, so what a panel returned reaches the record
        // only with a payment.
        std::string content =
            "<h1>Korvanta Test Bank</h1>\n<p>Amount: " + html(currency) + " " + html(amount) +
            "</p>\n<form id=\"payForm\" method=\"post\" action=\"/transaction/bankResult\">\n" +
            hidden("txn", id) + hidden("result", "pay") +
            "<input type=\"hidden\" id=\"answer\" name=\"answer\" value=\"\">\n"
            "<button type=\"submit\" id=\"pay\">Pay</button>\n</form>\n"
            "<form id=\"failForm\" method=\"post\" action=\"/transaction/bankResult\">\n" +
            hidden("txn", id) + hidden("result", "fail") +
            "<button type=\"submit\" id=\"fail\">Fail</button>\n</form>\n";
        if (settings_.upiIntentLink)
            content +=
                "<p><a id=\"upiIntent\" "
                "href=\"upi://pay?pa=merchant@korvanta&amp;pn=Korvanta%20Merchant&amp;am=" +
                html(amount) + "&amp;cu=INR&amp;tr=" + html(id) + "\">Pay with a UPI app</a></p>\n";
        if (settings_.bankAppLink)
            content +=
                "<p><a id=\"bankApp\" href=\"nb://pay?txn=" + html(id) + "\">Open your bank's app</a></p>\n";
        // The panel's script stands after the forms because it runs while the page loads and looks
        // up the "answer" field, which has to exist by then. The value it leaves there shows how
        // the panel was answered, for instance "cancelled" for a dismissed prompt.
        switch (settings_.bankPanel) {
            case PaymentPageSettings::Panel::none:
                break;
            case PaymentPageSettings::Panel::alert:
                content +=
                    "<script>alert('Do not press back or refresh this page.');"
                    "document.getElementById('answer').value = 'alerted';</script>\n";
                break;
            case PaymentPageSettings::Panel::confirm:
                content +=
                    "<script>document.getElementById('answer').value = "
                    "confirm('Pay " +
                    html(currency) + " " + html(amount) +
                    " to the merchant?') ? 'confirmed' : 'declined';</script>\n";
                break;
            case PaymentPageSettings::Panel::prompt:
                content +=
                    "<script>var otp = prompt('Enter the OTP sent to your phone', '123456');"
                    "document.getElementById('answer').value = otp === null ? 'cancelled' : otp;</script>\n";
                break;
        }
        content += selfNavigation(PaymentPageSettings::SelfNavigatingPage::bank, path, {{"txn", id}});
        Reply reply = Reply::html(page("Korvanta Test Bank", "", content));
        const std::string bank = record ? record->field("card_name").value_or("") : "";
        // The test for empty is needed: otherwise a transaction without a bank name would match
        // the unset setting and lose its page.
        if (!settings_.dropBankPageOf.empty() && bank == settings_.dropBankPageOf)
            reply.delivery = Reply::Delivery::truncated;
        return reply;
    }
    if (path == "/transaction/bankResult") {
        const std::string id = value("txn");
        TransactionRecord* record = find(id);
        std::string returnURL = record ? record->field("redirect_url").value_or("") : "";
        // No transaction to pay: one the pages never began, or one they failed without a bank page.
        if (!record) return failurePage(id, returnURL, "no transaction " + id + " was begun");
        if (!record->refusal.empty()) return failurePage(id, returnURL, record->refusal);
        // Written before the page is built, because outcomeOf() reads it below; without it a paid
        // transaction would be sealed as "Aborted".
        record->bankResult = value("result");
        record->bankFields = form;
        // Anything but "pay" counts as a failure, as it does in outcomeOf().
        if (value("result") != "pay") return failurePage(id, returnURL);
        if (returnURL.empty()) returnURL = "/merchant/return";
        std::string content =
            "<p>Your payment is complete. Returning to the merchant.</p>\n"
            "<form name=\"response\" method=\"post\" action=\"" +
            html(returnURL) + "\">\n";
        if (settings_.encResp == PaymentPageSettings::EncResp::text) {
            // The text is kept in the record as well as sent. A given value goes out as it is,
            // while the sealed one holds the same outcome the status answer reports.
            record->encResp = settings_.encRespValue ? *settings_.encRespValue
                                                     : sealResponse(outcomeOf(*record).dump(), workingKey());
            content += hidden("encResp", record->encResp);
        }
        content += hidden("orderNo", id) + "</form>\n";
        // A list item's value is a number, so the field reads as no text.
        if (settings_.encResp == PaymentPageSettings::EncResp::number)
            content += "<ol><li name=\"encResp\" value=\"42\">Reference</li></ol>\n";
        // Going to this address is the marker that the payment is complete. failurePage() has
        // none, so only a paid transaction reaches it.
        content += "<script>\nwindow.location.href = 'zorvelapp://payment?order=" + html(id) + "';\n";
        // Nothing on the page defines this name, so the script throws, but only after the line
        // above has run.
        if (settings_.scriptErrorAtMarker) content += "gatewayPageHelper.finish();\n";
        // A script element of its own, so the error above doesn't stop it. The 200 ms leave the
        // marker navigation time to be seen before the form replaces the page.
        content +=
            "</script>\n<script>\nsetTimeout(function () { document.forms['response'].submit(); }, "
            "200);\n</script>\n";
        Reply reply = Reply::html(page("Korvanta - Payment complete", "", content));
        if (settings_.dropFinalPage) reply.delivery = Reply::Delivery::truncated;
        return reply;
    }
    if (path == "/merchant/return") {
        std::string content =
            "<h1>Korvanta Test Merchant</h1>\n<p>Thank you. Your order was received.</p>\n<dl>\n";
        // Lists each field as it arrived, in order and with duplicates, so the page shows what the
        // browser really posted.
        for (const auto& [key, v] : form) content += "<dt>" + html(key) + "</dt><dd>" + html(v) + "</dd>\n";
        content += "</dl>\n";
        content += selfNavigation(PaymentPageSettings::SelfNavigatingPage::merchantReturn, path, form);
        return Reply::html(page("Korvanta Test Merchant", "", content));
    }
    return std::nullopt;
}

}  // namespace korvanta::gateway
