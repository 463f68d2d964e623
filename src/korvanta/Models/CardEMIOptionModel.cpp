// CardEMIOptionModel: decoding of the card EMI-plan reply.
#include "korvanta/Models/CardEMIOptionModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Decodes the EMI-plan reply from the outside in: the reply reads "data", which reads "emiOption".
// Bytes are parsed first and then take the same path as a document parsed elsewhere.
void decodeRecord(KeyedDecodingContainer& container, cardEMIDataClass& out) {
    container.decodeIfPresent("emiOption", out.emiOption);
}

void decodeRecord(KeyedDecodingContainer& container, CardEMIOptionModel& out) {
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("code", out.code);
}

kit::Result<CardEMIOptionModel> CardEMIOptionModel::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<CardEMIOptionModel> CardEMIOptionModel::decode(const JSON& json) {
    return decodeModelFromJSON<CardEMIOptionModel>(json);
}
// The template body is in this source alone and the header declares it extern, so callers link
// against this instantiation.
template kit::Result<CardEMIOptionModel> CardEMIOptionModel::decode<nlohmann::json>(const nlohmann::json&);

}  // namespace korvanta
