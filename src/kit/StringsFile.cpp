// StringsFile: a strict recursive-descent reader of string tables.
#include "kit/StringsFile.h"

#include <cstdint>

#include "kit/Strings.h"

namespace korvanta::kit {

namespace {

class Parser {
  public:
    explicit Parser(std::string_view text) : text_(text) {}

    Result<StringsTable> run() {
        StringsTable table;
        for (;;) {
            if (!skipSpaceAndComments()) return fail("unterminated comment");
            if (atEnd()) return table;
            size_t entryLine = line_;
            if (peek() != '"') return fail("expected a quoted key");
            std::string key, value;
            if (!readQuoted(key)) return fail(problem_);
            if (!skipSpaceAndComments()) return fail("unterminated comment");
            if (atEnd() || peek() != '=') return fail("expected '=' after the key");
            ++pos_;
            if (!skipSpaceAndComments()) return fail("unterminated comment");
            if (atEnd() || peek() != '"') return fail("expected a quoted text after '='");
            if (!readQuoted(value)) return fail(problem_);
            if (!skipSpaceAndComments()) return fail("unterminated comment");
            if (atEnd() || peek() != ';') return fail("expected ';' after the text");
            ++pos_;
            // emplace() leaves an existing key as it is and returns false in second, which is how
            // a repeated key is noticed.
            if (!table.emplace(std::move(key), std::move(value)).second) {
                line_ = entryLine;
                return fail("key given twice");
            }
        }
    }

  private:
    bool atEnd() const { return pos_ >= text_.size(); }
    char peek() const { return text_[pos_]; }

    Error fail(const std::string& what) const { return Error("line " + std::to_string(line_) + ": " + what); }

    // Steps over bytes that may be a new line. Code that has already matched another character
    // moves pos_ directly.
    void advance() {
        if (text_[pos_] == '\n') ++line_;
        ++pos_;
    }

    // False only for a comment that never ends.
    bool skipSpaceAndComments() {
        while (!atEnd()) {
            char c = peek();
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v') {
                advance();
            } else if (text_.substr(pos_, 2) == "//") {
                while (!atEnd() && peek() != '\n') advance();
            } else if (text_.substr(pos_, 2) == "/*") {
                size_t close = text_.find("*/", pos_ + 2);
                if (close == std::string_view::npos) return false;
                while (pos_ < close + 2) advance();
            } else {
                break;
            }
        }
        return true;
    }

    // Reads exactly four digits, most significant first: "00e9" gives 0xE9. On failure unit and
    // pos_ may already have changed, which does no harm as the parse ends there.
    bool readHex4(uint32_t& unit) {
        if (pos_ + 4 > text_.size()) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            char c = text_[pos_++];
            unit <<= 4;
            if (c >= '0' && c <= '9')
                unit |= static_cast<uint32_t>(c - '0');
            else if (c >= 'a' && c <= 'f')
                unit |= static_cast<uint32_t>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                unit |= static_cast<uint32_t>(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // \uXXXX after the backslash and the letter; a high surrogate must be followed by an escaped
    // low one.
    bool readUnicodeEscape(std::string& out) {
        uint32_t unit = 0;
        if (!readHex4(unit)) return setProblem("\\u needs four hex digits");
        // A low half can't come first. This test precedes the pairing below, so a single unit that
        // reaches appendUtf8() is a valid scalar.
        if (unit >= 0xDC00 && unit <= 0xDFFF) return setProblem("unpaired surrogate in \\u escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            uint32_t low = 0;
            if (text_.substr(pos_, 2) != "\\u" && text_.substr(pos_, 2) != "\\U") {
                return setProblem("unpaired surrogate in \\u escape");
            }
            pos_ += 2;
            if (!readHex4(low)) return setProblem("\\u needs four hex digits");
            if (low < 0xDC00 || low > 0xDFFF) return setProblem("unpaired surrogate in \\u escape");
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        appendUtf8(out, static_cast<char32_t>(unit));
        return true;
    }

    // Returns false so that a caller can record the reason and fail in one statement.
    bool setProblem(const char* what) {
        problem_ = what;
        return false;
    }

    // Reads a quoted text starting at the opening quote.
    bool readQuoted(std::string& out) {
        ++pos_;
        while (!atEnd()) {
            char c = peek();
            if (c == '"') {
                ++pos_;
                return true;
            }
            // Bytes are copied unchanged, raw new lines included. Comparing single bytes is
            // enough, since no byte of a multi-byte UTF-8 character equals a quote or a backslash.
            if (c != '\\') {
                out.push_back(c);
                advance();
                continue;
            }
            ++pos_;
            // A backslash as the last byte leaves the loop and is reported as an unterminated
            // text.
            if (atEnd()) break;
            char e = text_[pos_++];
            switch (e) {
                case '"':
                    out.push_back('"');
                    break;
                case '\\':
                    out.push_back('\\');
                    break;
                case 'n':
                    out.push_back('\n');
                    break;
                case 't':
                    out.push_back('\t');
                    break;
                case 'r':
                    out.push_back('\r');
                    break;
                case 'u':
                case 'U':
                    if (!readUnicodeEscape(out)) return false;
                    break;
                default:
                    return setProblem("unknown escape in a quoted text");
            }
        }
        return setProblem("unterminated quoted text");
    }

    std::string_view text_;
    size_t pos_ = 0;
    size_t line_ = 1;
    std::string problem_;
};

}  // namespace

Result<StringsTable> parseStringsFile(std::string_view bytes) {
    // The mark is itself valid UTF-8 and would pass the next check, but the parser would then meet
    // it where it expects a quoted key.
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    if (!isValidUtf8(bytes)) return Error("not UTF-8 text");
    return Parser(bytes).run();
}

}  // namespace korvanta::kit
