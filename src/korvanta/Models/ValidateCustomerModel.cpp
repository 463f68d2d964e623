// ValidateCustomerModel: decoding of the customer-validation reply.
#include "korvanta/Models/ValidateCustomerModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

void decodeRecord(KeyedDecodingContainer& container, CustomerDataClass& out) {
    container.decodeIfPresent("isEmailExist", out.isEmailExist);
    container.decodeIfPresent("isMobileNoExist", out.isMobileNoExist);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateCustomerModel& out) {
    container.decodeIfPresent("code", out.code);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("messageDesc", out.messageDesc);
}

kit::Result<ValidateCustomerModel> ValidateCustomerModel::decode(std::string_view bytes) {
    return decodeModel<ValidateCustomerModel>(bytes);
}

}  // namespace korvanta
