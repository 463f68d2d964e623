// CardReplies: card lookups by first digits, EMI plans by card, charges by amount and card, UPI IDs.
#include "gateway/CardReplies.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

// The fixture reply of an operation below the API base; discarded when it cannot be read.
nlohmann::json fixture(std::string_view operation) {
    std::ifstream in(std::string(KORVANTA_GATEWAY_FIXTURES) + "/TransKorvanta/v4/" + std::string(operation) +
                     ".json");
    std::stringstream text;
    text << in.rdbuf();
    return nlohmann::json::parse(text.str(), nullptr, false);
}

Reply failure(std::string_view messageDesc) {
    nlohmann::json reply = {{"code", 1}, {"message", "FAILURE"}, {"messageDesc", messageDesc}};
    return Reply::json(reply.dump());
}

// A plain decimal amount ("100", "100.5", "100.00"), not negative; none for anything else.
std::optional<double> amountOf(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789.") != std::string::npos ||
        std::count(text.begin(), text.end(), '.') > 1 || text.front() == '.' || text.back() == '.')
        return std::nullopt;
    return std::strtod(text.c_str(), nullptr);
}

std::string twoDecimals(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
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

    nlohmann::json reply = fixture("getEmiPlans");
    if (!reply.is_object()) return none;
    const auto bins = reply["data"]["emiOption"].value("emi_bins", std::string());
    std::stringstream list(bins);
    for (std::string bin; std::getline(list, bin, '|');)
        if (!bin.empty() && number->starts_with(bin)) return Reply::json(reply.dump());
    return none;
}

Reply charge(const std::string& body, const CardFieldDecryptor& decrypt) {
    const auto amount = amountOf(field(body, "grossAmt"));
    if (!amount) return failure("The amount is not valid");
    const std::string encrypted = field(body, "cardNumber");
    const std::optional<std::string> number = encrypted.empty() ? std::nullopt : decrypt(encrypted);
    if (number && std::find(std::begin(declinedTestCards), std::end(declinedTestCards), *number) !=
                      std::end(declinedTestCards))
        return failure("The card was declined by its bank");

    std::string option = field(body, "paymentOption"), type = field(body, "cardType"),
                name = field(body, "cardName");
    // An instalment price needs the plan and its tenure.
    if (option == "OPTEMI" && (field(body, "emiPlanId").empty() || field(body, "emiTenureId").empty()))
        return failure("Choose an EMI plan and tenure");
    if (number) {
        // Saved cards come masked ("411111XXXXXX1111"): their first digits still name the brand.
        if (const auto brand = brandOf(*number)) name = brand->name;
        if (option.empty()) option = "OPTCRDC";
        if (type.empty()) type = "CRDC";
    }
    nlohmann::json reply = fixture("getchargeToCustomer");
    if (!reply.is_object() || !reply["data"]["ChargeToCustomer"].is_object())
        return failure("Charges could not be computed");
    auto& record = reply["data"]["ChargeToCustomer"];
    const std::string gross = twoDecimals(*amount);
    record["paymentOption"] = option;
    record["cardName"] = name;
    record["cardType"] = type;
    record["grossAmt"] = gross;
    record["netAmt"] = std::round(*amount * 100) / 100;
    record["netAmtString"] = gross;
    record["currency"] = field(body, "currency");
    record["accessCode"] = field(body, "accessCode");
    record["feesChargeTo"] = field(body, "settingFeeCharged");
    // The merchant (its access code) decides whether its orders may carry a GST invoice.
    if (record["accessCode"] == gstInvoicingAccessCode) record["gstInvoice"] = "Y";
    // The fixture's description names another order.
    record.erase("description");
    return Reply::json(reply.dump());
}

Reply verifyVPA(const std::string& body) {
    if (field(body, "virtualAddress") == failingUPIID) return failure("The UPI ID could not be found");
    const nlohmann::json reply = fixture("verifyVPA");
    return reply.is_object() ? Reply::json(reply.dump()) : failure("The UPI ID could not be verified");
}

// The places of the known test zip codes; the empty-place code answers a record with no values.
struct Place {
    const char* zip;
    const char* city;
    const char* state;
};
constexpr Place knownPlaces[] = {
    {"400001", "Mumbai", "Maharashtra"},
    {"110001", "New Delhi", "Delhi"},
    {"560001", "Bengaluru", "Karnataka"},
    {"600001", "Chennai", "Tamil Nadu"},
};

Reply zipDetails(const std::string& body) {
    const std::string zip = field(body, "zipCode");
    if (zip == emptyPlaceZip)
        return Reply::json(R"({"code": 0, "message": "SUCCESS", "data": {"zipCodeDetails": {}}})");
    for (const auto& place : knownPlaces) {
        if (zip != place.zip) continue;
        const nlohmann::json details = {{"city", place.city},
                                        {"state", place.state},
                                        {"country_name", "India"},
                                        {"country_alpha2_code", "IN"}};
        const nlohmann::json reply = {
            {"code", 0}, {"message", "SUCCESS"}, {"data", {{"zipCodeDetails", details}}}};
        return Reply::json(reply.dump());
    }
    return failure("No details found for this zip code");
}

}  // namespace

std::optional<Reply> answerFromRequest(const std::string& path, const std::string& body,
                                       const CardFieldDecryptor& decrypt) {
    const std::string base(Gateway::apiBase);
    // A body without the field an answer follows is no screen's: the fixture answers it.
    const bool hasCard = findField(body, "cardNumber").has_value();
    if (path == base + "/validateCard" && hasCard) return lookup(body);
    if (path == base + "/getEmiPlans" && hasCard) return emiPlans(body, decrypt);
    if (path == base + "/getchargeToCustomer" && findField(body, "grossAmt")) return charge(body, decrypt);
    if (path == base + "/verifyVPA" && findField(body, "virtualAddress")) return verifyVPA(body);
    if (path == base + "/fetchZipDetails" && findField(body, "zipCode")) return zipDetails(body);
    return std::nullopt;
}

}  // namespace korvanta::gateway
