// Fuzz target: the gateway key's text and bytes. Cleaning leaves no white space (ICU's, without \v), and what
// decodes from it re-encodes to the same text (one text per byte string); the header check reads only within
// the bytes, fails only with the family's code, and gives back the bytes whole (a bare key) or a tail of
// them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "kit/Base64.h"
#include "korvanta/Network/RSAUtils.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using korvanta::RSAUtils;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string cleaned = RSAUtils::cleanedPublicKeyPEM(text);
    if (cleaned.find_first_of(" \t\n\r\f") != std::string::npos) __builtin_trap();
    if (auto decoded = korvanta::kit::base64Decoded(cleaned)) {
        if (korvanta::kit::base64Encoded(*decoded) != cleaned) __builtin_trap();
        (void)RSAUtils::stripPublicKeyHeader(*decoded);
    }

    const auto stripped = RSAUtils::stripPublicKeyHeader(std::span(data, size));
    if (!stripped.ok()) {
        if (stripped.error().code != korvanta::RSAUtilsError::code || stripped.error().message.empty())
            __builtin_trap();
    } else if (stripped->has_value()) {
        const auto& key = **stripped;
        if (key.size() > size || !std::equal(key.begin(), key.end(), data + (size - key.size())))
            __builtin_trap();
        if (key.size() != size && key.size() + 20 > size) __builtin_trap();  // a header is at least 20 bytes
    } else if (size != 0) {
        __builtin_trap();
    }
    return 0;
}
