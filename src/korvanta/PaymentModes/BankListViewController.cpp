// BankListViewController: the searchable bank list and its rows.
#include "korvanta/PaymentModes/BankListViewController.h"

#include <algorithm>
#include <cstdio>

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/TableRows.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

// ---- NetBankingListCell ----

NetBankingListCell::NetBankingListCell() {
    // The frames fit the 64-high row that heightForRowAt gives: the 40-high holder at y 12 leaves
    // 12 below it, and the 30 by 30 logo sits 5 inside the holder on each side. A change to the
    // row height needs these numbers changed too.
    auto content = contentView();
    auto holder = addStepScreenPart<kit::View>(*content, "bankImageHolderV", kit::Rect(15, 12, 40, 40));
    bankImageHolderV = holder;
    logoNameLbl = addStepScreenPart<kit::Label>(*holder, "logoNameLbl", kit::Rect(0, 0, 40, 40));
    bankImageV = addStepScreenPart<kit::ImageView>(*holder, "bankImageV", kit::Rect(5, 5, 30, 30));
    bankNameLbl = addStepScreenPart<kit::Label>(*content, "bankNameLbl", kit::Rect(65, 0, 250, 64));
}

// Runs again on a cell the table reuses, so each path sets both hidden flags; a flag left out
// would show the previous bank's logo or initials. The holder shows one of three things: the
// generic card image when no logo name is given, the bank's own image when one is found under that
// name, or else the bank's initials.
void NetBankingListCell::configure(const std::optional<std::string>& bankName,
                                   const std::optional<std::string>& logoName, bool isSelected) {
    const kit::Color app = ThemeManager::shared().appColor();
    auto holder = bankImageHolderV.lock();
    auto name = bankNameLbl.lock();
    auto initialsLbl = logoNameLbl.lock();
    auto logo = bankImageV.lock();
    if (!holder || !name || !initialsLbl || !logo) return;
    // Half the width turns the square holder into a circle: 40 wide gives a radius of 20.
    holder->setCornerRadius(holder->frame().width() / 2);
    setBorderColorV(*holder, isSelected ? app : paletteBorderColor());
    name->setTextColor(isSelected ? app : paletteTextColor());
    name->setText(bankName.value_or(""));
    name->setFont(openSansFont(AppFontWeight::semibold, 14));
    initialsLbl->setFont(openSansFont(AppFontWeight::semibold, 14));
    initialsLbl->setTextColor(paletteTextColor());
    if (!logoName) {
        initialsLbl->setHidden(true);
        logo->setHidden(false);
        logo->setImage(KRVUtilities::image("bank-card", std::nullopt, kit::RenderingMode::alwaysOriginal));
        return;
    }
    // The lookup may come back empty, and that is what leads to the initials.
    if (auto image = KRVUtilities::existingImage(*logoName, kit::RenderingMode::alwaysOriginal)) {
        initialsLbl->setHidden(true);
        logo->setHidden(false);
        logo->setImage(*image);
    } else {
        initialsLbl->setText(bankName ? kit::uppercased(initials(*bankName)) : "");
        initialsLbl->setHidden(false);
        logo->setHidden(true);
    }
}

// ---- BankListViewController ----

BankListViewController::~BankListViewController() { removeSecuredByFooter(termsView); }

// Builds the view tree and wires the table and the search field to this controller. The members
// are weak references, which is why the other methods lock them and skip the work when a part is
// gone.
void BankListViewController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    auto search = addStepScreenPart<kit::View>(*root, "searchView", kit::Rect(15, 30, width - 30, 44));
    searchView = search;
    searchImageV = addStepScreenPart<kit::ImageView>(*search, "searchImageV", kit::Rect(8, 12, 20, 20));
    auto field = addStepScreenPart<kit::TextField>(*search, "searchTF", kit::Rect(35, 0, width - 75, 44));
    searchTF = field;
    auto table =
        addStepScreenPart<kit::TableView>(*root, "bankListTableView", kit::Rect(15, 84, width - 30, 400));
    bankListTableView = table;
    // Placed by constraints, so that its height follows the rows (updateTableHeight).
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    // 400 is only the starting height; the constraint is kept in tableViewHeightConstraint so that
    // later layout passes can change it.
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    kit::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(search->bottomAnchor(), 10),
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        height,
    });
    tableViewHeightConstraint = height;
    addFooterStack(*root, termsAndConditionsView, termAndConHeightConstraint, "termsAndConditionsView");

    // shared_from_this() needs a controller already owned by a shared_ptr, so the view must not be
    // loaded from the constructor or for an instance on the stack.
    auto self = std::static_pointer_cast<BankListViewController>(shared_from_this());
    std::weak_ptr<BankListViewController> weakSelf = self;
    table->registerCellClass<NetBankingListCell>(NetBankingListCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    // The action is stored in a field that belongs to this controller's own view; a strong capture
    // would form a cycle and keep the screen alive.
    field->addAction(kit::ControlEvent::editingChanged, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->filterBanks();
    });
}

