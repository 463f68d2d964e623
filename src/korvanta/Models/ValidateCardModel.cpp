// ValidateCardModel: decoding of the card lookup reply.
#include "korvanta/Models/ValidateCardModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Turns a card lookup reply into nested optional records and hands out the card details of a
// successful one. Raw bytes are parsed first and then take the same path as a document parsed
// elsewhere, which starts at the record of the whole reply and goes down through data to
// cardDetails.
void decodeRecord(KeyedDecodingContainer& container, CardDetails& out) {
    container.decodeIfPresent("cardType", out.cardType);
    container.decodeIfPresent("status", out.status);
    container.decodeIfPresent("country", out.country);
    container.decodeIfPresent("cardTypeName", out.cardTypeName);
    container.decodeIfPresent("cardBrand", out.cardBrand);
    container.decodeIfPresent("description", out.description);
    container.decodeIfPresent("otpEnabled", out.otpEnabled);
    container.decodeIfPresent("issuingOrganization", out.issuingOrganization);
    container.decodeIfPresent("cardLength", out.cardLength);
    container.decodeIfPresent("cardCvvLength", out.cardCvvLength);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateCardDataClass& out) {
    container.decodeIfPresent("cardDetails", out.cardDetails);
}

void decodeRecord(KeyedDecodingContainer& container, ValidateCardModel& out) {
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("messageDesc", out.messageDesc);
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("code", out.code);
}

const CardDetails* ValidateCardModel::foundDetails() const {
    // An absent code also compares unequal to 0, so a reply without one counts as not found, even
    // if it carries details.
    if (code != 0 || !data || !data->cardDetails) return nullptr;
    // Points into this model, so the pointer must not outlive it or a change to its data.
    return &*data->cardDetails;
}

kit::Result<ValidateCardModel> ValidateCardModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<ValidateCardModel> ValidateCardModel::decode(const JSON& json) {
    return decodeModelFromJSON<ValidateCardModel>(json);
}
// The template's body is visible in this file only; this instantiation is what other files link
// against.
template kit::Result<ValidateCardModel> ValidateCardModel::decode<nlohmann::json>(const nlohmann::json&);

}  // namespace korvanta
