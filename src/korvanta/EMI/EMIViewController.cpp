// EMIViewController: the chooser's rows and their "starting at" lines.
#include "korvanta/EMI/EMIViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/AttributedString.h"
#include "kit/Image.h"
#include "kit/TextLayout.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// The row's texts beside the arrow, and their least heights: the group title on one line (a group
// name may be cut at the side), the starting-at line on as many as it needs.
constexpr double optionTextWidth = 270;
// With both texts at their least heights, the card is 8 + 22 + 2 + 20 + 8 = 60 points, the height
// the cell's constructor gives it.
constexpr double titleLeastHeight = 22;
constexpr double messageLeastHeight = 20;

// Measuring and drawing both take their fonts from these two functions. A label given another font
// would no longer match the height computed for it.
kit::Font titleFont() { return openSansFont(AppFontWeight::semibold, 15); }
kit::Font messageFont() { return openSansFont(AppFontWeight::semibold, 12); }

// The no-cost group has its own text key, while other groups use their raw value as the key. An
// entry without a group looks up the empty key.
std::string titleText(const EMICardTypeInfo& info) {
    if (!info.emiCardType) return localized("");
    return localized(*info.emiCardType == emiCardType::NOCOST ? "NO_COST_EMI" : rawValue(*info.emiCardType));
}

struct OptionHeights {
    double title, message;
    // The bordered card: its texts with 8 points above, 2 between and 8 below.
    double holder() const { return 8 + title + 2 + message + 8; }
};

// Shared by configure(), which places the labels, and height(), which sizes the row, so the two
// agree for the same entry. A message measured at 33.4 points is rounded up to 34, giving a card
// of 8 + 22 + 2 + 34 + 8 = 74.
OptionHeights optionHeights(const std::string& title, const std::string& message) {
    const auto measured = [](const std::string& text, const kit::Font& font, int lines) {
        // Empty text counts as zero, so the least height applies and an entry without a message
        // still keeps that line's room.
        if (text.empty()) return 0.0;
        // Rounded up, since a label even a fraction shorter than its text could lose the last
        // line.
        return std::ceil(kit::measureText(kit::AttributedString(text, font), optionTextWidth, lines).height);
    };
    return {std::max(titleLeastHeight, measured(title, titleFont(), 1)),
            std::max(messageLeastHeight, measured(message, messageFont(), 0))};
}

}  // namespace

// ---- EMIAllOptionCell ----

EMIAllOptionCell::EMIAllOptionCell() {
    auto content = contentView();
    auto holder = addStepScreenPart<kit::View>(*content, "holderView", kit::Rect(15, 5, 330, 60));
    holderView = holder;
    emiOptionLbl = addStepScreenPart<kit::Label>(*holder, "emiOptionLbl", kit::Rect(12, 8, 270, 22));
    auto message = addStepScreenPart<kit::Label>(*holder, "messageLbl", kit::Rect(12, 32, 270, 20));
    // The starting-at line is a sentence with an amount: whole, on more lines if it needs them.
    message->setNumberOfLines(0);
    messageLbl = message;
    rightArrowImageV =
        addStepScreenPart<kit::ImageView>(*holder, "rightArrowImageV", kit::Rect(300, 20, 16, 20));
}

