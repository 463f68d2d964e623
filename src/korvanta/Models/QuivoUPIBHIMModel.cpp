// QuivoUPIBHIMModel: decoding of the in-app UPI envelope, and the second step that reads the
// operation's answer out of its text.
#include "korvanta/Models/QuivoUPIBHIMModel.h"

#include <utility>

#include "kit/BoundedJSON.h"
#include "kit/SensitiveString.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

namespace {

void wipe(std::optional<std::string>& text) {
    if (text) kit::wipeText(*text);
}

}  // namespace

BhimRes::BhimRes(std::optional<std::string> keyID, std::optional<std::string> upiRequestID,
                 std::optional<std::string> data)
    : keyID(std::move(keyID)), upiRequestID(std::move(upiRequestID)), data(std::move(data)) {}

// By value: what is assigned arrives in `other`; the old text is wiped where it lies first (a short one
// lies inside this payload, where a new text would overwrite only its start).
BhimRes& BhimRes::operator=(BhimRes other) noexcept {
    wipe(data);
    keyID.swap(other.keyID);
    upiRequestID.swap(other.upiRequestID);
    data.swap(other.data);
    return *this;
}

BhimRes::~BhimRes() { wipe(data); }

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
    auto envelope = decode(*json);
    kit::wipeStrings(*json);
    return envelope;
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
