// SensitiveString: keeping, copying and wiping the secret bytes.
#include "kit/SensitiveString.h"

#include <openssl/crypto.h>

#include <algorithm>

namespace korvanta::kit {

namespace {

// Above any library's small-string capacity, so a stored value always owns a heap buffer.
constexpr size_t minimumCapacity = 64;

}  // namespace

void wipeText(std::string& text) {
    if (text.capacity() == 0) return;
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}

SensitiveString::SensitiveString(std::string_view text) { assign(text); }

SensitiveString::SensitiveString(const SensitiveString& other) { assign(other.text_); }

SensitiveString::SensitiveString(SensitiveString&& other) noexcept : text_(std::move(other.text_)) {
    // Whatever stayed behind in the moved-from object goes too.
    wipeText(other.text_);
}

SensitiveString& SensitiveString::operator=(const SensitiveString& other) {
    if (this != &other) assign(other.text_);
    return *this;
}

SensitiveString& SensitiveString::operator=(SensitiveString&& other) noexcept {
    if (this != &other) {
        wipeText(text_);
        text_.swap(other.text_);
        wipeText(other.text_);
    }
    return *this;
}

SensitiveString::~SensitiveString() { wipeText(text_); }

void SensitiveString::assign(std::string_view text) {
    if (text.empty()) {
        wipeText(text_);
        return;
    }
    // Built in a fresh buffer, so no reallocation copies the old value somewhere it is not wiped.
    std::string fresh;
    fresh.reserve(std::max(text.size(), minimumCapacity));
    fresh.append(text);
    wipeText(text_);
    text_.swap(fresh);
}

void SensitiveString::reset() { wipeText(text_); }

bool SensitiveString::operator==(const SensitiveString& other) const { return text_ == other.text_; }

}  // namespace korvanta::kit
