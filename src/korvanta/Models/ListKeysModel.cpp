// ListKeysModel: decoding of the key-list answer, and the key list written as JSON.
#include "korvanta/Models/ListKeysModel.h"

#include "korvanta/Models/InAppUPIDecoding.h"
#include "korvanta/Models/InAppUPIEncoding.h"

namespace korvanta {

// Reads the key-list answer into records and writes its inner key list back out as JSON. The
// status fields are filled first, then npciKeys through the nested record's own decodeRecord.
// NpciKeys::jsonText() and the decodeRecord for NpciKeys form a round trip.
void decodeRecord(KeyedDecodingContainer& container, NpciKeys& out) {
    container.decodeIfPresent("data", out.data);
    container.decodeIfPresent("keysData", out.keysData);
    container.decodeIfPresent("keysLiteX", out.keysLiteX);
}

void decodeRecord(KeyedDecodingContainer& container, ListKeysModel& out) {
    decodeStatusFields(container, out);
    container.decodeIfPresent("npciKeys", out.npciKeys);
}

std::optional<std::string> NpciKeys::jsonText() const {
    nlohmann::json object = nlohmann::json::object();
    // These three names have to match the ones decodeRecord reads for NpciKeys, or a written key
    // list would come back with that field absent.
    putIfPresent(object, "data", data);
    putIfPresent(object, "keysData", keysData);
    putIfPresent(object, "keysLiteX", keysLiteX);
    return writtenJSON(object);
}

kit::Result<NpciKeys> NpciKeys::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<NpciKeys>(bytes);
}

kit::Result<ListKeysModel> ListKeysModel::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<ListKeysModel>(reply);
}

kit::Result<ListKeysModel> ListKeysModel::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<ListKeysModel>(bytes);
}

}  // namespace korvanta
