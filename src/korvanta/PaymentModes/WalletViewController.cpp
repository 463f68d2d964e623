// WalletViewController: the wallet and pay-later lists and their rows.
#include "korvanta/PaymentModes/WalletViewController.h"

#include <algorithm>
#include <cstdio>

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CardRules.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/TableRows.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

constexpr double footerHeight = 35;
// This size feeds both the logo's constraints and the column's offsets, so changing it moves the
// fields too: their top is 10 + 40 + 8 = 58 and their left edge 16 + 40 + 12 = 68.
constexpr double logoSize = 40;
// Below the column of fields: 10 points when it shows something, else what brings an empty row to 60.
constexpr double shownColumnGap = 10;
// With nothing in the column a row is 58 + 0 + 2 = 60 points tall; with a column 40 points tall it
// is 58 + 40 + 10 = 108.
constexpr double emptyColumnGap = 2;

// A missing status counts as not down. Case is ignored, so "down" and "Down" both match, but the
// whole text has to be equal: "DOWN " with a trailing space does not.
bool isDown(const std::optional<std::string>& status) {
    return kit::uppercased(status.value_or("")) == "DOWN";
}

// Creates a view that is placed by explicit constraints. Turning the autoresizing mask off keeps
// constraints derived from the frame from conflicting with those, and the view joins its parent
// here because constraints between two views need a common ancestor when they are activated.
template <class T>
std::shared_ptr<T> part(kit::View& parent, const char* identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    parent.addSubview(view);
    return view;
}

}  // namespace

// ---- The row ----

WalletTableViewCell::WalletTableViewCell() { setReuseIdentifier(reuseIdentifierName); }

