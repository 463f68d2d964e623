// ServiceInterface: the handler of the charge-to-customer reply.
#include <nlohmann/json.hpp>

#include "korvanta/Network/ServiceInterface.h"

namespace korvanta {

// Its completion by value: the one shape the checkout's gateway calls every handler through.
void ServiceInterface::handleChargeToCustomerResponse(bool success, const nlohmann::json& json,
                                                      const std::optional<kit::Bytes>& data,
                                                      // NOLINTNEXTLINE(performance-unnecessary-value-param)
                                                      ChargeToCustomerCompletion completion) const {
    static constexpr std::string_view unavailable = "Unable to fetch payment charge info";
    if (!success) {
        std::string message(unavailable);
        if (json.is_object()) {
            auto it = json.find("messageDesc");
            // A messageDesc that is null, a number or another non-text leaves the fixed text in
            // place; get<std::string>() would throw on it.
            if (it != json.end() && it->is_string()) message = it->get<std::string>();
        }
        completion({}, false, std::move(message));
        return;
    }
    // A successful transport without bytes ends here with the fixed text, even if the JSON holds a
    // messageDesc.
    if (!data) {
        completion({}, false, std::string(unavailable));
        return;
    }
    auto model = ChargeToCustomerModel::decode(json);
    if (!model.ok()) {
        completion({}, false, model.error().message);
        return;
    }
    ChargeToCustomer charge;
    // Taken before the code is looked at, so a reply with a non-zero code still hands on the
    // record it carries. With either level absent, charge stays as default-built.
    if (model->data && model->data->chargeToCustomer) charge = std::move(*model->data->chargeToCustomer);
    if (model->code == 0) {
        completion(std::move(charge), true, model->message.value_or("Success"));
    } else {
        // With code 7 and no messageDesc the caller gets an empty text, not the fixed one.
        completion(std::move(charge), false, model->messageDesc.value_or(""));
    }
}

}  // namespace korvanta
