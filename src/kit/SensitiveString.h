// SensitiveString: text that must never reach a log or outlive its use: card numbers, CVVs, expiry
// values, one-time passwords and tokens.
//
// Not streamable and not convertible to std::string; reveal() is the one way to read it, so every
// read is visible at its call site. The bytes are wiped (OPENSSL_cleanse) on destruction, on reset()
// and before a new value replaces them. Every non-empty value lives in a heap buffer of its own,
// never in the small-string buffer inside the object, so a move hands the buffer over instead of
// leaving a copy behind.
//
// Threading: a value type; not synchronised.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace korvanta::kit {

class SensitiveString {
  public:
    SensitiveString() = default;
    explicit SensitiveString(std::string_view text);
    SensitiveString(const SensitiveString& other);
    SensitiveString(SensitiveString&& other) noexcept;
    SensitiveString& operator=(const SensitiveString& other);
    SensitiveString& operator=(SensitiveString&& other) noexcept;
    ~SensitiveString();

    // Wipes the old value and keeps a copy of `text`.
    void assign(std::string_view text);
    // Wipes the value; the text is empty afterwards.
    void reset();

    // The text itself, for the few places that must send or encrypt it. Never log it.
    const std::string& reveal() const { return text_; }
    bool empty() const { return text_.empty(); }
    size_t size() const { return text_.size(); }

    bool operator==(const SensitiveString& other) const;

  private:
    std::string text_;
};

// Deliberately absent: operator<< and any conversion to text.
std::ostream& operator<<(std::ostream&, const SensitiveString&) = delete;

// Overwrites the whole buffer of a plain text that held a secret (the bytes past its end included,
// where an earlier, longer value may lie), then empties it. Growing the size within the capacity
// never moves the buffer.
void wipeText(std::string& text);

}  // namespace korvanta::kit
