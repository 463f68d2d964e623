// CardReplies: card lookups by first digits and EMI plans by card.
#include "gateway/CardReplies.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "gateway/Gateway.h"
#include "gateway/PaymentPages.h"

namespace korvanta::gateway {

namespace {

struct Brand {
    const char* name;
    int length;
    int cvvLength;
};

std::optional<Brand> brandOf(std::string_view digits) {
    auto starts = [&](std::string_view prefix) { return digits.starts_with(prefix); };
    if (starts("4")) return Brand{"Visa", 16, 3};
    if (starts("34") || starts("37")) return Brand{"Amex", 15, 4};
    if (starts("30") || starts("36") || starts("38")) return Brand{"Diners", 14, 3};
    if (starts("35")) return Brand{"JCB", 16, 3};
    if (starts("2") || (digits.size() >= 2 && digits[0] == '5' && digits[1] >= '1' && digits[1] <= '5'))
        return Brand{"MasterCard", 16, 3};
    if (starts("60") || starts("65") || starts("8")) return Brand{"RuPay", 16, 3};
    return std::nullopt;
}

std::optional<std::string> findField(const std::string& body, std::string_view name) {
    for (const auto& [key, value] : parseFormBody(body))
        if (key == name) return value;
    return std::nullopt;
}

std::string field(const std::string& body, std::string_view name) {
    return findField(body, name).value_or("");
}

nlohmann::json fixtureOffer() {
    std::ifstream in(std::string(KORVANTA_GATEWAY_FIXTURES) + "/TransKorvanta/v4/getEmiPlans.json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

Reply lookup(const std::string& body) {
    const std::string digits = field(body, "cardNumber");
    const auto brand = brandOf(digits);
    if (digits.empty() || !brand)
        return Reply::json(R"({"code": 1, "message": "FAILURE", "messageDesc": "NO DETAILS FOUND"})");
    nlohmann::json details = {{"cardType", "CRDC"},
                              {"status", "ACTIVE"},
                              {"country", "IN"},
                              {"cardTypeName", "Credit Card"},
                              {"cardBrand", brand->name},
                              {"description", std::string(brand->name) + " card"},
                              {"otpEnabled", "Y"},
                              {"issuingOrganization", "Korvanta Test Bank"},
                              {"cardLength", brand->length},
                              {"cardCvvLength", brand->cvvLength}};
    nlohmann::json reply = {
        {"code", 0}, {"message", "SUCCESS"}, {"messageDesc", ""}, {"data", {{"cardDetails", details}}}};
    return Reply::json(reply.dump());
}

Reply emiPlans(const std::string& body, const CardFieldDecryptor& decrypt) {
    const Reply none = Reply::json(R"({"code": 1, "message": "No EMI plans for this card"})");
    const std::optional<std::string> number = decrypt(field(body, "cardNumber"));
    if (!number || number->size() < 6) return none;

    nlohmann::json reply = fixtureOffer();
    if (!reply.is_object()) return none;
    const auto bins = reply["data"]["emiOption"].value("emi_bins", std::string());
    std::stringstream list(bins);
    for (std::string bin; std::getline(list, bin, '|');)
        if (!bin.empty() && number->starts_with(bin)) return Reply::json(reply.dump());
    return none;
}

}  // namespace

std::optional<Reply> answerCardRequest(const std::string& path, const std::string& body,
                                       const CardFieldDecryptor& decrypt) {
    const std::string base(Gateway::apiBase);
    // A body without a card number is no card screen's: the fixture answers it.
    if (!findField(body, "cardNumber")) return std::nullopt;
    if (path == base + "/validateCard") return lookup(body);
    if (path == base + "/getEmiPlans") return emiPlans(body, decrypt);
    return std::nullopt;
}

}  // namespace korvanta::gateway
