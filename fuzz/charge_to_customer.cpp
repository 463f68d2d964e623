// Fuzz target: any bytes as a charge-to-customer reply end in a model or a clear error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvanta/Models/ChargeToCustomerModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result =
        korvanta::ChargeToCustomerModel::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok() && result.error().message.empty()) __builtin_trap();
    return 0;
}
