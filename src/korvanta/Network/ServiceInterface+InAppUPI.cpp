// ServiceInterface: reading the envelope of the in-app UPI service's answers.
#include <nlohmann/json.hpp>

#include "korvanta/Network/ListKeysResult.h"
#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {

namespace {

constexpr std::string_view kInvalidResponse = "Invalid Response";
constexpr std::string_view kSomethingWentWrong = "something went wrong";

std::optional<BhimRes> payloadOf(QuivoUPIBHIMModel& envelope) {
    if (!envelope.data) return std::nullopt;
    return std::move(envelope.data->bhimRes);
}

}  // namespace

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleInAppUPIResponse(bool success, const nlohmann::json& json,
                                              const std::optional<kit::Bytes>& data,
                                              // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                              InAppUPICompletion completion) const {
    if (!success) {
        std::string message(kInvalidResponse);
        if (json.is_object()) {
            auto text = json.find("messageDesc");
            if (text != json.end() && text->is_string()) message = text->get<std::string>();
        }
        completion(false, std::nullopt, std::move(message));
        return;
    }
    if (!data) {
        completion(false, std::nullopt, std::string(kInvalidResponse));
        return;
    }
    // The client has parsed the reply already, within its limits; the envelope is read from that.
    auto envelope = QuivoUPIBHIMModel::decode(json);
    if (!envelope.ok()) {
        completion(false, std::nullopt, envelope.error().message);
        return;
    }
    if (envelope->code == 0) {
        completion(true, payloadOf(*envelope), "");
        return;
    }
    std::string message = envelope->messageDesc.value_or(std::string(kSomethingWentWrong));
    completion(false, payloadOf(*envelope), std::move(message));
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleBHIMResponse(bool success, const nlohmann::json& json,
                                          const std::optional<kit::Bytes>& data,
                                          // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                          ListKeysContinuation continuation) const {
    if (!success || !data) return dispatchListKeysResult(false, std::nullopt, continuation);
    auto envelope = QuivoUPIBHIMModel::decode(json);
    if (!envelope.ok()) return dispatchListKeysResult(false, std::nullopt, continuation);
    const bool codeIsZero = envelope->code == 0;
    dispatchListKeysResult(codeIsZero, payloadOf(*envelope), continuation);
}

}  // namespace korvanta