// Runs on the first configure() and returns at once on later ones, so a reused row keeps its views
// and constraints. Anything that differs between providers therefore has to be set in configure(),
// not here.
void WalletTableViewCell::buildViews() {
    if (built_) return;
    built_ = true;
    auto& content = *contentView();
    auto logoHolder = part<kit::View>(content, "walletImageHolderView");
    // The constraints below fix the same size, but configure() reads this frame's width to round
    // the corners, possibly before any layout pass has run. Without the frame that width could
    // still be 0.
    logoHolder->setFrame({0, 0, logoSize, logoSize});
    logoHolder->setBorderWidth(1);
    auto logo = part<kit::ImageView>(*logoHolder, "walletImageV");
    logo->setContentMode(kit::ContentMode::scaleAspectFit);
    auto initialsLabel = part<kit::Label>(*logoHolder, "walletImageLbl");
    initialsLabel->setTextAlignment(kit::TextAlignment::center);
    auto name = part<kit::Label>(content, "walletNameLbl");
    // The fields and the message stand in a column under the name; hidden ones take no room.
    auto column = part<kit::StackView>(content, "stackView");
    column->setAxis(kit::LayoutAxis::vertical);
    column->setSpacing(8);
    // Arranged views are positioned by the stack, so the two holders get only a height constraint
    // below, and the message label takes its height from its text.
    auto cardHolder = std::make_shared<kit::View>();
    cardHolder->setIdentifier("cardNumberHolderView");
    column->addArrangedSubview(cardHolder);
    cardHolder->setBorderWidth(1);
    cardHolder->setCornerRadius(5);
    auto cardIcon = part<kit::ImageView>(*cardHolder, "cardImageView");
    cardIcon->setContentMode(kit::ContentMode::scaleAspectFit);
    auto cardField = part<UITextFieldX>(*cardHolder, "cardNumberTF");
    cardField->setKeyboardType(kit::KeyboardType::numberPad);
    auto mobileHolder = std::make_shared<kit::View>();
    mobileHolder->setIdentifier("mobileHolderView");
    column->addArrangedSubview(mobileHolder);
    mobileHolder->setBorderWidth(1);
    mobileHolder->setCornerRadius(5);
    auto mobileField = part<UITextFieldX>(*mobileHolder, "mobileNumberTF");
    mobileField->setKeyboardType(kit::KeyboardType::phonePad);
    auto error = std::make_shared<kit::Label>();
    error->setIdentifier("errorLbl");
    column->addArrangedSubview(error);
    // Zero means no line limit, so a long status message wraps and the row grows with it.
    error->setNumberOfLines(0);
    for (const auto& field : {cardField, mobileField}) field->setCustomSetup(true);

    // Kept in a variable of its own because fitToShownParts() changes its constant later. The
    // constant is negative because the column ends above the bottom of the content view.
    auto bottom = column->bottomAnchor().constraintEqualTo(content.bottomAnchor(), -emptyColumnGap);
    kit::LayoutConstraint::activate({
        logoHolder->topAnchor().constraintEqualTo(content.topAnchor(), 10),
        logoHolder->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16),
        logoHolder->widthAnchor().constraintEqualToConstant(logoSize),
        logoHolder->heightAnchor().constraintEqualToConstant(logoSize),
        logo->centerXAnchor().constraintEqualTo(logoHolder->centerXAnchor()),
        logo->centerYAnchor().constraintEqualTo(logoHolder->centerYAnchor()),
        logo->widthAnchor().constraintEqualToConstant(28),
        logo->heightAnchor().constraintEqualToConstant(28),
        initialsLabel->centerXAnchor().constraintEqualTo(logoHolder->centerXAnchor()),
        initialsLabel->centerYAnchor().constraintEqualTo(logoHolder->centerYAnchor()),
        name->leadingAnchor().constraintEqualTo(logoHolder->trailingAnchor(), 12),
        name->centerYAnchor().constraintEqualTo(logoHolder->centerYAnchor()),
        name->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        // Under the logo, 8 points below it.
        column->topAnchor().constraintEqualTo(content.topAnchor(), 10 + logoSize + 8),
        column->leadingAnchor().constraintEqualTo(content.leadingAnchor(), 16 + logoSize + 12),
        column->trailingAnchor().constraintEqualTo(content.trailingAnchor(), -16),
        bottom,
        cardHolder->heightAnchor().constraintEqualToConstant(40),
        cardIcon->leadingAnchor().constraintEqualTo(cardHolder->leadingAnchor(), 8),
        cardIcon->centerYAnchor().constraintEqualTo(cardHolder->centerYAnchor()),
        cardIcon->widthAnchor().constraintEqualToConstant(30),
        cardIcon->heightAnchor().constraintEqualToConstant(20),
        cardField->leadingAnchor().constraintEqualTo(cardIcon->trailingAnchor(), 8),
        cardField->trailingAnchor().constraintEqualTo(cardHolder->trailingAnchor(), -8),
        cardField->topAnchor().constraintEqualTo(cardHolder->topAnchor()),
        cardField->bottomAnchor().constraintEqualTo(cardHolder->bottomAnchor()),
        mobileHolder->heightAnchor().constraintEqualToConstant(40),
        mobileField->leadingAnchor().constraintEqualTo(mobileHolder->leadingAnchor(), 8),
        mobileField->trailingAnchor().constraintEqualTo(mobileHolder->trailingAnchor(), -8),
        mobileField->topAnchor().constraintEqualTo(mobileHolder->topAnchor()),
        mobileField->bottomAnchor().constraintEqualTo(mobileHolder->bottomAnchor()),
    });

    // The members are weak, so once these locals go out of scope it is the view tree that keeps
    // the parts alive. Taking a part out of the tree would leave its member empty, which is why
    // users of these members lock and check them first.
    walletImageHolderView = logoHolder;
    walletImageV = logo;
    walletImageLbl = initialsLabel;
    walletNameLbl = name;
    cardNumberHolderView = cardHolder;
    cardImageView = cardIcon;
    cardNumberTF = cardField;
    mobileHolderView = mobileHolder;
    mobileNumberTF = mobileField;
    errorLbl = error;
    stackViewBottomConstraint = bottom;
}

