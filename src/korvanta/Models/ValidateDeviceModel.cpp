// ValidateDeviceModel: decoding of the device-validation answer.
#include "korvanta/Models/ValidateDeviceModel.h"

#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

// Decodes the device-validation answer into a tree: the model holds a customer and a registration
// token, and the customer holds a store. Each level has its own decodeRecord overload, picked by
// the type of the member being filled. The two decode functions at the end differ only in where
// they start, one from the envelope's payload and the other from bytes, and both produce the same
// model.
void decodeRecord(KeyedDecodingContainer& container, Store& out) {
    container.decodeIfPresent("internationalUser", out.internationalUser);
    container.decodeIfPresent("countryCode", out.countryCode);
    container.decodeIfPresent("country", out.country);
    container.decodeIfPresent("isReferralCashBackAvailed", out.isReferralCashBackAvailed);
    container.decodeIfPresent("isReferred", out.isReferred);
    container.decodeIfPresent("notificationFor24hr", out.notificationFor24Hr);
    container.decodeIfPresent("notificationFor48hr", out.notificationFor48Hr);
    container.decodeIfPresent("count", out.count);
    container.decodeIfPresent("oldOs", out.oldOS);
    container.decodeIfPresent("litePlatformChanged", out.litePlatformChanged);
}

void decodeRecord(KeyedDecodingContainer& container, Customer& out) {
    container.decodeIfPresent("mobileNumber", out.mobileNumber);
    container.decodeIfPresent("id", out.id);
    // Nested object: a count inside it sits at customer, store, count in the answer, not beside
    // the customer's own fields.
    container.decodeIfPresent("store", out.store);
    container.decodeIfPresent("createdAt", out.createdAt);
    container.decodeIfPresent("updatedAt", out.updatedAt);
    container.decodeIfPresent("channel", out.channel);
    container.decodeIfPresent("editedVpaCount", out.editedVpaCount);
    container.decodeIfPresent("ussdDeregistered", out.ussdDeregistered);
    container.decodeIfPresent("isBlocked", out.isBlocked);
    container.decodeIfPresent("isrmduser", out.isrmduser);
    container.decodeIfPresent("rmdNewUser", out.rmdNewUser);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateRegistrationToken& out) {
    // Goes into a SensitiveString, unlike the customer's id, which is a plain string; keep that
    // type when passing it on.
    container.decodeIfPresent("id", out.id);
    container.decodeIfPresent("verified", out.verified);
    container.decodeIfPresent("expiresIn", out.expiresIn);
    container.decodeIfPresent("token", out.token);
    container.decodeIfPresent("packageName", out.packageName);
    // This key and the next begin with a capital, unlike the others in this record; the spelling
    // must stay as it is for the lookup to match.
    container.decodeIfPresent("DeviceId", out.deviceID);
    container.decodeIfPresent("CustomerId", out.customerID);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateDeviceModel& out) {
    container.decodeIfPresent("customer", out.customer);
    container.decodeIfPresent("registrationToken", out.registrationToken);
    container.decodeIfPresent("maskedAccountNumber", out.maskedAccountNumber);
    container.decodeIfPresent("decryptedValue", out.decryptedValue);
    container.decodeIfPresent("bankCode", out.bankCode);
    container.decodeIfPresent("bank", out.bank);
    container.decodeIfPresent("deleteRedisResponse", out.deleteRedisResponse);
    container.decodeIfPresent("passcodeSet", out.passcodeSet);
    container.decodeIfPresent("accountExists", out.accountExists);
    container.decodeIfPresent("senderId", out.senderId);
    // The model's error, timeout, errorCode, userMessage and message have no read above; the
    // shared helper receives the whole record for them.
    decodeStatusFields(container, out);
}

// The payload carries the answer as JSON text in its data member, so this is a second decode after
// that of the envelope.
kit::Result<ValidateDeviceModel> ValidateDeviceModel::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<ValidateDeviceModel>(reply);
}

kit::Result<ValidateDeviceModel> ValidateDeviceModel::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<ValidateDeviceModel>(bytes);
}

}  // namespace korvanta
