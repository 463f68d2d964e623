// BoundedJSON: a strict recursive-descent reader that builds nlohmann's document directly. It accepts
// exactly what nlohmann::json::parse(text, nullptr, false) accepts and builds the same value (number
// types, last duplicate key wins, a leading byte-order mark skipped), but scans strings a word at a
// time and reads integers without a token buffer: the reply of every gateway call is parsed on the
// critical path of a checkout, and nlohmann's lexer was most of that parse.
#include "kit/BoundedJSON.h"

#include <locale.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

#include "kit/SensitiveString.h"

namespace korvanta::kit {

namespace {

using nlohmann::json;

// Deep enough for any limit a caller sets; beyond it the reader's recursion would be the risk, so such
// a limit goes through the bracket count and nlohmann's own (non-recursive) parser instead.
constexpr size_t deepestReaderDepth = 256;

// Counts brackets outside strings. For valid JSON this is its nesting depth; for anything else the
// parser refuses the text anyway, so the count only has to be right for documents that parse.
bool nestsDeeperThan(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        switch (c) {
            case '"':
                inString = true;
                break;
            case '[':
            case '{':
                if (++depth > maxDepth) return true;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return false;
}

constexpr uint64_t eachByte(uint8_t b) { return 0x0101010101010101ULL * b; }

// Whether any byte of `w` is zero (exact as a yes/no answer).
constexpr uint64_t hasZeroByte(uint64_t w) { return (w - eachByte(1)) & ~w & eachByte(0x80); }

// Whether the eight bytes hold a quote, a backslash, a control character or a non-ASCII byte: the
// bytes a string's plain run stops at.
inline bool hasStringStop(uint64_t w) {
    const uint64_t control = (w - eachByte(0x20)) & ~w;
    return ((control | w) & eachByte(0x80)) != 0 || hasZeroByte(w ^ eachByte('"')) != 0 ||
           hasZeroByte(w ^ eachByte('\\')) != 0;
}

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Overwrites each block before it goes: the unescaped text of a reply's strings may hold a secret
// (a token inside a document carried as text), and the scratch text grows by moving.
template <class T>
struct WipingAllocator {
    using value_type = T;
    WipingAllocator() = default;
    template <class U>
    explicit WipingAllocator(const WipingAllocator<U>&) noexcept {}
    T* allocate(size_t n) { return std::allocator<T>().allocate(n); }
    void deallocate(T* block, size_t n) noexcept {
        OPENSSL_cleanse(block, n * sizeof(T));
        std::allocator<T>().deallocate(block, n);
    }
    bool operator==(const WipingAllocator&) const noexcept { return true; }
};
using ScratchText = std::basic_string<char, std::char_traits<char>, WipingAllocator<char>>;

template <class Text>
void appendUTF8(Text& out, uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// strtod in the "C" locale: nlohmann's lexer swaps the point for the locale's own before strtod, so
// this is the value it gets whatever locale the host has set.
double strtodInCLocale(const std::string& text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return strtod_l(text.c_str(), nullptr, cLocale);
}

class JSONReader {
  public:
    JSONReader(std::string_view text, size_t maxDepth)
        : p_(text.data()), end_(text.data() + text.size()), maxDepth_(maxDepth) {}

    bool document(json& out) {
        // A UTF-8 byte-order mark is skipped at the very start only, and must be whole.
        if (p_ != end_ && static_cast<unsigned char>(*p_) == 0xEF) {
            if (end_ - p_ < 3 || static_cast<unsigned char>(p_[1]) != 0xBB ||
                static_cast<unsigned char>(p_[2]) != 0xBF)
                return false;
            p_ += 3;
        }
        skipSpace();
        if (!value(out, 0)) return false;
        skipSpace();
        // nlohmann's lexer takes a zero byte for the end of the input, so whatever follows one is
        // not read.
        return p_ == end_ || *p_ == '\0';
    }

    // What is left unread after the document: empty, or from a zero byte on.
    std::string_view rest() const { return {p_, size_t(end_ - p_)}; }

  private:
    const char* p_;
    const char* end_;
    size_t maxDepth_;
    ScratchText scratch_;  // unescaped text of the current string, when it has escapes

    void skipSpace() {
        while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
    }

    bool value(json& out, size_t depth) {
        if (p_ == end_) return false;
        switch (*p_) {
            case '{':
                return object(out, depth + 1);
            case '[':
                return array(out, depth + 1);
            case '"': {
                std::string_view text;
                if (!string(text)) return false;
                out = json(json::value_t::string);
                out.get_ref<std::string&>().assign(text);
                return true;
            }
            case 't':
                return literal("true", json(true), out);
            case 'f':
                return literal("false", json(false), out);
            case 'n':
                return literal("null", json(nullptr), out);
            default:
                return number(out);
        }
    }

    bool literal(std::string_view word, json&& literalValue, json& out) {
        if (size_t(end_ - p_) < word.size() || std::memcmp(p_, word.data(), word.size()) != 0) return false;
        p_ += word.size();
        out = std::move(literalValue);
        return true;
    }

    bool array(json& out, size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        out = json(json::value_t::array);
        auto& elements = out.get_ref<json::array_t&>();
        skipSpace();
        if (p_ != end_ && *p_ == ']') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            if (!value(elements.emplace_back(), depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != ']') return false;
            ++p_;
            return true;
        }
    }

    bool object(json& out, size_t depth) {
        if (depth > maxDepth_) return false;
        ++p_;
        out = json(json::value_t::object);
        auto& members = out.get_ref<json::object_t&>();
        skipSpace();
        if (p_ != end_ && *p_ == '}') {
            ++p_;
            return true;
        }
        for (;;) {
            skipSpace();
            std::string_view key;
            if (p_ == end_ || *p_ != '"' || !string(key)) return false;
            // The last of duplicate keys wins, as in nlohmann's document builder.
            auto member = members.lower_bound(key);
            if (member == members.end() || member->first != key)
                member = members.emplace_hint(member, std::piecewise_construct, std::forward_as_tuple(key),
                                              std::forward_as_tuple());
            else
                member->second = nullptr;
            skipSpace();
            if (p_ == end_ || *p_ != ':') return false;
            ++p_;
            skipSpace();
            if (!value(member->second, depth)) return false;
            skipSpace();
            if (p_ == end_) return false;
            if (*p_ == ',') {
                ++p_;
                continue;
            }
            if (*p_ != '}') return false;
            ++p_;
            return true;
        }
    }

    // The string at the opening quote; `text` views the input when it has no escapes, else scratch_.
    bool string(std::string_view& text) {
        ++p_;
        const char* run = p_;
        bool escaped = false;
        for (;;) {
            while (end_ - p_ >= 8) {
                uint64_t word;
                std::memcpy(&word, p_, 8);
                if (hasStringStop(word)) break;
                p_ += 8;
            }
            if (p_ == end_) return false;
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                if (!escaped) {
                    text = std::string_view(run, size_t(p_ - run));
                } else {
                    scratch_.append(run, p_);
                    text = scratch_;
                }
                ++p_;
                return true;
            }
            if (c == '\\') {
                if (!escaped) {
                    escaped = true;
                    scratch_.clear();
                }
                scratch_.append(run, p_);
                if (!escape()) return false;
                run = p_;
            } else if (c >= 0x20 && c < 0x80) {
                ++p_;
            } else if (c < 0x20 || !utf8Sequence()) {
                return false;
            }
        }
    }

    // One escape at the backslash, appended to scratch_.
    bool escape() {
        ++p_;
        if (p_ == end_) return false;
        const char c = *p_++;
        switch (c) {
            case '"':
            case '\\':
            case '/':
                scratch_ += c;
                return true;
            case 'b':
                scratch_ += '\b';
                return true;
            case 'f':
                scratch_ += '\f';
                return true;
            case 'n':
                scratch_ += '\n';
                return true;
            case 'r':
                scratch_ += '\r';
                return true;
            case 't':
                scratch_ += '\t';
                return true;
            case 'u':
                break;
            default:
                return false;
        }
        int32_t cp = codeUnit();
        if (cp < 0) return false;
        if (cp >= 0xDC00 && cp <= 0xDFFF) return false;
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // A high surrogate must be followed at once by an escaped low one.
            if (end_ - p_ < 2 || p_[0] != '\\' || p_[1] != 'u') return false;
            p_ += 2;
            const int32_t low = codeUnit();
            if (low < 0xDC00 || low > 0xDFFF) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUTF8(scratch_, uint32_t(cp));
        return true;
    }

    // Four hex digits; -1 if they are not.
    int32_t codeUnit() {
        if (end_ - p_ < 4) return -1;
        int32_t unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexValue(static_cast<unsigned char>(p_[i]));
            if (digit < 0) return -1;
            unit = unit * 16 + digit;
        }
        p_ += 4;
        return unit;
    }

    // One well-formed UTF-8 sequence of two to four bytes (no overlongs, surrogates or code points
    // past U+10FFFF).
    bool utf8Sequence() {
        const auto lead = static_cast<unsigned char>(*p_);
        size_t length;
        unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (size_t(end_ - p_) < length) return false;
        const auto second = static_cast<unsigned char>(p_[1]);
        if (second < low || second > high) return false;
        for (size_t i = 2; i < length; ++i)
            if ((static_cast<unsigned char>(p_[i]) & 0xC0) != 0x80) return false;
        p_ += length;
        return true;
    }

    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // A number as nlohmann types it: an integer without fraction or exponent is unsigned, or signed
    // when negative ("-0" too), and a float when it does not fit; a float must be finite.
    bool number(json& out) {
        const char* start = p_;
        const bool negative = *p_ == '-';
        if (negative) ++p_;
        if (p_ == end_ || !isDigit(*p_)) return false;
        uint64_t magnitude = 0;
        bool fits = true;
        if (*p_ == '0') {
            ++p_;
        } else {
            while (p_ != end_ && isDigit(*p_)) {
                const auto digit = uint64_t(*p_ - '0');
                if (magnitude > (UINT64_MAX - digit) / 10) fits = false;
                magnitude = magnitude * 10 + digit;
                ++p_;
            }
        }
        bool integral = true;
        if (p_ != end_ && *p_ == '.') {
            ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
            integral = false;
        }
        if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
            ++p_;
            if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
            if (p_ == end_ || !isDigit(*p_)) return false;
            while (p_ != end_ && isDigit(*p_)) ++p_;
            integral = false;
        }
        if (integral && fits) {
            if (!negative) {
                out = json(json::number_unsigned_t(magnitude));
                return true;
            }
            if (magnitude <= uint64_t(INT64_MAX) + 1) {
                out = json(json::number_integer_t(
                    magnitude == uint64_t(INT64_MAX) + 1 ? INT64_MIN : -int64_t(magnitude)));
                return true;
            }
        }
        double value = 0;
        const auto [end, error] = std::from_chars(start, p_, value);
        if (error != std::errc() || end != p_) {
            // Out of range: strtod's answer (a subnormal or zero when too small, infinity when too
            // large, which is refused below).
            value = strtodInCLocale(std::string(start, p_));
        }
        if (!std::isfinite(value)) return false;
        out = json(json::number_float_t(value));
        return true;
    }
};

}  // namespace

