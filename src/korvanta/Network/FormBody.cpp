// FormBody: joining fields and escaping the characters that would split or rename one.
#include "korvanta/Network/FormBody.h"

#include "kit/PercentEncoding.h"

namespace korvanta {

namespace {
const kit::PercentEncodingSet& fieldAllowed() {
    static const auto set = kit::PercentEncodingSet::of(
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~!$'()*+,;:@/?");
    return set;
}
}  // namespace

FormBody& FormBody::add(std::string_view name, std::string_view value) {
    auto encodedName = kit::percentEncoded(name, fieldAllowed());
    auto encodedValue = kit::percentEncoded(value, fieldAllowed());
    if (!encodedName || !encodedValue) valid_ = false;
    if (!text_.empty()) text_.push_back('&');
    text_.append(encodedName.value_or(""));
    text_.push_back('=');
    text_.append(encodedValue.value_or(""));
    return *this;
}

std::optional<std::string> FormBody::encoded() const {
    if (!valid_) return std::nullopt;
    return text_;
}

}  // namespace korvanta
