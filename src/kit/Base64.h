// Base64: the standard alphabet with "=" padding and no line breaks (RFC 4648, section 4).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kit/Bytes.h"

namespace korvanta::kit {

std::string base64Encoded(std::span<const std::uint8_t> bytes);

// Strict decoding: the length is a multiple of four, every character is in the alphabet, "=" only
// as the padding of the last group, and the bits the padding leaves over are zero. Anything else,
// white space and line breaks included, is absent. The empty text decodes to no bytes.
std::optional<Bytes> base64Decoded(std::string_view text);

}  // namespace korvanta::kit
