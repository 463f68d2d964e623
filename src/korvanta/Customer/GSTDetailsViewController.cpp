/*
 * Builds a form of four text fields in code, checks their texts and tells the checkout whether it
 * may proceed. loadView creates the views and records them in weak members; viewDidLoad then
 * attaches the delegates, placeholders and keyboard observers. When editing of a field ends, its
 * check shows or hides the error label below it, and the pay button is worked out afresh from the
 * texts and those labels. The labels' hidden flags are thus the form's memory of the last check,
 * shared by the checking methods and the button. The keyboard handlers adjust the scroll view
 * around the field being edited.
 */
#include "korvanta/Customer/GSTDetailsViewController.h"

#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Customer/FieldRules.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"

namespace korvanta {

namespace {

// The bottom bar's height when the checkout screen has none, and without a checkout screen.
constexpr double gstDefaultBottomBarHeight = 110;
constexpr double gstNoOwnerBottomBarHeight = 134;

// The autoresizing mask is switched off because these parts are placed by the constraints that
// loadView activates; constraints made from the mask would compete with them.
template <class T>
std::shared_ptr<T> gstPart(const std::string& identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace

// The tokens come from viewDidLoad. The handlers hold the screen weakly, so they do not keep this
// destructor from running.
GSTDetailsViewController::~GSTDetailsViewController() {
    auto& center = kit::NotificationCenter::defaultCenter();
    center.removeObserver(keyboardShow_);
    center.removeObserver(keyboardHide_);
    removeSecuredByFooter(termsView);
}

// Constraints are collected while the tree is built and activated together near the end, once the
// views they tie together share one root. The local shared pointers keep the parts alive until
// their parents hold them; the members are weak and own nothing.
void GSTDetailsViewController::loadView() {
    // White like every step's view: the form covers the address step it is shown over.
    auto root = makeStepScreenView();
    auto scroll = gstPart<kit::ScrollView>("scrollView");
    auto content = gstPart<kit::View>("contentView");
    auto column = gstPart<kit::StackView>("gstFieldsStackV");
    column->setAxis(kit::LayoutAxis::vertical);
    column->setSpacing(12);
    root->addSubview(scroll);
    scroll->addSubview(content);
    content->addSubview(column);
    scrollView = scroll;
    contentView = content;

    std::vector<std::shared_ptr<kit::LayoutConstraint>> constraints;
    // One table row describes a box, its field and its error line. The last three entries point at
    // this screen's members, so the loop can fill the outlets the later methods use.
    struct Row {
        const char* frame;
        const char* field;
        const char* error;
        const char* message;
        std::weak_ptr<kit::View>* frameOut;
        std::weak_ptr<UITextFieldX>* fieldOut;
        std::weak_ptr<kit::Label>* errorOut;
    };
    const Row rows[] = {
        {"gstNumberV", "gstNumberTF", "gstNumberErrLbl", "Please enter a valid GSTIN", &gstNumberV,
         &gstNumberTF, &gstNumberErrLbl},
        {"legalEntityV", "legalEntityNameTF", "legalEntityErrLbl", "Please enter a valid legal entity name",
         &legalEntityV, &legalEntityNameTF, &legalEntityErrLbl},
        {"businessAddrV", "businessAddressTF", "businessAddErrLbl", "Please enter a valid business address",
         &businessAddrV, &businessAddressTF, &businessAddErrLbl},
        {"emailIdV", "emailIDTF", "emailIdErrLbl", "Please enter a valid email address", &emailIdV,
         &emailIDTF, &emailIdErrLbl},
    };
    for (const auto& r : rows) {
        auto holder = gstPart<kit::View>(r.frame);
        holder->setBorderWidth(1);
        holder->setCornerRadius(5);
        auto field = gstPart<UITextFieldX>(r.field);
        holder->addSubview(field);
        auto error = gstPart<kit::Label>(r.error);
        error->setText(r.message);
        error->setTextColor(kit::Color::red());
        error->setFont(openSansFont(AppFontWeight::regular, 12));
        // A hidden error line means that no fault has been found, so the form starts without
        // complaints even though its fields are empty.
        error->setHidden(true);
        column->addArrangedSubview(holder);
        column->addArrangedSubview(error);
        // The trailing offset is negative because it runs inwards from the box's right edge: a box
        // 300 wide leaves 300 - 12 - 12 = 276 for the field.
        constraints.insert(constraints.end(),
                           {holder->heightAnchor().constraintEqualToConstant(48),
                            field->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 12),
                            field->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -12),
                            field->topAnchor().constraintEqualTo(holder->topAnchor()),
                            field->bottomAnchor().constraintEqualTo(holder->bottomAnchor())});
        *r.frameOut = holder;
        *r.fieldOut = field;
        *r.errorOut = error;
    }
    // The footer has to exist before the constraints below, since the scroll view ends at its top.
    // Without a footer stack the scroll view reaches the root's bottom.
    termsView = addStepScreenFooter(*root, termAndConditionsStackV);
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
         column->topAnchor().constraintEqualTo(content->topAnchor(), 16),
         column->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
         column->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
         content->bottomAnchor().constraintEqualTo(column->bottomAnchor(), 16)});
    // The content takes its width from the scroll view and its height from the column: a column
    // 300 high gives 16 + 300 + 16 = 332.
    kit::LayoutConstraint::activate(constraints);
    setView(root);
}

void GSTDetailsViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    // shared_from_this needs the screen to be held by a shared pointer already when its view
    // loads.
    auto self = std::static_pointer_cast<GSTDetailsViewController>(shared_from_this());
    const std::pair<std::weak_ptr<UITextFieldX>, const char*> fields[] = {
        {gstNumberTF, "GST_NUMBER"},
        {legalEntityNameTF, "LEGAL_ENTITY_NAME"},
        {businessAddressTF, "BUSINESS_ADDRESS"},
        {emailIDTF, "EMAIL_ID"}};
    for (const auto& [weakField, key] : fields) {
        auto field = weakField.lock();
        if (!field) continue;
        field->setCustomSetup(true);
        field->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
        field->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(self));
        field->setPlaceholder(localized(key));
    }
    if (auto f = emailIDTF.lock()) f->setKeyboardType(kit::KeyboardType::emailAddress);
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    for (const auto& frame : {gstNumberV, legalEntityV, businessAddrV, emailIdV})
        if (auto v = frame.lock()) v->setBorderColor(paletteBorderColor());

    // The observer handlers capture a weak pointer; a strong one would let the notification centre
    // keep the screen alive, and the destructor that removes them would not run.
    std::weak_ptr<GSTDetailsViewController> weak = self;
    auto& center = kit::NotificationCenter::defaultCenter();
    keyboardShow_ = center.addObserver(kit::keyboardWillShowNotification, [weak](const kit::Notification& n) {
        if (auto s = weak.lock()) s->keyboardWillShow(n);
    });
    keyboardHide_ = center.addObserver(kit::keyboardWillHideNotification, [weak](const kit::Notification&) {
        if (auto s = weak.lock()) s->keyboardWillHide();
    });
}

GSTDetailsViewController::GSTDetails GSTDetailsViewController::gstDetails() const {
    const auto text = [](const std::weak_ptr<UITextFieldX>& field) {
        auto f = field.lock();
        return f ? f->text() : std::string();
    };
    // The values follow the member order of GSTDetails. All four are strings, so a swapped pair
    // would still compile.
    return {text(gstNumberTF), text(legalEntityNameTF), text(businessAddressTF), text(emailIDTF)};
}

namespace {
using GSTFormRow = std::tuple<std::weak_ptr<UITextFieldX>, std::weak_ptr<kit::Label>, FieldKind>;
}  // namespace

