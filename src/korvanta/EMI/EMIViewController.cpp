// EMIViewController: the chooser's rows and their "starting at" lines.
#include "korvanta/EMI/EMIViewController.h"

#include <cstdio>

#include "kit/Image.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

// ---- EMIAllOptionCell ----

EMIAllOptionCell::EMIAllOptionCell() {
    auto content = contentView();
    auto holder = addStepScreenPart<kit::View>(*content, "holderView", kit::Rect(15, 5, 330, 60));
    holderView = holder;
    emiOptionLbl = addStepScreenPart<kit::Label>(*holder, "emiOptionLbl", kit::Rect(12, 8, 270, 22));
    messageLbl = addStepScreenPart<kit::Label>(*holder, "messageLbl", kit::Rect(12, 32, 270, 20));
    rightArrowImageV =
        addStepScreenPart<kit::ImageView>(*holder, "rightArrowImageV", kit::Rect(300, 20, 16, 20));
}

void EMIAllOptionCell::configure(const EMICardTypeInfo& info) {
    const auto& theme = ThemeManager::shared();
    if (auto title = emiOptionLbl.lock()) {
        std::string key;
        if (info.emiCardType)
            key = *info.emiCardType == emiCardType::NOCOST ? "NO_COST_EMI" : rawValue(*info.emiCardType);
        title->setText(localized(key));
        title->setTextColor(paletteTextColor());
        title->setFont(openSansFont(AppFontWeight::semibold, 15));
    }
    if (auto message = messageLbl.lock()) {
        message->setText(info.message.value_or(""));
        message->setFont(openSansFont(AppFontWeight::semibold, 12));
        message->setTextColor(info.isNoCostEMI.value_or(false)
                                  ? theme.offersColor.value_or(kit::Color::systemGreen())
                                  : kit::Color::systemGray());
    }
    if (auto holder = holderView.lock()) setBorderColorV(*holder, theme.borderColor);
    if (auto arrow = rightArrowImageV.lock()) {
        arrow->setImage(kit::Image::systemNamed("chevron.right"));
        arrow->setTintColor(paletteTextColor());
    }
}

// ---- EMIViewController ----

EMIViewController::~EMIViewController() { removeSecuredByFooter(securedByView); }

void EMIViewController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    titleLbl = addStepScreenPart<kit::Label>(*root, "titleLbl", kit::Rect(15, 20, width - 30, 24));
    auto table = addStepScreenPart<kit::TableView>(*root, "tableView", kit::Rect(0, 54, width, 400));
    tableView = table;
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    kit::LayoutConstraint::activate({
        table->topAnchor().constraintEqualTo(root->topAnchor(), 54),
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 0),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor(), 0),
        height,
    });
    tableViewHeightConstraint = height;
    addFooterStack(*root, securedByStackV, termAndConHeightConstraint, "securedByStackV");

    auto self = std::static_pointer_cast<EMIViewController>(shared_from_this());
    table->registerCellClass<EMIAllOptionCell>(EMIAllOptionCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
}

void EMIViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    applyTheme();
    addSecuredByFooter();
    applyTexts();
}

void EMIViewController::applyTheme() {
    if (auto title = titleLbl.lock()) {
        title->setTextColor(paletteTextColor());
        title->setFont(openSansFont(AppFontWeight::semibold, 16));
    }
    if (auto table = tableView.lock()) table->setSeparatorColor(kit::Color::clear());
}

void EMIViewController::addSecuredByFooter() {
    auto stack = securedByStackV.lock();
    if (!stack) return;
    securedByView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

void EMIViewController::applyTexts() {
    if (auto title = titleLbl.lock()) title->setText(localized("ALL_EMI_OPTION"));
    configure(emiOptnGroupList);
}

void EMIViewController::viewWillLayoutSubviews() {
    // The table grows with its rows, with room below the last one.
    fitTableHeightAfterLayout(tableView, tableViewHeightConstraint, 50);
}

void EMIViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList) {
    cardTypeArray.clear();
    emiOptnGroupList = groupingList;
    for (emiCardType group : nonEmptyGroups(groupingList)) {
        const auto [message, noCost] = startingAtMessage(**groupBanks(*groupingList, group));
        cardTypeArray.push_back({group, message, noCost});
    }
    if (auto table = tableView.lock()) table->reloadData();
}

std::pair<std::string, bool> EMIViewController::startingAtMessage(
    const std::vector<EMIOptionCardNamePOJO>& banks) {
    if (const auto noCost = lowestPlan(plansOf(banks, true)))
        return {localized("No Cost") + " " + localized("EMI_STARTING_AT") + " " + perMonthText(*noCost),
                true};
    if (const auto lowest = lowestPlan(plansOf(banks, false)))
        return {localized("EMI_STARTING_AT") + " " + perMonthText(*lowest), false};
    return {localized("NO_EMI_OFFER"), false};
}

int EMIViewController::numberOfRowsInSection(kit::TableView&, int) {
    return static_cast<int>(cardTypeArray.size());
}

std::shared_ptr<kit::TableViewCell> EMIViewController::cellForRowAt(kit::TableView& table,
                                                                    kit::IndexPath indexPath) {
    auto cell = table.dequeueReusableCell<EMIAllOptionCell>(EMIAllOptionCell::reuseIdentifier);
    if (!cell) {
        std::fprintf(stderr, "EMIViewController: unexpected table cell class\n");
        return std::make_shared<kit::TableViewCell>();
    }
    cell->configure(cardTypeArray.at(static_cast<size_t>(indexPath.row)));
    return cell;
}

std::optional<double> EMIViewController::heightForRowAt(kit::TableView&, kit::IndexPath) { return 70; }

void EMIViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= cardTypeArray.size()) return;
    auto owner = delegate.lock();
    if (!owner) return;
    // A copy: the owner may replace this screen's rows before it is done with the group.
    const auto group = cardTypeArray[static_cast<size_t>(indexPath.row)].emiCardType;
    owner->showEMIPlans(EMIOptionCardNamePOJO{}, false, group);
}

}  // namespace korvanta
