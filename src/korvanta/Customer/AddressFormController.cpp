/*
 * Builds the address form's view tree in code and runs its editing, zip lookup, country picking
 * and keyboard insets. buildRows has to come before connectFields, which finds the fields through
 * the weak outlets that buildRows fills. A keystroke is first judged in
 * textFieldShouldChangeCharacters, and a changed text is then tested by validateField. A zip
 * answer and a picked country write into the same fields and run the same test. One picker serves
 * both the dialling code and the country, told apart by isMobileCountryCodeSelection.
 */
#include "korvanta/Customer/AddressFormController.h"

#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

namespace {

// The bottom bar's height when the checkout screen has none, and when the checkout screen is gone.
constexpr double formDefaultBottomBarHeight = 110;
constexpr double formNoOwnerBottomBarHeight = 60;
// Shared by each field's holder and the country picker button, so that the button fills its row
// from top to bottom.
constexpr double addressFieldHeight = 48;

// Creates a view ready for the constraints in buildRows. Autoresizing translation is turned off
// because the constraints it would generate could conflict with the explicit ones.
template <class T>
std::shared_ptr<T> formPart(const std::string& identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

std::shared_ptr<kit::StackView> formColumn(const std::string& identifier, double spacing) {
    auto stack = formPart<kit::StackView>(identifier);
    stack->setAxis(kit::LayoutAxis::vertical);
    stack->setSpacing(spacing);
    return stack;
}

// Zero lines means no limit, so a long message wraps and makes its row taller instead of being cut
// off.
std::shared_ptr<kit::Label> formErrorLabel(const std::string& identifier) {
    auto label = formPart<kit::Label>(identifier);
    label->setNumberOfLines(0);
    label->setTextColor(kit::Color::red());
    label->setFont(openSansFont(AppFontWeight::regular, 12));
    return label;
}

}  // namespace

// The default notification center outlives the form, so both keyboard observers have to be taken
// out here.
AddressFormController::~AddressFormController() {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShow_);
    center.removeObserver(keyboardHide_);
    removeSecuredByFooter(termsView);
    if (countryListVC) countryListVC->dismiss(false);
}

