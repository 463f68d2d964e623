// InAppUPIDecoding: what the in-app UPI records share when they are read: the second step that
// reads an operation's answer out of the envelope's text, and the five status fields. Brings in
// nlohmann/json.hpp through Decoding.h: include it from model sources only.
#pragma once

#include <optional>
#include <string_view>

#include "kit/BoundedJSON.h"
#include "kit/Result.h"
#include "korvanta/Models/Decoding.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

// Bytes parsed as JSON within the limits of every gateway reply (kit::maximumJSONBytes and
// kit::maximumJSONDepth); anything else is the wrong-format failure.
kit::Result<nlohmann::json> parseInAppUPIDocument(std::string_view bytes);
// The answer text of a payload parsed the same way; no payload, or one without its text, is the
// missing failure.
kit::Result<nlohmann::json> parseInAppUPIAnswer(const std::optional<BhimRes>& reply);

// The answer's document may hold the NPCI token or the registration id: its strings are overwritten
// once the record is read.
template <DecodableRecord T>
kit::Result<T> decodeInAppUPIDocument(kit::Result<nlohmann::json> json) {
    if (!json.ok()) return json.error();
    auto record = decodeModelFromJSON<T>(*json);
    kit::wipeStrings(*json);
    return record;
}

template <DecodableRecord T>
kit::Result<T> decodeInAppUPIAnswer(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIDocument<T>(parseInAppUPIAnswer(reply));
}

template <DecodableRecord T>
kit::Result<T> decodeInAppUPIBytes(std::string_view bytes) {
    return decodeInAppUPIDocument<T>(parseInAppUPIDocument(bytes));
}

// error, timeout, errorCode, userMessage and message, in this order, as every operation record has.
template <typename Record>
void decodeStatusFields(KeyedDecodingContainer& container, Record& out) {
    container.decodeIfPresent("error", out.error);
    container.decodeIfPresent("timeout", out.timeout);
    container.decodeIfPresent("errorCode", out.errorCode);
    container.decodeIfPresent("userMessage", out.userMessage);
    container.decodeIfPresent("message", out.message);
}

}  // namespace korvanta
