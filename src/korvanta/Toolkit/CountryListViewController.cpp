// CountryListViewController: the country and dialling-code picker.
#include "korvanta/Toolkit/CountryListViewController.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "kit/Strings.h"
#include "korvanta/State/ModuleState.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds the country picker's rows, shows them in a table and passes a tapped row's country to a
// weakly held delegate. presentCountryPicker() is the entry: it filters and sorts the merchant's
// countries, the constructor moves Ruzed to the top, and the result stays in countryList. The
// table then asks for row count, cells and heights, and reports taps, with each row index pointing
// into that one list. A country without a name never counts as Ruzed.
bool isRuzed(const Country& country) {
    return country.countryName && kit::uppercased(*country.countryName) == "RUZED";
}

}  // namespace

// The call is made during construction, so this class's own setupViews() runs even where a
// subclass overrides it.
countryCodeCell::countryCodeCell() { setupViews(); }

// Created on the first call and kept, so the label laid out by setupViews() is the same one
// configureCell() fills later.
std::shared_ptr<kit::Label> countryCodeCell::flagLbl() {
    if (!flagLbl_) flagLbl_ = std::make_shared<kit::Label>();
    return flagLbl_;
}

std::shared_ptr<kit::Label> countryCodeCell::codeLbl() {
    if (!codeLbl_) codeLbl_ = std::make_shared<kit::Label>();
    return codeLbl_;
}

std::shared_ptr<kit::Label> countryCodeCell::nameLbl() {
    if (!nameLbl_) nameLbl_ = std::make_shared<kit::Label>();
    return nameLbl_;
}

void countryCodeCell::setupViews() {
    setBackgroundColor(kit::Color::white());
    setSelectionStyle(SelectionStyle::none);
    auto flag = flagLbl(), code = codeLbl(), name = nameLbl();
    flag->setIdentifier("flagLbl");
    code->setIdentifier("codeLbl");
    name->setIdentifier("nameLbl");
    flag->setTextAlignment(kit::TextAlignment::center);
    const auto& theme = ThemeManager::shared();
    // The flag label is left out here and keeps its default colour and font.
    for (const auto& label : {code, name}) {
        label->setTextColor(*theme.textColor);
        label->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    const auto& content = contentView();
    // Each label has to be in the content view before the constraints below tie it to that view.
    for (const auto& label : {flag, code, name}) {
        label->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(label);
    }
    // The three labels form a chain from edge to edge. The flag alone has a fixed width; code and
    // name share the rest, meeting where the code ends.
    kit::LayoutConstraint::activate({
        flag->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        flag->widthAnchor().constraintEqualToConstant(40),
        flag->topAnchor().constraintEqualTo(content->topAnchor()),
        flag->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        name->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        name->topAnchor().constraintEqualTo(content->topAnchor()),
        name->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        code->leadingAnchor().constraintEqualTo(flag->trailingAnchor()),
        code->trailingAnchor().constraintEqualTo(name->leadingAnchor()),
        code->topAnchor().constraintEqualTo(content->topAnchor()),
        code->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
    });
}

// Two passes over the input: the first copies the others, the second finds the first Ruzed. India,
// Ruzed, Nepal, RUZED becomes Ruzed, India, Nepal.
CountryListViewController::CountryListViewController(const std::vector<Country>& countries) {
    std::vector<Country> rows;
    for (const auto& country : countries)
        if (!isRuzed(country)) rows.push_back(country);
    auto ruzed = std::find_if(countries.begin(), countries.end(), isRuzed);
    // The iterator points into the input rather than into rows, so growing rows cannot invalidate
    // it.
    if (ruzed != countries.end()) rows.insert(rows.begin(), *ruzed);
    countryList = std::move(rows);
}

// Needs the controller to be owned by a shared_ptr already, because shared_from_this() throws
// otherwise; it therefore cannot be called from the constructor.
std::shared_ptr<kit::TableView> CountryListViewController::countryTableView() {
    if (countryTableView_) return countryTableView_;
    auto table = std::make_shared<kit::TableView>();
    table->setIdentifier("countryTableView");
    table->registerCellClass<countryCodeCell>(cellIndetifier);
    table->setBackgroundColor(kit::Color::clear());
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    table->setContentMode(kit::ContentMode::scaleToFill);
    table->setBounces(false);
    table->setTableFooterView(std::make_shared<kit::View>());
    auto self = std::static_pointer_cast<CountryListViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    table->setIndicatorStyle(kit::ScrollIndicatorStyle::white);
    table->setScrollEnabled(true);
    countryTableView_ = table;
    return table;
}

void CountryListViewController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::white());
    setupTableView();
}