// Creates the views from the root down, fills the weak outlets on the way and returns the rows.
// The outlets own nothing: the local root keeps the tree alive until setView takes it over at the
// end. Without `email`, emailTF, its error label, its holder and rows.email stay empty, and the
// loops over the field kinds skip that field.
AddressFormController::Rows AddressFormController::buildRows(const Names& names, bool email) {
    // White like every step's view: the form covers the step it is shown over (the shipping form the
    // billing form), also below its content and behind its footer.
    auto root = makeStepScreenView();
    auto scroll = formPart<kit::ScrollView>("scrollView");
    auto content = formPart<kit::View>("contentView");
    auto stack = formColumn("fieldsStackV", 12);
    root->addSubview(scroll);
    scroll->addSubview(content);
    content->addSubview(stack);
    scrollView = scroll;
    contentView = content;

    // Collected first and activated together at the end, because a constraint between two views
    // needs them to share an ancestor, and the views are still being put into the tree until then.
    std::vector<std::shared_ptr<kit::LayoutConstraint>> constraints;
    // One row: a bordered holder with the field (and what sits beside it) over the error line.
    const auto row = [&](const std::string& rowName, const std::string& fieldName,
                         const std::string& errorName, std::weak_ptr<UITextFieldX>& fieldOut,
                         std::weak_ptr<kit::Label>& errorOut, std::weak_ptr<kit::View>* holderOut,
                         const std::string& holderName) {
        auto r = formColumn(rowName, 4);
        auto holder = formPart<kit::View>(holderName);
        holder->setBorderWidth(1);
        holder->setCornerRadius(5);
        auto field = formPart<UITextFieldX>(fieldName);
        holder->addSubview(field);
        auto error = formErrorLabel(errorName);
        r->addArrangedSubview(holder);
        r->addArrangedSubview(error);
        // Only the holder has a fixed height. The error line lies below it in the row's own
        // column, so a message moves the following rows down and leaves the field's size alone.
        constraints.push_back(holder->heightAnchor().constraintEqualToConstant(addressFieldHeight));
        constraints.push_back(field->topAnchor().constraintEqualTo(holder->topAnchor()));
        constraints.push_back(field->bottomAnchor().constraintEqualTo(holder->bottomAnchor()));
        // The row sets the field's top, bottom and trailing edges only. Its leading edge is left
        // to the caller, since the mobile and country rows have other views in front of the text.
        constraints.push_back(field->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -12));
        fieldOut = field;
        errorOut = error;
        // The zip, city and state rows pass null here because no outlet is kept for their holders.
        if (holderOut) *holderOut = holder;
        stack->addArrangedSubview(r);
        return std::make_pair(r, holder);
    };
    // Locks the field without a test, so it may be called only after row() has put the field into
    // its holder, which keeps it alive.
    const auto leading = [&](const std::shared_ptr<kit::View>& holder,
                             const std::weak_ptr<UITextFieldX>& field, double inset) {
        constraints.push_back(
            field.lock()->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), inset));
    };

    Rows rows;
    rows.column = stack;
    auto [nameRow, nameHolder] =
        row("nameRowV", "nameTF", "nameErrLbl", nameTF, nameErrLbl, &nameHolderV, "nameHolderV");
    leading(nameHolder, nameTF, 12);
    rows.name = nameRow;

    auto [mobileRow, mobileHolder] = row("mobileStackView", "mobileTF", "mobileErrLbl", mobileTF,
                                         mobileErrLbl, &mobileHolderV, "mobileHolderV");
    auto flag = formPart<kit::Label>(names.diallingFlag);
    auto code = formPart<kit::Label>("countryCodeLbl");
    auto codeButton = formPart<kit::Button>("countryCodeSelectionBtn");
    auto separator = formPart<kit::View>("separatorView");
    for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{flag, code, codeButton, separator})
        mobileHolder->addSubview(v);
    // From the left: the flag at 12, the code 4 after it and the separator 8 after the code. The
    // button covers everything from the holder's edge to the separator, so a press on the flag or
    // the code opens the picker; it is added after both labels and so lies over them. In a holder
    // 48 high the separator is 32 high, with 8 left free above and below.
    constraints.insert(constraints.end(),
                       {flag->leadingAnchor().constraintEqualTo(mobileHolder->leadingAnchor(), 12),
                        flag->centerYAnchor().constraintEqualTo(mobileHolder->centerYAnchor()),
                        code->leadingAnchor().constraintEqualTo(flag->trailingAnchor(), 4),
                        code->centerYAnchor().constraintEqualTo(mobileHolder->centerYAnchor()),
                        codeButton->leadingAnchor().constraintEqualTo(mobileHolder->leadingAnchor()),
                        codeButton->trailingAnchor().constraintEqualTo(separator->leadingAnchor()),
                        codeButton->topAnchor().constraintEqualTo(mobileHolder->topAnchor()),
                        codeButton->bottomAnchor().constraintEqualTo(mobileHolder->bottomAnchor()),
                        separator->leadingAnchor().constraintEqualTo(code->trailingAnchor(), 8),
                        separator->widthAnchor().constraintEqualToConstant(1),
                        separator->topAnchor().constraintEqualTo(mobileHolder->topAnchor(), 8),
                        separator->bottomAnchor().constraintEqualTo(mobileHolder->bottomAnchor(), -8)});
    leading(mobileHolder, mobileTF, 0);
    constraints.push_back(mobileTF.lock()->leadingAnchor().constraintEqualTo(separator->trailingAnchor(), 8));
    diallingFlagLbl = flag;
    countryCodeLbl = code;
    countryCodeSelectionBtn = codeButton;
    separatorView = separator;
    rows.mobile = mobileRow;

    // The row is added here, between mobile and address, because the column shows its rows in the
    // order in which they are added.
    if (email) {
        auto [emailRow, emailHolder] = row("emailStackView", "emailTF", "emailErrLbl", emailTF, emailErrLbl,
                                           &emailHolderV, "emailHolderV");
        leading(emailHolder, emailTF, 12);
        rows.email = emailRow;
    }
    auto [addressRow, addressHolder] =
        row("addressRowV", "addressTF", "addErrLbl", addressTF, addErrLbl, &addressHolderV, "addressHolderV");
    leading(addressHolder, addressTF, 12);
    rows.address = addressRow;
    auto [zipRow, zipHolder] =
        row("zipRowV", "zipCodeTF", "zipErrLbl", zipCodeTF, zipErrLbl, nullptr, "zipHolderV");
    leading(zipHolder, zipCodeTF, 12);
    rows.zip = zipRow;
    auto [cityRow, cityHolder] =
        row("cityRowV", "cityTF", "cityErrLbl", cityTF, cityErrLbl, nullptr, "cityHolderV");
    leading(cityHolder, cityTF, 12);
    rows.city = cityRow;
    auto [stateRow, stateHolder] =
        row("stateRowV", "stateTF", "stateErrLbl", stateTF, stateErrLbl, nullptr, "stateHolderV");
    leading(stateHolder, stateTF, 12);
    rows.state = stateRow;

    // This row does not use leading(): its text starts 6 after the country flag, which itself
    // starts at 12. The button is 40 wide at the holder's edge and the field ends 12 before that
    // edge, so the button lies over the field's last 28.
    auto [countryRow, countryHolder] = row("countryRowV", "countryTF", names.countryError, countryTF,
                                           countryErrLbl, &countryHolderV, names.countryHolder);
    auto countryFlag = formPart<kit::Label>("countryFlagLbl");
    auto pick = formPart<kit::Button>("countrySelectionBtn");
    pick->setImage(kit::Image::systemNamed("chevron.down"));
    countryHolder->addSubview(countryFlag);
    countryHolder->addSubview(pick);
    constraints.insert(constraints.end(),
                       {countryFlag->leadingAnchor().constraintEqualTo(countryHolder->leadingAnchor(), 12),
                        countryFlag->centerYAnchor().constraintEqualTo(countryHolder->centerYAnchor()),
                        countryTF.lock()->leadingAnchor().constraintEqualTo(countryFlag->trailingAnchor(), 6),
                        pick->trailingAnchor().constraintEqualTo(countryHolder->trailingAnchor()),
                        pick->centerYAnchor().constraintEqualTo(countryHolder->centerYAnchor()),
                        pick->widthAnchor().constraintEqualToConstant(40),
                        pick->heightAnchor().constraintEqualToConstant(addressFieldHeight)});
    countryFlagLbl = countryFlag;
    countrySelectionBtn = pick;
    rows.country = countryRow;

    termsView = addStepScreenFooter(*root, termAndConditionsStackV);
    // The footer's stack is an outlet that addStepScreenFooter fills. With a footer the scroll
    // view ends at its top, and without one it reaches down to the root's bottom.
    auto footer = termAndConditionsStackV.lock();
    constraints.insert(
        constraints.end(),
        {scroll->topAnchor().constraintEqualTo(root->topAnchor()),
         scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
         scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
         scroll->bottomAnchor().constraintEqualTo(footer ? footer->topAnchor() : root->bottomAnchor()),
         content->topAnchor().constraintEqualTo(scroll->topAnchor()),
         content->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
         content->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
         stack->topAnchor().constraintEqualTo(content->topAnchor(), 16),
         stack->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
         stack->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
         content->bottomAnchor().constraintEqualTo(stack->bottomAnchor(), 16)});
    // Has to follow the last addSubview call above, for the shared ancestor that each constraint
    // needs.
    kit::LayoutConstraint::activate(constraints);
    setView(root);
    return rows;
}

