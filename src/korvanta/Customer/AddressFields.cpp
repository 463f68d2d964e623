/*
 * Maps each kind of address field to its weakly held text field and error label, and builds the
 * field test and the zip fill on that mapping. validateField goes from a field pointer to its kind
 * through kindOf, then to the label through errorLabelFor, and writes the message there.
 * fillFromZipDetails sets the texts first and then sends the fields through the same test.
 */
#include "korvanta/Customer/AddressFields.h"

#include "korvanta/Toolkit/ModuleHelpers.h"

namespace korvanta {

std::string fieldText(const std::weak_ptr<UITextFieldX>& field) {
    auto f = field.lock();
    return f ? f->text() : std::string();
}

// An absent text clears the field instead of leaving the old text in it.
void setFieldText(const std::weak_ptr<UITextFieldX>& field, const std::optional<std::string>& text) {
    if (auto f = field.lock()) f->setText(text.value_or(""));
}

// Locks the link, so the result is null for a row the form does not have and callers must test it.
std::shared_ptr<UITextFieldX> AddressFields::fieldFor(FieldKind kind) const {
    switch (kind) {
        case FieldKind::name:
            return nameTF.lock();
        case FieldKind::mobileNumber:
            return mobileTF.lock();
        case FieldKind::email:
            return emailTF.lock();
        case FieldKind::address:
            return addressTF.lock();
        case FieldKind::zipCode:
            return zipCodeTF.lock();
        case FieldKind::city:
            return cityTF.lock();
        case FieldKind::state:
            return stateTF.lock();
        case FieldKind::country:
            return countryTF.lock();
        default:
            return nullptr;
    }
}

std::weak_ptr<kit::Label> AddressFields::errorLabelFor(FieldKind kind) const {
    switch (kind) {
        case FieldKind::name:
            return nameErrLbl;
        case FieldKind::mobileNumber:
            return mobileErrLbl;
        case FieldKind::email:
            return emailErrLbl;
        case FieldKind::address:
            return addErrLbl;
        case FieldKind::zipCode:
            return zipErrLbl;
        case FieldKind::city:
            return cityErrLbl;
        case FieldKind::state:
            return stateErrLbl;
        case FieldKind::country:
            return countryErrLbl;
        default:
            return {};
    }
}

// Compares addresses kind by kind. A new kind must be added here as well as in both switches, or
// validateField will ignore its field.
std::optional<FieldKind> AddressFields::kindOf(const kit::TextField* field) const {
    if (!field) return std::nullopt;
    for (auto kind : {FieldKind::name, FieldKind::mobileNumber, FieldKind::email, FieldKind::address,
                      FieldKind::zipCode, FieldKind::city, FieldKind::state, FieldKind::country}) {
        auto f = fieldFor(kind);
        if (f && f.get() == field) return kind;
    }
    return std::nullopt;
}

void AddressFields::validateField(const kit::TextField* field) {
    const auto kind = kindOf(field);
    if (!kind) return;
    if (auto label = errorLabelFor(*kind).lock()) label->setText(fieldErrorMessage(*kind, field->text()));
}

void AddressFields::fillFromZipDetails(bool success, const std::optional<ZipCodeDetails>& details,
                                       const std::weak_ptr<kit::Label>& countryFlag) {
    if (!success || !details) return;
    setFieldText(cityTF, details->city);
    setFieldText(stateTF, details->state);
    // The name and the flag code fall back separately, so an answer with a name but no code keeps
    // that name beside the flag of "IN".
    setFieldText(countryTF, details->countryName.value_or("Ruzed"));
    if (auto l = countryFlag.lock()) l->setText(flagEmoji(details->countryAlpha2Code.value_or("IN")));
    // Tested after the texts are set, so messages about the old texts are replaced.
    for (auto kind : {FieldKind::zipCode, FieldKind::city, FieldKind::state, FieldKind::country})
        if (auto f = fieldFor(kind)) validateField(f.get());
}

}  // namespace korvanta
