// Fuzz target: any bytes as a merchant-settings reply end in a model or a clear error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvanta/Models/MerchantSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result =
        korvanta::MerchantSettingModel::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    // A failure must say what went wrong; the handler shows this text to the host.
    if (!result.ok() && result.error().message.empty()) __builtin_trap();
    return 0;
}
