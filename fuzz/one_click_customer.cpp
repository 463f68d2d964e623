// Fuzz target: any bytes as an OTP verification reply end in a model or a clear error.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvanta/Models/VerifyOneClickModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result =
        korvanta::VerifyOneClickModel::decode(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok() && result.error().message.empty()) __builtin_trap();
    return 0;
}
