// NetBankingViewController: the popular-bank grid, the selection box and the account kind.
#include "korvanta/PaymentModes/NetBankingViewController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// Lets the customer pick a bank from a short grid or through the full list, and then an account
// kind. Every choice ends in selectBank, which stores the bank, redraws the grid and the selection
// box, and then either shows the bank's outage message or asks the delegate for charges.
// updatePayButton enables paying afterwards. The stored bank and account kind are the shared
// state: the lookups at the end of the code combine them to choose between the bank's own fields
// and its corporate entry's. Both must therefore be set before a name, status or charge is read.
kit::Image radioImage(const kit::Color& tint) {
    auto image = KRVUtilities::image("checked", std::nullopt);
    return image.withRenderingMode(kit::RenderingMode::alwaysTemplate).withTintColor(tint);
}

// Being a template, it takes an outlet of any view type without a cast. An outlet whose view is
// gone is ignored.
template <class T>
void setHidden(const std::weak_ptr<T>& outlet, bool hidden) {
    if (auto view = outlet.lock()) view->setHidden(hidden);
}

}  // namespace

// ---- NetBankingCell ----

NetBankingCell::NetBankingCell() {
    auto content = contentView();
    // The 40-point logo holder starts at x = 40, which centres it over the 120-point name label
    // below.
    auto holder = addStepScreenPart<kit::View>(*content, "logoNameHolderV", kit::Rect(40, 10, 40, 40));
    logoNameHolderV = holder;
    // The image and the initials share one frame, so only one of them may be visible at a time.
    // configure sees to that.
    bankImageV = addStepScreenPart<kit::ImageView>(*holder, "bankImageV", kit::Rect(0, 0, 40, 40));
    logoNameLbl = addStepScreenPart<kit::Label>(*holder, "logoNameLbl", kit::Rect(0, 0, 40, 40));
    bankNameLbl = addStepScreenPart<kit::Label>(*content, "bankNameLbl", kit::Rect(0, 55, 120, 30));
    border = addStepScreenPart<kit::View>(*content, "border", kit::Rect(0, 92, 120, 3));
}

// Cells are reused for other banks, so both the logo branch and the initials branch set
// visibility, border and corner radius in full. A property set in one branch only would carry over
// from the cell's previous bank.
void NetBankingCell::configure(const std::optional<std::string>& displayName, const std::string& shortName,
                               bool isSelected) {
    const kit::Color app = ThemeManager::shared().appColor();
    auto name = bankNameLbl.lock();
    auto initialsLbl = logoNameLbl.lock();
    auto logo = bankImageV.lock();
    auto holder = logoNameHolderV.lock();
    // The parts are styled all or not at all, so nothing below has to test them again.
    if (!name || !initialsLbl || !logo || !holder) return;
    name->setTextColor(paletteTextColor());
    name->setFont(openSansFont(AppFontWeight::regular, 14));
    // The short name is preferred because of the narrow cell, and the display name is used only
    // when the short one is empty.
    name->setText(!shortName.empty() ? shortName : displayName.value_or(""));
    initialsLbl->setFont(openSansFont(AppFontWeight::semibold, 14));
    initialsLbl->setTextColor(paletteTextColor());
    setBorderColorV(*this, isSelected ? app : paletteBorderColor());
    setBorderWidth(isSelected ? 1 : 0.5);
    if (auto bar = border.lock()) bar->setBackgroundColor(isSelected ? app : kit::Color::clear());

    // The logo is looked up by the text just shown, so the short name, when there is one, is also
    // the image's name.
    if (auto image = KRVUtilities::existingImage(name->text())) {
        logo->setImage(image->withRenderingMode(kit::RenderingMode::alwaysOriginal));
        logo->setHidden(false);
        initialsLbl->setHidden(true);
        holder->setBorderColor(kit::Color::clear());
        holder->setCornerRadius(0);
        holder->setBorderWidth(0);
    } else {
        // The initials come from the full display name even when the label shows the short one.
        initialsLbl->setText(kit::uppercased(initials(displayName.value_or(""))));
        initialsLbl->setHidden(false);
        logo->setHidden(true);
        // Half the height as radius turns the square holder into a circle: 40 high gives 20.
        holder->setCornerRadius(holder->frame().height() / 2);
        holder->setBorderWidth(1);
        holder->setBorderColor(isSelected ? app : paletteBorderColor());
    }
}

// ---- NetBankingViewController ----

NetBankingViewController::~NetBankingViewController() { removeSecuredByFooter(termsView); }

