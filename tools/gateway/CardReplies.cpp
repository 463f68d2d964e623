// CardReplies: card lookups by first digits, EMI plans by card, charges by amount and card, UPI IDs.
#include "gateway/CardReplies.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string_view>

#include "gateway/Gateway.h"
#include "gateway/PaymentPages.h"
#include "gateway/ScenarioDocuments.h"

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

// The order amount the fixture's EMI plans are written for, in paise.
constexpr int64_t emiPlansFixturePaise = 1000000;

// The fixture reply of an operation below the API base; discarded when it cannot be read.
template <class Json = nlohmann::json>
Json fixture(std::string_view operation) {
    std::ifstream in(fixturesFolder().string() + "/TransKorvanta/v4/" + std::string(operation) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    return Json::parse(text.str(), nullptr, false);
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

std::string lowercased(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The order amount of a request, in whole paise; none when it does not read.
std::optional<int64_t> paiseOf(const std::string& text) {
    const auto amount = amountOf(text);
    if (!amount) return std::nullopt;
    return std::llround(*amount * 100);
}

// A money figure written for an order of `from` paise, for an order of `to` paise, to the paisa.
double forAmount(double figure, int64_t from, int64_t to) {
    if (from <= 0 || from == to) return figure;
    const long double paise = std::llround(static_cast<long double>(figure) * 100);
    return static_cast<double>(std::llround(paise * to / from)) / 100;
}

// Whether a JSON text is an object, from its first character: nothing else is a payment-options
// document. The reply waits for its rewrite, so any other text goes out unread, however large.
bool isObjectText(std::string_view text) {
    const size_t first = text.find_first_not_of(" \t\r\n");
    return first != std::string_view::npos && text[first] == '{';
}

// Whether a JSON text nests at most `depth` levels: deeper documents are no plan list to rewrite.
bool nestsAtMost(std::string_view text, int depth) {
    int level = 0;
    bool inText = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inText) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inText = false;
        } else if (c == '"') {
            inText = true;
        } else if (c == '[' || c == '{') {
            if (++level > depth) return false;
        } else if (c == ']' || c == '}') {
            --level;
        }
    }
    return true;
}

std::string textOf(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : "";
}

double numberOf(const nlohmann::ordered_json& object, const char* key) {
    const auto found = object.find(key);
    return found != object.end() && found->is_number() ? found->get<double>() : 0;
}

// The money figures of a plan; the processing fee and the amount thresholds stay as written.
constexpr const char* planMoneyFigures[] = {"emiAmount", "total", "emiDiscount", "cashBackAmt"};