// Call it once, after buildRows and while a shared_ptr owns the form, since shared_from_this needs
// that owner. A second call would add the actions again and overwrite the observer tokens that the
// destructor hands back. The actions capture the form weakly because the form owns the view that
// holds the controls, and a strong capture would keep the form alive through its own buttons.
void AddressFormController::connectFields() {
    auto self = std::static_pointer_cast<AddressFormController>(shared_from_this());
    std::weak_ptr<AddressFormController> weak = self;
    for (auto kind : {FieldKind::name, FieldKind::mobileNumber, FieldKind::email, FieldKind::address,
                      FieldKind::zipCode, FieldKind::city, FieldKind::state, FieldKind::country}) {
        auto field = fieldFor(kind);
        if (!field) continue;
        field->setCustomSetup(true);
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        field->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(self));
        // The test belongs to this event because the field already holds the new text here, while
        // textFieldShouldChangeCharacters still sees the old one.
        field->addAction(kit::ControlEvent::editingChanged, [weak](kit::Control& sender) {
            if (auto s = weak.lock()) s->validateField(dynamic_cast<kit::TextField*>(&sender));
        });
    }
    if (auto b = countryCodeSelectionBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak](kit::Control& sender) {
            auto s = weak.lock();
            if (!s) return;
            // Set before the picker opens, because didSelectCountry reads it to decide which row
            // the choice goes to.
            s->isMobileCountryCodeSelection = true;
            s->showCountryPicker(sender.shared_from_this());
        });
    if (auto b = countrySelectionBtn.lock())
        b->addAction(kit::ControlEvent::touchUpInside, [weak](kit::Control& sender) {
            auto s = weak.lock();
            if (!s) return;
            s->isMobileCountryCodeSelection = false;
            s->showCountryPicker(sender.shared_from_this());
        });
    auto& center = kit::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(kit::keyboardWillShowNotification, [weak](const kit::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(kit::keyboardWillHideNotification, [weak](const kit::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });
}

// Reads only what the last test wrote. A field that has not been tested yet also has an empty
// line, so an empty line proves a valid text only after validateField has run on it.
bool AddressFormController::hasNoError(const std::weak_ptr<kit::Label>& errorLabel) const {
    auto label = errorLabel.lock();
    return !label || label->text().empty();
}

void AddressFormController::resetDiallingCode() {
    if (auto l = diallingFlagLbl.lock()) l->setText(flagEmoji("IN"));
    if (auto l = countryCodeLbl.lock()) l->setText("+91");
}

void AddressFormController::setEditable(bool editable) {
    for (auto kind : {FieldKind::name, FieldKind::mobileNumber, FieldKind::email, FieldKind::address,
                      FieldKind::zipCode, FieldKind::city, FieldKind::state}) {
        if (auto field = fieldFor(kind)) field->setUserInteractionEnabled(editable);
    }
    // The country row is switched as a whole, so that its picker button is turned on and off
    // together with its text field.
    if (auto row = countryHolderV.lock()) row->setUserInteractionEnabled(editable);
}

// Pairs the texts with the rows by position, so this list must keep the order and length of
// AddressTexts. An absent text clears its row. No field test is started from here.
void AddressFormController::showAddress(const AddressTexts& texts) {
    const std::weak_ptr<UITextFieldX> rows[] = {nameTF,  addressTF, zipCodeTF, cityTF,
                                                stateTF, countryTF, mobileTF};
    for (size_t i = 0; i < texts.size(); ++i) setFieldText(rows[i], texts[i]);
    // Comes after the loop because the flag is looked up from the country name just written into
    // countryTF.
    if (auto l = countryFlagLbl.lock())
        l->setText(flagEmojiForCountryName(fieldText(countryTF), screenValues.countryList));
}

// Remembers the field before editing starts, so that keyboardWillShow can pass it on when the
// keyboard comes up.
bool AddressFormController::textFieldShouldBeginEditing(kit::TextField& field) {
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

bool AddressFormController::textFieldShouldReturn(kit::TextField& field) {
    field.resignFirstResponder();
    return true;
}

// Judges the text as it would be after the edit, since the field still holds the old one. An edit
// that textAfterEdit cannot apply is refused, and a field outside the form is left free. A zip
// edit is accepted whatever its length: with "11000" in the field, typing 1 gives "110001" and
// starts a lookup, while a shorter text starts none. The other kinds are held to fitsTypingLimit.
bool AddressFormController::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange range,
                                                            const std::string& replacement) {
    const auto wouldBe = textAfterEdit(field.text(), range, replacement);
    if (!wouldBe) return false;
    const auto kind = kindOf(&field);
    if (!kind) return true;
    if (*kind == FieldKind::zipCode) {
        // Only six ASCII digits are worth asking about; digits typed with spaces are sent without them.
        if (auto zip = zipLookupText(*wouldBe)) {
            std::weak_ptr<AddressFormController> weak =
                std::static_pointer_cast<AddressFormController>(shared_from_this());
            // The result of lookUpZip is not used, so typing goes on even when the owner is gone
            // and no lookup starts.
            lookUpZip(*zip, [weak](bool success, const std::optional<ZipCodeDetails>& details) {
                if (auto s = weak.lock()) s->applyZipDetails(success, details);
            });
        }
        return true;
    }
    return fitsTypingLimit(*kind, *wouldBe);
}

// Adds the country flag label, which belongs to this form and not to AddressFields.
void AddressFormController::applyZipDetails(bool success, const std::optional<ZipCodeDetails>& details) {
    fillFromZipDetails(success, details, countryFlagLbl);
}

void AddressFormController::showCountryPicker(const std::shared_ptr<kit::View>& from) {
    auto self = std::static_pointer_cast<AddressFormController>(shared_from_this());
    countryListVC = presentCountryPicker(*this, from, std::static_pointer_cast<CountryListDelegate>(self));
}

// Writes the choice to the row that opened the picker, then closes the picker. For the dialling
// code, an ISD code of "91" is shown as "+91", and the mobile number itself is not touched. A
// country without an alpha-2 code clears the flag, so the previous country's flag does not stay
// beside the new choice.
void AddressFormController::didSelectCountry(const Country& country) {
    if (isMobileCountryCodeSelection) {
        if (auto l = countryCodeLbl.lock()) l->setText("+" + country.countryIsdCode.value_or(""));
        if (auto l = diallingFlagLbl.lock())
            l->setText(country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : "");
    } else {
        if (auto l = countryFlagLbl.lock())
            l->setText(country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : "");
        setFieldText(countryTF, country.countryName);
        // The name was set by code and not typed, so the test is run here to bring the error line
        // up to date.
        if (auto f = countryTF.lock()) validateField(f.get());
    }
    if (countryListVC) {
        // Moved out first, so countryListVC is already empty while dismiss runs, and the local
        // pointer keeps the picker alive until that call returns.
        auto picker = std::move(countryListVC);
        countryListVC.reset();
        picker->dismiss(true);
    }
}

// Passes on both fallback bar heights, 110 without a bottom view and 60 without an owner, as
// commonDelegate is weak and may be gone. viewIfLoaded keeps a notification from loading the view
// merely to measure it.
void AddressFormController::keyboardWillShow(const kit::Notification& notification) {
    insetForKeyboard(
        notification,
        {.barWithoutBottomView = formDefaultBottomBarHeight, .barWithoutOwner = formNoOwnerBottomBarHeight},
        commonDelegate, scrollView, viewIfLoaded(), activeTextField);
}

void AddressFormController::keyboardWillHide() { resetKeyboardInsets(scrollView); }

}  // namespace korvanta
