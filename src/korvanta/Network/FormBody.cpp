// FormBody: joining fields and escaping the characters that would split or rename one.
#include "korvanta/Network/FormBody.h"

namespace korvanta {

FormBody& FormBody::add(std::string_view name, std::string_view value) {
    if (!text_.empty()) text_.push_back('&');
    text_.append(name);
    text_.push_back('=');
    for (char c : value) {
        if (c == '&') {
            text_.append("%26");
        } else if (c == '=') {
            text_.append("%3D");
        } else {
            text_.push_back(c);
        }
    }
    return *this;
}

}  // namespace korvanta
