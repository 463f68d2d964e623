// QuivoUPIBankListController: the searchable bank table, its keyboard insets and its rows.
#include "korvanta/InAppUPI/QuivoUPIBankListController.h"

#include <cstdio>

#include "kit/Strings.h"
#include "korvanta/PaymentModes/BankListViewController.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/TableRows.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

// Builds a search field and a bank table inside a scroll view above a footer, and hands a tapped
// row's bank to the delegate. setBanks fills two lists; each edit of the field runs filterBanks,
// which rebuilds filterBanksNameList from banksNameList, and the table callbacks read the filtered
// list alone. A change to that list therefore has to be followed by reloadData, or row numbers
// stop matching it. viewDidLoad fills in and styles the outlets that loadView created, and its
// keyboard observers stay registered until the screen is destroyed.
QuivoUPIBankListController::~QuivoUPIBankListController() {
    removeSecuredByFooter(termsView);
    auto& center = kit::NotificationCenter::defaultCenter();
    // The tokens are set in viewDidLoad, so a screen whose view was never loaded has nothing to
    // remove.
    if (keyboardShowToken_) center.removeObserver(keyboardShowToken_);
    if (keyboardHideToken_) center.removeObserver(keyboardHideToken_);
}

void QuivoUPIBankListController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    auto scroll = addStepScreenPart<kit::ScrollView>(*root, "scrollView", root->bounds());
    scrollView = scroll;
    auto search = addStepScreenPart<kit::View>(*scroll, "searchBankView", kit::Rect(15, 20, width - 30, 44));
    searchBankView = search;
    searchIconView = addStepScreenPart<kit::ImageView>(*search, "searchIconView", kit::Rect(8, 12, 20, 20));
    // With a width of 375 the search box is 345 wide and the field runs from 35 to 335 inside it,
    // clear of the icon on the left and 10 short of the right edge.
    auto field = addStepScreenPart<kit::TextField>(*search, "searchTF", kit::Rect(35, 0, width - 75, 44));
    searchTF = field;
    auto table =
        addStepScreenPart<kit::TableView>(*scroll, "bankTableView", kit::Rect(15, 74, width - 30, 400));
    bankTableView = table;
    // Placed by constraints, so that its height follows the rows (viewWillLayoutSubviews).
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    // This starts at the 400 of the frame above and is kept in tableViewHeightConstraint, so that
    // later layout passes can change the height without building a new constraint.
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    kit::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(search->bottomAnchor(), 10),
        table->leadingAnchor().constraintEqualTo(scroll->leadingAnchor(), 15),
        table->widthAnchor().constraintEqualToConstant(width - 30),
        height,
    });
    tableViewHeightConstraint = height;
    auto footer =
        addFooterStack(*root, termsAndConditionsView, termAndConHeightConstraint, "termsAndConditionsView");
    // The scroll view takes the step's area above the footer, whatever height the step is given, so
    // that all of the list can be scrolled to.
    scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
    kit::LayoutConstraint::activate({
        scroll->topAnchor().constraintEqualTo(root->topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(footer->topAnchor()),
    });

    // shared_from_this needs the screen to be owned by a shared_ptr already, so the view cannot be
    // loaded from a constructor.
    auto self = std::static_pointer_cast<QuivoUPIBankListController>(shared_from_this());
    std::weak_ptr<QuivoUPIBankListController> weakSelf = self;
    table->registerCellClass<NetBankingListCell>(NetBankingListCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // The field belongs to the screen's own view tree, so a strong capture here would make a cycle
    // and the screen would never be released.
    field->addAction(kit::ControlEvent::editingChanged, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->filterBanks();
    });
    // The field's own action captures it weakly too, otherwise the field would keep itself alive.
    std::weak_ptr<kit::TextField> weakField = field;
    field->addAction(kit::ControlEvent::editingDidBegin, [weakSelf, weakField] {
        if (auto screen = weakSelf.lock()) screen->activeTextField = weakField;
    });
}

void QuivoUPIBankListController::viewDidLoad() {
    setupTexts();
    addSecuredByFooter();
    // Weak captures let the screen be destroyed while it is still observing; with strong ones the
    // destructor that removes the observers would never run.
    std::weak_ptr<QuivoUPIBankListController> weakSelf =
        std::static_pointer_cast<QuivoUPIBankListController>(shared_from_this());
    auto& center = kit::NotificationCenter::defaultCenter();
    // The insets are set once the keyboard is up, when its final height is known.
    keyboardShowToken_ = center.addObserver(kit::keyboardDidShowNotification, [weakSelf](const auto& note) {
        if (auto screen = weakSelf.lock()) screen->keyboardWillShow(note);
    });
    keyboardHideToken_ = center.addObserver(kit::keyboardWillHideNotification, [weakSelf](const auto& note) {
        if (auto screen = weakSelf.lock()) screen->keyboardWillHide(note);
    });
}

