// QuivoUPIBHIMModel: the envelope of every answer of the in-app UPI service. The service's own answer
// travels inside it as JSON written out as text (BhimRes.data), read in a second step into the
// record of the operation (CreateDeviceResponse, ListKeysModel, ...).
#pragma once

#include <concepts>
#include <cstdint>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"

namespace korvanta {

class KeyedDecodingContainer;

// The payload of an answer. keyID and upiRequestID are carried and never used.
//
// The answer's text may hold the NPCI token or the registration id, and a payload may be dropped
// anywhere on its way (an answer that comes after its checkout has ended): its text is overwritten
// whenever a payload lets it go (destroyed or assigned over).
struct BhimRes {
    BhimRes() = default;
    BhimRes(std::optional<std::string> keyID, std::optional<std::string> upiRequestID,
            std::optional<std::string> data);
    BhimRes(const BhimRes&) = default;
    BhimRes(BhimRes&&) noexcept = default;
    BhimRes& operator=(BhimRes other) noexcept;
    ~BhimRes();

    std::optional<std::string> keyID;         // key "keyId"
    std::optional<std::string> upiRequestID;  // key "upiRequestId"
    std::optional<std::string> data;          // the operation's answer, a JSON text

    bool operator==(const BhimRes&) const = default;
};

struct BhimDataClass {
    std::optional<BhimRes> bhimRes;

    bool operator==(const BhimDataClass&) const = default;
};

// Read only, never written.
struct QuivoUPIBHIMModel {
    std::optional<std::int64_t> code;  // 0 on success
    std::optional<std::string> message;
    std::optional<std::string> messageDesc;
    std::optional<BhimDataClass> data;

    // Strict decode of the answer bytes; the error names the key path of the first fault.
    static kit::Result<QuivoUPIBHIMModel> decode(std::string_view bytes);
    // The same decode of an answer parsed already (the gateway client's document). Takes a
    // nlohmann::json only.
    template <std::same_as<nlohmann::json> JSON>
    static kit::Result<QuivoUPIBHIMModel> decode(const JSON& json);

    bool operator==(const QuivoUPIBHIMModel&) const = default;
};
extern template kit::Result<QuivoUPIBHIMModel> QuivoUPIBHIMModel::decode<nlohmann::json>(
    const nlohmann::json&);

void decodeRecord(KeyedDecodingContainer& container, BhimRes& out);
void decodeRecord(KeyedDecodingContainer& container, BhimDataClass& out);
void decodeRecord(KeyedDecodingContainer& container, QuivoUPIBHIMModel& out);

}  // namespace korvanta