nlohmann::json parseBoundedJSON(std::string_view text, size_t maxBytes, size_t maxDepth) {
    if (text.size() > maxBytes) return nlohmann::json(nlohmann::json::value_t::discarded);
    if (maxDepth > deepestReaderDepth) {
        if (nestsDeeperThan(text, maxDepth)) return nlohmann::json(nlohmann::json::value_t::discarded);
        return nlohmann::json::parse(text, nullptr, false);
    }
    nlohmann::json document;
    JSONReader reader(text, maxDepth);
    // Brackets in what follows a document's terminating zero byte have always counted against the
    // depth (the count runs over every byte), though the parser never reads them.
    if (!reader.document(document) || nestsDeeperThan(reader.rest(), maxDepth))
        return nlohmann::json(nlohmann::json::value_t::discarded);
    return document;
}

namespace {

// What a stream writes, kept in a buffer that grows by hand: the one it leaves is overwritten first.
class WipingTextBuffer final : public std::streambuf {
  public:
    WipingTextBuffer() { text_.reserve(256); }
    WipingTextBuffer(const WipingTextBuffer&) = delete;
    WipingTextBuffer& operator=(const WipingTextBuffer&) = delete;
    ~WipingTextBuffer() override { wipeText(text_); }

    void append(const char* bytes, size_t count) {
        if (text_.size() + count > text_.capacity()) {
            std::string grown;
            grown.reserve(std::max(text_.capacity() * 2, text_.size() + count));
            grown.append(text_);
            wipeText(text_);
            text_.swap(grown);
        }
        text_.append(bytes, count);
    }
    // A text too short for a buffer of its own stays behind in this one, which its destructor wipes.
    std::string take() { return std::move(text_); }

  protected:
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        append(&byte, 1);
        return c;
    }
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        append(bytes, size_t(count));
        return count;
    }

  private:
    std::string text_;
};

}  // namespace

void wipeStrings(nlohmann::json& value) {
    std::vector<nlohmann::json*> pending{&value};
    while (!pending.empty()) {
        nlohmann::json* item = pending.back();
        pending.pop_back();
        if (item->is_string()) {
            wipeText(item->get_ref<std::string&>());
        } else if (item->is_structured()) {
            for (auto& member : *item) pending.push_back(&member);
        }
    }
}

std::string dumpWithoutCopies(const nlohmann::json& value, int indent, std::string_view ending) {
    WipingTextBuffer buffer;
    std::ostream out(&buffer);
    // The stream's width is the writer's indentation, as dump(indent) takes it.
    if (indent > 0) out.width(indent);
    out << value;
    buffer.append(ending.data(), ending.size());
    return buffer.take();
}

bool isNestedDeeperThan(const nlohmann::json& value, size_t maxDepth) {
    if (!value.is_structured()) return false;
    if (maxDepth == 0) return true;
    for (const auto& member : value)
        if (isNestedDeeperThan(member, maxDepth - 1)) return true;
    return false;
}

}  // namespace korvanta::kit