void QuivoUPIBankListController::setupTexts() {
    view()->setBackgroundColor(kit::Color::white());
    if (auto field = searchTF.lock()) {
        field->setPlaceholder(localized("SEARCH_BANK"));
        field->setTextColor(paletteTextColor());
    }
    if (auto search = searchBankView.lock()) setBorderColorV(*search, paletteBorderColor());
    if (auto icon = searchIconView.lock()) {
        icon->setImage(kit::Image::systemNamed("magnifyingglass"));
        icon->setTintColor(paletteBorderColor());
    }
    if (auto table = bankTableView.lock()) {
        setBorderColorV(*table, paletteBorderColor());
        table->setSeparatorColor(paletteBorderColor());
    }
}

void QuivoUPIBankListController::addSecuredByFooter() {
    auto stack = termsAndConditionsView.lock();
    if (!stack) return;
    // The namespace is spelled out because the member of the same name hides the free function.
    // The returned view is kept so that the destructor can take it out of the stack.
    termsView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

// Runs on each layout pass, including those that setBanks and filterBanks force after a reload, so
// the table's height is fitted again when the number of rows changes.
void QuivoUPIBankListController::viewWillLayoutSubviews() {
    fitTableHeightAfterLayout(bankTableView, tableViewHeightConstraint);
}

void QuivoUPIBankListController::setBanks(std::vector<Bank> banks) {
    // The copy has to come before the move, which may leave `banks` empty.
    banksNameList = banks;
    filterBanksNameList = std::move(banks);
    if (auto table = bankTableView.lock()) table->reloadData();
    // Before the view is loaded there is no table and no root, so the call just stores the lists
    // and the table reads them once it exists.
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

// Each search starts again from the full list, so deleting a letter brings banks back. "st b"
// finds "First Bank", while "bank " with a trailing space does not, because the text is not
// trimmed. A bank without a name is listed when the text is empty but never matches a search.
void QuivoUPIBankListController::filterBanks() {
    auto field = searchTF.lock();
    const std::string text = field ? field->text() : "";
    if (text.empty()) {
        filterBanksNameList = banksNameList;
    } else {
        const std::string needle = kit::lowercased(text);
        filterBanksNameList.clear();
        for (const auto& bank : banksNameList)
            if (bank.name && kit::lowercased(*bank.name).find(needle) != std::string::npos)
                filterBanksNameList.push_back(bank);
    }
    if (auto table = bankTableView.lock()) table->reloadData();
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

int QuivoUPIBankListController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(filterBanksNameList.size());
}

std::shared_ptr<kit::TableViewCell> QuivoUPIBankListController::cellForRowAt(kit::TableView& table,
                                                                             kit::IndexPath indexPath) {
    // A null result means that the table gave no NetBankingListCell; a plain cell is returned
    // then, so the table still gets a row.
    auto cell = table.dequeueReusableCell<NetBankingListCell>(NetBankingListCell::reuseIdentifier);
    if (!cell) {
        std::fprintf(stderr, "QuivoUPIBankListController: unexpected table cell class\n");
        return std::make_shared<kit::TableViewCell>();
    }
    // at() throws for a row outside the filtered list, so this relies on the table having been
    // reloaded since the list last changed. A bank without a name gives a row with empty text.
    const std::string name = filterBanksNameList.at(static_cast<size_t>(indexPath.row)).name.value_or("");
    cell->configure(name, name, false);
    return cell;
}

std::optional<double> QuivoUPIBankListController::heightForRowAt(kit::TableView&, kit::IndexPath) {
    return 64;
}

// Which row is last changes with the search, so the separator is decided at each display and not
// once per cell.
void QuivoUPIBankListController::willDisplayCell(kit::TableView& table, kit::TableViewCell& cell,
                                                 kit::IndexPath indexPath) {
    hideLastRowSeparator(*this, table, cell, indexPath);
}

void QuivoUPIBankListController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // A tap on a row that the current filter no longer has is ignored.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= filterBanksNameList.size()) return;
    const Bank bank = filterBanksNameList[static_cast<size_t>(indexPath.row)];
    // A missing iin or id goes out as an empty string, so the owner has to expect either. The
    // account type is the same for every bank.
    if (auto owner = delegate.lock())
        owner->bankSelected(bank.iin.value_or(""), bank.id.value_or(""), "SAVINGS");
}

// The editingDidBegin action records activeTextField; until a field has been edited, the helper
// gets a null field.
void QuivoUPIBankListController::keyboardWillShow(const kit::Notification& notification) {
    // The search field sits inside the scroll view's content: its place is taken into both views.
    insetForKeyboard(notification,
                     {.barWithoutBottomView = defaultBottomBarHeight,
                      .barWithoutOwner = noOwnerBottomBarHeight,
                      .field = KeyboardInsetRules::FieldPlace::originInRootFrameInScroll},
                     commonDelegate, scrollView, viewIfLoaded(), activeTextField.lock());
}

void QuivoUPIBankListController::keyboardWillHide(const kit::Notification&) {
    resetKeyboardInsets(scrollView);
}

}  // namespace korvanta