// Sets every text, colour and frame again on each call, because a dequeued cell may still carry
// another group's values and height.
void EMIAllOptionCell::configure(const EMICardTypeInfo& info) {
    const auto& theme = ThemeManager::shared();
    const std::string titleString = titleText(info);
    const OptionHeights heights = optionHeights(titleString, info.message.value_or(""));
    if (auto title = emiOptionLbl.lock()) {
        title->setText(titleString);
        title->setTextColor(paletteTextColor());
        title->setFont(titleFont());
        title->setFrame(kit::Rect(12, 8, optionTextWidth, heights.title));
    }
    // The card grows with its texts and the arrow stays centred on it: a 60-point card puts the
    // arrow at y 20, a 74-point one at y 27.
    if (auto holder = holderView.lock()) holder->setFrame(kit::Rect(15, 5, 330, heights.holder()));
    if (auto arrow = rightArrowImageV.lock())
        arrow->setFrame(kit::Rect(300, (heights.holder() - 20) / 2, 16, 20));
    if (auto message = messageLbl.lock()) {
        message->setText(info.message.value_or(""));
        message->setFont(messageFont());
        message->setFrame(kit::Rect(12, 8 + heights.title + 2, optionTextWidth, heights.message));
        // A missing no-cost flag counts as false and gives the grey line. The theme's offers
        // colour falls back to system green when it is not set.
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
    // The table is placed by the constraints below. Left on, its frame would be turned into
    // constraints that compete with them.
    table->setTranslatesAutoresizingMaskIntoConstraints(false);
    // 400 is only a starting height; viewWillLayoutSubviews() passes this constraint on to be
    // fitted to the rows.
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    auto top = table->topAnchor().constraintEqualTo(root->topAnchor(), 54);
    // The member is a weak reference, so the local variable keeps the constraint alive until it is
    // activated.
    tableViewTopConstraint = top;
    kit::LayoutConstraint::activate({
        top,
        table->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 0),
        table->trailingAnchor().constraintEqualTo(root->trailingAnchor(), 0),
        height,
    });
    tableViewHeightConstraint = height;
    addFooterStack(*root, securedByStackV, termAndConHeightConstraint, "securedByStackV");

    // shared_from_this() needs the screen to be owned by a shared_ptr already, so the view must
    // not be loaded from the constructor.
    auto self = std::static_pointer_cast<EMIViewController>(shared_from_this());
    table->registerCellClass<EMIAllOptionCell>(EMIAllOptionCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
}

// The order matters: applyTheme() sets the title's font before applyTexts() measures the title
// with it.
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
    // The namespace is spelled out because this method hides the free function of the same name.
    // The result is kept so that the destructor can remove the footer.
    securedByView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

void EMIViewController::applyTexts() {
    if (auto title = titleLbl.lock()) {
        // The title takes the height its script needs; the list starts 10 points under it.
        title->setText(localized("ALL_EMI_OPTION"));
        title->setNumberOfLines(0);
        const double height =
            std::max(24.0, std::ceil(title->sizeThatFits(kit::Size{title->frame().width(), 0}).height));
        title->setFrame(kit::Rect(title->frame().minX(), 20, title->frame().width(), height));
        // A 24-point title puts the list at 20 + 24 + 10 = 54, its starting place; a 48-point one
        // moves it to 78.
        if (auto top = tableViewTopConstraint.lock()) top->setConstant(std::max(54.0, 20 + height + 10));
    }
    // Builds the rows from the stored list, which covers a configure() call made before the table
    // existed.
    configure(emiOptnGroupList);
}

void EMIViewController::viewWillLayoutSubviews() {
    // The table grows with its rows, with room below the last one.
    fitTableHeightAfterLayout(tableView, tableViewHeightConstraint, 50);
}

// May run before the view is loaded: the rows are stored and the reload is skipped while there is
// no table. Each call replaces the earlier rows.
void EMIViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList) {
    cardTypeArray.clear();
    emiOptnGroupList = groupingList;
    for (emiCardType group : nonEmptyGroups(groupingList)) {
        // Dereferenced without a check, so this relies on nonEmptyGroups() returning only groups
        // whose banks are present, and none for an absent list.
        const auto [message, noCost] = startingAtMessage(**groupBanks(*groupingList, group));
        cardTypeArray.push_back({group, message, noCost});
    }
    if (auto table = tableView.lock()) table->reloadData();
}

std::pair<std::string, bool> EMIViewController::startingAtMessage(
    const std::vector<EMIOptionCardNamePOJO>& banks) {
    // The no-cost lookup comes first and wins, even if the second lookup would find a lower
    // monthly amount. The returned flag later selects the colour of the line.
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
    // at() throws for a row outside the array, whereas the height and selection methods check the
    // range themselves.
    cell->configure(cardTypeArray.at(static_cast<size_t>(indexPath.row)));
    return cell;
}

// The extra 10 points are the 5 above the card, where its frame starts, and 5 below. A 60-point
// card gives a 70-point row.
double EMIAllOptionCell::height(const EMICardTypeInfo& info) {
    return optionHeights(titleText(info), info.message.value_or("")).holder() + 10;
}

std::optional<double> EMIViewController::heightForRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // An unknown row gets 70, the height of a row whose texts are both at their least.
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= cardTypeArray.size()) return 70;
    return EMIAllOptionCell::height(cardTypeArray[static_cast<size_t>(indexPath.row)]);
}

void EMIViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    if (indexPath.row < 0 || static_cast<size_t>(indexPath.row) >= cardTypeArray.size()) return;
    // Locking the weak delegate keeps the owner alive for the whole call; with no owner left, the
    // tap does nothing.
    auto owner = delegate.lock();
    if (!owner) return;
    // A copy: the owner may replace this screen's rows before it is done with the group.
    const auto group = cardTypeArray[static_cast<size_t>(indexPath.row)].emiCardType;
    // Only the group identifies the choice here; the bank passed along is an empty one.
    owner->showEMIPlans(EMIOptionCardNamePOJO{}, false, group);
}

}  // namespace korvanta
