// ServiceInterface: the handlers of the one-click sign-in requests.
#include <nlohmann/json.hpp>

#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {

namespace {

constexpr std::string_view somethingWentWrongText = "Something went wrong";

// Decodes a reply of a successful transport; the second value says whether its code is 0.
template <class Model>
std::pair<bool, Model> readCodedReply(bool success, const nlohmann::json& json,
                                      const std::optional<kit::Bytes>& data) {
    if (!success || !data) return {false, Model{}};
    auto decoded = Model::decode(json);
    if (!decoded.ok()) return {false, Model{}};
    Model model = std::move(decoded).value();
    const bool ok = model.code == 0;
    return {ok, std::move(model)};
}

}  // namespace

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleValidateCustomerResponse(bool success, const nlohmann::json& json,
                                                      const std::optional<kit::Bytes>& data,
                                                      // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                      ValidateCustomerCompletion completion) const {
    auto [ok, model] = readCodedReply<ValidateCustomerModel>(success, json, data);
    completion(ok, std::move(model));
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleVerifyOneClickResponse(bool success, const nlohmann::json& json,
                                                    const std::optional<kit::Bytes>& data,
                                                    // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                    VerifyOneClickCompletion completion) const {
    auto [ok, model] = readCodedReply<VerifyOneClickModel>(success, json, data);
    completion(ok, std::move(model));
}

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleSendOtpResponse(bool success, const nlohmann::json& json,
                                             const std::optional<kit::Bytes>& /*data*/,
                                             // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                             SendOtpCompletion completion) const {
    if (!json.is_object()) {
        completion(false, std::string(somethingWentWrongText));
        return;
    }
    // Only an integer counts: 0.0 and "0" are not the gateway's success.
    auto code = json.find("code");
    const bool codeZero =
        code != json.end() && code->is_number_integer() &&
        (code->is_number_unsigned() ? code->get<uint64_t>() == 0 : code->get<int64_t>() == 0);
    if (success && codeZero) {
        completion(true, "");
        return;
    }
    auto text = json.find("messageDesc");
    completion(false, text != json.end() && text->is_string() ? text->get<std::string>()
                                                              : std::string(somethingWentWrongText));
}

}  // namespace korvanta
