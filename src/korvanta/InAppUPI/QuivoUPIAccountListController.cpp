// QuivoUPIAccountListController: the sheet's view, its linked-accounts line, its capped table and the
// account rows.
#include "korvanta/InAppUPI/QuivoUPIAccountListController.h"

#include <algorithm>
#include <cstdio>

#include "kit/Dispatch.h"
#include "kit/Strings.h"
#include "kit/UserDefaults.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

// ---- BankAccountCell ----

BankAccountCell::BankAccountCell() {
    auto content = contentView();
    auto frame = addStepScreenPart<kit::View>(*content, "accountHolderView", kit::Rect(0, 4, 330, 64));
    accountHolderView = frame;
    auto holder = addStepScreenPart<kit::View>(*frame, "bankImageHolderV", kit::Rect(10, 12, 40, 40));
    bankImageHolderV = holder;
    bankLogoNameLbl = addStepScreenPart<kit::Label>(*holder, "bankLogoNameLbl", kit::Rect(0, 0, 40, 40));
    bankLogo = addStepScreenPart<kit::ImageView>(*holder, "bankLogo", kit::Rect(5, 5, 30, 30));
    accountNumberLbl = addStepScreenPart<kit::Label>(*frame, "accountNumberLbl", kit::Rect(60, 8, 200, 22));
    upiIconView = addStepScreenPart<kit::ImageView>(*frame, "upiIconView", kit::Rect(265, 8, 30, 20));
    rightArrowImageV =
        addStepScreenPart<kit::ImageView>(*frame, "rightArrowImageV", kit::Rect(300, 22, 20, 20));
    suggestionIcon = addStepScreenPart<kit::ImageView>(*frame, "suggestionIcon", kit::Rect(60, 36, 16, 16));
    suggestionLbl = addStepScreenPart<kit::Label>(*frame, "suggestionLbl", kit::Rect(80, 34, 200, 20));
}

void BankAccountCell::configure(const std::string& bankName, const std::string& maskedAccountNumber,
                                bool isPinSet, const std::string& pinLength) {
    const auto& theme = ThemeManager::shared();
    const kit::Color text = paletteTextColor();
    if (auto frame = accountHolderView.lock()) setBorderColorV(*frame, paletteBorderColor());
    // The bank's own picture when the bundle has one, else its initials, as a bank row draws it.
    auto logo = bankLogo.lock();
    auto initialsLbl = bankLogoNameLbl.lock();
    if (logo && initialsLbl) {
        if (auto image = KRVUtilities::existingImage(bankName, kit::RenderingMode::alwaysOriginal)) {
            logo->setImage(*image);
            logo->setHidden(false);
            initialsLbl->setText("");
            initialsLbl->setHidden(true);
        } else {
            logo->setHidden(true);
            initialsLbl->setText(kit::uppercased(initials(bankName)));
            initialsLbl->setHidden(false);
        }
        initialsLbl->setTextColor(text);
        initialsLbl->setFont(openSansFont(AppFontWeight::semibold, 10));
    }
    if (auto number = accountNumberLbl.lock()) {
        number->setText(bankName + " \u25CF " + maskedAccountNumber);
        number->setTextColor(text);
        number->setFont(openSansFont(AppFontWeight::regular, 12));
    }
    if (auto upi = upiIconView.lock())
        upi->setImage(KRVUtilities::image("OPTUPI", std::nullopt, kit::RenderingMode::alwaysOriginal));
    if (auto arrow = rightArrowImageV.lock()) {
        arrow->setImage(kit::Image::systemNamed("chevron.right"));
        arrow->setTintColor(text);
    }
    auto icon = suggestionIcon.lock();
    auto label = suggestionLbl.lock();
    if (!icon || !label) return;
    label->setFont(openSansFont(AppFontWeight::regular, 10));
    const kit::Color offers = theme.offersColor.value_or(kit::Color::systemGreen());
    if (isPinSet) {
        icon->setImage(kit::Image::systemNamed("checkmark"));
        icon->setTintColor(offers);
        label->setText(pinLength + "-" + localized("DIGIT_PIN_EXISTS"));
        label->setTextColor(offers);
    } else {
        icon->setImage(kit::Image::systemNamed("exclamationmark.circle"));
        icon->setTintColor(kit::Color::darkGray());
        label->setText(localized("UPI_PIN_SETUP_REQUIRED"));
        label->setTextColor(text);
    }
}

// ---- QuivoUPIAccountListController ----

