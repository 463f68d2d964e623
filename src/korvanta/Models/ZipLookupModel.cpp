// ZipLookupModel: decoding of the postal-code lookup reply.
#include "korvanta/Models/ZipLookupModel.h"

#include "korvanta/Models/Decoding.h"

namespace korvanta {

// Decodes a postal-code lookup reply, whose place lies two levels down, at data.zipCodeDetails.
// The byte overload of decode parses and hands over to the JSON overload, which the gateway
// client's parsed documents can enter directly. Each nesting level has its own decodeRecord, and
// every member is optional, so a reader must test both data and zipCodeDetails before using the
// place.
void decodeRecord(KeyedDecodingContainer& container, ZipCodeDetails& out) {
    container.decodeIfPresent("state", out.state);
    container.decodeIfPresent("country_alpha2_code", out.countryAlpha2Code);
    container.decodeIfPresent("city", out.city);
    container.decodeIfPresent("country_name", out.countryName);
}

void decodeRecord(KeyedDecodingContainer& container, ZipDataClass& out) {
    container.decodeIfPresent("zipCodeDetails", out.zipCodeDetails);
}

void decodeRecord(KeyedDecodingContainer& container, ZipDetails& out) {
    container.decodeIfPresent("message", out.message);
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("code", out.code);
}

kit::Result<ZipDetails> ZipDetails::decode(std::string_view bytes) {
    auto json = parseJSON(bytes);
    if (!json.ok()) return json.error();
    return decode(*json);
}

template <std::same_as<nlohmann::json> JSON>
kit::Result<ZipDetails> ZipDetails::decode(const JSON& json) {
    return decodeModelFromJSON<ZipDetails>(json);
}
template kit::Result<ZipDetails> ZipDetails::decode<nlohmann::json>(const nlohmann::json&);

}  // namespace korvanta
