// QuivoUPIBHIMModel: decoding of the in-app UPI envelope, and the second step that reads the
// operation's answer out of its text.
#include "korvanta/Models/QuivoUPIBHIMModel.h"

#include "kit/BoundedJSON.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

void decodeRecord(KeyedDecodingContainer& container, BhimRes& out) {
    container.decodeIfPresent("keyId", out.keyID);
    container.decodeIfPresent("upiRequestId", out.upiRequestID);
    container.decodeIfPresent("data", out.data);
}

void decodeRecord(KeyedDecodingContainer& container, BhimDataClass& out) {
    container.decodeIfPresent("bhimRes", out.bhimRes);
}

void decodeRecord(KeyedDecodingContainer& container, QuivoUPIBHIMModel& out) {
    container.decodeIfPresent("code", out.code);
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("messageDesc", out.messageDesc);
    container.decodeIfPresent("data", out.data);
}

kit::Result<QuivoUPIBHIMModel> QuivoUPIBHIMModel::decode(std::string_view bytes) {
    auto json = parseInAppUPIDocument(bytes);
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<QuivoUPIBHIMModel> QuivoUPIBHIMModel::decode(const JSON& json) {
    return decodeModelFromJSON<QuivoUPIBHIMModel>(json);
}
template kit::Result<QuivoUPIBHIMModel> QuivoUPIBHIMModel::decode<nlohmann::json>(const nlohmann::json&);

kit::Result<nlohmann::json> parseInAppUPIDocument(std::string_view bytes) {
    // The answer text is outside input like the reply around it, and held to the same limits.
    nlohmann::json parsed = kit::parseBoundedJSON(bytes);
    if (parsed.is_discarded()) return kit::Error(std::string(kDecodingWrongFormatText));
    return parsed;
}

kit::Result<nlohmann::json> parseInAppUPIAnswer(const std::optional<BhimRes>& reply) {
    if (!reply || !reply->data) return kit::Error(std::string(kDecodingMissingText));
    return parseInAppUPIDocument(*reply->data);
}

}  // namespace korvanta
