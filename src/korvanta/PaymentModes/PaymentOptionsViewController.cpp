// PaymentOptionsViewController: the payment-option list.
#include "korvanta/PaymentModes/PaymentOptionsViewController.h"

#include <cstdio>
#include <set>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/PaymentModes/PaymentOptionCell.h"
#include "korvanta/PaymentModes/QuivoUPIAccountCell.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/TableRows.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds the payment-option list and turns taps on its rows into option codes for the checkout
// screen. loadView creates the views and makes the screen data source and delegate of two tables,
// so the table callbacks ask isAccountsTable which one is calling. An option row is filled from
// paymentOptnsArray and from icons chosen by optionIconsWith, which has separate rules for UPI,
// cards and other options. Rows built in the same turn of the main queue share one image scan
// through rowsIconScan. The option table's height is a constraint that viewWillLayoutSubviews
// refits as rows appear, and the footer hangs below it.
constexpr double optionRowHeight = 64;
// Under the option table's rows.
constexpr double tableMargin = 55;

// Only cardName is lowercased, so the listed names must be in lower case already. The whole name
// has to match: "Visa Debit Card" is found by "visa debit card", while "visa gold" is not found by
// "visa".
bool isOneOf(std::string_view cardName, std::initializer_list<std::string_view> names) {
    const std::string lower = kit::lowercased(cardName);
    for (auto name : names)
        if (lower == name) return true;
    return false;
}