void NetBankingViewController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    auto content = addStepScreenPart<kit::View>(*root, "contentview", kit::Rect(0, 30, width, 420));
    contentview = content;
    selectBankHeaderLbl =
        addStepScreenPart<kit::Label>(*content, "selectBankHeaderLbl", kit::Rect(15, 0, width - 30, 25));
    auto holder =
        addStepScreenPart<kit::View>(*content, "collectionHolderView", kit::Rect(15, 30, width - 30, 191));
    collectionHolderView = holder;
    auto grid = addStepScreenPart<kit::CollectionView>(*holder, "bankCollectionView",
                                                       kit::Rect(0, 0, width - 30, 191));
    bankCollectionView = grid;
    // Placed by constraints, so that its height follows the number of banks (setBanks).
    grid->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto gridHeight = grid->heightAnchor().constraintEqualToConstant(191);
    // The top and both sides follow the holder, but there is no bottom constraint, so the height
    // constraint alone decides how tall the grid is.
    kit::LayoutConstraint::activate({
        grid->topAnchor().constraintEqualTo(holder->topAnchor()),
        grid->leadingAnchor().constraintEqualTo(holder->leadingAnchor()),
        grid->trailingAnchor().constraintEqualTo(holder->trailingAnchor()),
        gridHeight,
    });
    // setBanks later changes this constraint's constant through the weak link instead of adding a
    // second height that would conflict with it.
    bankCollectionViewHeightConstraint = gridHeight;

    auto box =
        addStepScreenPart<kit::Button>(*content, "bankSelectionView", kit::Rect(15, 230, width - 30, 44));
    bankSelectionView = box;
    selectedBankImgV = addStepScreenPart<kit::ImageView>(*box, "selectedBankImgV", kit::Rect(8, 7, 30, 30));
    selectedBankLbl =
        addStepScreenPart<kit::Label>(*box, "selectedBankLbl", kit::Rect(45, 0, width - 110, 44));
    selectionImageView =
        addStepScreenPart<kit::ImageView>(*box, "selectionImageView", kit::Rect(width - 60, 12, 20, 20));
    errorLbl = addStepScreenPart<kit::Label>(*content, "errorLbl", kit::Rect(15, 278, width - 30, 20));

    auto accounts =
        addStepScreenPart<kit::View>(*content, "accountStackView", kit::Rect(15, 302, width - 30, 40));
    accountStackView = accounts;
    // Each account button takes half the row: a width of 360 leaves 330, so retail covers 0 to 165
    // and corporate starts at 165.
    const double half = (width - 30) / 2;
    auto retail = addStepScreenPart<kit::Button>(*accounts, "retailAccBtn", kit::Rect(0, 0, half, 40));
    retailAccBtn = retail;
    retailAccountSelectionImageV =
        addStepScreenPart<kit::ImageView>(*retail, "retailAccountSelectionImageV", kit::Rect(0, 10, 20, 20));
    retailAccountLbl =
        addStepScreenPart<kit::Label>(*retail, "retailAccountLbl", kit::Rect(25, 0, half - 25, 40));
    auto corporate =
        addStepScreenPart<kit::Button>(*accounts, "corporateAccBtn", kit::Rect(half, 0, half, 40));
    corporateAccBtn = corporate;
    corporateAccountSelectionImageV = addStepScreenPart<kit::ImageView>(
        *corporate, "corporateAccountSelectionImageV", kit::Rect(0, 10, 20, 20));
    corporateAccountLbl =
        addStepScreenPart<kit::Label>(*corporate, "corporateAccountLbl", kit::Rect(25, 0, half - 25, 40));

    addFooterStack(*root, termAndConditionsStackV, termAndConHeightConstraint);

    // The strong pointer lasts only for this call, to be cast to the grid's data source and
    // delegate types. The button actions capture the weak one, as the buttons belong to this
    // screen's tree.
    auto self = std::static_pointer_cast<NetBankingViewController>(shared_from_this());
    std::weak_ptr<NetBankingViewController> weakSelf = self;
    // Three cells fill a row edge to edge.
    grid->setMinimumInteritemSpacing(0);
    grid->setMinimumLineSpacing(0);
    // The class must be registered before the grid asks for cells, because cellForItemAt aborts
    // when it cannot dequeue a cell of this type.
    grid->registerCellClass<NetBankingCell>(NetBankingCell::reuseIdentifier);
    grid->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
    grid->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
    // The box does not change the selection itself. It asks the owner to show the full list,
    // provided both the screen and the owner are still alive.
    box->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        auto screen = weakSelf.lock();
        auto owner = screen ? screen->delegate.lock() : nullptr;
        if (owner) owner->showNetBankingBankList();
    });
    retail->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->selectAccountType(AccountType::retail);
    });
    corporate->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->selectAccountType(AccountType::corporate);
    });
}