// Puts the row into its chosen or unchosen look. The common styling comes first, then the chosen
// branch shows the fields and returns early, while the other branch hides and empties them. It
// does not write the remembered numbers or the status message; cellForRowAt() does that
// afterwards.
void WalletTableViewCell::configure(const std::string& name, bool isSelected, bool showsMobileNumber,
                                    bool isPayLater) {
    buildViews();
    const kit::Color border = paletteBorderColor();
    const kit::Color text = paletteTextColor();
    const kit::Color appColor = ThemeManager::shared().appColor();
    auto cardHolder = cardNumberHolderView.lock();
    auto mobileHolder = mobileHolderView.lock();
    auto cardField = cardNumberTF.lock();
    auto mobileField = mobileNumberTF.lock();
    auto logoHolder = walletImageHolderView.lock();
    auto logo = walletImageV.lock();
    auto initialsLabel = walletImageLbl.lock();
    auto nameLabel = walletNameLbl.lock();
    auto error = errorLbl.lock();
    // This needs the cell to be owned by a shared_ptr already; otherwise shared_from_this()
    // throws. For that reason configure() cannot be called from the constructor.
    auto self = std::static_pointer_cast<WalletTableViewCell>(shared_from_this());

    for (const auto& holder : {cardHolder, mobileHolder})
        if (holder) holder->setBorderColor(border);
    for (const auto& field : {cardField, mobileField}) {
        if (!field) continue;
        field->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(self));
        field->setTextColor(text);
    }
    // Only the card field's typing is checked.
    if (cardField) cardField->setDelegate(std::static_pointer_cast<kit::TextFieldDelegate>(self));
    if (error) {
        error->setTextColor(colorWithHex("#FF0000").value_or(kit::Color::red()));
        error->setFont(openSansFont(AppFontWeight::regular, 12));
    }
    // Half the width turns the square holder into a circle: 40 / 2 = 20.
    if (logoHolder) logoHolder->setCornerRadius(logoHolder->frame().width() / 2);
    if (auto icon = cardImageView.lock())
        icon->setImage(KRVUtilities::image("bank-card", std::nullopt, kit::RenderingMode::alwaysOriginal));
    if (isPayLater && mobileField) mobileField->setPlaceholder(localized("ENTER_MOBILE_NUMBER"));
    if (nameLabel) {
        nameLabel->setFont(openSansFont(AppFontWeight::semibold, 14));
        nameLabel->setText(name);
    }
    if (initialsLabel) {
        initialsLabel->setFont(openSansFont(AppFontWeight::semibold, 14));
        initialsLabel->setTextColor(text);
    }
    // The picture is looked up by the name passed in, which the list fills with the display name.
    // Changing a provider's display name can therefore change whether its logo is found.
    const auto picture = KRVUtilities::existingImage(name, kit::RenderingMode::alwaysOriginal);
    if (logo) {
        logo->setImage(picture);
        logo->setHidden(!picture);
    }
    // Text and visibility are set in both cases, so a reused row never shows the initials of its
    // previous provider beside a new logo.
    if (initialsLabel) {
        initialsLabel->setText(picture ? "" : kit::uppercased(initials(name)));
        initialsLabel->setHidden(picture.has_value());
    }

    // The chosen row keeps what its fields hold. Each field has its own condition: the mobile
    // number follows showsMobileNumber, the card number follows isPayLater.
    if (isSelected) {
        if (nameLabel) nameLabel->setTextColor(appColor);
        if (mobileHolder) mobileHolder->setHidden(!showsMobileNumber);
        if (cardHolder) cardHolder->setHidden(!isPayLater);
        if (logoHolder) logoHolder->setBorderColor(appColor);
        if (cardHolder && cardField) {
            const std::string typed = cardField->text();
            // One digit is too little to judge, so the red or green border starts at the second;
            // below that the neutral colour is set again.
            if (typed.size() >= 2)
                cardHolder->setBorderColor(QuivoLuhn::passesLuhn(typed) ? kit::Color::green()
                                                                        : kit::Color::red());
            else
                cardHolder->setBorderColor(border);
        }
        // Measured last, because the column's height depends on which holders were just hidden or
        // shown.
        fitToShownParts();
        return;
    }
    // A reused row forgets what was typed in it for another provider.
    if (nameLabel) nameLabel->setTextColor(text);
    for (const auto& holder : {cardHolder, mobileHolder})
        if (holder) holder->setHidden(true);
    if (logoHolder) logoHolder->setBorderColor(border);
    // These are only the cell's copies. The numbers of the chosen provider live in the list's
    // selectedWalletCell() and are not touched by clearing a row.
    mobileNumber.clear();
    cardNumber.clear();
    for (const auto& field : {cardField, mobileField})
        if (field) field->setText("");
    if (error) error->setText("");
    fitToShownParts();
}

// Finds the column as the message label's superview, since the cell keeps no pointer to it, and
// measures it to pick the gap. Call it again after any change to the message or to a holder's
// visibility. Before buildViews() has run the pointers are empty and it does nothing.
void WalletTableViewCell::fitToShownParts() {
    auto bottom = stackViewBottomConstraint.lock();
    auto error = errorLbl.lock();
    if (!bottom || !error) return;
    auto column = std::dynamic_pointer_cast<kit::StackView>(error->superview());
    const bool showsSome = column && column->fittingSize().height > 0;
    bottom->setConstant(-(showsSome ? shownColumnGap : emptyColumnGap));
}