// Constraints alone place the views made here, which needs the autoresizing translation off; left
// on, it would add constraints from the frame that clash with those in loadView.
template <class T>
std::shared_ptr<T> part(const char* identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace

bool isVisaCardName(std::string_view cardName) { return isOneOf(cardName, {"visa", "visa debit card"}); }

bool isMastercardCardName(std::string_view cardName) {
    return isOneOf(cardName, {"mastercard", "mastercard debit card"});
}

bool isDinersCardName(std::string_view cardName) { return isOneOf(cardName, {"diners", "diners club"}); }

// The order is the priority: cardBrandIcons walks this table from the top and stops at three
// icons, so moving an entry changes which brands a card row shows. A name that no entry accepts
// gets no icon.
const std::vector<CardBrandMatcher> cardBrandMatchers{
    {"visa", isVisaCardName},
    {"mastercard", isMastercardCardName},
    {"rupay", [](std::string_view name) { return isOneOf(name, {"rupay"}); }},
    {"maestro", [](std::string_view name) { return isOneOf(name, {"maestro"}); }},
    {"amex", [](std::string_view name) { return isOneOf(name, {"amex"}); }},
    {"diners", isDinersCardName},
    {"discover", [](std::string_view name) { return isOneOf(name, {"discover"}); }},
    {"jcb", [](std::string_view name) { return isOneOf(name, {"jcb"}); }},
};

// The brands form the outer loop, so the icons follow the table's order, not that of cardNames,
// and a brand gives at most one icon. With pictures for all of them, the names jcb, amex, maestro
// and visa give visa, maestro and amex; jcb comes fourth and is left out.
std::vector<kit::Image> cardBrandIcons(const std::vector<std::optional<std::string>>& cardNames) {
    std::vector<kit::Image> icons;
    for (const auto& matcher : cardBrandMatchers) {
        if (icons.size() == 3) break;
        for (const auto& name : cardNames) {
            if (!name || !matcher.accepts(*name)) continue;
            // The picture is the one of the name the gateway sent, not of the brand key.
            if (auto image = KRVUtilities::existingImage(*name, kit::RenderingMode::alwaysOriginal))
                icons.push_back(*image);
            // The first name a brand accepts settles that brand, picture or not. If "visa" has no
            // picture, a later "visa debit card" is not tried; optionIconsWith therefore drops
            // names without a picture before calling.
            break;
        }
    }
    return icons;
}

// termsView is a strong link, so the footer could outlive this screen inside the stack unless it
// is taken out here. It is null when no footer was added.
PaymentOptionsViewController::~PaymentOptionsViewController() {
    if (termsView) termsView->removeFromSuperview();
}

// The screen's layout, top to bottom inside the white content view: the in-app UPI block, its
// accounts frame, the "payment methods" heading, the option table and the footer stack.
void PaymentOptionsViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Application::shared().screenBounds());
    auto content = part<kit::View>("contentView");
    root->addSubview(content);

    auto upiBlock = part<kit::View>("quivoUPIHolderView");
    auto logoHolder = part<kit::View>("bhimLogoImageHolderV");
    auto logo = part<kit::ImageView>("bhimLogoImageV");
    logo->setContentMode(kit::ContentMode::scaleAspectFit);
    auto upiTitle = part<kit::Label>("quivoUPITitleLbl");
    auto upiDesc = part<kit::Label>("quivoUPIDescLbl");
    upiDesc->setNumberOfLines(0);
    auto chevron = part<kit::ImageView>("rightIconImageV");
    auto upiButton = part<kit::Button>("quivoUPIBtn");
    logoHolder->addSubview(logo);
    // The casts give the list a single element type. upiButton is added last and pinned to the
    // block's four edges, so it lies over the logo, texts and chevron and takes a tap anywhere on
    // the block.
    for (const auto& view :
         {logoHolder, std::static_pointer_cast<kit::View>(upiTitle),
          std::static_pointer_cast<kit::View>(upiDesc), std::static_pointer_cast<kit::View>(chevron),
          std::static_pointer_cast<kit::View>(upiButton)})
        upiBlock->addSubview(view);

    auto accountsFrame = part<kit::View>("quivoUPITableViewHolder");
    auto accountsTitle = part<kit::Label>("quivoUPITableTitleLbl");
    auto accounts = part<kit::TableView>("quivoUPITableView");
    auto addAccount = part<kit::Button>("addBankAccountBtn");
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(accountsTitle), std::static_pointer_cast<kit::View>(accounts),
          std::static_pointer_cast<kit::View>(addAccount)})
        accountsFrame->addSubview(view);

    auto heading = part<kit::Label>("paymentMethodLbl");
    auto options = part<kit::TableView>("tableView");
    auto footer = part<kit::StackView>("termAndConditionsStackV");
    footer->setAxis(kit::LayoutAxis::vertical);
    for (const auto& view :
         {upiBlock, accountsFrame, std::static_pointer_cast<kit::View>(heading),
          std::static_pointer_cast<kit::View>(options), std::static_pointer_cast<kit::View>(footer)})
        content->addSubview(view);

    // These four constraints are kept in variables because their constants change after loadView;
    // the outlets set at the end of the method lead back to them. The three heights start at 0
    // until there is content to measure or a fixed value is set.
    auto upiTop = upiBlock->topAnchor().constraintEqualTo(content->topAnchor(), 16);
    auto accountsHeight = accounts->heightAnchor().constraintEqualToConstant(0);
    auto optionsHeight = options->heightAnchor().constraintEqualToConstant(0);
    auto footerHeightConstraint = footer->heightAnchor().constraintEqualToConstant(0);
    // The option table is pinned 16 below the top of the content view, not to the UPI block, so
    // the hidden block, accounts frame and heading push nothing down. The heading shares that same
    // top, so showing it means moving the table too. The footer hangs from the table's bottom and
    // follows its height.
    kit::LayoutConstraint::activate({
        content->topAnchor().constraintEqualTo(root->topAnchor()),
        content->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        content->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        upiTop,
        upiBlock->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        upiBlock->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        upiBlock->heightAnchor().constraintEqualToConstant(64),
        logoHolder->leadingAnchor().constraintEqualTo(upiBlock->leadingAnchor(), 12),
        logoHolder->centerYAnchor().constraintEqualTo(upiBlock->centerYAnchor()),
        logoHolder->widthAnchor().constraintEqualToConstant(40),
        logoHolder->heightAnchor().constraintEqualToConstant(40),
        logo->centerXAnchor().constraintEqualTo(logoHolder->centerXAnchor()),
        logo->centerYAnchor().constraintEqualTo(logoHolder->centerYAnchor()),
        logo->widthAnchor().constraintEqualToConstant(32),
        logo->heightAnchor().constraintEqualToConstant(32),
        upiTitle->leadingAnchor().constraintEqualTo(logoHolder->trailingAnchor(), 12),
        upiTitle->topAnchor().constraintEqualTo(upiBlock->topAnchor(), 12),
        upiDesc->leadingAnchor().constraintEqualTo(upiTitle->leadingAnchor()),
        upiDesc->topAnchor().constraintEqualTo(upiTitle->bottomAnchor(), 2),
        upiDesc->trailingAnchor().constraintEqualTo(chevron->leadingAnchor(), -8),
        chevron->trailingAnchor().constraintEqualTo(upiBlock->trailingAnchor(), -12),
        chevron->centerYAnchor().constraintEqualTo(upiBlock->centerYAnchor()),
        chevron->widthAnchor().constraintEqualToConstant(12),
        chevron->heightAnchor().constraintEqualToConstant(12),
        upiButton->topAnchor().constraintEqualTo(upiBlock->topAnchor()),
        upiButton->leadingAnchor().constraintEqualTo(upiBlock->leadingAnchor()),
        upiButton->trailingAnchor().constraintEqualTo(upiBlock->trailingAnchor()),
        upiButton->bottomAnchor().constraintEqualTo(upiBlock->bottomAnchor()),
        accountsFrame->topAnchor().constraintEqualTo(upiBlock->bottomAnchor(), 8),
        accountsFrame->leadingAnchor().constraintEqualTo(upiBlock->leadingAnchor()),
        accountsFrame->trailingAnchor().constraintEqualTo(upiBlock->trailingAnchor()),
        accountsTitle->topAnchor().constraintEqualTo(accountsFrame->topAnchor(), 12),
        accountsTitle->leadingAnchor().constraintEqualTo(accountsFrame->leadingAnchor(), 12),
        accounts->topAnchor().constraintEqualTo(accountsTitle->bottomAnchor(), 8),
        accounts->leadingAnchor().constraintEqualTo(accountsFrame->leadingAnchor()),
        accounts->trailingAnchor().constraintEqualTo(accountsFrame->trailingAnchor()),
        accountsHeight,
        addAccount->topAnchor().constraintEqualTo(accounts->bottomAnchor(), 4),
        addAccount->leadingAnchor().constraintEqualTo(accountsFrame->leadingAnchor(), 12),
        addAccount->bottomAnchor().constraintEqualTo(accountsFrame->bottomAnchor(), -8),
        heading->topAnchor().constraintEqualTo(content->topAnchor(), 16),
        heading->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        options->topAnchor().constraintEqualTo(content->topAnchor(), 16),
        options->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        options->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        optionsHeight,
        footer->topAnchor().constraintEqualTo(options->bottomAnchor()),
        footer->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        footer->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        footerHeightConstraint,
    });

    // cellForRowAt dequeues by these same identifiers, so a class and its identifier must stay
    // paired here and there.
    options->registerCellClass<PaymentOptionCell>(PaymentOptionCell::reuseIdentifierName);
    accounts->registerCellClass<QuivoUPIAccountCell>(QuivoUPIAccountCell::reuseIdentifierName);
    // shared_from_this needs the screen to be owned by a shared_ptr already, so the view must not
    // be loaded from the constructor.
    auto self = std::static_pointer_cast<PaymentOptionsViewController>(shared_from_this());
    for (const auto& table : {options, accounts}) {
        table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
        table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    }
    // The buttons sit in the screen's own view tree. Capturing self strongly in their actions
    // would form a cycle that keeps the screen from being destroyed.
    std::weak_ptr<PaymentOptionsViewController> weakSelf = self;
    upiButton->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForQUIVOUPI();
    });
    addAccount->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto screen = weakSelf.lock()) screen->actionForAddBankAccount();
    });

    // The outlets do not own the views. The tree under root does, and setView hands that root to
    // the screen before the local pointers go.
    contentView = content;
    tableView = options;
    tableviewHeightConstraint = optionsHeight;
    quivoUPIHolderView = upiBlock;
    quivoUPITopConstraint = upiTop;
    quivoUPITitleLbl = upiTitle;
    quivoUPIDescLbl = upiDesc;
    rightIconImageV = chevron;
    bhimLogoImageHolderV = logoHolder;
    bhimLogoImageV = logo;
    quivoUPIBtn = upiButton;
    paymentMethodLbl = heading;
    quivoUPITableViewHolder = accountsFrame;
    quivoUPITableTitleLbl = accountsTitle;
    addBankAccountBtn = addAccount;
    quivoUPITableView = accounts;
    upiTableViewHeight = accountsHeight;
    termAndConditionsStackV = footer;
    termAndConHeight = footerHeightConstraint;
    setView(root);
}

