// FormBody: joining fields and escaping the characters that would split or rename one.
#include "korvanta/Network/FormBody.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "kit/PercentEncoding.h"

namespace korvanta {

namespace {
const kit::PercentEncodingSet& fieldAllowed() {
    static const auto set = kit::PercentEncodingSet::of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*+,;:@/?");
    return set;
}

// Overwrites the whole allocation of `text`, the bytes past its end included, and empties it.
void overwriteFormText(std::string& text) {
    text.resize(text.capacity());
    OPENSSL_cleanse(text.data(), text.size());
    text.clear();
}
}  // namespace

// By value: the text this body held leaves with `other`, whose destructor wipes a secret.
FormBody& FormBody::operator=(FormBody other) noexcept {
    std::swap(text_, other.text_);
    std::swap(valid_, other.valid_);
    std::swap(holdsSecret_, other.holdsSecret_);
    return *this;
}

FormBody& FormBody::add(std::string_view name, std::string_view value) {
    auto encodedName = kit::percentEncoded(name, fieldAllowed());
    auto encodedValue = kit::percentEncoded(value, fieldAllowed());
    if (!encodedName || !encodedValue) valid_ = false;
    if (!text_.empty()) append("&");
    append(encodedName.value_or(""));
    append("=");
    append(encodedValue.value_or(""));
    if (holdsSecret_ && encodedValue) overwriteFormText(*encodedValue);
    return *this;
}

FormBody& FormBody::addSecret(std::string_view name, std::string_view value) {
    holdsSecret_ = true;
    return add(name, value);
}

FormBody& FormBody::add(const FormBody& fields) {
    // A secret's text joins a body that wipes what it lets go, before any of it is copied.
    holdsSecret_ = holdsSecret_ || fields.holdsSecret_;
    valid_ = valid_ && fields.valid_;
    if (!text_.empty() && !fields.text_.empty()) append("&");
    append(fields.text_);
    return *this;
}

std::optional<std::string_view> FormBody::encoded() const {
    if (!valid_) return std::nullopt;
    return std::string_view(text_);
}

// Grows a text that holds a secret by hand, so that the buffer it leaves is overwritten first.
void FormBody::append(std::string_view piece) {
    if (holdsSecret_ && text_.size() + piece.size() > text_.capacity()) {
        std::string grown;
        grown.reserve(std::max(2 * text_.capacity(), text_.size() + piece.size()));
        grown.append(text_);
        overwriteFormText(text_);
        text_.swap(grown);
    }
    text_.append(piece);
}

void FormBody::wipe() {
    if (holdsSecret_) overwriteFormText(text_);
}

}  // namespace korvanta
