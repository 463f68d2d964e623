// Fuzz target: any bytes as a string table end in a table or an error naming the problem.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "kit/StringsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto result =
        korvanta::kit::parseStringsFile(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!result.ok() && result.error().message.empty()) __builtin_trap();
    return 0;
}