// Relies on the outlets that loadView has filled. An outlet that has expired is skipped.
void PaymentOptionsViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setupViews();
    if (auto content = contentView.lock()) content->setBackgroundColor(kit::Color::white());
    if (auto table = tableView.lock()) table->setSeparatorColor(ThemeManager::shared().borderColor);
    addSecuredByFooter();
}

// The in-app UPI parts are styled and labelled here although they are hidden, so their look is
// already in place if the host reveals the block.
void PaymentOptionsViewController::setupViews() {
    const auto& theme = ThemeManager::shared();
    const kit::Color appColor = theme.appColor();
    auto block = quivoUPIHolderView.lock();
    auto accountsFrame = quivoUPITableViewHolder.lock();
    auto heading = paymentMethodLbl.lock();
    // No condition for offering in-app UPI is settled: the block stays hidden and takes no space.
    for (const auto& view : {block, accountsFrame, std::static_pointer_cast<kit::View>(heading)})
        if (view) view->setHidden(true);
    if (auto top = quivoUPITopConstraint.lock()) top->setConstant(0);

    if (accountsFrame) {
        accountsFrame->setBackgroundColor(appColor.withAlphaComponent(0.05));
        accountsFrame->setCornerRadius(10);
    }
    // Replaces the zero height from loadView with a fixed one. viewWillLayoutSubviews refits the
    // option table alone, so this value does not follow the number of linked accounts.
    if (auto height = upiTableViewHeight.lock()) height->setConstant(108);
    if (block) {
        block->setBackgroundColor(appColor.withAlphaComponent(0.05));
        block->setBorderWidth(0.8);
        block->setBorderColor(appColor.withAlphaComponent(0.5));
        block->setCornerRadius(7);
    }
    if (auto holder = bhimLogoImageHolderV.lock()) {
        holder->setBackgroundColor(kit::Color::white());
        holder->setBorderColor(appColor.withAlphaComponent(0.5));
        holder->setCornerRadius(5);
        holder->setBorderWidth(0.8);
    }

    auto title = quivoUPITitleLbl.lock();
    auto desc = quivoUPIDescLbl.lock();
    for (const auto& label : {heading, title, desc})
        if (label) label->setTextColor(*theme.textColor);
    if (title) title->setFont(openSansFont(AppFontWeight::semibold, 14));
    if (desc) desc->setFont(openSansFont(AppFontWeight::regular, 12));

    if (auto logo = bhimLogoImageV.lock())
        logo->setImage(KRVUtilities::image(std::string("BHIM-powered-by-UPI-logo"), std::nullopt,
                                           kit::RenderingMode::alwaysOriginal));
    if (auto chevron = rightIconImageV.lock()) {
        chevron->setImage(kit::Image::systemNamed("chevron.right"));
        chevron->setTintColor(appColor);
    }

    if (title) title->setText(localized("QUIVO_UPI"));
    if (desc) desc->setText(localized("BHIM_VEGA_FOR_UPI"));
    auto accountsTitle = quivoUPITableTitleLbl.lock();
    if (accountsTitle) {
        accountsTitle->setText(localized("QUIVO_UPI"));
        accountsTitle->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    if (auto add = addBankAccountBtn.lock()) {
        add->setTitle(localized("ADD_BANK_ACCOUNT"), kit::ControlState::normal);
        add->setFont(openSansFont(AppFontWeight::regular, 12));
        add->setTitleColor(appColor, kit::ControlState::normal);
    }
    if (heading) heading->setText(localized("PAYMENT_METHODS"));
}

void PaymentOptionsViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    // The korvanta:: prefix picks the free function; the bare name would find this method instead.
    // The result is kept so that the destructor can remove the footer from the stack.
    termsView = korvanta::addSecuredByFooter(*stack, termAndConHeight.lock());
}