void NetBankingViewController::viewDidLoad() {
    setupViews();
    addSecuredByFooter();
    setupTexts();
}

void NetBankingViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    // The namespace is needed to reach the free function past this member of the same name. Here
    // the helper is handed the stack's height constraint.
    termsView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

void NetBankingViewController::setupViews() {
    // No bank is chosen yet, so there is no logo to show and no account kind to ask for.
    setHidden(selectedBankImgV, true);
    setHidden(accountStackView, true);
    if (auto radio = retailAccountSelectionImageV.lock())
        radio->setImage(radioImage(ThemeManager::shared().appColor()));
    if (auto radio = corporateAccountSelectionImageV.lock())
        radio->setImage(radioImage(kit::Color::lightGray()));
    applyTheme();
}

void NetBankingViewController::applyTheme() {
    const auto regular = openSansFont(AppFontWeight::regular, 14);
    // The grid's pointer is converted to a plain view pointer because a braced list needs one
    // common element type.
    for (const auto& weak : {contentview, std::weak_ptr<kit::View>(bankCollectionView)})
        if (auto v = weak.lock()) v->setBackgroundColor(kit::Color::white());
    if (auto holder = collectionHolderView.lock()) holder->setBackgroundColor(paletteBorderColor());
    if (auto box = bankSelectionView.lock()) setBorderColorV(*box, paletteBorderColor());
    if (auto header = selectBankHeaderLbl.lock()) {
        header->setTextColor(paletteTextColor());
        header->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    for (const auto& weak : {selectedBankLbl, retailAccountLbl, corporateAccountLbl}) {
        if (auto label = weak.lock()) {
            label->setTextColor(paletteTextColor());
            label->setFont(regular);
        }
    }
    if (auto icon = selectionImageView.lock()) icon->setTintColor(paletteTextColor());
    if (auto error = errorLbl.lock()) {
        error->setTextColor(kit::Color::red() /* "#FF0000" */);
        error->setFont(openSansFont(AppFontWeight::regular, 12));
    }
}

void NetBankingViewController::setupTexts() {
    if (auto label = selectedBankLbl.lock()) label->setText(localized("SELECT_ANOTHER_BANK"));
    if (auto label = retailAccountLbl.lock()) label->setText(localized("RETAIL_ACCOUNT"));
    if (auto label = corporateAccountLbl.lock()) label->setText(localized("CORPORATE_ACCOUNT"));
}

void NetBankingViewController::configure(const std::vector<CardNameObjectPOJO>& banks, bool isNEFT) {
    isNEFT_RTGS = isNEFT;
    if (isNEFT) setHidden(accountStackView, true);
    setBanks(banks);
}

void NetBankingViewController::setBanks(const std::vector<CardNameObjectPOJO>& banks) {
    // The array must be replaced before reloadData, since the grid reads its count and cells from
    // it.
    netbankingOptnArray = banks;
    auto height = bankCollectionViewHeightConstraint.lock();
    // Up to three banks fit in one row, so 3 banks give 96 and 4 give 191. An empty list first
    // gets 96 and is then reduced to 1 below.
    if (height) height->setConstant(banks.size() <= 3 ? 96 : 191);
    if (banks.empty()) {
        if (height) height->setConstant(1);
        setHidden(collectionHolderView, true);
    }
    if (auto grid = bankCollectionView.lock()) grid->reloadData();
    // Laying out at once applies the new height now instead of at the next layout pass.
    if (auto holder = collectionHolderView.lock()) holder->layoutIfNeeded();
}

int NetBankingViewController::numberOfItemsInSection(kit::CollectionView&, int) {
    // The grid shows at most six banks, two rows of three: 2 banks give 2 cells and 40 give 6. The
    // remaining banks are not shown in this grid.
    return static_cast<int>(std::min<size_t>(netbankingOptnArray.size(), 6));
}

std::shared_ptr<kit::CollectionViewCell> NetBankingViewController::cellForItemAt(
    kit::CollectionView& collection, kit::IndexPath indexPath) {
    auto cell = collection.dequeueReusableCell<NetBankingCell>(NetBankingCell::reuseIdentifier);
    // A missing cell means the registration in loadView does not match, which is a programming
    // error, so the process stops here.
    if (!cell) {
        std::fprintf(stderr, "Unexpected CollectionView Cell\n");
        std::abort();
    }
    // at() checks the index and throws if it is out of range. A negative row becomes a huge
    // unsigned value and is caught the same way.
    const auto& bank = netbankingOptnArray.at(static_cast<size_t>(indexPath.row));
    cell->configure(bank.card_display_name, bank.card_display_short_name.value_or(""),
                    bank.card_display_name && *bank.card_display_name == selectedBankName);
    return cell;
}

std::optional<kit::Size> NetBankingViewController::sizeForItemAt(kit::CollectionView& collection,
                                                                 kit::IndexPath) {
    // The width is shared equally among the columns: with three of them, a grid 330 wide gives
    // cells of 110.
    return kit::Size{collection.frame().width() / numberOfColumn, cellHeight};
}

void NetBankingViewController::didSelectItemAt(kit::CollectionView&, kit::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= netbankingOptnArray.size()) return;
    // A new bank starts as retail, and this has to come before selectBank, which reads the name,
    // status and charges by account kind. Otherwise a corporate choice made for the previous bank
    // would carry over.
    selectedAccType = AccountType::retail;
    selectBank(netbankingOptnArray[static_cast<size_t>(indexPath.row)]);
}

