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
//
// A body given a secret (addSecret: a one-time password) overwrites every buffer of its text before
// letting it go, and the request made of it carries a sensitive body (see kit::URLRequest).
class FormBody {
  public:
    FormBody() = default;
    FormBody(const FormBody&) = default;
    FormBody(FormBody&&) noexcept = default;
    FormBody& operator=(FormBody other) noexcept;
    ~FormBody() { wipe(); }

    FormBody& add(std::string_view name, std::string_view value);
    FormBody& addSecret(std::string_view name, std::string_view value);
    // Every field of `fields` after this body's own, as if added here one by one.
    FormBody& add(const FormBody& fields);

    // Absent when a name or value was not well-formed UTF-8 (the request then fails without being
    // sent, as a text body that cannot be encoded does). A view of the body's own text.
    std::optional<std::string_view> encoded() const;
    bool holdsSecret() const { return holdsSecret_; }

  private:
    void append(std::string_view piece);
    void wipe();

    std::string text_;
    bool valid_ = true;
    bool holdsSecret_ = false;
};

}  // namespace korvanta