void PaymentOptionsViewController::viewWillLayoutSubviews() {
    // Before the table's first load its height comes from its rows' heights, so that the first
    // layout places it at its fitted height rather than at none and then again.
    auto table = tableView.lock();
    auto height = tableviewHeightConstraint.lock();
    // With five option rows of 64 the height becomes 320 + 55 = 375. Once the table has loaded its
    // data this estimate is skipped and the call below does the fitting.
    if (table && height && !table->hasLoadedData()) height->setConstant(table->heightOfRows() + tableMargin);
    fitTableHeightAfterLayout(tableView, tableviewHeightConstraint, tableMargin);
}

// For a single lookup outside the row building: the scan lives for this call alone, so pictures
// that arrive between two calls can be found by the second.
std::vector<kit::Image> PaymentOptionsViewController::optionIcons(std::string_view payOpt,
                                                                  const SharedInstruments& cards) {
    KRVUtilities::ImageScan scan;
    return optionIconsWith(payOpt, cards, scan);
}

// Returns the scan shared by the rows built in this turn of the main queue, making it on first
// use. The reference is good until the queued block drops the scan, so use it at once and do not
// store it or carry it into a later block.
KRVUtilities::ImageScan& PaymentOptionsViewController::rowsIconScan() {
    if (!rowsIconScan_) {
        rowsIconScan_.emplace();
        // Dropped at the next turn of the main queue: a picture downloaded meanwhile is seen by rows
        // built later.
        std::weak_ptr<PaymentOptionsViewController> weakSelf =
            std::static_pointer_cast<PaymentOptionsViewController>(shared_from_this());
        // Queued just when a scan is created, so ten rows built in one turn share one scan and one
        // reset. The weak link lets the screen go before the block runs.
        kit::onMain([weakSelf] {
            if (auto screen = weakSelf.lock()) screen->rowsIconScan_.reset();
        });
    }
    return *rowsIconScan_;
}