void NetBankingViewController::selectBank(const std::optional<CardNameObjectPOJO>& bank) {
    // The bank is stored first because the lookups called from here on read the member, not the
    // parameter.
    selectedNBKObj = bank;
    if (auto label = selectedBankLbl.lock()) label->setText(bankNameForAccountType());
    // The cells compare against this name, so it has to be set before the reload. An empty name
    // clears the highlight when the choice is withdrawn.
    selectedBankName = bank ? bank->card_display_name.value_or("") : "";
    if (auto grid = bankCollectionView.lock()) grid->reloadData();

    // Without a bank the screen returns to its unselected state: prompt, no logo, no account row
    // and paying disabled. Returning here also lets the code below use the bank without testing
    // it.
    if (!bank) {
        if (auto error = errorLbl.lock()) error->setText("");
        if (auto label = selectedBankLbl.lock()) label->setText(localized("SELECT_ANOTHER_BANK"));
        setHidden(selectedBankImgV, true);
        setHidden(accountStackView, true);
        setPayButtonEnabled(false);
        updateAccountTypeSelection();
        return;
    }

    // A bank that is down shows its message and blocks paying, and no charges are requested for
    // it. For any other bank an old message is cleared and the charges are requested, while
    // enabling the button is left to updatePayButton.
    if (isChosenBankDown()) {
        if (auto error = errorLbl.lock()) error->setText(statusMessageForAccountType());
        setPayButtonEnabled(false);
    } else {
        if (auto error = errorLbl.lock()) error->setText("");
        requestCharges();
    }

    // The choice of account kind only makes sense when the bank has a corporate entry.
    setHidden(accountStackView, !bank->corpBankObj.has_value());
    setHidden(selectedBankImgV, false);
    const std::string shortName = bank->card_display_short_name.value_or("");
    // The same naming rule as in the grid cells, so the box and the grid find the same logo.
    const auto logo =
        KRVUtilities::existingImage(!shortName.empty() ? shortName : bank->card_display_name.value_or(""));
    if (auto image = selectedBankImgV.lock()) {
        if (logo)
            image->setImage(logo->withRenderingMode(kit::RenderingMode::alwaysOriginal));
        else
            image->setHidden(true);
    }
    updateAccountTypeSelection();
}

void NetBankingViewController::updateAccountTypeSelection() {
    const kit::Color app = ThemeManager::shared().appColor();
    const bool retail = selectedAccType == AccountType::retail;
    // Only the tint changes here; the images themselves were set once in setupViews. Anything
    // other than retail lights the corporate radio, so exactly one is lit.
    if (auto radio = retailAccountSelectionImageV.lock())
        radio->setTintColor(retail ? app : kit::Color::lightGray());
    if (auto radio = corporateAccountSelectionImageV.lock())
        radio->setTintColor(retail ? kit::Color::lightGray() : app);
}

void NetBankingViewController::selectAccountType(AccountType kind) {
    selectedAccType = kind;
    // Name, status and charges can all differ between the account kinds, so the whole selection
    // runs again for the bank already held. The argument is the member itself, so the store in
    // selectBank is a self-assignment that changes nothing. With no bank held, it takes the
    // unselected path.
    selectBank(selectedNBKObj);
}

void NetBankingViewController::setPayButtonEnabled(bool enabled) {
    if (auto common = commonDelegate.lock()) common->setPayButtonEnabled(enabled);
}

