// FormBody: a gateway form body built field by field, so that no value can add or change a field.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace korvanta {

// The wire text of a form body: "name=value" pairs joined by "&", each name and value
// percent-encoded with the URL-query-allowed set less "&" and "=". For values without "&" or "="
// this is byte for byte what encoding the concatenated text as a whole gives ("+91" keeps its raw
// "+", an escape the caller made, such as "%2B", goes out as "%252B"); an "&" or "=" inside a value
// goes out as "%26" or "%3D", so the gateway reads it back as the character it was.
class FormBody {
  public:
    FormBody& add(std::string_view name, std::string_view value);

    // Absent when a name or value was not well-formed UTF-8 (the request then fails without being
    // sent, as a text body that cannot be encoded does).
    std::optional<std::string> encoded() const;

  private:
    std::string text_;
    bool valid_ = true;
};

}  // namespace korvanta