// Picks up to three icons in one of three ways: UPI from the apps the delegate holds, cards by
// brand priority, other options in the order of their own entries. An entry without a picture is
// passed over rather than leaving a gap.
std::vector<kit::Image> PaymentOptionsViewController::optionIconsWith(std::string_view payOpt,
                                                                      const SharedInstruments& cards,
                                                                      KRVUtilities::ImageScan& scan) {
    std::vector<kit::Image> icons;
    // Holds the names already shown, to keep out duplicates. The key differs by branch: the short
    // name for UPI apps, the card name for cards and the display name for the rest.
    std::set<std::string> seen;
    // A row may hold a thousand banks without a picture: each miss must stay cheap.
    if (payOpt == optionCode::upi) {
        // The apps found on the device, not the row's own entries.
        auto owner = delegate.lock();
        // Without a delegate there is no list of apps to read; the row is still built, just
        // without icons.
        if (!owner) return icons;
        for (const auto& app : owner->currentUPIOptionArray()) {
            auto image = KRVUtilities::existingImage(app.card_name.value_or(""),
                                                     kit::RenderingMode::alwaysOriginal, &scan);
            // The picture is tested before the name is recorded, so an entry without one does not
            // use up its name, and a later entry with the same short name can still show. Entries
            // lacking a short name share one key and give a single icon.
            if (!image || !seen.insert(app.card_display_short_name.value_or("")).second) continue;
            icons.push_back(*image);
            if (icons.size() == 3) break;
        }
        return icons;
    }
    // Comes after the UPI branch because that one does not read cards; a UPI row with no entries
    // of its own still gets its icons.
    if (!cards) return icons;
    if (payOpt == optionCode::cardPair) {
        std::vector<std::optional<std::string>> names;
        // Does not stop at three, since the choice is made by brand and not by position. For jcb,
        // amex, maestro and visa, stopping early would lose visa, the first brand in the table.
        for (const auto& card : *cards) {
            const std::string name = card.card_name.value_or("");
            if (KRVUtilities::existingImage(name, kit::RenderingMode::alwaysOriginal, &scan) &&
                seen.insert(name).second)
                names.emplace_back(name);
        }
        return cardBrandIcons(names);
    }
    for (const auto& entry : *cards) {
        // Decided for each entry, not for the row: net-banking entries are looked up by their
        // short name, others by their card name.
        const bool isBank = entry.pay_opt_type == optionCode::netBanking;
        auto image = KRVUtilities::existingImage(
            (isBank ? entry.card_display_short_name : entry.card_name).value_or(""),
            kit::RenderingMode::alwaysOriginal, &scan);
        // For entries A without a picture, then B, C, C again and D, the icons are B, C and D: A
        // fails on the picture and the second C on its display name.
        if (!image || !seen.insert(entry.card_display_name.value_or("")).second) continue;
        icons.push_back(*image);
        if (icons.size() == 3) break;
    }
    return icons;
}

