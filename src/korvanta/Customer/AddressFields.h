// AddressFields: the address fields and error lines the billing and shipping forms and the one-click
// address sheet share, found by kind, with the field test and how a zip answer fills them. A form
// without an e-mail row leaves that field and its error line empty.
//
// Threading: main queue only. Ownership: the fields and labels belong to the form's view; only weak
// links are held here.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "kit/Label.h"
#include "kit/TextField.h"
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Models/ZipLookupModel.h"
#include "korvanta/Toolkit/UITextFieldX.h"

namespace korvanta {

class AddressFields {
  public:
    std::weak_ptr<UITextFieldX> nameTF, mobileTF, emailTF, addressTF, zipCodeTF, cityTF, stateTF, countryTF;
    std::weak_ptr<kit::Label> nameErrLbl, mobileErrLbl, emailErrLbl, addErrLbl, zipErrLbl, cityErrLbl,
        stateErrLbl, countryErrLbl;

    // Tests one field, recognised by identity, and writes its error line; other fields are ignored.
    void validateField(const kit::TextField* field);

  protected:
    ~AddressFields() = default;

    // Which kind a field is, by identity; absent for none of the form's fields.
    std::optional<FieldKind> kindOf(const kit::TextField* field) const;
    // The error line under each field, and the field it belongs to.
    std::weak_ptr<kit::Label> errorLabelFor(FieldKind kind) const;
    std::shared_ptr<UITextFieldX> fieldFor(FieldKind kind) const;
    // A zip answer: a failure changes nothing; a success fills city, state, country and the country's
    // flag and tests zip, city, state and country.
    void fillFromZipDetails(bool success, const std::optional<ZipCodeDetails>& details,
                            const std::weak_ptr<kit::Label>& countryFlag);
};

// The text of a field, the empty text without one.
std::string fieldText(const std::weak_ptr<UITextFieldX>& field);
void setFieldText(const std::weak_ptr<UITextFieldX>& field, const std::optional<std::string>& text);

}  // namespace korvanta