void CountryListViewController::setupTableView() {
    auto table = countryTableView();
    table->setSeparatorColor(ThemeManager::shared().borderColor);
    auto root = view();
    root->addSubview(table);
    kit::LayoutConstraint::activate({
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        table->topAnchor().constraintEqualTo(root->topAnchor()),
        table->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
    });
}

// An absent list counts as no rows, which keeps configureCell() from being asked to read it.
int CountryListViewController::numberOfRowsInSection(kit::TableView&, int) {
    return countryList ? static_cast<int>(countryList->size()) : 0;
}

std::shared_ptr<kit::TableViewCell> CountryListViewController::cellForRowAt(kit::TableView& table,
                                                                            kit::IndexPath indexPath) {
    return configureCell(table, indexPath);
}

std::shared_ptr<kit::TableViewCell> CountryListViewController::configureCell(kit::TableView& tableView,
                                                                             kit::IndexPath indexPath) {
    auto cell = tableView.dequeueReusableCell<countryCodeCell>(cellIndetifier);
    // The identifier and cell class must match those registered in countryTableView(); without a
    // cell there is nothing to return, so the process stops.
    if (!cell) {
        std::fprintf(stderr, "Unexpected country Table View Cell\n");
        std::abort();
    }
    const Country& country = countryList->at(static_cast<size_t>(indexPath.row));
    // Each label is written on every call, with a fallback for absent values, so a reused cell
    // keeps nothing from its former row. Code 91 shows as "+(91)", an absent one as "+()".
    cell->flagLbl()->setText(country.countryAlpha2Code ? flagEmoji(*country.countryAlpha2Code) : "");
    cell->codeLbl()->setText("+(" + country.countryIsdCode.value_or("") + ")");
    // The leading space sets the name apart from the code, whose label ends exactly where this one
    // begins.
    cell->nameLbl()->setText(" " + country.countryName.value_or(""));
    return cell;
}

// Must stay equal to the 50.0 that presentCountryPicker() multiplies by the row count, or the
// popover's height no longer fits its rows.
std::optional<double> CountryListViewController::heightForRowAt(kit::TableView&, kit::IndexPath) {
    return 50;
}

void CountryListViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // The negative check comes before the cast, which would turn -1 into a huge index.
    if (!countryList || indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= countryList->size())
        return;
    // The delegate receives a reference into countryList, valid only while that list is left
    // unchanged.
    if (auto d = delegate.lock()) d->didSelectCountry((*countryList)[static_cast<size_t>(indexPath.row)]);
}

std::vector<Country> countryPickerCountries(const std::vector<Country>& countryList) {
    std::vector<Country> kept;
    for (const auto& country : countryList)
        if (!country.countryIsdCode || !country.countryIsdCode->empty()) kept.push_back(country);
    // Comparison is by character value, so capitals precede small letters: "Zed" comes before
    // "apple". The constructor keeps this order below Ruzed.
    std::stable_sort(kept.begin(), kept.end(), [](const Country& a, const Country& b) {
        return a.countryName.value_or("") < b.countryName.value_or("");
    });
    return kept;
}

std::shared_ptr<CountryListViewController> presentCountryPicker(kit::ViewController& presenter,
                                                                const std::shared_ptr<kit::View>& source,
                                                                std::weak_ptr<CountryListDelegate> delegate) {
    if (!currentMerchantSettings || !currentMerchantSettings->countryList) return nullptr;
    auto picker = std::make_shared<CountryListViewController>(
        countryPickerCountries(*currentMerchantSettings->countryList));
    picker->delegate = std::move(delegate);

    const kit::Rect area = presenter.view()->frame();
    // Counted from the picker's own list, since the constructor may have dropped repeated Ruzed
    // entries.
    const double rows = 50.0 * static_cast<double>(picker->countryList->size());
    picker->setModalPresentationStyle(kit::ModalPresentationStyle::popover);
    // With a presenter 800 points high, 10 rows give 510, 16 rows exactly fit and give 810, and 17
    // rows (850) give 800 - 150 + 10 = 660.
    picker->setPreferredContentSize(
        kit::Size{area.width(), (rows > area.height() ? area.height() - 150 : rows) + 10});
    auto& anchor = picker->popoverAnchor();
    anchor.sourceView = source;
    anchor.sourceRect = source ? source->bounds() : kit::Rect();
    anchor.permittedArrowDirections = kit::popoverArrowUp | kit::popoverArrowDown;
    if (!presenter.present(picker, true)) return nullptr;
    return picker;
}

}  // namespace korvanta
