// ListKeysModel: the in-app UPI service's answer to the key-list request, carrying the NPCI key list
// that the credential-input step reads. The key list is also kept between checkouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

class KeyedDecodingContainer;

struct NpciKeys {
    std::optional<std::string> data;  // Base64 text
    std::optional<std::string> keysData;
    std::optional<std::string> keysLiteX;

    // The record as one JSON object under the keys it is read with, absent fields left out; absent
    // when a text is not UTF-8 and so cannot be written.
    std::optional<std::string> jsonText() const;
    // Reads such a text back, strictly and within the reply limits.
    static kit::Result<NpciKeys> decode(std::string_view bytes);

    bool operator==(const NpciKeys&) const = default;
};

struct ListKeysModel {
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;
    std::optional<NpciKeys> npciKeys;

    // The answer read out of the envelope's payload (see CreateDeviceResponse::decode).
    static kit::Result<ListKeysModel> decode(const std::optional<BhimRes>& reply);
    static kit::Result<ListKeysModel> decode(std::string_view bytes);

    bool operator==(const ListKeysModel&) const = default;
};

void decodeRecord(KeyedDecodingContainer& container, NpciKeys& out);
void decodeRecord(KeyedDecodingContainer& container, ListKeysModel& out);

}  // namespace korvanta