// Forwards the tap to the checkout screen; once that is gone, the tap has no effect.
void PaymentOptionsViewController::actionForQUIVOUPI() {
    if (auto owner = delegate.lock()) owner->startQuivoUPI();
}

void PaymentOptionsViewController::actionForAddBankAccount() {}

// Compares addresses, so it tells the two table objects apart whatever they contain. If the outlet
// has expired it yields null, which equals no table, and the caller is then treated as the option
// table.
bool PaymentOptionsViewController::isAccountsTable(const kit::TableView& table) const {
    return quivoUPITableView.lock().get() == &table;
}

// The section is ignored: both tables put their rows in one flat list, and cellForRowAt indexes
// the arrays by row alone.
int PaymentOptionsViewController::numberOfRowsInSection(kit::TableView& table, int) {
    return static_cast<int>(isAccountsTable(table) ? linkedAccounts.size() : paymentOptnsArray.size());
}

std::shared_ptr<kit::TableViewCell> PaymentOptionsViewController::cellForRowAt(kit::TableView& table,
                                                                               kit::IndexPath indexPath) {
    // The cast turns a negative row into a very large number, so the single upper-bound checks
    // below reject it too.
    const auto row = static_cast<size_t>(indexPath.row);
    if (isAccountsTable(table)) {
        auto cell = table.dequeueReusableCell<QuivoUPIAccountCell>(QuivoUPIAccountCell::reuseIdentifierName);
        // The array may have become shorter since the table counted its rows; the check keeps the
        // index within it and yields no cell instead.
        if (!cell || row >= linkedAccounts.size()) {
            std::fprintf(stderr, "Unexpected Quivo UPI Account Table View Cell\n");
            return nullptr;
        }
        cell->configure(linkedAccounts[row], false);
        return cell;
    }
    auto cell = table.dequeueReusableCell<PaymentOptionCell>(PaymentOptionCell::reuseIdentifierName);
    if (!cell || row >= paymentOptnsArray.size()) {
        std::fprintf(stderr, "Unexpected Payment Option Table View Cell\n");
        return nullptr;
    }
    const auto& option = paymentOptnsArray[row];
    // One scan serves both the brand icons and the cell's own pictures. It is fetched here and
    // used up within this call, well before the queued reset can run.
    auto& scan = rowsIconScan();
    cell->configure(option, optionIconsWith(option.payOpt.value_or(""), option.cardsList, scan),
                    isPromoSettingEnable, &scan);
    return cell;
}

// The height is fixed for each table and does not depend on the row's content, so it is known
// before any cell exists, as the first sizing of the option table requires.
std::optional<double> PaymentOptionsViewController::heightForRowAt(kit::TableView& table, kit::IndexPath) {
    return isAccountsTable(table) ? upiCellHeight : optionRowHeight;
}

void PaymentOptionsViewController::willDisplayCell(kit::TableView& table, kit::TableViewCell& cell,
                                                   kit::IndexPath indexPath) {
    if (!isAccountsTable(table)) {
        // Each row shown asks for a layout pass, which fits the table's height to its rows.
        viewWillLayoutSubviews();
        return;
    }
    // Reached for the accounts table alone; option rows return above and keep their last separator
    // as it is.
    hideLastRowSeparator(table, cell, indexPath);
}

void PaymentOptionsViewController::didSelectRowAt(kit::TableView& table, kit::IndexPath indexPath) {
    if (isAccountsTable(table)) return;
    // The list keeps no selection: the checkout screen records the code and moves on.
    table.deselectRow(indexPath);
    const auto row = static_cast<size_t>(indexPath.row);
    // The row is deselected before this check, so a tap on a row that has since left the array
    // still clears the selection but reports nothing.
    if (row >= paymentOptnsArray.size()) return;
    if (auto owner = delegate.lock())
        owner->paymentOptionSelected(paymentOptnsArray[row].payOpt.value_or(""));
}

}  // namespace korvanta