// Rewrites the plans of a list of EMI banks, written for an order of `from` paise, for an order of
// `to` paise, and remembers each plan.
void followAmount(nlohmann::ordered_json& banks, int64_t from, int64_t to, OfferedEMIPlans* offered) {
    if (!banks.is_array()) return;
    for (auto& bank : banks) {
        if (!bank.is_object()) continue;
        const auto details = bank.find("emi_plan_details");
        if (details == bank.end() || !details->is_array()) continue;
        for (auto& plan : *details) {
            if (!plan.is_object()) continue;
            for (const char* name : planMoneyFigures) {
                const auto figure = plan.find(name);
                if (figure != plan.end() && figure->is_number())
                    *figure = forAmount(figure->get<double>(), from, to);
            }
            if (!offered) continue;
            offered->remember(
                textOf(bank, "emi_plan_id"), textOf(plan, "tenureId"),
                {static_cast<double>(to) / 100, numberOf(plan, "emiDiscount"), numberOf(plan, "cashBackAmt"),
                 lowercased(textOf(plan, "tenureDiscType")) == "discount"});
        }
    }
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

Reply emiPlans(const std::string& body, const CardFieldDecryptor& decrypt, OfferedEMIPlans* offered) {
    Reply none = Reply::json(R"({"code": 1, "message": "No EMI plans for this card"})");
    const std::optional<std::string> number = decrypt(field(body, "cardNumber"));
    if (!number || number->size() < 6) return none;

    auto reply = fixture<nlohmann::ordered_json>("getEmiPlans");
    if (!reply.is_object() || !reply["data"]["emiOption"].is_object()) return none;
    auto& offer = reply["data"]["emiOption"];
    const std::string bins = textOf(offer, "emi_bins");
    std::stringstream list(bins);
    for (std::string bin; std::getline(list, bin, '|');) {
        if (bin.empty() || !number->starts_with(bin)) continue;
        const int64_t order = paiseOf(field(body, "amount")).value_or(emiPlansFixturePaise);
        nlohmann::ordered_json banks = nlohmann::ordered_json::array({offer});
        followAmount(banks, emiPlansFixturePaise, order, offered);
        offer = std::move(banks[0]);
        return Reply::json(reply.dump());
    }
    return none;
}

Reply charge(const std::string& body, const CardFieldDecryptor& decrypt, const OfferedEMIPlans* offered) {
    const auto amount = amountOf(field(body, "grossAmt"));
    if (!amount) return failure("The amount is not valid");
    const std::string encrypted = field(body, "cardNumber");
    const std::optional<std::string> number = encrypted.empty() ? std::nullopt : decrypt(encrypted);
    // A number this gateway cannot read is no card it could price, let alone one it could tell from
    // the declined ones: the client encrypted it with another key.
    if (!encrypted.empty() && !number) return failure(undecryptedCardNumberMessage);
    if (number && std::find(std::begin(declinedTestCards), std::end(declinedTestCards), *number) !=
                      std::end(declinedTestCards))
        return failure("The card was declined by its bank");

    std::string option = field(body, "paymentOption"), type = field(body, "cardType"),
                name = field(body, "cardName");
    // An instalment price needs the plan and its tenure.
    if (option == "OPTEMI" && (field(body, "emiPlanId").empty() || field(body, "emiTenureId").empty()))
        return failure("Choose an EMI plan and tenure");
    const int64_t gross = std::llround(*amount * 100);
    int64_t net = gross;
    if (option == "OPTEMI") {
        const auto plan =
            offered ? offered->find(field(body, "emiPlanId"), field(body, "emiTenureId")) : std::nullopt;
        if (!plan) return failure("The EMI plan is not offered");
        const double deduction =
            plan->emiDiscount > 0 ? plan->emiDiscount : (plan->discountPlan ? plan->cashBackAmt : 0);
        net -= std::llround(forAmount(deduction, std::llround(plan->amount * 100), gross) * 100);
    }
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
    record["paymentOption"] = option;
    record["cardName"] = name;
    record["cardType"] = type;
    record["grossAmt"] = twoDecimals(static_cast<double>(gross) / 100);
    record["netAmt"] = static_cast<double>(net) / 100;
    record["netAmtString"] = twoDecimals(static_cast<double>(net) / 100);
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

void OfferedEMIPlans::followOrderAmount(const std::string& requestBody, Reply& reply) {
    if (reply.status != 200 || reply.contentType != "application/json" || !isObjectText(reply.body) ||
        !nestsAtMost(reply.body, 64))
        return;
    const auto order = paiseOf(field(requestBody, "amount"));
    if (!order) return;
    auto document = nlohmann::ordered_json::parse(reply.body, nullptr, false);
    if (!document.is_object() || !document["data"].is_object() ||
        !document["data"]["PaymentOptions"].is_object())
        return;
    auto& options = document["data"]["PaymentOptions"];
    // The amount the document's plans are written for: its own net amount (a text or a number).
    const auto written = options.find("netAmt");
    std::optional<int64_t> from;
    if (written != options.end() && written->is_string()) from = paiseOf(written->get<std::string>());
    if (written != options.end() && written->is_number()) from = std::llround(written->get<double>() * 100);
    const int64_t base = from.value_or(*order);
    if (auto groups = options.find("emiOptionGroupingList"); groups != options.end() && groups->is_object())
        for (auto& banks : *groups) followAmount(banks, base, *order, this);
    if (auto list = options.find("emiOptionList"); list != options.end() && list->is_array())
        for (auto& entry : *list)
            if (entry.is_object() && entry.contains("data")) followAmount(entry["data"], base, *order, this);
    if (base == *order) return;  // the reply goes as it was written
    if (written->is_string())
        *written = field(requestBody, "amount");
    else
        *written = static_cast<double>(*order) / 100;
    try {
        reply.body = document.dump();
    } catch (const nlohmann::json::exception&) {
        // Text that is not UTF-8 cannot be written again: the reply goes as it was.
    }
}

void OfferedEMIPlans::remember(const std::string& planId, const std::string& tenureId, Plan plan) {
    plans_[{planId, tenureId}] = plan;
}

std::optional<OfferedEMIPlans::Plan> OfferedEMIPlans::find(const std::string& planId,
                                                           const std::string& tenureId) const {
    const auto found = plans_.find({planId, tenureId});
    if (found == plans_.end()) return std::nullopt;
    return found->second;
}

std::optional<Reply> answerFromRequest(const std::string& path, const std::string& body,
                                       const CardFieldDecryptor& decrypt, OfferedEMIPlans* offered) {
    const std::string base(Gateway::apiBase);
    // A body without the field an answer follows is no screen's: the fixture answers it.
    const bool hasCard = findField(body, "cardNumber").has_value();
    if (path == base + "/validateCard" && hasCard) return lookup(body);
    if (path == base + "/getEmiPlans" && hasCard) return emiPlans(body, decrypt, offered);
    if (path == base + "/getchargeToCustomer" && findField(body, "grossAmt"))
        return charge(body, decrypt, offered);
    if (path == base + "/verifyVPA" && findField(body, "virtualAddress")) return verifyVPA(body);
    if (path == base + "/fetchZipDetails" && findField(body, "zipCode")) return zipDetails(body);
    return std::nullopt;
}

}  // namespace korvanta::gateway
