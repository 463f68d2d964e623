// FormBody: a gateway form body built field by field, so that no value can add or change a field.
#pragma once

#include <string>
#include <string_view>

namespace korvanta {

// The text is "name=value" pairs joined by "&", the form ServiceRequest::formRequest() takes and
// percent-encodes as a whole. A value's "&" and "=" become "%26" and "%3D" here; every other byte is
// left to that whole-body encoding, so normal values give exactly the bytes of plain concatenation
// ("+91" keeps its raw "+", an escape the caller made, such as "%2B", goes out as "%252B", and so do
// the "%26" and "%3D" made here). Names are the code's own constants and go as they are.
class FormBody {
  public:
    FormBody& add(std::string_view name, std::string_view value);

    const std::string& text() const { return text_; }

  private:
    std::string text_;
};

}  // namespace korvanta