void QuivoUPIAccountListController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    const double height = root->frame().height();
    auto card = addStepScreenPart<kit::View>(*root, "containerView", kit::Rect(0, 120, width, height - 120));
    containerView = card;
    headerLbl = addStepScreenPart<kit::Label>(*card, "headerLbl", kit::Rect(15, 0, width - 70, 50));
    closeBtn = addStepScreenPart<kit::Button>(*card, "closeBtn", kit::Rect(width - 50, 5, 40, 40));
    border = addStepScreenPart<kit::View>(*card, "border", kit::Rect(0, 50, width, 1));
    accountLinkedLbl =
        addStepScreenPart<kit::Label>(*card, "accountLinkedLbl", kit::Rect(15, 60, width - 30, 24));
    selectBankAccountLbl =
        addStepScreenPart<kit::Label>(*card, "selectBankAccountLbl", kit::Rect(15, 88, width - 30, 24));
    auto table = addStepScreenPart<kit::TableView>(*card, "tableView", kit::Rect(15, 120, width - 30, 200));
    tableView = table;
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto tableHeight = table->heightAnchor().constraintEqualToConstant(200);
    kit::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(card->topAnchor(), 120),
        table->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 15),
        table->widthAnchor().constraintEqualToConstant(width - 30),
        tableHeight,
    });
    tableViewHeightConstraint = tableHeight;
    auto add =
        addStepScreenPart<kit::Button>(*card, "addAccountBtn", kit::Rect(15, height - 200, width - 30, 44));
    addAccountBtn = add;

    auto self = std::static_pointer_cast<QuivoUPIAccountListController>(shared_from_this());
    std::weak_ptr<QuivoUPIAccountListController> weakSelf = self;
    table->registerCellClass<BankAccountCell>(BankAccountCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    closeBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->actionForCloseBtn();
    });
    add->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->actionForAddAccountBtn();
    });
}

void QuivoUPIAccountListController::viewDidLoad() {
    view()->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    if (auto card = containerView.lock()) card->setBackgroundColor(kit::Color::white());
    applyTheme();
}

void QuivoUPIAccountListController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    const kit::Color text = paletteTextColor();
    for (const auto& weak : {headerLbl, accountLinkedLbl, selectBankAccountLbl})
        if (auto label = weak.lock()) label->setTextColor(text);
    if (auto line = border.lock()) line->setBackgroundColor(paletteBorderColor());
    if (auto close = closeBtn.lock()) {
        close->setImage(kit::Image::systemNamed("xmark"));
        close->setTintColor(text);
    }
    if (auto add = addAccountBtn.lock()) {
        add->setTintColor(theme.fontColor());
        add->setTitleColor(theme.fontColor());
        add->setBackgroundColor(theme.appColor());
        add->setTitle("Add Account");
    }
    if (auto header = headerLbl.lock()) {
        header->setFont(openSansFont(AppFontWeight::semibold, 14));
        header->setText(localized("UPI_BANK_ACCOUNT"));
    }
    if (auto linked = accountLinkedLbl.lock()) linked->setFont(openSansFont(AppFontWeight::regular, 12));
    if (auto prompt = selectBankAccountLbl.lock()) {
        prompt->setFont(openSansFont(AppFontWeight::regular, 12));
        prompt->setText(localized("SELECT_UPI_BANK_ACCOUNT"));
    }
}

void QuivoUPIAccountListController::configure(const std::vector<Account>& accounts) {
    if (accounts.empty()) return;
    accountList = accounts;
    const std::string mobile =
        kit::UserDefaults::standard()->stringForKey("QUIVO_UPI_MOBILE_NUMBER").value_or("");
    if (auto linked = accountLinkedLbl.lock())
        linked->setText(std::to_string(accounts.size()) + " " + accounts.front().bankName.value_or("") +
                        " Accounts linked with " + mobile);
    if (auto table = tableView.lock()) table->reloadData();
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

void QuivoUPIAccountListController::viewWillLayoutSubviews() {
    auto root = viewIfLoaded();
    if (!root) return;
    // Capped 150 points short of the sheet's height (the rows then scroll), else 10 points taller
    // than the rows.
    kit::onMain(
        [table = tableView, height = tableViewHeightConstraint, weakRoot = std::weak_ptr<kit::View>(root)] {
            auto t = table.lock();
            auto h = height.lock();
            auto r = weakRoot.lock();
            if (!t || !h || !r) return;
            const double rows = t->contentSize().height;
            const double limit = r->frame().height() - 150;
            const double fitted = rows > limit ? limit : rows + 10;
            if (h->constant() == fitted) return;
            h->setConstant(fitted);
            if (auto parent = t->superview()) parent->layoutIfNeeded();
        });
}

void QuivoUPIAccountListController::actionForCloseBtn() {
    if (auto owner = delegate.lock()) owner->closeAccountList();
}

int QuivoUPIAccountListController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(accountList.size());
}

std::shared_ptr<kit::TableViewCell> QuivoUPIAccountListController::cellForRowAt(kit::TableView& table,
                                                                                kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<BankAccountCell>(BankAccountCell::reuseIdentifier);
    if (!cell) {
        std::fprintf(stderr, "QuivoUPIAccountListController: unexpected table cell class\n");
        return std::make_shared<kit::TableViewCell>();
    }
    const auto& account = accountList.at(static_cast<size_t>(indexPath.row));
    cell->configure(account.bankName.value_or(""), account.maskedAccountNumber.value_or(""),
                    account.mpinSet.value_or(false), account.mpinLength.value_or(""));
    return cell;
}

void QuivoUPIAccountListController::willDisplayCell(kit::TableView&, kit::TableViewCell&, kit::IndexPath) {
    viewWillLayoutSubviews();
}

void QuivoUPIAccountListController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= accountList.size()) return;
    const Account account = accountList[static_cast<size_t>(indexPath.row)];
    if (auto owner = delegate.lock()) owner->accountSelected(account);
}

}  // namespace korvanta
