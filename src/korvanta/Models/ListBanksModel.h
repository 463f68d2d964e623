// ListBanksModel: the in-app UPI service's answer to the bank-list request: the banks whose accounts
// can be linked. The whole answer is also kept between checkouts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Result.h"
#include "korvanta/Models/QuivoUPIBHIMModel.h"

namespace korvanta {

class KeyedDecodingContainer;

// Exact texts: any other text, another letter case included, fails the whole answer.
enum class Active { y };  // "Y"
enum class MobRegFormat {
    format1,         // "FORMAT1"
    format2,         // "FORMAT2"
    format3Format1,  // "FORMAT3|FORMAT1"
    format3Format2,  // "FORMAT3|FORMAT2"
};

struct Version {
    std::optional<std::string> no;
    std::optional<std::string> description;
    std::optional<std::string> mandatory;

    bool operator==(const Version&) const = default;
};

struct VersionSupported {
    std::optional<std::vector<Version>> versions;  // key "Versions"

    bool operator==(const VersionSupported&) const = default;
};

struct FeaturesStatus {
    std::optional<bool> mandate;
    std::optional<bool> signedIntent;
    std::optional<std::string> xHcount;  // key "XHcount"

    bool operator==(const FeaturesStatus&) const = default;
};

struct ReqParams {
    std::optional<std::string> flag;

    bool operator==(const ReqParams&) const = default;
};

struct Bank {
    std::optional<std::string> id;
    std::optional<Active> active;
    std::optional<std::string> ifsc;
    std::optional<std::string> iin;
    std::optional<std::string> name;
    std::optional<std::string> upiEnabled;  // text, not true/false
    std::optional<bool> commonAppEnabled;
    std::optional<MobRegFormat> mobRegFormat;
    std::optional<bool> isRRB;
    std::optional<VersionSupported> versionSupported;
    std::optional<bool> isCreditSupported;
    std::optional<bool> isUPICreditLineSupported;
    std::optional<bool> payBillBankVersion;
    std::optional<bool> billEMIEligible;
    std::optional<bool> liteXEligible;
    std::optional<std::string> upiIIN;

    bool operator==(const Bank&) const = default;
};

struct ListBanksModel {
    std::vector<Bank> banks;  // required; an answer without it fails
    std::optional<FeaturesStatus> featuresStatus;
    std::optional<std::string> originalURL;  // key "originalUrl"
    std::optional<ReqParams> reqParams;
    std::optional<bool> error;
    std::optional<bool> timeout;
    std::optional<std::string> errorCode;
    std::optional<std::string> userMessage;
    std::optional<std::string> message;

    // The answer read out of the envelope's payload (see CreateDeviceResponse::decode).
    static kit::Result<ListBanksModel> decode(const std::optional<BhimRes>& reply);
    // Reads the answer, or a text jsonText() wrote, from bytes.
    static kit::Result<ListBanksModel> decode(std::string_view bytes);
    // The record as one JSON object under the keys it is read with: absent fields left out, banks
    // always written. Absent when a text is not UTF-8 and so cannot be written.
    std::optional<std::string> jsonText() const;

    bool operator==(const ListBanksModel&) const = default;
};

std::string_view textOf(Active value);
std::string_view textOf(MobRegFormat value);

void decodeRecord(KeyedDecodingContainer& container, Version& out);
void decodeRecord(KeyedDecodingContainer& container, VersionSupported& out);
void decodeRecord(KeyedDecodingContainer& container, FeaturesStatus& out);
void decodeRecord(KeyedDecodingContainer& container, ReqParams& out);
void decodeRecord(KeyedDecodingContainer& container, Bank& out);
void decodeRecord(KeyedDecodingContainer& container, ListBanksModel& out);

}  // namespace korvanta
