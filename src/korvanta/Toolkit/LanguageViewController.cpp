// LanguageViewController: the language picker.
#include "korvanta/Toolkit/LanguageViewController.h"

#include <cstdio>
#include <cstdlib>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Image.h"
#include "kit/Storyboard.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/LanguageCell.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// The picker's order: Bangla second.
constexpr LanguageCode pickerOrder[] = {LanguageCode::english, LanguageCode::bangla,   LanguageCode::hindi,
                                        LanguageCode::marathi, LanguageCode::gujarati, LanguageCode::tamil,
                                        LanguageCode::telugu,  LanguageCode::kannada};

// Display order comes from pickerOrder, the same array pickerCodes() reads, so each listed name
// also has a code.
std::vector<std::string> pickerNames() {
    std::vector<std::string> names;
    for (LanguageCode code : pickerOrder) names.emplace_back(languageName(code));
    return names;
}

// Keyed by display name, so the names must differ: emplace() keeps the first entry for a repeated
// key, and a second language of the same name would be picked as the first.
std::map<std::string, LanguageCode> pickerCodes() {
    std::map<std::string, LanguageCode> codes;
    for (LanguageCode code : pickerOrder) codes.emplace(languageName(code), code);
    return codes;
}

}  // namespace

LanguageViewController::LanguageViewController() : languageList(pickerNames()), languageDict(pickerCodes()) {}

// Must run before the picker is asked for by name; accountSBStoryboard() calls it ahead of its
// storyboard lookup.
void LanguageViewController::registerInStoryboard() {
    kit::Storyboard::registerFactory(storyboardName, storyboardIdentifier,
                                     [] { return std::make_shared<LanguageViewController>(); });
}

// The picker's scene: a dimmed backdrop that closes the picker when tapped, and a sheet at the
// bottom with the header (title and close button) above the table of languages.
void LanguageViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Application::shared().screenBounds());
    // The transparency is in the colour, not in the view's alpha, so the sheet on top stays
    // opaque.
    root->setBackgroundColor(kit::Color(0, 0, 0, 0.4));

    auto sheet = std::make_shared<kit::View>();
    sheet->setIdentifier("sheetView");
    sheet->setBackgroundColor(kit::Color::white());
    sheet->setCornerRadius(12);
    // Only the top corners are rounded, as the sheet's lower edge sits flush with the screen's.
    sheet->setMaskedCorners(kit::cornerTopLeft | kit::cornerTopRight);

    auto header = std::make_shared<kit::View>();
    header->setIdentifier("headerView");
    auto title = std::make_shared<kit::Label>();
    title->setIdentifier("headerLbl");
    auto close = std::make_shared<kit::Button>();
    close->setIdentifier("closeBtn");
    close->setImage(kit::Image::systemNamed("xmark"));
    auto table = std::make_shared<kit::TableView>();
    table->setIdentifier("tableView");

    for (const auto& view :
         {sheet, header, std::static_pointer_cast<kit::View>(title),
          std::static_pointer_cast<kit::View>(close), std::static_pointer_cast<kit::View>(table)})
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
    root->addSubview(sheet);
    sheet->addSubview(header);
    header->addSubview(title);
    header->addSubview(close);
    sheet->addSubview(table);

    // Both heights are starting values kept in outlets: viewWillLayoutSubviews() works out the
    // sheet's from the table's. 400 is eight rows of 50 points.
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    auto sheetHeight = sheet->heightAnchor().constraintEqualToConstant(0);
    // From top to bottom the sheet holds a 50-point header, a 16-point gap, the table and a
    // 24-point gap above the safe area. viewWillLayoutSubviews() adds up the same numbers, so a
    // change here must be made there too.
    kit::LayoutConstraint::activate({
        sheetHeight,
        sheet->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        sheet->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        sheet->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        header->topAnchor().constraintEqualTo(sheet->topAnchor()),
        header->leadingAnchor().constraintEqualTo(sheet->leadingAnchor()),
        header->trailingAnchor().constraintEqualTo(sheet->trailingAnchor()),
        header->heightAnchor().constraintEqualToConstant(50),
        title->leadingAnchor().constraintEqualTo(header->leadingAnchor(), 16),
        title->centerYAnchor().constraintEqualTo(header->centerYAnchor()),
        close->trailingAnchor().constraintEqualTo(header->trailingAnchor(), -16),
        close->centerYAnchor().constraintEqualTo(header->centerYAnchor()),
        close->widthAnchor().constraintEqualToConstant(35),
        close->heightAnchor().constraintEqualToConstant(35),
        table->topAnchor().constraintEqualTo(header->bottomAnchor(), 16),
        table->leadingAnchor().constraintEqualTo(sheet->leadingAnchor(), 16),
        table->trailingAnchor().constraintEqualTo(sheet->trailingAnchor(), -16),
        table->bottomAnchor().constraintEqualTo(sheet->safeAreaLayoutGuide().bottomAnchor(), -24),
        height,
    });

    // cellForRowAt() dequeues under this identifier and aborts when it gets no cell, so the class
    // is registered before the table has a data source.
    table->registerCellClass<LanguageCell>(LanguageCell::reuseIdentifierName);
    // Needs the picker to be held by a shared_ptr already, as the registered factory does; this
    // could not run from the constructor.
    auto self = std::static_pointer_cast<LanguageViewController>(shared_from_this());
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));

    // The button and the recognizer belong to the picker's own view tree. A strong capture in
    // their handlers would form a cycle and keep the picker alive after its presenter lets go.
    std::weak_ptr<LanguageViewController> weakSelf = self;
    close->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto picker = weakSelf.lock()) picker->actionForCloseBtn();
    });
    // Only touches on the backdrop itself close the picker, not those on the sheet.
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto picker = weakSelf.lock()) picker->didTapToCloseController();
    });
    // Weak for the same reason: the recognizer is attached to this very view.
    std::weak_ptr<kit::View> backdrop = root;
    tap->setShouldReceiveTouch([backdrop](const kit::GestureRecognizer&, const kit::View& touched) {
        return backdrop.lock().get() == &touched;
    });
    kit::addGestureRecognizer(root, tap);

    // The outlets are weak, so it is the view tree handed to setView() that keeps these views
    // alive after this method returns.
    headerView = header;
    closeBtn = close;
    headerLbl = title;
    tableView = table;
    tableViewHeightConstraint = height;
    sheetHeightConstraint = sheetHeight;
    setView(root);
}

