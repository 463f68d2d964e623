// Fuzz target: any bytes as a card lookup or card EMI-plan reply end in a model or a clear error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvanta/Models/CardEMIOptionModel.h"
#include "korvanta/Models/ValidateCardModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    auto lookup = korvanta::ValidateCardModel::decode(bytes);
    if (!lookup.ok() && lookup.error().message.empty()) __builtin_trap();
    auto plans = korvanta::CardEMIOptionModel::decode(bytes);
    if (!plans.ok() && plans.error().message.empty()) __builtin_trap();
    return 0;
}
