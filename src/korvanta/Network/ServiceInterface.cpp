// ServiceInterface: the shared instance and the handlers that read the gateway's replies.
#include "korvanta/Network/ServiceInterface.h"

#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

#include "kit/NoDestructor.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "korvanta/Network/ServiceRequest.h"

namespace korvanta {

namespace {

using Instruments = std::vector<CardNameObjectPOJO>;

bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// One row of the option list from a family's instruments, which move into the row; none for an absent
// or empty family.
std::optional<UpdatedPaymentOptions> familyRow(std::optional<Instruments>& list, const char* code,
                                               const char* title, int64_t position,
                                               const std::optional<std::vector<PromotionList>>& promotions) {
    if (!list || list->empty()) return std::nullopt;
    const CardNameObjectPOJO& first = list->front();
    UpdatedPaymentOptions row;
    row.payOpt = first.pay_opt_type.value_or(code);
    row.payOptUIDesc = first.payOptUIDesc.value_or(title);
    row.payOptDisplayOrder = kit::parseInt64(kit::valueOrEmpty(first.pay_opt_disp_order)).value_or(position);
    row.cardsList = std::move(*list);
    list.reset();
    int64_t count = 0;
    if (promotions)
        for (const auto& promotion : *promotions)
            if (promotion.promoPayOptType == row.payOpt) ++count;
    row.promoCount = count;
    return row;
}

// The rows take the families' instruments out of the payload: a bank is copied nowhere on its way
// to the option list.
std::vector<UpdatedPaymentOptions> buildRows(PaymentOptions& payload) {
    std::vector<UpdatedPaymentOptions> rows;
    if (!payload.payOptionMap) return rows;
    PayOptionMap& map = *payload.payOptionMap;
    const auto& promotions = payload.promotionList;
    // Each row moved in as it is made: a list of rows to walk would copy every instrument again.
    auto add = [&rows](std::optional<UpdatedPaymentOptions> row) {
        if (row) rows.push_back(std::move(*row));
    };
    add(familyRow(map.OPTWLT, "OPTWLT", "Wallet", 909, promotions));
    add(familyRow(map.OPTUPI, "OPTUPI", "Unified Payments", 910, promotions));
    add(familyRow(map.OPTDBCRD, "OPTDBCRD", "Debit Card", 903, promotions));
    add(familyRow(map.OPTNBK, "OPTNBK", "Net Banking", 904, promotions));
    add(familyRow(map.OPTCRDC, "OPTCRDC", "Credit Card", 901, promotions));
    // The families kept for modes made outside the framework, titled by their code and placed last
    // unless their instruments say otherwise.
    for (auto& [code, instruments] : map.keptFamilies) {
        std::optional<Instruments> list(std::move(instruments));
        add(familyRow(list, code.c_str(), code.c_str(), std::numeric_limits<int64_t>::max(), promotions));
    }
    return rows;
}

}  // namespace

const std::shared_ptr<ServiceInterface>& ServiceInterface::shared() {
    static const kit::NoDestructor<std::shared_ptr<ServiceInterface>> instance(
        std::make_shared<ServiceInterface>());
    return *instance;
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleMerchantSettingResponse(bool success, const nlohmann::json& json,
                                                     const std::optional<kit::Bytes>& data,
                                                     // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                     MerchantSettingCompletion completion) const {
    if (!success || !data) {
        std::string message = "Unable to fetch merchant details";
        if (json.is_object()) {
            auto it = json.find("messageDesc");
            if (it != json.end() && it->is_string()) message = it->get<std::string>();
        }
        completion(std::nullopt, false, std::move(message));
        return;
    }
    // The client has parsed the reply already (within its limits); decode that document.
    auto model = MerchantSettingModel::decode(json);
    if (!model.ok()) {
        completion(std::nullopt, false, model.error().message);
        return;
    }
    if (model->code != 0) {
        completion(std::nullopt, false, kit::valueOrEmpty(model->messageDesc));
        return;
    }
    std::optional<MerchantSettings> settings;
    if (model->data) settings = std::move(model->data->merchantSettings);
    completion(std::move(settings), true, "");
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handlePaymentOptionsResponse(bool success, const nlohmann::json& json,
                                                    const std::optional<kit::Bytes>& data,
                                                    // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                    PaymentOptionsCompletion completion) const {
    if (!success || !data) {
        std::string message = "Unable to fetch payment options";
        if (json.is_object()) {
            auto it = json.find("messageDesc");
            if (it != json.end() && it->is_string()) message = it->get<std::string>();
        }
        completion({}, std::nullopt, false, std::move(message), std::nullopt);
        return;
    }
    auto model = PaymentOptionsModel::decode(json);
    if (!model.ok()) {
        completion({}, std::nullopt, false, model.error().message, std::nullopt);
        return;
    }

    std::vector<std::string> letters;
    std::optional<PaymentOptions> payload;
    if (model->data) payload = std::move(model->data->paymentOptions);
    if (payload && payload->payOptionMap && payload->payOptionMap->OPTUPI)
        for (const auto& instrument : *payload->payOptionMap->OPTUPI)
            letters.push_back(kit::valueOrEmpty(instrument.account_upiqr));
    if (contains(letters, "B") && !contains(letters, "Q")) letters.emplace_back("Q");

    if (!model->code || *model->code != 0) {
        completion({}, std::nullopt, false,
                   model->messageDesc.value_or("Unable to process your transaction. Please try again"),
                   std::move(letters));
        return;
    }
    auto rows = payload ? buildRows(*payload) : std::vector<UpdatedPaymentOptions>();
    completion(std::move(rows), std::move(payload), true, model->message.value_or("Success"),
               std::move(letters));
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleVerifyVPAResponse(bool success, const nlohmann::json& json,
                                               const std::optional<kit::Bytes>& /*data*/,
                                               // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                               VerifyVPACompletion completion) const {
    const std::string invalid = "Invalid VPA";
    if (!json.is_object()) {
        completion(false, invalid);
        return;
    }
    auto code = json.find("code");
    bool codeIsZero = code != json.end() && code->is_number_integer() && *code == 0;
    if (success && codeIsZero) {
        std::string message = "Verified: Valid Customer VPA";
        auto data = json.find("data");
        if (data != json.end() && data->is_object()) {
            auto name = data->find("verifyVPAResponse");
            if (name != data->end() && name->is_string()) message = name->get<std::string>();
        }
        completion(true, message);
        return;
    }
    auto message = json.find("messageDesc");
    completion(false, message != json.end() && message->is_string() ? message->get<std::string>() : invalid);
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleZipDetailsResponse(bool success, const nlohmann::json& json,
                                                const std::optional<kit::Bytes>& data,
                                                // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                ZipDetailsCompletion completion) const {
    if (!success || !data) {
        completion(false, std::nullopt);
        return;
    }
    auto decoded = ZipDetails::decode(json);
    if (!decoded.ok()) {
        completion(false, std::nullopt);
        return;
    }
    completion(true, std::move(decoded).value());
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleInitiateAbortResponse(bool success, const nlohmann::json& json,
                                                   const std::optional<kit::Bytes>& /*data*/,
                                                   // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                   InitiateAbortCompletion completion) const {
    if (!success) {
        // The client's own failures carry their message; a gateway error page may carry one too.
        std::string message(noDataMessage);
        if (json.is_object()) {
            auto text = json.find("messageDesc");
            if (text != json.end() && text->is_string() && !text->get<std::string>().empty())
                message = text->get<std::string>();
        }
        completion(nlohmann::json{{"code", clientFailureCode}, {"messageDesc", message}});
        return;
    }
    // JSON that is no object (null, a list, a text) is no answer of the gateway.
    if (!json.is_object()) {
        completion(nlohmann::json{{"code", clientFailureCode}, {"messageDesc", notJSONMessage}});
        return;
    }
    completion(json);
}

}  // namespace korvanta
