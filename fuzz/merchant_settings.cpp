// Fuzz target: any bytes as a merchant-settings reply end in a model or a clear error, and decoding the
// document the gateway client parsed from them ends exactly as decoding the bytes does.
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>

#include "korvanta/Models/MerchantSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto fromText = korvanta::MerchantSettingModel::decode(text);
    // A failure must say what went wrong; the handler shows this text to the host.
    if (!fromText.ok() && fromText.error().message.empty()) __builtin_trap();

    auto document = nlohmann::json::parse(text.begin(), text.end(), nullptr, /*allow_exceptions=*/false);
    if (document.is_discarded()) {
        if (fromText.ok()) __builtin_trap();  // bytes that are no JSON never decode
        return 0;
    }
    auto fromDocument = korvanta::MerchantSettingModel::decode(document);
    if (fromDocument.ok() != fromText.ok()) __builtin_trap();
    if (fromText.ok() ? !(*fromText == *fromDocument)
                      : fromText.error().message != fromDocument.error().message)
        __builtin_trap();
    return 0;
}
