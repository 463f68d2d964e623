// Base64: encoding and strict decoding.
#include "kit/Base64.h"

#include <array>

namespace korvanta::kit {

namespace {

// Turns bytes into Base64 text and back, three bytes to four symbols, through a 24-bit group held
// in an integer. Encoding indexes the alphabet directly, while decoding uses a reverse table built
// from it at compile time, so the two cannot disagree. Decoding gives up at the first bad group
// and returns no partial result.
constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each byte's value in the alphabet, or -1.
constexpr std::array<int8_t, 256> kValues = [] {
    std::array<int8_t, 256> values{};
    values.fill(-1);
    for (size_t i = 0; i < kAlphabet.size(); ++i)
        values[static_cast<unsigned char>(kAlphabet[i])] = int8_t(i);
    return values;
}();

}  // namespace

std::string base64Encoded(std::span<const std::uint8_t> bytes) {
    std::string out;
    // Rounds up to whole groups: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const uint32_t n = uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (const size_t left = bytes.size() - i; left > 0) {
        // The missing low bytes stay zero. A lone 0x4D becomes 0x4D0000, whose top two symbols are
        // 19 and 16, giving "TQ==".
        uint32_t n = uint32_t(bytes[i]) << 16;
        if (left == 2) n |= uint32_t(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += left == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::optional<Bytes> base64Decoded(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    size_t padding = 0;
    // The length check above guarantees at least four characters here, so size() - 2 stays in
    // bounds.
    if (!text.empty() && text.back() == '=') padding = text[text.size() - 2] == '=' ? 2 : 1;
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const size_t symbols = last ? 4 - padding : 4;
        uint32_t n = 0;
        for (size_t k = 0; k < 4; ++k) {
            int value = 0;
            if (k < symbols) {
                // The table's -1 marks a symbol outside the alphabet: its sign is meant.
                // NOLINTNEXTLINE(bugprone-signed-char-misuse)
                value = kValues[static_cast<unsigned char>(text[i + k])];
                // "=" is not in the alphabet either, so one outside the counted padding is refused
                // here.
                if (value < 0) return std::nullopt;
            }
            // Padding shifts in zeros, keeping the first byte at bits 16 to 23: "TQ==" gives
            // 0x4D0000, while "TR==" gives 0x4D1000 and is refused below.
            n = n << 6 | uint32_t(value);
        }
        // The bits below the last whole byte must be zero, so that one byte string has one text.
        if ((symbols == 2 && (n & 0xFFFF) != 0) || (symbols == 3 && (n & 0xFF) != 0)) return std::nullopt;
        out.push_back(uint8_t(n >> 16));
        if (symbols >= 3) out.push_back(uint8_t(n >> 8));
        if (symbols == 4) out.push_back(uint8_t(n));
    }
    return out;
}

}  // namespace korvanta::kit
