// Fuzz target: any bytes as an answer of the in-app UPI service, read the way the flows read it:
// parsed as a reply, the envelope through its handler, then the payload's text as each operation's
// record. The same bytes are also read as each record directly, so that the records' own rules are
// reached without an envelope around them. The handler completes once; a failure always says what
// failed; a bank or key list that reads writes out and reads back equal.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string_view>

#include "kit/BoundedJSON.h"
#include "korvanta/Models/AccountsModel.h"
#include "korvanta/Models/CreateDeviceResponse.h"
#include "korvanta/Models/FetchTokenModel.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/ListKeysModel.h"
#include "korvanta/Models/ValidateDeviceModel.h"
#include "korvanta/Network/ServiceInterface.h"

namespace {

using namespace korvanta;

template <typename Record>
void expectMessage(const kit::Result<Record>& result) {
    if (!result.ok() && result.error().message.empty()) __builtin_trap();
}

template <typename Source>
void readAsRecords(const Source& source) {
    expectMessage(CreateDeviceResponse::decode(source));
    expectMessage(ValidateDeviceModel::decode(source));
    expectMessage(FetchTokenModel::decode(source));
    expectMessage(AccountsModel::decode(source));
    auto keys = ListKeysModel::decode(source);
    expectMessage(keys);
    if (keys.ok() && keys->npciKeys) {
        auto text = keys->npciKeys->jsonText();
        if (text && !(NpciKeys::decode(std::string_view(*text)).valueOr(NpciKeys{}) == *keys->npciKeys))
            __builtin_trap();
    }
    auto banks = ListBanksModel::decode(source);
    expectMessage(banks);
    if (banks.ok()) {
        auto text = banks->jsonText();
        if (text) {
            auto again = ListBanksModel::decode(std::string_view(*text));
            if (!again.ok() || !(*again == *banks)) __builtin_trap();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    readAsRecords(bytes);

    nlohmann::json reply = kit::parseBoundedJSON(bytes);
    const bool parsed = !reply.is_discarded();
    if (!parsed) reply = nlohmann::json{{"code", 104}};
    for (bool success : {parsed, false}) {
        int calls = 0;
        std::optional<BhimRes> payload;
        ServiceInterface::shared()->handleInAppUPIResponse(
            success, reply, kit::Bytes(data, data + size),
            [&](bool, std::optional<BhimRes> handed, std::string) {
                ++calls;
                payload = std::move(handed);
            });
        if (calls != 1) __builtin_trap();
        readAsRecords(payload);
    }
    return 0;
}