// Tells the two fields apart by address and ignores any other field. The number is stored in the
// cell before the list is called, because the list reads it from the cell it is handed. Until Done
// is pressed, typed text is in the field only and the list does not know it.
void WalletTableViewCell::textFieldDidSelectDoneButton(UITextFieldX& field) {
    auto list = delegate.lock();
    if (&field == mobileNumberTF.lock().get()) {
        mobileNumber = field.text();
        if (list) list->didEnterMobileNumber(*this);
    } else if (&field == cardNumberTF.lock().get()) {
        cardNumber = field.text();
        if (list) list->didEnterCardNumber(*this);
    }
}

// Decides whether an edit of the card field may go ahead; returning true lets it through. The
// field still holds the old text at this point, so the method first works out the text the edit
// would give in `typed` and bases the icon, the border and the length limit on that.
bool WalletTableViewCell::textFieldShouldChangeCharacters(kit::TextField& field, kit::TextRange,
                                                          const std::string& replacement) {
    if (&field != cardNumberTF.lock().get()) return true;
    // Digits only: a letter, a separator or a digit of another script never enters the number.
    if (replacement.find_first_not_of("0123456789") != std::string::npos) return false;
    auto holder = cardNumberHolderView.lock();
    auto icon = cardImageView.lock();
    const std::string current = field.text();
    std::string typed;
    // An empty replacement is a deletion. When at most one digit was there the field ends up
    // empty, so the generic card icon and the neutral border come back and no brand is looked up.
    if (replacement.empty()) {
        if (current.size() <= 1) {
            if (icon)
                icon->setImage(
                    KRVUtilities::image("bank-card", std::nullopt, kit::RenderingMode::alwaysOriginal));
            if (holder) holder->setBorderColor(paletteBorderColor());
            return true;
        }
        // Edits are taken to happen at the end of the number.
        typed = current.substr(0, current.size() - 1);
    } else {
        // A paste arrives as one replacement, so the whole resulting length is judged: 12 digits
        // plus a pasted 6 count as 18.
        typed = current + replacement;
    }
    const auto length = static_cast<int>(typed.size());
    // Below seven digits no brand is looked up; the icon, the border and the limit stay as they
    // are and only the length is checked.
    if (length < 7) return length <= cardNumberLength;

    // Two separate judgements of the same digits: the prefix state picks the icon and the length
    // limit, while the full state tells whether the digits already make up an identified card
    // number.
    CardState prefixState = QuivoLuhn::cardStateForPrefix(typed);
    const CardState fullState = QuivoLuhn::cardStateForFullNumber(typed);
    // A complete number seen earlier settles which of several candidate brands this one is.
    if (prefixState.kind() == CardState::Kind::indeterminate && lastMatchedCardType()) {
        // The earlier brand is accepted only if it is among the candidates, so it can narrow the
        // choice but never contradict the typed prefix. `candidates` may refer into prefixState,
        // so do not read it after the assignment below.
        const auto& candidates = prefixState.candidates();
        if (std::find(candidates.begin(), candidates.end(), *lastMatchedCardType()) != candidates.end())
            prefixState = CardState::identified(*lastMatchedCardType());
    }
    if (icon) icon->setImage(korvanta::display(prefixState).icon);
    // While the number is not identified, the limit becomes the longest length of the suggested
    // brand, or of Visa when the prefix names no single brand. A brand with lengths 13 and 16
    // would give 16. This relies on each brand listing at least one length, since the result of
    // max_element is dereferenced unchecked. Once the number is identified, the limit stays as it
    // was.
    if (fullState.kind() != CardState::Kind::identified) {
        const CardType brand = prefixState.identifiedType().value_or(CardType::visa);
        const auto& lengths = prefixesAndLengths(brand).lengths;
        cardNumberLength = *std::max_element(lengths.begin(), lengths.end());
    }
    if (holder)
        holder->setBorderColor(QuivoLuhn::passesLuhn(typed) ? kit::Color::green() : kit::Color::red());
    // Compared after the limit has been refreshed, so the brand of the new text counts, not that
    // of the old one. With a limit of 16, the sixteenth digit is accepted and a seventeenth
    // refused.
    return length <= cardNumberLength;
}