void NetBankingViewController::requestCharges() {
    auto owner = delegate.lock();
    if (!owner) return;
    // The bank name follows the chosen account kind, but the card type is read from the bank
    // itself even for a corporate account.
    owner->getChargeToCustomer(kit::SensitiveString(), bankNameForAccountType(),
                               selectedNBKObj ? selectedNBKObj->card_type.value_or("") : "", "", "N",
                               owner->netBankingPaymentOption(), false);
}

NetBankingViewController::PaymentValues NetBankingViewController::paymentValues() const {
    PaymentValues values;
    // Without a bank the values are returned as constructed. Otherwise the name and dataAcceptedAt
    // follow the account kind, while payOption and cardType are the bank's own.
    if (!selectedNBKObj) return values;
    values.cardName = bankNameForAccountType();
    values.payOption = selectedNBKObj->pay_opt_type.value_or("");
    values.cardType = selectedNBKObj->card_type.value_or("");
    values.dataAcceptedAt = dataAcceptedAtForAccountType();
    return values;
}

bool NetBankingViewController::isChosenBankDown() const {
    // Both parts are required: "down" in any letter case with a message counts as down, but "down"
    // with a message of spaces only does not, as there would be nothing to show the customer.
    return selectedNBKObj && kit::uppercased(accountStatusForAccountType()) == "DOWN" &&
           !kit::trimmed(statusMessageForAccountType()).empty();
}

void NetBankingViewController::updatePayButton() {
    // A down bank asks for no price, so an answer now was asked for the bank chosen before it.
    if (!selectedNBKObj || isChosenBankDown()) return;
    const std::string routes = upiQRForAccountType();
    // Either capital letter anywhere in the string is enough: "QI" gives the PROCEED title, while
    // "Q", "i" and an empty string give PAY_NOW.
    const bool viaApp = routes.find('I') != std::string::npos || routes.find('B') != std::string::npos;
    auto common = commonDelegate.lock();
    // The title is set only if the shared button is reachable. Enabling is a separate call through
    // the same delegate and does not depend on it.
    if (auto button = common ? common->payBtn.lock() : nullptr)
        button->setTitle(localized(viaApp ? "PROCEED" : "PAY_NOW"));
    setPayButtonEnabled(true);
}

namespace {

// The corporate entry's field when the customer chose the corporate account and the entry has it,
// else the bank's own.
template <class BankField, class CorpField>
std::string fieldForAccountType(const std::optional<CardNameObjectPOJO>& bank, AccountType kind,
                                BankField own, CorpField corp) {
    if (!bank) return "";
    // The fallback works field by field: a corporate entry with a name but no status yields its
    // own name and the bank's status. A field that is present but empty counts as present, so an
    // empty string is returned without falling back.
    if (kind == AccountType::corporate && bank->corpBankObj && ((*bank->corpBankObj).*corp))
        return *((*bank->corpBankObj).*corp);
    return ((*bank).*own).value_or("");
}

}  // namespace

// Two member pointers are passed because the bank and its corporate entry are different types that
// happen to name the field alike. The result is computed on each call, so it follows the current
// bank and account kind.
std::string NetBankingViewController::bankNameForAccountType() const {
    return fieldForAccountType(selectedNBKObj, selectedAccType, &CardNameObjectPOJO::card_name,
                               &CorpNBKObjectPOJO::card_name);
}
std::string NetBankingViewController::accountStatusForAccountType() const {
    return fieldForAccountType(selectedNBKObj, selectedAccType, &CardNameObjectPOJO::account_status,
                               &CorpNBKObjectPOJO::account_status);
}
std::string NetBankingViewController::statusMessageForAccountType() const {
    return fieldForAccountType(selectedNBKObj, selectedAccType, &CardNameObjectPOJO::card_status_message,
                               &CorpNBKObjectPOJO::card_status_message);
}
std::string NetBankingViewController::dataAcceptedAtForAccountType() const {
    return fieldForAccountType(selectedNBKObj, selectedAccType, &CardNameObjectPOJO::account_data_at,
                               &CorpNBKObjectPOJO::account_data_at);
}
// This is the text that updatePayButton searches for its letters. With no bank, or with the field
// absent from both entries, it is empty.
std::string NetBankingViewController::upiQRForAccountType() const {
    return fieldForAccountType(selectedNBKObj, selectedAccType, &CardNameObjectPOJO::account_upiqr,
                               &CorpNBKObjectPOJO::account_upiqr);
}

}  // namespace korvanta