// Finds the row by comparing object addresses, not identifiers. A null or foreign field changes no
// error line, yet the pay button is still updated.
void GSTDetailsViewController::validateField(const kit::TextField* field) {
    const GSTFormRow rows[] = {
        {gstNumberTF, gstNumberErrLbl, FieldKind::gstNumber},
        {legalEntityNameTF, legalEntityErrLbl, FieldKind::legalEntityName},
        {businessAddressTF, businessAddErrLbl, FieldKind::address},
        {emailIDTF, emailIdErrLbl, FieldKind::email},
    };
    for (const auto& [weakField, weakLabel, kind] : rows) {
        auto f = weakField.lock();
        // The null test comes first because a released outlet also locks to null and would
        // otherwise match a null argument.
        if (!field || f.get() != field) continue;
        if (auto label = weakLabel.lock()) label->setHidden(isValidField(kind, field->text()));
        break;
    }
    updatePayButton();
}

bool GSTDetailsViewController::validateAllFields() {
    // A field edited and PROCEED tapped at once has not been checked yet: check all four again.
    const GSTFormRow rows[] = {
        {gstNumberTF, gstNumberErrLbl, FieldKind::gstNumber},
        {legalEntityNameTF, legalEntityErrLbl, FieldKind::legalEntityName},
        {businessAddressTF, businessAddErrLbl, FieldKind::address},
        {emailIDTF, emailIdErrLbl, FieldKind::email},
    };
    bool allValid = true;
    for (const auto& [weakField, weakLabel, kind] : rows) {
        auto f = weakField.lock();
        // A field that no longer exists counts as invalid. The loop does not stop at the first
        // fault, so all the error lines get refreshed: with a bad GSTIN and three good values, one
        // line shows and the result is false.
        const bool valid = f && isValidField(kind, f->text());
        if (auto label = weakLabel.lock()) label->setHidden(valid);
        allValid = allValid && valid;
    }
    updatePayButton();
    return allValid;
}

// Starts from enabled and lets any failed condition turn it off. Validity is read from the error
// labels, not checked again, so callers must set those labels first.
void GSTDetailsViewController::updatePayButton() {
    auto owner = commonDelegate.lock();
    if (!owner) return;
    bool enabled = true;
    for (const auto& field : {gstNumberTF, legalEntityNameTF, businessAddressTF, emailIDTF}) {
        auto f = field.lock();
        // Trimming makes a text of blanks count as empty, even where its error line is still
        // hidden because the field was not checked yet.
        if (!f || kit::trimmed(f->text()).empty()) enabled = false;
    }
    for (const auto& label : {gstNumberErrLbl, legalEntityErrLbl, businessAddErrLbl, emailIdErrLbl}) {
        auto l = label.lock();
        // A missing label does not block the button, whereas a missing field does.
        if (l && !l->isHidden()) enabled = false;
    }
    owner->setPayButtonEnabled(enabled);
}

bool GSTDetailsViewController::textFieldShouldBeginEditing(kit::TextField& field) {
    // Remembered before the keyboard appears, so that keyboardWillShow can pass on the field being
    // edited. It stays set after editing ends, until another field takes its place.
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

void GSTDetailsViewController::textFieldDidEndEditing(kit::TextField& field) { validateField(&field); }

void GSTDetailsViewController::keyboardWillShow(const kit::Notification& notification) {
    // Both fallback heights are handed over with the weak owner: 110 for a checkout screen without
    // a bottom bar, 134 for no checkout screen. viewIfLoaded keeps a notification from loading the
    // view.
    insetForKeyboard(
        notification,
        {.barWithoutBottomView = gstDefaultBottomBarHeight, .barWithoutOwner = gstNoOwnerBottomBarHeight},
        commonDelegate, scrollView, viewIfLoaded(), activeTextField);
}

void GSTDetailsViewController::keyboardWillHide() { resetKeyboardInsets(scrollView); }

}  // namespace korvanta
