// ListBanksModel: decoding of the bank-list answer, and the answer written as JSON to be kept.
#include "korvanta/Models/ListBanksModel.h"

#include <array>
#include <utility>

#include "korvanta/Models/InAppUPIDecoding.h"
#include "korvanta/Models/InAppUPIEncoding.h"

namespace korvanta {

namespace {

// Turns the bank-list answer into records and back into JSON. Reading runs from
// ListBanksModel::decode through the shared templates to decodeRecord for the whole answer, then
// down to Bank, VersionSupported and Version; jsonText walks the same tree and writes the same
// keys. The two directions are separate lists of fields, so a new field needs a line in both or it
// is lost when the answer is written. This table serves both directions for MobRegFormat.
constexpr std::array<std::pair<MobRegFormat, std::string_view>, 4> kFormats{{
    {MobRegFormat::format1, "FORMAT1"},
    {MobRegFormat::format2, "FORMAT2"},
    {MobRegFormat::format3Format1, "FORMAT3|FORMAT1"},
    {MobRegFormat::format3Format2, "FORMAT3|FORMAT2"},
}};

}  // namespace

// The parameter is unnamed because the text does not depend on it; a second enumerator would need
// a real choice here and in decodeValue.
std::string_view textOf(Active) { return "Y"; }

std::string_view textOf(MobRegFormat value) {
    for (const auto& [format, text] : kFormats)
        if (format == value) return text;
    // Reached by a value without a row in kFormats. Its empty text would be written by encoded and
    // then refused by decodeValue, so a new enumerator needs its row.
    return {};
}

// Found by the decoders through the enums' namespace.
bool decodeValue(const nlohmann::json& value, DecodingState& state, Active& out) {
    // The type test has to come first, since get_ref throws on a value that is not a string. The
    // match is exact: "y" and true both fail.
    if (!value.is_string() || value.get_ref<const std::string&>() != textOf(Active::y))
        return state.fail(DecodingState::Failure::wrongFormat);
    out = Active::y;
    return true;
}

bool decodeValue(const nlohmann::json& value, DecodingState& state, MobRegFormat& out) {
    if (value.is_string()) {
        // Compares the whole text, so "FORMAT3|FORMAT1" is one value and is not split at the bar;
        // "FORMAT1|FORMAT3" matches no row and fails.
        for (const auto& [format, text] : kFormats) {
            if (value.get_ref<const std::string&>() == text) {
                out = format;
                return true;
            }
        }
    }
    // Shared by values that are not strings and by unknown texts; out is left as it was.
    return state.fail(DecodingState::Failure::wrongFormat);
}

void decodeRecord(KeyedDecodingContainer& container, Version& out) {
    container.decodeIfPresent("no", out.no);
    container.decodeIfPresent("description", out.description);
    container.decodeIfPresent("mandatory", out.mandatory);
}

void decodeRecord(KeyedDecodingContainer& container, VersionSupported& out) {
    // The key has a capital V, and encoded must write it the same way.
    container.decodeIfPresent("Versions", out.versions);
}

void decodeRecord(KeyedDecodingContainer& container, FeaturesStatus& out) {
    container.decodeIfPresent("mandate", out.mandate);
    container.decodeIfPresent("signedIntent", out.signedIntent);
    container.decodeIfPresent("XHcount", out.xHcount);
}

void decodeRecord(KeyedDecodingContainer& container, ReqParams& out) {
    container.decodeIfPresent("flag", out.flag);
}

void decodeRecord(KeyedDecodingContainer& container, Bank& out) {
    container.decodeIfPresent("id", out.id);
    container.decodeIfPresent("active", out.active);
    container.decodeIfPresent("ifsc", out.ifsc);
    container.decodeIfPresent("iin", out.iin);
    container.decodeIfPresent("name", out.name);
    container.decodeIfPresent("upiEnabled", out.upiEnabled);
    container.decodeIfPresent("commonAppEnabled", out.commonAppEnabled);
    container.decodeIfPresent("mobRegFormat", out.mobRegFormat);
    container.decodeIfPresent("isRRB", out.isRRB);
    container.decodeIfPresent("versionSupported", out.versionSupported);
    container.decodeIfPresent("isCreditSupported", out.isCreditSupported);
    container.decodeIfPresent("isUPICreditLineSupported", out.isUPICreditLineSupported);
    container.decodeIfPresent("payBillBankVersion", out.payBillBankVersion);
    container.decodeIfPresent("billEMIEligible", out.billEMIEligible);
    container.decodeIfPresent("liteXEligible", out.liteXEligible);
    container.decodeIfPresent("upiIIN", out.upiIIN);
}

void decodeRecord(KeyedDecodingContainer& container, ListBanksModel& out) {
    // Read with decode, unlike the other fields, so jsonText has to write this key even for an
    // empty list.
    container.decode("banks", out.banks);
    container.decodeIfPresent("featuresStatus", out.featuresStatus);
    container.decodeIfPresent("originalUrl", out.originalURL);
    container.decodeIfPresent("reqParams", out.reqParams);
    decodeStatusFields(container, out);
}

namespace {

nlohmann::json encoded(const Version& version) {
    nlohmann::json object = nlohmann::json::object();
    putIfPresent(object, "no", version.no);
    putIfPresent(object, "description", version.description);
    putIfPresent(object, "mandatory", version.mandatory);
    return object;
}

nlohmann::json encoded(const Bank& bank) {
    nlohmann::json object = nlohmann::json::object();
    putIfPresent(object, "id", bank.id);
    // The enums are written by hand because the JSON library would by default store an enum as its
    // number, which decodeValue refuses.
    if (bank.active) object["active"] = textOf(*bank.active);
    putIfPresent(object, "ifsc", bank.ifsc);
    putIfPresent(object, "iin", bank.iin);
    putIfPresent(object, "name", bank.name);
    putIfPresent(object, "upiEnabled", bank.upiEnabled);
    putIfPresent(object, "commonAppEnabled", bank.commonAppEnabled);
    if (bank.mobRegFormat) object["mobRegFormat"] = textOf(*bank.mobRegFormat);
    putIfPresent(object, "isRRB", bank.isRRB);
    // Keeps three cases apart: no versionSupported leaves the key out, one without versions gives
    // {}, and one with an empty list gives {"Versions":[]}.
    if (bank.versionSupported) {
        nlohmann::json supported = nlohmann::json::object();
        if (bank.versionSupported->versions) {
            nlohmann::json versions = nlohmann::json::array();
            for (const Version& version : *bank.versionSupported->versions)
                versions.push_back(encoded(version));
            supported["Versions"] = std::move(versions);
        }
        object["versionSupported"] = std::move(supported);
    }
    putIfPresent(object, "isCreditSupported", bank.isCreditSupported);
    putIfPresent(object, "isUPICreditLineSupported", bank.isUPICreditLineSupported);
    putIfPresent(object, "payBillBankVersion", bank.payBillBankVersion);
    putIfPresent(object, "billEMIEligible", bank.billEMIEligible);
    putIfPresent(object, "liteXEligible", bank.liteXEligible);
    putIfPresent(object, "upiIIN", bank.upiIIN);
    return object;
}

}  // namespace

// The library's default object sorts its keys, so the order of the lines below does not affect the
// text.
std::optional<std::string> ListBanksModel::jsonText() const {
    nlohmann::json object = nlohmann::json::object();
    // Made an array explicitly: a default JSON value is null, and with no banks it would be
    // written as null instead of [].
    nlohmann::json list = nlohmann::json::array();
    for (const Bank& bank : banks) list.push_back(encoded(bank));
    object["banks"] = std::move(list);
    if (featuresStatus) {
        nlohmann::json features = nlohmann::json::object();
        putIfPresent(features, "mandate", featuresStatus->mandate);
        putIfPresent(features, "signedIntent", featuresStatus->signedIntent);
        putIfPresent(features, "XHcount", featuresStatus->xHcount);
        object["featuresStatus"] = std::move(features);
    }
    putIfPresent(object, "originalUrl", originalURL);
    if (reqParams) {
        nlohmann::json params = nlohmann::json::object();
        putIfPresent(params, "flag", reqParams->flag);
        object["reqParams"] = std::move(params);
    }
    putIfPresent(object, "error", error);
    putIfPresent(object, "timeout", timeout);
    putIfPresent(object, "errorCode", errorCode);
    putIfPresent(object, "userMessage", userMessage);
    putIfPresent(object, "message", message);
    // One text that is not UTF-8, such as a single bank's name, makes the whole result absent, not
    // just that field.
    return writtenJSON(object);
}

kit::Result<ListBanksModel> ListBanksModel::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<ListBanksModel>(reply);
}

// Takes the answer's JSON without an envelope, which is also the shape that jsonText writes.
kit::Result<ListBanksModel> ListBanksModel::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<ListBanksModel>(bytes);
}

}  // namespace korvanta