void LanguageViewController::viewDidLoad() {
    applyTheme();
    if (auto table = tableView.lock()) {
        table->setBorderColor(kit::Color::lightGray());
        table->setBorderWidth(0.5);
        table->setCornerRadius(6);
        table->setMasksToBounds(true);
        table->setSeparatorColor(kit::Color::lightGray());
        table->reloadData();
    }
}

// The rows may have been built with the default "en" before the presenter sets its code, so the
// check waits for the next main-queue turn. If the presenter then sets "hi", it differs from the
// "en" the rows were configured with and the table reloads; if it stays "en", the reload is
// skipped.
void LanguageViewController::viewWillAppear(bool animated) {
    kit::ViewController::viewWillAppear(animated);
    std::weak_ptr<LanguageViewController> weakSelf =
        std::static_pointer_cast<LanguageViewController>(shared_from_this());
    kit::onMain([weakSelf] {
        auto picker = weakSelf.lock();
        // The picker may be gone by the time this runs, hence the weak reference and the check.
        if (!picker || picker->selectedLanguageCode == picker->tickedLanguageCode_) return;
        if (auto table = picker->tableView.lock()) table->reloadData();
    });
}

void LanguageViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    if (auto table = tableView.lock()) table->setSeparatorColor(theme.borderColor);
    if (auto header = headerView.lock())
        header->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.3));
    if (auto close = closeBtn.lock()) close->setTintColor(theme.textColor);
    if (auto title = headerLbl.lock()) {
        title->setTextColor(*theme.textColor);
        // The text is looked up when this runs, so the title changes language only when
        // applyTheme() is called again.
        title->setText(localized("LANGUAGE"));
        title->setFont(openSansFont(AppFontWeight::semibold, 16));
    }
}

// Only asks the delegate to close; the picker does not dismiss itself, and without a live delegate
// nothing happens. The close button and the backdrop tap both end here, so an override covers
// both.
void LanguageViewController::closeController() {
    if (auto d = delegate.lock()) d->closeLanguageView();
}

void LanguageViewController::actionForCloseBtn() { closeController(); }

void LanguageViewController::didTapToCloseController() { closeController(); }

void LanguageViewController::viewWillLayoutSubviews() {
    // The sheet rises from the bottom as high as its header, its list and their gaps ask.
    auto sheetHeight = sheetHeightConstraint.lock();
    auto tableHeight = tableViewHeightConstraint.lock();
    // With the table at 400 and a bottom inset of 34, the sheet is 50 + 16 + 400 + 24 + 34 = 524
    // points high. The isViewLoaded() test comes first so that asking for view() does not load it
    // from here.
    if (sheetHeight && tableHeight && isViewLoaded())
        sheetHeight->setConstant(50 + 16 + tableHeight->constant() + 24 + view()->safeAreaInsets().bottom);
    // The sum above has already read the table's height, so a height changed by this call reaches
    // the sheet on the next pass.
    fitTableHeightAfterLayout(tableView, tableViewHeightConstraint);
}

// A row outside the list gives english, as does a name without a code. The negative test comes
// before the cast, since -1 as size_t would be a huge number.
LanguageCode LanguageViewController::codeForRow(int row) const {
    if (row < 0 || static_cast<size_t>(row) >= languageList.size()) return LanguageCode::english;
    auto found = languageDict.find(languageList[static_cast<size_t>(row)]);
    return found == languageDict.end() ? LanguageCode::english : found->second;
}

int LanguageViewController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(languageList.size());
}

std::shared_ptr<kit::TableViewCell> LanguageViewController::cellForRowAt(kit::TableView& table,
                                                                         kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<LanguageCell>(LanguageCell::reuseIdentifierName);
    // No cell means that the registration in loadView() and this identifier disagree; it stops
    // here instead of handing the table a null row.
    if (!cell) {
        std::fprintf(stderr, "Unexpected Language Table View Cell\n");
        std::abort();
    }
    // The list is indexed without a range check: the table must ask only for rows that
    // numberOfRowsInSection() counted.
    cell->configure(languageList[static_cast<size_t>(indexPath.row)], codeForRow(indexPath.row),
                    selectedLanguageCode);
    // Remembered for viewWillAppear(), which reloads only if the selected code has changed since.
    tickedLanguageCode_ = selectedLanguageCode;
    return cell;
}

std::optional<double> LanguageViewController::heightForRowAt(kit::TableView&, kit::IndexPath) { return 50; }

// Each row shown asks for a layout pass, which fits the table's height to its rows.
void LanguageViewController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    viewWillLayoutSubviews();
}

// The row must go through codeForRow() and not be cast to LanguageCode, as the picker's order
// differs from the enum's: row 1 is bangla, while the enum's value 1 is hindi.
void LanguageViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    if (auto d = delegate.lock()) d->didSelectLanguage(codeForRow(indexPath.row));
}

}  // namespace korvanta