// ---- The list ----

WalletViewController::~WalletViewController() { removeSecuredByFooter(termsView); }

// Builds the screen in code: the table at the top, the footer stack from the shared helper, and
// the weak members that the later methods lock. viewDidLoad() depends on those members being
// filled here.
void WalletViewController::loadView() {
    auto root = makeStepScreenView();
    auto table = part<kit::TableView>(*root, "walletTableView");
    std::weak_ptr<kit::LayoutConstraint> footerHeight;
    // The helper fills in both the stack member and `footerHeight`, a local that hides the
    // constant of the same name in this method. It is saved in termAndConHeightConstraint below
    // for addSecuredByFooter() to use.
    auto footer = addFooterStack(*root, termAndConditionsStackV, footerHeight);
    // The table starts with no height; viewWillLayoutSubviews() has it fitted to the rows later.
    auto height = table->heightAnchor().constraintEqualToConstant(0);
    kit::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(root->topAnchor()),
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        height,
    });
    // Rows take their height from their own constraints. That is why the cell ties its column to
    // both the top and the bottom of its content view, and why changing the gap in
    // fitToShownParts() resizes the row.
    table->setRowHeight(kit::TableView::automaticDimension);
    // Has to happen before the first row is drawn, under the same identifier that cellForRowAt()
    // dequeues with.
    table->registerCellClass<WalletTableViewCell>(WalletTableViewCell::reuseIdentifierName);
    auto self = std::static_pointer_cast<WalletViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    walletTableView = table;
    tableViewHeightConstraint = height;
    termAndConHeightConstraint = footerHeight;
    (void)footer;
    setView(root);
}

void WalletViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    if (auto table = walletTableView.lock()) table->setSeparatorColor(paletteBorderColor());
    addSecuredByFooter();
}

// Does nothing when the stack is absent, and termsView then stays empty. Otherwise the returned
// view is kept so that the destructor can hand it back for removal.
void WalletViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    auto height = termAndConHeightConstraint.lock();
    // The namespace is needed: inside the class the plain name finds this member, which takes no
    // arguments, and hides the free function.
    termsView = korvanta::addSecuredByFooter(*stack, height);
    if (height) height->setConstant(footerHeight);
}

void WalletViewController::viewWillLayoutSubviews() {
    fitTableHeightAfterLayout(walletTableView, tableViewHeightConstraint, 50);
}

// Created on first use and returned by reference, so callers change the stored state directly. It
// belongs to the list and not to a cell, because cells are reused and would lose it.
WalletViewController::SelectedWalletCell& WalletViewController::selectedWalletCell() {
    // Every member spelled out: clang cannot default-construct a nested type whose members have
    // initialisers through std::optional.
    if (!selectedWalletCell_) selectedWalletCell_ = SelectedWalletCell{"", "", "", "", ""};
    return *selectedWalletCell_;
}

void WalletViewController::setPayButtonEnabled(bool enabled) {
    if (auto common = commonDelegate.lock()) common->setPayButtonEnabled(enabled);
}

// The single path for choosing a provider. The new state is recorded before the table reloads,
// since the rows read it while being drawn, and pricing comes last. Choosing the row that is
// already chosen takes the same path, so it drops the numbers typed there and asks for the price
// again.
void WalletViewController::selectOption(const std::optional<CardNameObjectPOJO>& option) {
    if (!option) return;
    selectedWalletName = option->card_name.value_or("");
    // Replacing the whole record, not single members, keeps a number typed for one provider from
    // being carried over to the next.
    selectedWalletCell() = SelectedWalletCell{selectedWalletName, "", "", option->account_status.value_or(""),
                                              option->card_status_message.value_or("")};
    // Switched off before pricing starts, so a button enabled for the previous provider does not
    // stay active for the new one.
    setPayButtonEnabled(false);
    auto owner = delegate.lock();
    if (owner)
        owner->setPayButtonTitle(isPayLater ? PayButtonTitleKind::proceedToPay : PayButtonTitleKind::payNow);
    if (auto table = walletTableView.lock()) table->reloadData();
    // A provider that is down keeps its message on the row and is never priced.
    if (isDown(option->account_status)) return;
    if (owner) owner->getChargeForWallet(option);
}