void BankListViewController::viewDidLoad() {
    applyTheme();
    addSecuredByFooter();
    if (auto field = searchTF.lock()) field->setPlaceholder(localized("SEARCH_BANK"));
}

void BankListViewController::applyTheme() {
    view()->setBackgroundColor(kit::Color::white());
    if (auto search = searchView.lock()) setBorderColorV(*search, paletteBorderColor());
    if (auto icon = searchImageV.lock()) {
        icon->setImage(kit::Image::systemNamed("magnifyingglass"));
        icon->setTintColor(paletteBorderColor());
    }
    if (auto field = searchTF.lock()) field->setTextColor(paletteTextColor());
    if (auto table = bankListTableView.lock()) {
        setBorderColorV(*table, paletteBorderColor());
        table->setSeparatorColor(paletteBorderColor());
    }
}

void BankListViewController::addSecuredByFooter() {
    auto stack = termsAndConditionsView.lock();
    if (!stack) return;
    // Kept because the destructor hands termsView to removeSecuredByFooter.
    termsView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

void BankListViewController::viewWillLayoutSubviews() {
    fitTableHeightAfterLayout(bankListTableView, tableViewHeightConstraint);
}

// banksNameList keeps the full list and filterBanksNameList the rows on show. The copy has to come
// before the move, which leaves `banks` without its contents. This may run before the view is
// loaded: there is no table to reload then, and the data source reads the list later.
void BankListViewController::setBanks(std::vector<CardNameObjectPOJO> banks) {
    banksNameList = banks;
    filterBanksNameList = std::move(banks);
    if (auto table = bankListTableView.lock()) table->reloadData();
}

// Matches the typed text anywhere in a bank's name, ignoring case: "ban" finds "Union Bank". Each
// edit searches the full list again, so deleting a letter brings banks back, and matches keep
// their original order. Banks without a name drop out while there is text and return once the
// field is empty.
void BankListViewController::filterBanks() {
    auto field = searchTF.lock();
    const std::string text = field ? field->text() : "";
    if (!text.empty()) {
        const std::string needle = kit::lowercased(text);
        filterBanksNameList.clear();
        for (const auto& bank : banksNameList)
            if (bank.card_name && kit::lowercased(*bank.card_name).find(needle) != std::string::npos)
                filterBanksNameList.push_back(bank);
    } else {
        filterBanksNameList = banksNameList;
    }
    if (auto table = bankListTableView.lock()) table->reloadData();
    // The rows changed: the table's height follows them.
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

// Rows count and index the filtered list, not the full one, so every change to filterBanksNameList
// needs a reloadData() to keep the table in step.
int BankListViewController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(filterBanksNameList.size());
}

std::shared_ptr<kit::TableViewCell> BankListViewController::cellForRowAt(kit::TableView& table,
                                                                         kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<NetBankingListCell>(NetBankingListCell::reuseIdentifier);
    // The table still needs a cell to show, so a failed dequeue yields a blank one instead of
    // null.
    if (!cell) {
        std::fprintf(stderr, "BankListViewController: unexpected table cell class\n");
        return std::make_shared<kit::TableViewCell>();
    }
    // at() throws for a row beyond the filtered list.
    const auto& bank = filterBanksNameList.at(static_cast<size_t>(indexPath.row));
    const std::string name = bank.card_name.value_or("");
    // Selection is compared by name, so banks sharing a name are highlighted together.
    cell->configure(name, bank.card_display_short_name.value_or(""), name == selectedBankName);
    return cell;
}

std::optional<double> BankListViewController::heightForRowAt(kit::TableView&, kit::IndexPath) { return 64; }

void BankListViewController::willDisplayCell(kit::TableView& table, kit::TableViewCell& cell,
                                             kit::IndexPath indexPath) {
    // The table's own border closes the list; the last row draws no separator of its own.
    hideLastRowSeparator(*this, table, cell, indexPath);
}

void BankListViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // A tap on a row the list no longer has is ignored: with three banks left, rows 0 to 2 pass
    // and row 3 does not.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= filterBanksNameList.size()) return;
    // A copy: the checkout screen releases this list before it uses the bank.
    const CardNameObjectPOJO bank = filterBanksNameList[static_cast<size_t>(indexPath.row)];
    if (auto owner = delegate.lock()) owner->bankListDidSelectBank(bank);
}

}  // namespace korvanta
