// ServiceInterface: the handlers of the card requests (lookup, EMI plans, CVV-less check, deletion).
#include <nlohmann/json.hpp>

#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {

namespace {

constexpr std::string_view deleteFailedText = "Unable to delete the Customer card.";
constexpr std::string_view deletedText = "Customer card deleted successfully.";

// Whether the object's "code" is the JSON integer 0 (0.0 included; "0" and 0.5 are not).
bool codeIsZero(const nlohmann::json& object) {
    auto code = object.find("code");
    if (code == object.end() || !code->is_number()) return false;
    if (code->is_number_float()) return code->get<double>() == 0.0;
    return code->is_number_unsigned() ? code->get<uint64_t>() == 0 : code->get<int64_t>() == 0;
}

}  // namespace

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleValidateCardResponse(bool success, const nlohmann::json& json,
                                                  const std::optional<kit::Bytes>& data,
                                                  // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                  ValidateCardCompletion completion) const {
    if (!success || !data) {
        completion(false, ValidateCardModel{});
        return;
    }
    auto decoded = ValidateCardModel::decode(json);
    if (!decoded.ok()) {
        completion(false, ValidateCardModel{});
        return;
    }
    completion(true, std::move(decoded).value());
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleEmiPlansResponse(bool success, const nlohmann::json& json,
                                              const std::optional<kit::Bytes>& data,
                                              // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                              EmiPlansCompletion completion) const {
    if (!success || !data) {
        completion(false, std::nullopt);
        return;
    }
    auto decoded = CardEMIOptionModel::decode(json);
    if (!decoded.ok() || decoded->code != 0) {
        completion(false, std::nullopt);
        return;
    }
    std::optional<EMIOptionCardNamePOJO> offer;
    if (decoded->data) offer = std::move(decoded->data->emiOption);
    completion(true, std::move(offer));
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleCvvLessMidResponse(bool success, const nlohmann::json& json,
                                                const std::optional<kit::Bytes>& /*data*/,
                                                // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                CvvLessMidCompletion completion) const {
    if (!success || !json.is_object() || !codeIsZero(json)) {
        completion(false, "N");
        return;
    }
    auto payload = json.find("data");
    if (payload == json.end() || !payload->is_object()) {
        completion(false, "N");
        return;
    }
    auto allocated = payload->find("isCvvLessMidAllocated");
    if (allocated == payload->end()) {
        completion(false, "N");
        return;
    }
    completion(true, allocated->is_string() ? allocated->get<std::string>() : "N");
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleDeleteCardResponse(bool success, const nlohmann::json& json,
                                                const std::optional<kit::Bytes>& /*data*/,
                                                // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                DeleteCardCompletion completion) const {
    if (!success || !json.is_object()) {
        completion(false, std::string(deleteFailedText));
        return;
    }
    std::string message;
    if (auto text = json.find("messageDesc"); text != json.end() && text->is_string())
        message = text->get<std::string>();
    if (codeIsZero(json)) {
        completion(true, message.empty() ? std::string(deletedText) : message);
        return;
    }
    completion(false, message.empty() ? std::string(deleteFailedText) : message);
}

}  // namespace korvanta