// Only the length of the mobile number is tested, not its characters: nine fail, ten pass. The
// wallet list stops there; the pay-later list also needs a card number, and a missing one counts
// as incomplete.
bool WalletViewController::isSelectedRowComplete() {
    const auto& chosen = selectedWalletCell();
    if (!chosen.mobileNum || chosen.mobileNum->size() <= 9) return false;
    if (!isPayLater) return true;
    return chosen.cardNum && QuivoLuhn::passesLuhn(*chosen.cardNum);
}

// Matches on card_name, not on the display name, and skips entries without one. If two entries
// share a name the first wins. The result is a copy, so changing it leaves the list as it is.
std::optional<CardNameObjectPOJO> WalletViewController::selectedOption() {
    for (const auto& option : cardOptionsArray)
        if (option.card_name && *option.card_name == selectedWalletName) return option;
    return std::nullopt;
}

int WalletViewController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(cardOptionsArray.size());
}

std::shared_ptr<kit::TableViewCell> WalletViewController::cellForRowAt(kit::TableView& table,
                                                                       kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<WalletTableViewCell>(WalletTableViewCell::reuseIdentifierName);
    // A negative row turns into a very large number in this cast, so the one comparison below
    // catches indexes at both ends.
    const auto row = static_cast<size_t>(indexPath.row);
    if (!cell || row >= cardOptionsArray.size()) {
        std::fprintf(stderr, "Unexpected Wallet Table View Cell\n");
        return nullptr;
    }
    const auto& option = cardOptionsArray[row];
    // card_name identifies the provider, while card_display_name is only what the row shows and
    // what its logo is found by.
    const std::string name = option.card_name.value_or("");
    cell->delegate = std::static_pointer_cast<WalletViewController>(shared_from_this());
    // No list asks for the mobile number, so a pay-later row is never complete: pay later shows but
    // cannot pay.
    cell->configure(option.card_display_name.value_or(""), name == selectedWalletName, false, isPayLater);
    // This has to follow configure(), which empties the fields of rows that are not chosen and
    // leaves the remembered numbers to be written here.
    const auto& chosen = selectedWalletCell();
    if (chosen.walletName && *chosen.walletName == name) {
        // Typed numbers survive a reload of the chosen row.
        if (auto field = cell->mobileNumberTF.lock()) field->setText(chosen.mobileNum.value_or(""));
        if (auto field = cell->cardNumberTF.lock()) field->setText(chosen.cardNum.value_or(""));
        // The message is written in both cases, because configure() leaves the label of a chosen
        // row alone and an older message would otherwise stay. A status of "Down" with the message
        // "Try later" gives "Try later" and a line break; any other status gives an empty text.
        if (auto error = cell->errorLbl.lock())
            error->setText(isDown(chosen.accountStatus) ? option.card_status_message.value_or("") + "\n"
                                                        : "");
        // configure() measured the row before the message was set, so the gap has to be chosen
        // again.
        cell->fitToShownParts();
    }
    return cell;
}

void WalletViewController::willDisplayCell(kit::TableView& table, kit::TableViewCell& cell,
                                           kit::IndexPath indexPath) {
    // Each row shown asks for a layout pass, which fits the table's height to its rows.
    hideLastRowSeparator(*this, table, cell, indexPath);
}

void WalletViewController::didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) {
    // Goes on only if the table can supply a wallet row at this position; otherwise the tap is
    // logged and the choice stays as it was.
    if (!std::dynamic_pointer_cast<WalletTableViewCell>(table.cellForRow(indexPath))) {
        std::fprintf(stderr, "Unexpected Wallet Table View Cell\n");
        return;
    }
    const auto row = static_cast<size_t>(indexPath.row);
    if (row >= cardOptionsArray.size()) return;
    selectOption(cardOptionsArray[row]);
}

// Copies the number out of the cell, where reuse would wipe it, and then judges the whole row
// again. As both handlers do this, the two numbers can be entered in either order.
void WalletViewController::didEnterMobileNumber(WalletTableViewCell& cell) {
    selectedWalletCell().mobileNum = cell.mobileNumber;
    setPayButtonEnabled(isSelectedRowComplete());
}

// Runs on Done, not on each digit, so editing the card number afterwards does not change the pay
// button until Done is pressed again.
void WalletViewController::didEnterCardNumber(WalletTableViewCell& cell) {
    selectedWalletCell().cardNum = cell.cardNumber;
    setPayButtonEnabled(isSelectedRowComplete());
}

}  // namespace korvanta
