// PercentEncoding: escaping text for URLs with a chosen set of characters left as they are.
#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

namespace korvanta::kit {

// A set of ASCII characters that pass unescaped. Bytes outside ASCII are always escaped.
class PercentEncodingSet {
  public:
    // A-Z a-z 0-9 - . _ ~ ! $ & ' ( ) * + , ; = : @ / ?
    static PercentEncodingSet urlQueryAllowed();
    // RFC 3986's host characters: unreserved, sub-delims, ":" and the IPv6 brackets "[" "]".
    static PercentEncodingSet urlHostAllowed();
    // RFC 3986's path characters: unreserved, sub-delims, ":", "@" and "/".
    static PercentEncodingSet urlPathAllowed();
    // Exactly the ASCII characters given.
    static PercentEncodingSet of(std::string_view characters);
    // Every ASCII character (controls and space included) except those given.
    static PercentEncodingSet allAsciiExcept(std::string_view characters);

    bool allows(unsigned char byte) const { return byte < 128 && allowed_.test(byte); }

  private:
    std::bitset<128> allowed_;
};

// Escapes every UTF-8 byte outside the set as "%XX" with upper-case hex digits. Absent when the
// text is not well-formed UTF-8.
std::optional<std::string> percentEncoded(std::string_view text, const PercentEncodingSet& allowed);

// The same, appended to `out`: nothing is appended, and false returned, when the text is not
// well-formed UTF-8. A caller that reserves room for the longest form (three bytes a byte) gets no
// reallocation, so no shorter buffer holding part of a secret is left behind.
bool appendPercentEncoded(std::string& out, std::string_view text, const PercentEncodingSet& allowed);

}  // namespace korvanta::kit
