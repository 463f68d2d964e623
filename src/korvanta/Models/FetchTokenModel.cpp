// FetchTokenModel: decoding of the token answer.
#include "korvanta/Models/FetchTokenModel.h"

#include "korvanta/Models/InAppUPIDecoding.h"

namespace korvanta {

// Reads the token answer: both decode functions go through the shared templates to the
// FetchTokenModel overload, whose npciToken is a nested object with its own overload, Token.
void decodeRecord(KeyedDecodingContainer& container, Token& out) {
    container.decodeIfPresent("token", out.token);
}

void decodeRecord(KeyedDecodingContainer& container, FetchTokenModel& out) {
    decodeStatusFields(container, out);
    container.decodeIfPresent("npciToken", out.npciToken);
}

kit::Result<FetchTokenModel> FetchTokenModel::decode(const std::optional<BhimRes>& reply) {
    return decodeInAppUPIAnswer<FetchTokenModel>(reply);
}

// For bytes that are already the answer itself, with no envelope to open.
kit::Result<FetchTokenModel> FetchTokenModel::decode(std::string_view bytes) {
    return decodeInAppUPIBytes<FetchTokenModel>(bytes);
}

}  // namespace korvanta
