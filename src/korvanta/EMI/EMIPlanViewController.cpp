// EMIPlanViewController: tabs, bank search, the bank and plan rows with their figures, the choice of
// a plan, the pay button and the standing-instruction consent.
#include "korvanta/EMI/EMIPlanViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "kit/Animation.h"
#include "kit/AttributedString.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "kit/Image.h"
#include "kit/Numbers.h"
#include "kit/Strings.h"
#include "kit/TextLayout.h"
#include "korvanta/Toolkit/AmountText.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

kit::Font font(AppFontWeight weight, double size) { return openSansFont(weight, size); }

kit::Color appColor() { return ThemeManager::shared().appColor(); }
kit::Color textColor() { return ThemeManager::shared().textColor.value_or(kit::Color::black()); }
// Left optional, unlike the two colours above, because the callers fall back differently: light
// grey for an unticked box, clear for a bank row's divider.
std::optional<kit::Color> borderColor() { return ThemeManager::shared().borderColor; }

// A bundle "jpg" in its own colours, the empty image when there is none.
kit::Image bundleImage(const std::string& name) {
    return KRVUtilities::image(name, std::nullopt, kit::RenderingMode::alwaysOriginal);
}

// A check box's picture: ticked in the app colour, else unticked in the border colour.
void setCheckBox(kit::ImageView& box, bool ticked) {
    // The template mode lets the tint set below colour the picture; drawn in its original colours
    // it would ignore the tint.
    box.setImage(KRVUtilities::image(ticked ? "checkbox-check" : "check-box", std::nullopt,
                                     kit::RenderingMode::alwaysTemplate));
    box.setTintColor(ticked ? appColor() : borderColor().value_or(kit::Color::lightGray()));
}

template <class T>
void set(const std::weak_ptr<T>& outlet, auto&& apply) {
    // The outlets are weak, so a view that is not loaded yet or is already gone is skipped without
    // a word. `apply` runs before this returns, which is why callers may capture their locals by
    // reference.
    if (auto v = outlet.lock()) apply(*v);
}

// Every occurrence of `piece` in `text` gets `f` and the text colour.
void highlight(kit::AttributedString& text, const std::string& whole, const std::string& piece, kit::Font f) {
    // An empty piece would be found at the same position again and again, since the search moves
    // on by the piece's length, and the loop would not end.
    if (piece.empty()) return;
    for (size_t at = whole.find(piece); at != std::string::npos; at = whole.find(piece, at + piece.size())) {
        // Attribute ranges count UTF-16 units while find() counts bytes. The bullet takes three
        // bytes but one unit, so in "● A" the letter stands at byte 4 and at unit 2. Passing byte
        // offsets on would shift each highlight to the right of its text.
        const auto start = kit::utf16Length(whole.substr(0, at));
        text.addAttributes({start, kit::utf16Length(piece)}, f, textColor());
    }
}

// The bullet style: regular 13 in the text colour, spaced, hanging; listed pieces in their own fonts.
kit::AttributedString bulletText(const std::string& whole,
                                 const std::vector<std::pair<std::string, kit::Font>>& pieces) {
    kit::AttributedString text(whole, font(AppFontWeight::regular, 13), textColor());
    kit::ParagraphStyle style;
    style.lineSpacing = 2;
    style.headIndent = 16;
    style.firstLineHeadIndent = 0;
    style.paragraphSpacing = 4;
    text.setParagraphStyle(style);
    // The pieces go on after the base font and overwrite it in their ranges; where two pieces
    // overlap, the later one in the list wins.
    for (const auto& [piece, f] : pieces) highlight(text, whole, piece, f);
    return text;
}

// A chosen plan's row and its details' lines at their least: the total line and the upfront
// discount line one line each, the processing-fee line two.
constexpr double selectedPlanHeight = 230;
// The width of the labels inside a chosen plan's box: the holder's 330 less 10 on each side. Texts
// are measured at this width, so it has to stay equal to the frames the cell's constructor gives,
// or the rows would get room for the wrong number of lines.
constexpr double feeLineWidth = 310;
constexpr double feeLineHeight = 36;
constexpr double detailLineHeight = 20;
// The plan's name beside its tick, and the row of a plan not chosen.
constexpr double planNameWidth = 290;
constexpr double planNameHeight = 26;
// The name starts at 8 and is 26 high, so it ends at 34 and 10 points stay free under it.
// EMIOptionPlansCell::height() adds what a longer name needs.
constexpr double planRowHeight = 44;

// "● A processing fee of ₹ 19.90 + GST ...": the fee in the plan's currency, in semibold.
kit::AttributedString processingFeeText(const EmiPlanDetail& plan) {
    // The fee arrives as text and is shown as it came, without rounding. The same string is built
    // into the sentence and handed to bulletText() as a piece, so highlight() finds it again to
    // the letter.
    const std::string fee = recordSignExactINR(plan.currency) + " " + plan.emiProcessingFee.value_or("0.00");
    const std::string text = localized("PROCESSING_FEE_OF") + fee + localized("GST_CHARGED_BY_BANK");
    return bulletText(text,
                      {{"\u25CF", font(AppFontWeight::bold, 14)}, {fee, font(AppFontWeight::semibold, 13)}});
}

// "You pay a total of ₹X" (and for a no-cost plan "instead of ₹Y"): the totals without a blank after
// the sign; runs without a font of their own take the label's regular 13.
kit::AttributedString totalText(const EmiPlanDetail& p, const std::string& amount) {
    const std::string sign = recordSignExactINR(p.currency);
    // The total is the plan's own figure, not one computed here; only the "instead of" sum is
    // derived from the order's amount. An absent total reads as 0.0.
    const double payable = p.total.value_or(0);
    kit::AttributedString discount;
    if (isNoCostPlan(p)) {
        discount.append(localized("YOU_PAY_TOTAL_OF"), font(AppFontWeight::regular, 13), textColor());
        discount.append(sign + plainForm(payable), font(AppFontWeight::semibold, 13), textColor());
        discount.append(localized("INSTEAD_OF"));
        // With an order of 5000 and an emiDiscount of 150 this reads "5150.0" after the sign,
        // computed in paise by amountBeforeDiscount().
        discount.append(sign + plainForm(amountBeforeDiscount(amount, p)), font(AppFontWeight::semibold, 13),
                        textColor());
    } else {
        discount.append(localized("YOU_PAY_TOTAL_OF"));
        discount.append(sign + plainForm(payable), font(AppFontWeight::semibold, 13), textColor());
    }
    return discount;
}

// The bank row's starting-at line: one line's room of 20 points, and what more it needs.
constexpr double bankMessageWidth = 240;
// One function serves both the measuring below and the label in EMIPlanBankCell::configure(). With
// two different fonts the row's height and the drawn text would drift apart.
kit::Font bankMessageFont() { return font(AppFontWeight::semibold, 11); }
double bankMessageOverflow(const std::string& message) {
    if (message.empty()) return 0;
    const double needed =
        kit::measureText(kit::AttributedString(message, bankMessageFont()), bankMessageWidth).height;
    // Only the part beyond the first 20 points counts: a text 31.2 high is rounded up to 32 and
    // gives 12, a text 15 high gives 0. The rounding up keeps the last line from being cut by a
    // fraction of a point.
    return std::max(0.0, std::ceil(needed) - 20);
}

// "6 Months (₹ 1734.20/Month)", and " @ No Cost" for a no-cost plan.
kit::AttributedString planNameText(const EmiPlanDetail& p) {
    // The monthly amount has two decimals here (1734.2 reads "1734.20"), while the totals use the
    // plain form. An absent tenure reads as "0" and an absent amount as "0.00".
    const std::string sign = recordSignExactINR(p.currency);
    kit::AttributedString name(p.tenureDuration.value_or("0") + " " + localized("MONTHS") + " ",
                               font(AppFontWeight::semibold, 14), textColor());
    name.append("(" + sign + " " + fixedForm(p.emiAmount.value_or(0)) + "/" + localized("MONTH") + ")",
                font(AppFontWeight::regular, 14), textColor());
    if (isNoCostPlan(p))
        name.append(" @ " + localized("No Cost"), font(AppFontWeight::regular, 13), appColor());
    return name;
}

kit::AttributedString upfrontDiscountText() {
    return bulletText(localized("YOU_GET_UPFRONT_DISCOUNT"), {{"\u25CF", font(AppFontWeight::bold, 14)}});
}

// How much taller than `room` the text is, wrapped at `width` (the details' by default).
double overflow(const kit::AttributedString& text, double room, double width = feeLineWidth) {
    // totalText() leaves some runs without a font, and the label draws those in the regular 13
    // that configure() sets on it. Filling in the same font here makes the measured lines match
    // the drawn ones.
    const kit::AttributedString measured = text.withDefaults(font(AppFontWeight::regular, 13), textColor());
    // Rounded up before the room is taken off: a text 37.4 high in a room of 20 overflows by 18. A
    // text that fits gives 0 and never a negative figure, so parts do not shrink below their least
    // height.
    return std::max(0.0, std::ceil(kit::measureText(measured, width).height) - room);
}

EMIOptionPlansCell::Growth growthOf(const EmiPlanDetail& p, const std::string& amount) {
    // The values go in by position: name, total line, upfront line, fee line. Both fill() and
    // selectedHeight() take their figures from here, so the height the table is told and the
    // frames in the row agree. The upfront line counts only for a no-cost plan because fill()
    // hides it for the others.
    return {overflow(planNameText(p), planNameHeight, planNameWidth),
            overflow(totalText(p, amount), detailLineHeight),
            isNoCostPlan(p) ? overflow(upfrontDiscountText(), detailLineHeight) : 0,
            overflow(processingFeeText(p), feeLineHeight)};
}

}  // namespace

// ---- CardTypeCell ----

CardTypeCell::CardTypeCell() {
    // The title takes 40 points, room for two lines, and the 2-point bar under it marks the
    // selected tab; together they fit the strip's height of 44.
    auto content = contentView();
    auto title = addStepScreenPart<kit::Label>(*content, "optionName", kit::Rect(0, 0, 90, 40));
    title->setNumberOfLines(2);
    optionName = title;
    borderView = addStepScreenPart<kit::View>(*content, "borderView", kit::Rect(0, 40, 90, 2));
}

void CardTypeCell::layoutSubviews() {
    // The tab's width comes from cardTypeTabSize() and changes with the number of groups, so the
    // title is fitted on each layout: a tab of 90 points gives a title of 84.
    kit::CollectionViewCell::layoutSubviews();
    // A small gap keeps it off the next tab's title.
    set(optionName,
        [&](kit::Label& l) { l.setFrame(kit::Rect(0, 0, std::max(0.0, bounds().width() - 6), 40)); });
}

// Both states set the colour and the bar's visibility, because a dequeued cell still carries the
// look of the tab it showed last.
void CardTypeCell::configure(const std::string& title, bool isSelected) {
    set(optionName, [&](kit::Label& l) {
        l.setText(title);
        l.setTextColor(isSelected ? appColor() : textColor());
        l.setFont(font(AppFontWeight::semibold, 13));
    });
    set(borderView, [&](kit::View& v) {
        v.setBackgroundColor(appColor());
        v.setHidden(!isSelected);
    });
}

std::shared_ptr<kit::CollectionViewCell> cardTypeTabCell(kit::CollectionView& collection,
                                                         kit::IndexPath indexPath,
                                                         const std::vector<emiCardType>& groups,
                                                         int selectedIndex) {
    auto cell = collection.dequeueReusableCell<CardTypeCell>(CardTypeCell::reuseIdentifier);
    if (!cell) return std::make_shared<kit::CollectionViewCell>();
    // `groups` has to be the list whose size was reported to the collection view: at() throws for
    // an index beyond it. The selection is an index into that list and not the enum's value.
    cell->configure(localized(rawValue(groups.at(static_cast<size_t>(indexPath.item())))),
                    indexPath.item() == selectedIndex);
    return cell;
}

kit::Size cardTypeTabSize(const kit::CollectionView& collection, size_t groupCount) {
    // At least one, so that an empty list does not divide by zero, and at most four. On a strip
    // 360 wide two groups get 180 each; five groups get 90 each, and the fifth is reached by
    // scrolling.
    const double tabs = static_cast<double>(std::min<size_t>(std::max<size_t>(groupCount, 1), 4));
    return kit::Size{collection.frame().width() / tabs, collection.frame().height()};
}

// ---- EMIPlanBankCell ----

EMIPlanBankCell::EMIPlanBankCell() {
    auto content = contentView();
    // The picture and the initials share this 40-point holder; configure() shows one of them and
    // hides the other.
    auto holder = addStepScreenPart<kit::View>(*content, "logoImageHolderV", kit::Rect(15, 12, 40, 40));
    logoImageHolderV = holder;
    logoImageV = addStepScreenPart<kit::ImageView>(*holder, "logoImageV", kit::Rect(5, 5, 30, 30));
    logoNameLbl = addStepScreenPart<kit::Label>(*holder, "logoNameLbl", kit::Rect(0, 0, 40, 40));
    bankNameLbl = addStepScreenPart<kit::Label>(*content, "bankNameLbl", kit::Rect(65, 8, 240, 24));
    auto message =
        addStepScreenPart<kit::Label>(*content, "emiMsgLbl", kit::Rect(65, 34, bankMessageWidth, 20));
    // The starting-at line quotes an amount: whole, on a second line if it needs one.
    message->setNumberOfLines(0);
    emiMsgLbl = message;
    uparrowImageV = addStepScreenPart<kit::ImageView>(*content, "uparrowImageV", kit::Rect(320, 22, 20, 20));
    // The line fills the last point of the 64-point row. configure() moves it down when the
    // starting-at line grows.
    bottomBorder = addStepScreenPart<kit::View>(*content, "bottomBorder", kit::Rect(0, 63, 360, 1));
}

void EMIPlanBankCell::configure(const std::optional<EMIOptionCardNamePOJO>& bank, bool isExpanded,
                                bool isLastSection) {
    const std::string name = bank ? bank->gtwName.value_or("") : "";
    set(logoImageHolderV, [&](kit::View& v) {
        // Half the height as the radius turns the square holder into a circle: 20 for its 40
        // points.
        v.setCornerRadius(v.frame().height() / 2);
        setBorderColorV(v, isExpanded ? std::optional(appColor()) : borderColor());
    });
    set(bankNameLbl, [&](kit::Label& l) {
        l.setText(name);
        l.setFont(font(AppFontWeight::semibold, 14));
        l.setTextColor(isExpanded ? appColor() : textColor());
    });
    const std::string message = noCostStartingAtMessage(bank);
    // The same figure that height() adds to the row. With 12 extra points the starting-at line is
    // 32 high, the bottom border lies at 75 and the row is 76. The frames are set from fixed
    // numbers and not added to, so a reused cell also returns to one line.
    const double extra = bankMessageOverflow(message);
    set(emiMsgLbl, [&](kit::Label& l) {
        l.setText(message);
        l.setHidden(message.empty());
        l.setTextColor(ThemeManager::shared().offersColor.value_or(kit::Color::systemGreen()));
        l.setFont(bankMessageFont());
        l.setFrame(kit::Rect(65, 34, bankMessageWidth, 20 + extra));
    });
    set(bottomBorder, [&](kit::View& v) { v.setFrame(kit::Rect(0, 63 + extra, v.frame().width(), 1)); });
    set(logoNameLbl, [&](kit::Label& l) {
        l.setTextColor(textColor());
        l.setFont(font(AppFontWeight::bold, 13));
    });
    if (auto content = contentView())
        setBorderColorV(*content, isExpanded ? borderColor() : kit::Color::clear());
    set(bottomBorder, [&](kit::View& v) {
        // An open bank has a border round its whole row and the last bank needs no divider after
        // it, so in both cases the line is made invisible; elsewhere it separates this bank from
        // the next.
        v.setBackgroundColor(isExpanded || isLastSection ? kit::Color::clear()
                                                         : borderColor().value_or(kit::Color::clear()));
    });
    set(uparrowImageV, [&](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed(isExpanded ? "chevron.up" : "chevron.down"));
        v.setTintColor(isExpanded ? appColor() : textColor());
    });
    auto logo = logoImageV.lock();
    auto initialsLbl = logoNameLbl.lock();
    if (!logo || !initialsLbl) return;
    // Three outcomes: a short name with a picture shows the picture, a short name without one
    // shows the initials, and no short name at all shows the placeholder. Each branch sets both
    // hidden flags, since a reused cell may come from either of the others.
    if (bank && bank->emiShortBankName) {
        std::string key = kit::trimmed(*bank->emiShortBankName);
        // Blanks inside the name go as well as those around it: " ABC Bank " is looked up as
        // "ABCBank". The case is kept.
        std::erase(key, ' ');
        // A picture that cannot be read (a cache file gone since it was found) counts as none.
        if (auto picture = KRVUtilities::existingImage(key, kit::RenderingMode::alwaysOriginal)) {
            logo->setImage(*picture);
            logo->setHidden(false);
            initialsLbl->setHidden(true);
        } else {
            // The initials are taken from the displayed name (gtwName), not from the short name
            // that served as the picture's key.
            initialsLbl->setText(kit::uppercased(initials(name)));
            initialsLbl->setHidden(false);
            logo->setHidden(true);
        }
    } else {
        initialsLbl->setHidden(true);
        logo->setHidden(false);
        logo->setImage(bundleImage("no-image"));
    }
}

double EMIPlanBankCell::height(const std::optional<EMIOptionCardNamePOJO>& bank) {
    // The table asks for this before the cell is configured, so the overflow is measured again
    // here from the same message. A change to the layout in configure() has to be repeated in this
    // sum.
    return 64 + bankMessageOverflow(noCostStartingAtMessage(bank));
}

// ---- EMIOptionPlansCell ----

EMIOptionPlansCell::EMIOptionPlansCell() {
    auto content = contentView();
    // The parts of a chosen plan at their least size, from the top: the name at 8, three figure
    // rows of 30 from 40 to 130, the total line at 134 and the discount box from 156 to 216,
    // within a height of 230. grow() uses the same offsets, so a number changed here has to be
    // changed there too.
    auto holder = addStepScreenPart<kit::View>(*content, "holderStackView", kit::Rect(15, 0, 330, 230));
    holderStackView = holder;
    checkBoxImageV = addStepScreenPart<kit::ImageView>(*holder, "checkBoxImageV", kit::Rect(10, 12, 18, 18));
    auto name =
        addStepScreenPart<kit::Label>(*holder, "planName", kit::Rect(36, 8, planNameWidth, planNameHeight));
    // The name quotes the monthly amount: whole, on a second line if it needs one.
    name->setNumberOfLines(0);
    planName = name;
    auto main = addStepScreenPart<kit::View>(*holder, "mainStackV", kit::Rect(10, 40, 310, 90));
    mainStackV = main;
    auto month = addStepScreenPart<kit::View>(*main, "EMI_MonthStackV", kit::Rect(0, 0, 310, 30));
    EMI_MonthStackV = month;
    emipermonthTitle = addStepScreenPart<kit::Label>(*month, "emipermonthTitle", kit::Rect(0, 0, 150, 30));
    auto monthHolder = addStepScreenPart<kit::View>(*month, "emiPerMonthHolder", kit::Rect(150, 0, 160, 30));
    emiPerMonthHolder = monthHolder;
    emiPerMonthAmountLbl =
        addStepScreenPart<kit::Label>(*monthHolder, "emiPerMonthAmountLbl", kit::Rect(0, 0, 160, 30));
    auto interest = addStepScreenPart<kit::View>(*main, "interestStackV", kit::Rect(0, 30, 310, 30));
    interestStackV = interest;
    interestTitleLbl = addStepScreenPart<kit::Label>(*interest, "interestTitleLbl", kit::Rect(0, 0, 150, 30));
    auto interestHolder =
        addStepScreenPart<kit::View>(*interest, "interestAmountHolder", kit::Rect(150, 0, 160, 30));
    interestAmountHolder = interestHolder;
    interestAmountLbl =
        addStepScreenPart<kit::Label>(*interestHolder, "interestAmountLbl", kit::Rect(0, 0, 90, 30));
    // The badge stands in the interest figure's holder, right of a figure narrowed to 90 points;
    // the other two figures have the full 160. configure() sets its final frame once its text is
    // known.
    yousaveLbl = addStepScreenPart<kit::Label>(*interestHolder, "yousaveLbl", kit::Rect(95, 5, 60, 20));
    auto payable = addStepScreenPart<kit::View>(*main, "payableStackV", kit::Rect(0, 60, 310, 30));
    payableStackV = payable;
    payableTitleLbl = addStepScreenPart<kit::Label>(*payable, "payableTitleLbl", kit::Rect(0, 0, 150, 30));
    auto payableHolder =
        addStepScreenPart<kit::View>(*payable, "payableAmtHolder", kit::Rect(150, 0, 160, 30));
    payableAmtHolder = payableHolder;
    payableAmountLbl =
        addStepScreenPart<kit::Label>(*payableHolder, "payableAmountLbl", kit::Rect(0, 0, 160, 30));
    // The total line and the upfront discount are shown whole too, on more lines if they need them.
    auto total = addStepScreenPart<kit::Label>(*holder, "discountMsgLbl", kit::Rect(10, 134, 310, 20));
    total->setNumberOfLines(0);
    discountMsgLbl = total;
    auto discount = addStepScreenPart<kit::View>(*holder, "discountStackV", kit::Rect(10, 156, 310, 60));
    discountStackV = discount;
    auto upfront = addStepScreenPart<kit::Label>(*discount, "upfrontDiscountLbl", kit::Rect(0, 0, 310, 20));
    upfront->setNumberOfLines(0);
    upfrontDiscountLbl = upfront;
    // Placed relative to the discount box: 20 points of upfront line and a gap of 2 come before
    // it, and it ends at 58 of the box's 60.
    auto processing = addStepScreenPart<kit::Label>(*discount, "processingMsgLbl",
                                                    kit::Rect(0, 22, feeLineWidth, feeLineHeight));
    // A fee disclosure is shown whole: it wraps, and the row grows with it.
    processing->setNumberOfLines(0);
    processingMsgLbl = processing;
    leftBorder = addStepScreenPart<kit::View>(*content, "leftBorder", kit::Rect(0, 0, 1, 230));
    rightBorder = addStepScreenPart<kit::View>(*content, "rightBorder", kit::Rect(359, 0, 1, 230));
    bottomBorder = addStepScreenPart<kit::View>(*content, "bottomBorder", kit::Rect(0, 229, 360, 1));
}

// Lays down the look and fixed texts for both states and hides the details of a plan not chosen.
// fill() calls it first and then puts in the plan's own texts. In this body `isDiscountPlan` is
// the parameter, which hides the function of the same name.
void EMIOptionPlansCell::configure(bool isSelected, bool isDiscountPlan) {
    const auto& theme = ThemeManager::shared();
    for (const auto& l : {planName, emipermonthTitle, emiPerMonthAmountLbl, interestTitleLbl, payableTitleLbl,
                          payableAmountLbl, discountMsgLbl, upfrontDiscountLbl, processingMsgLbl})
        set(l, [](kit::Label& label) { label.setTextColor(textColor()); });
    set(interestAmountLbl, [](kit::Label& l) { l.setTextColor(appColor()); });
    set(yousaveLbl, [](kit::Label& l) {
        l.setBackgroundColor(appColor());
        l.setTextColor(ThemeManager::shared().fontColor());
        l.setFont(font(AppFontWeight::semibold, 11));
        l.setText(localized("YOU_SAVE"));
        // A longer title takes a second line, the badge centred in the figure's 30-point row.
        l.setNumberOfLines(0);
        // Measured after the font and the text are set, since both decide the height. A text 26
        // high is centred at y = 2; one higher than 30 starts at 0 and does not move above the
        // row.
        const double height = std::max(20.0, std::ceil(l.sizeThatFits(kit::Size{60, 0}).height));
        l.setFrame(kit::Rect(95, std::max(0.0, (30 - height) / 2), 60, height));
    });
    // The list's type is spelled out because labels and plain views are mixed, and braces alone
    // cannot deduce one element type from them.
    for (const auto& v : std::initializer_list<std::weak_ptr<kit::View>>{
             emipermonthTitle, emiPerMonthHolder, interestTitleLbl, interestAmountHolder, payableTitleLbl,
             payableAmtHolder})
        set(v, [](kit::View& view) { view.setBackgroundColor(kit::Color::white()); });
    set(discountStackV,
        [](kit::View& v) { v.setBackgroundColor(colorWithHex("#fff8e8").value_or(kit::Color::white())); });
    set(holderStackView, [&](kit::View& v) { setBorderColorV(v, theme.borderColor); });
    for (const auto& v : {mainStackV, leftBorder, rightBorder, bottomBorder})
        set(v, [&](kit::View& view) { view.setBackgroundColor(theme.borderColor); });
    for (const auto& l : {emipermonthTitle, interestTitleLbl, payableTitleLbl})
        set(l, [](kit::Label& label) { label.setFont(font(AppFontWeight::regular, 14)); });
    for (const auto& l : {emiPerMonthAmountLbl, interestAmountLbl, payableAmountLbl})
        set(l, [](kit::Label& label) { label.setFont(font(AppFontWeight::semibold, 14)); });
    set(discountMsgLbl, [](kit::Label& l) { l.setFont(font(AppFontWeight::regular, 13)); });
    set(checkBoxImageV, [&](kit::ImageView& v) {
        v.setImage(KRVUtilities::image("checked-trans", std::nullopt, kit::RenderingMode::alwaysTemplate));
        v.setTintColor(theme.offersColor.value_or(kit::Color::systemGreen()));
        // The tick belongs to the chosen plan alone; on the other rows the name keeps its indent
        // and the place stays empty.
        v.setHidden(!isSelected);
    });
    for (const auto& v : {mainStackV, EMI_MonthStackV, interestStackV, payableStackV, discountStackV})
        set(v, [&](kit::View& view) { view.setHidden(!isSelected); });
    set(discountMsgLbl, [&](kit::Label& l) {
        l.setHidden(!isSelected);
        // The text is cleared as well as hidden, so that a reused cell does not keep the total of
        // the plan it showed before.
        if (!isSelected) l.setText("");
    });
    set(emipermonthTitle, [](kit::Label& l) { l.setText(localized("EMI_MONTH")); });
    set(interestTitleLbl, [](kit::Label& l) { l.setText(localized("INTEREST")); });
    set(payableTitleLbl, [](kit::Label& l) { l.setText(localized("TOTAL_COST")); });
    // Has to follow the loop above, which shows the interest row with the other details. Here it
    // is hidden again unless the plan is a discount plan, so a no-cost plan that is not also of
    // the "discount" type shows no interest row, though fill() still sets its figure.
    if (isSelected) set(interestStackV, [&](kit::View& v) { v.setHidden(!isDiscountPlan); });
}

void EMIOptionPlansCell::setAmounts(const std::string& emiPerMonth, const std::string& interest,
                                    const std::string& payable) {
    set(emiPerMonthAmountLbl, [&](kit::Label& l) { l.setText(emiPerMonth); });
    set(interestAmountLbl, [&](kit::Label& l) { l.setText(interest); });
    set(payableAmountLbl, [&](kit::Label& l) { l.setText(payable); });
}

void EMIOptionPlansCell::fill(const std::optional<EmiPlanDetail>& plan, bool isSelected, bool isLastPlan,
                              const std::string& amount) {
    // A missing plan is drawn as an empty one: its figures read 0 and it is neither a no-cost nor
    // a discount plan.
    const EmiPlanDetail p = plan.value_or(EmiPlanDetail{});
    const bool noCost = isNoCostPlan(p);
    configure(isSelected, isDiscountPlan(p));
    set(bottomBorder, [&](kit::View& v) { v.setHidden(!isLastPlan); });

    // The plan's own currency; the plan name, the fee and the three figures put a blank after it, the
    // totals of the discount line do not.
    const std::string sign = recordSignExactINR(p.currency);
    set(planName, [&](kit::Label& l) { l.setAttributedText(planNameText(p)); });
    if (!isSelected) {
        // Only the name is measured, because the other parts are hidden for a plan not chosen.
        // height() adds the same overflow to the row.
        grow({.name = growthOf(p, amount).name});
        return;
    }

    // isNoCostPlan() has already found emiDiscount present and above 0, so the dereference holds.
    // A no-cost plan saves its discount, another plan its cash back.
    const double interest = noCost ? *p.emiDiscount : p.cashBackAmt.value_or(0);
    const double payable = p.total.value_or(0);
    set(discountMsgLbl, [&](kit::Label& l) { l.setAttributedText(totalText(p, amount)); });
    set(upfrontDiscountLbl, [&](kit::Label& l) {
        if (noCost) l.setAttributedText(upfrontDiscountText());
        // The line is hidden for other plans but its 20 points stay reserved; the fee line keeps
        // its place under it.
        l.setHidden(!noCost);
    });
    const kit::AttributedString processing = processingFeeText(p);
    set(processingMsgLbl, [&](kit::Label& l) { l.setAttributedText(processing); });
    // Run on each fill and after the texts, so the frames belong to this plan and not to the one
    // the cell showed before.
    grow(growthOf(p, amount));
    // processingFeePercent is printed as a yearly rate: "14" reads "@ 14% p.a." after the monthly
    // amount. A no-cost plan shows no rate.
    const std::string rate = noCost ? "" : "@ " + p.processingFeePercent.value_or("") + "% p.a.";
    // The monthly amount has two decimals and the other two the plain form: 1734.2 and a total of
    // 10405.2 give "₹ 1734.20 @ 14% p.a." and "₹ 10405.2".
    setAmounts(sign + " " + fixedForm(p.emiAmount.value_or(0)) + " " + rate, sign + " " + plainForm(interest),
               sign + " " + plainForm(payable));
}

double EMIOptionPlansCell::selectedHeight(const std::optional<EmiPlanDetail>& plan,
                                          const std::string& amount) {
    // Has to add up to the height grow() gives the box for the same plan and amount; both use the
    // sum of growthOf(). If they differed, the details would be cut off or leave a gap.
    return selectedPlanHeight + growthOf(plan.value_or(EmiPlanDetail{}), amount).sum();
}

double EMIOptionPlansCell::height(const std::optional<EmiPlanDetail>& plan) {
    return planRowHeight +
           overflow(planNameText(plan.value_or(EmiPlanDetail{})), planNameHeight, planNameWidth);
}

// Each part moves down by the growth of the parts above it. With 18 more for the name and 18 more
// for the total line, the figures start at 58, the total line at 152 and the discount box at 192,
// and the box is 266 high. The positions come from constants and not from the current frames, so a
// reused cell can also get smaller.
void EMIOptionPlansCell::grow(const Growth& growth) {
    // Changes only the vertical place and the height; the left edge and the width stay as the
    // constructor set them.
    const auto place = [](const std::weak_ptr<kit::View>& holder, double y, double height) {
        if (auto v = holder.lock()) v->setFrame(kit::Rect(v->frame().minX(), y, v->frame().width(), height));
    };
    const double upfront = detailLineHeight + growth.upfront;
    place(planName, 8, planNameHeight + growth.name);
    place(mainStackV, 40 + growth.name, 90);
    place(discountMsgLbl, 134 + growth.name, detailLineHeight + growth.total);
    place(discountStackV, 156 + growth.name + growth.total, 60 + growth.upfront + growth.fee);
    // This line and the next are placed inside the discount box, so their positions count from its
    // top and not from the holder's.
    place(upfrontDiscountLbl, 0, upfront);
    place(processingMsgLbl, upfront + 2, feeLineHeight + growth.fee);
    const double height = selectedPlanHeight + growth.sum();
    place(holderStackView, 0, height);
    place(leftBorder, 0, height);
    place(rightBorder, 0, height);
    place(bottomBorder, height - 1, 1);
}

// ---- EMIPlanViewController ----

EMIPlanViewController::~EMIPlanViewController() { removeSecuredByFooter(securedByView); }

// Builds the view tree first, then the constraints, then the data sources and actions. The frames
// passed to addStepScreenPart() are starting values; where a view gives up its autoresizing mask,
// the constraints decide. The parts are kept in weak outlets, and the strong locals serve the
// wiring further down.
void EMIPlanViewController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    auto content = addStepScreenPart<kit::View>(*root, "contentView", root->bounds());
    contentView = content;
    auto si = addStepScreenPart<kit::View>(*root, "siHolderV", kit::Rect(15, 0, width - 30, siHolderHeight));
    siHolderV = si;
    siCheckBox = addStepScreenPart<kit::ImageView>(*si, "siCheckBox", kit::Rect(0, 5, 20, 20));
    siMsgLbl = addStepScreenPart<kit::Label>(*si, "siMsgLbl", kit::Rect(30, 0, width - 60, siHolderHeight));
    siBtn = addStepScreenPart<kit::Button>(*si, "siBtn", kit::Rect(0, 0, 30, 30));
    addFooterStack(*root, securedByStackV, termAndConHeightConstraint, "securedByStackV");
    // From the bottom up: the footer, the consent box above it and the plans above the box, none under
    // another or past the screen's bottom. Each is placed from the screen's bottom edge, which the
    // layout knows before any of them (viewWillLayoutSubviews sets the distances).
    content->setTranslatesAutoresizingMaskIntoConstraints(false);
    si->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The height is a constraint of its own so that viewWillLayoutSubviews() can set it to 0 while
    // the consent box is hidden.
    siHolderHeightConstraint_ = si->heightAnchor().constraintEqualToConstant(siHolderHeight);
    siHolderBottomConstraint_ = si->bottomAnchor().constraintEqualTo(root->bottomAnchor());
    contentBottomConstraint_ = content->bottomAnchor().constraintEqualTo(root->bottomAnchor());
    kit::LayoutConstraint::activate({
        si->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 15),
        si->trailingAnchor().constraintEqualTo(root->trailingAnchor(), -15),
        siHolderBottomConstraint_,
        siHolderHeightConstraint_,
        content->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        content->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        content->topAnchor().constraintEqualTo(root->topAnchor()),
        contentBottomConstraint_,
    });
    // Top down: the tab strip with its border, then the scroll view over the rest. Its content is a
    // column of the search box and the table, as tall as they are.
    auto tabs =
        addStepScreenPart<kit::CollectionView>(*content, "collectionView", kit::Rect(0, 0, width, 44));
    collectionView = tabs;
    auto line = addStepScreenPart<kit::View>(*content, "border", kit::Rect(0, 44, width, 1));
    border = line;
    auto scroll = addStepScreenPart<kit::ScrollView>(*content, "scrollView", kit::Rect(0, 45, width, 700));
    scrollView = scroll;
    auto scrollContent =
        addStepScreenPart<kit::View>(*scroll, "scrollViewContentV", kit::Rect(0, 0, width, 700));
    scrollViewContentV = scrollContent;
    auto holder = addStepScreenPart<kit::View>(*scrollContent, "holderView", kit::Rect(0, 0, width, 700));
    holderView = holder;
    auto search = addStepScreenPart<kit::View>(*holder, "searchBankV", kit::Rect(15, 12, width - 30, 44));
    searchBankV = search;
    searchImageV = addStepScreenPart<kit::ImageView>(*search, "searchImageV", kit::Rect(8, 12, 20, 20));
    searchTF = addStepScreenPart<UITextFieldX>(*search, "searchTF", kit::Rect(35, 0, width - 75, 44));
    auto table = addStepScreenPart<kit::TableView>(*holder, "tableView", kit::Rect(0, 66, width, 400));
    tableView = table;
    // The mask has to be off before the constraints are activated; otherwise the starting frames
    // would count as constraints too and conflict with them.
    for (const auto& v : std::initializer_list<std::shared_ptr<kit::View>>{tabs, line, scroll, scrollContent,
                                                                           holder, search, table})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto tabsHeight = tabs->heightAnchor().constraintEqualToConstant(44);
    // The one point is the room of the border line under the tabs. configure() for a single bank
    // sets it to 0 together with the strip's height.
    scrollViewTopConstraint_ = scroll->topAnchor().constraintEqualTo(tabs->bottomAnchor(), 1);
    auto holderTop = holder->topAnchor().constraintEqualTo(scrollContent->topAnchor(), 0);
    // Starts at 0 and gets its real height in viewWillLayoutSubviews(), as the sum of the search
    // box's room and the table.
    holderViewHeightConstraint_ = holder->heightAnchor().constraintEqualToConstant(0);
    auto searchTop = search->topAnchor().constraintEqualTo(holder->topAnchor(), 12);
    auto searchHeight = search->heightAnchor().constraintEqualToConstant(44);
    auto tableTop = table->topAnchor().constraintEqualTo(search->bottomAnchor(), 10);
    // 400 is a first guess; fitTableToRows() replaces it with the height of the rows once they are
    // laid out.
    auto height = table->heightAnchor().constraintEqualToConstant(400);
    // The scrolling content is tied to the scroll view by its top, leading edge and width, so it
    // does not scroll sideways. Its height comes from the holder, whose top and bottom are pinned
    // to it.
    kit::LayoutConstraint::activate({
        tabs->topAnchor().constraintEqualTo(content->topAnchor()),
        tabs->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        tabs->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        tabsHeight,
        line->topAnchor().constraintEqualTo(tabs->bottomAnchor()),
        line->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        line->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        line->heightAnchor().constraintEqualToConstant(1),
        scrollViewTopConstraint_,
        scroll->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        scrollContent->topAnchor().constraintEqualTo(scroll->topAnchor()),
        scrollContent->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
        scrollContent->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
        holderTop,
        holder->leadingAnchor().constraintEqualTo(scrollContent->leadingAnchor()),
        holder->trailingAnchor().constraintEqualTo(scrollContent->trailingAnchor()),
        holder->bottomAnchor().constraintEqualTo(scrollContent->bottomAnchor()),
        holderViewHeightConstraint_,
        searchTop,
        search->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 15),
        search->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -15),
        searchHeight,
        tableTop,
        table->leadingAnchor().constraintEqualTo(holder->leadingAnchor()),
        table->trailingAnchor().constraintEqualTo(holder->trailingAnchor()),
        height,
    });
    // Stored after the activation: these outlets are weak and the active constraints are kept by
    // their views, while the locals hold them up to here. The members ending in an underscore are
    // held by the screen itself.
    collectionViewHeightConstraint = tabsHeight;
    holderViewTop = holderTop;
    searchBankVTop = searchTop;
    searchBankVHeight = searchHeight;
    tableViewTop = tableTop;
    tableViewHeightConstraint = height;

    // Needs the screen to be owned by a shared_ptr, or this throws. The actions and gestures below
    // capture only the weak pointer, because the views they hang on belong to this screen and a
    // strong one would form a cycle that keeps it alive.
    auto self = std::static_pointer_cast<EMIPlanViewController>(shared_from_this());
    std::weak_ptr<EMIPlanViewController> weak = self;
    table->registerCellClass<EMIPlanBankCell>(EMIPlanBankCell::reuseIdentifier);
    table->registerCellClass<EMIOptionPlansCell>(EMIOptionPlansCell::reuseIdentifier);
    table->setDataSource(std::static_pointer_cast<kit::TableViewDataSource>(self));
    table->setDelegate(std::static_pointer_cast<kit::TableViewDelegate>(self));
    tabs->setScrollDirection(kit::CollectionView::ScrollDirection::horizontal);
    // The tabs share the strip's width between them: no gap, or the last runs past the screen.
    tabs->setMinimumLineSpacing(0);
    tabs->setMinimumInteritemSpacing(0);
    tabs->registerCellClass<CardTypeCell>(CardTypeCell::reuseIdentifier);
    tabs->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
    tabs->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
    if (auto field = searchTF.lock())
        field->addAction(kit::ControlEvent::editingChanged, [weak] {
            // Runs at each change of the text, so the bank list narrows while the user types.
            if (auto s = weak.lock()) s->searchTextDidChange();
        });
    siBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weak] {
        if (auto s = weak.lock()) s->toggleSIConsent();
    });
    // One recognizer for each direction: the handler gets the direction from its capture and not
    // from the gesture.
    for (auto direction : {kit::SwipeDirection::left, kit::SwipeDirection::right})
        kit::addGestureRecognizer(scrollContent, std::make_shared<kit::SwipeGestureRecognizer>(
                                                     direction, [weak, direction](kit::GestureRecognizer&) {
                                                         if (auto s = weak.lock()) s->handleSwipe(direction);
                                                     }));
}

// The consent box starts hidden here, and only the configure() for a single bank can show it, so
// that call has to come after the view has loaded. Banks given earlier through the other
// configure() are drawn by the reloads at the end.
void EMIPlanViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    if (auto field = searchTF.lock()) {
        field->setCustomDelegate(std::static_pointer_cast<UITextFieldXDelegate>(
            std::static_pointer_cast<EMIPlanViewController>(shared_from_this())));
        field->setPlaceholder(localized("SEARCH_BANK"));
    }
    set(siHolderV, [](kit::View& v) { v.setHidden(true); });
    applyTheme();
    if (auto stack = securedByStackV.lock())
        securedByView = addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
    reloadTable();
    if (auto tabs = collectionView.lock()) tabs->reloadData();
}

void EMIPlanViewController::applyTheme() {
    set(contentView, [](kit::View& v) { v.setBackgroundColor(kit::Color::white()); });
    set(border, [](kit::View& v) { v.setBackgroundColor(borderColor()); });
    set(searchBankV, [](kit::View& v) { setBorderColorV(v, borderColor()); });
    set(searchImageV, [](kit::ImageView& v) {
        v.setImage(kit::Image::systemNamed("magnifyingglass"));
        v.setTintColor(borderColor());
    });
    set(tableView, [](kit::TableView& t) { t.setSeparatorColor(borderColor()); });
    set(siCheckBox, [](kit::ImageView& v) {
        // The unticked picture is the look until setConsentBox() paints the box for the first
        // time.
        v.setImage(KRVUtilities::image("check-box", std::nullopt, kit::RenderingMode::alwaysTemplate));
        v.setTintColor(borderColor().value_or(kit::Color::black()));
    });
    set(siMsgLbl, [](kit::Label& l) {
        // The consent sentence takes the lines it needs within its box.
        l.setNumberOfLines(0);
        l.setTextColor(textColor());
        l.setFont(font(AppFontWeight::regular, 14));
    });
}

void EMIPlanViewController::viewWillLayoutSubviews() {
    // The consent box takes room above the footer only while it is shown; the plans take the rest.
    auto box = siHolderV.lock();
    // A box hidden by prepareSIConsent(), or not enabled at all, takes no room, so the plans then
    // reach down to the footer.
    const double boxHeight = box && !box->isHidden() ? siHolderHeight : 0;
    auto footer = termAndConHeightConstraint.lock();
    const double footerHeight = footer ? footer->constant() : 0;
    if (siHolderHeightConstraint_) siHolderHeightConstraint_->setConstant(boxHeight);
    // Negative, because the distance is measured from the screen's bottom edge upwards. With a
    // footer of 50 and no box, both the box and the plans end 50 points above the bottom.
    if (siHolderBottomConstraint_) siHolderBottomConstraint_->setConstant(-footerHeight);
    if (contentBottomConstraint_) contentBottomConstraint_->setConstant(-(footerHeight + boxHeight));
    // The column holds the search box's room and the table; the scrolling content follows the column.
    const auto constant = [](const std::weak_ptr<kit::LayoutConstraint>& c) {
        auto held = c.lock();
        return held ? held->constant() : 0.0;
    };
    // At the start 12 + 44 + 10 + 400 = 466. For a single bank the first three are 0 and the
    // table's height remains. holderViewTop is left out because it lies above the holder and not
    // in it.
    if (holderViewHeightConstraint_)
        holderViewHeightConstraint_->setConstant(constant(searchBankVTop) + constant(searchBankVHeight) +
                                                 constant(tableViewTop) +
                                                 constant(tableViewHeightConstraint));
    fitTableToRows();
}

void EMIPlanViewController::fitTableToRows() {
    // The table grows with its rows inside the scroll view instead of scrolling itself.
    std::weak_ptr<EMIPlanViewController> weak =
        std::static_pointer_cast<EMIPlanViewController>(shared_from_this());
    // Queued and not run at once: the caller is in the middle of a layout pass, and the rows'
    // total height is read after that pass. The screen may go away in between, hence the weak
    // pointer.
    kit::onMain([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        auto table = screen->tableView.lock();
        auto height = screen->tableViewHeightConstraint.lock();
        if (!table || !height || height->constant() == table->contentSize().height) return;
        height->setConstant(table->contentSize().height);
        // Laid out again from the root, so the column and the scrolling content take the new height;
        // that pass queues the next fit, which finds the height unchanged.
        if (auto root = screen->viewIfLoaded()) root->layoutIfNeeded();
    });
}

void EMIPlanViewController::viewDidDisappear(bool) {
    // Takes back the price of a chosen plan at the owner. The choice itself stays in this screen.
    if (auto owner = delegate.lock()) owner->resetFees();
}

// Changes the text only. The callers set filterEMICardDataArray back to the whole group
// themselves; otherwise an empty box would stand over a narrowed list.
void EMIPlanViewController::clearSearchText() {
    set(searchTF, [](UITextFieldX& f) { f.setText(""); });
}

void EMIPlanViewController::reloadTable() {
    if (auto table = tableView.lock()) table->reloadData();
    // The layout pass leads to viewWillLayoutSubviews(), which queues the fit of the table's
    // height to the new rows.
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

void EMIPlanViewController::configure(const std::optional<EmiOptionGroupingList>& groupingList,
                                      const std::optional<emiCardType>& selectedCardType,
                                      const std::string& amount) {
    clearSearchText();
    emiGroupingListObj = groupingList;
    cardTypeArray = nonEmptyGroups(groupingList);
    // Past this line the grouping list is present and has a group with banks, on which front() and
    // the dereferences below rely.
    if (cardTypeArray.empty()) return;
    const auto requested = selectedCardType
                               ? std::find(cardTypeArray.begin(), cardTypeArray.end(), *selectedCardType)
                               : cardTypeArray.end();
    // A requested group without banks falls back to the first one that has some: debit asked for
    // among {CRDC, NOCOST} opens CRDC at index 0.
    const emiCardType current = requested != cardTypeArray.end() ? *requested : cardTypeArray.front();
    this->amount = amount;
    emiCardDataArray = *groupBanks(*groupingList, current);
    // The whole group stays in emiCardDataArray and the table reads only the filtered copy, so
    // clearing the search brings back the banks without asking the owner again.
    filterEMICardDataArray = emiCardDataArray;
    // A position in cardTypeArray and not the enum's value: NOCOST among {CRDC, NOCOST} is 1.
    selectedCardTypeIndex = static_cast<int>(std::find(cardTypeArray.begin(), cardTypeArray.end(), current) -
                                             cardTypeArray.begin());
    // A plan of the group shown before is no choice in this one.
    selectedEmiPlanDetail.reset();
    selectedEMIDataIndexPath = {};
    if (auto tabs = collectionView.lock()) tabs->reloadData();
    reloadTable();
}

void EMIPlanViewController::configure(const std::optional<EMIOptionCardNamePOJO>& emiOption,
                                      const std::string& amount, bool isSIEnabled,
                                      const std::string& allowNonSiTxns) {
    // The first entry is converted to a plain view pointer so that the braces deduce one element
    // type for the three.
    for (const auto& v : {std::weak_ptr<kit::View>(collectionView), searchBankV, border})
        set(v, [](kit::View& view) { view.setHidden(true); });
    // The tab strip and the search box give their room to the table: the plans start at the top of
    // the scrolling content.
    for (const auto& c :
         {collectionViewHeightConstraint, searchBankVHeight, searchBankVTop, tableViewTop, holderViewTop})
        if (auto held = c.lock()) held->setConstant(0);
    if (scrollViewTopConstraint_) scrollViewTopConstraint_->setConstant(0);
    this->amount = amount;
    if (emiOption) {
        emiCardDataArray = std::vector<EMIOptionCardNamePOJO>{*emiOption};
        filterEMICardDataArray = emiCardDataArray;
        // The single bank becomes section 0 and is opened at row 0, its own row, so its plans show
        // at once and none of them is chosen yet.
        selectedEMIDataIndexPath = {kit::IndexPath{0, 0}, true};
    }
    this->allowNonSiTxns = allowNonSiTxns;
    set(siHolderV, [&](kit::View& v) { v.setHidden(!isSIEnabled); });
    this->isSIEnabled = isSIEnabled;
    // Comes after the box has been shown, because the preparation may hide it again for a one-time
    // instruction, and before the reload, whose layout pass reads whether the box is hidden.
    if (isSIEnabled) prepareSIConsent();
    reloadTable();
}

// ---- Pay button and figures ----

void EMIPlanViewController::updatePayButton() {
    // Pay is possible only with a plan. The title asks to proceed only when a plan is chosen and
    // the screen is not in its card option mode; in the other cases it stays the pay-now title.
    const bool chosen = selectedEmiPlanDetail.has_value();
    if (auto common = commonDelegate.lock()) common->setPayButtonEnabled(chosen);
    if (auto owner = delegate.lock())
        owner->setPayButtonTitle(!isPaymentOptionCard && chosen ? PayButtonTitleKind::proceed
                                                                : PayButtonTitleKind::payNow);
}

// Does not look at the choice, unlike updatePayButton(). selectTab() calls it while the old
// group's plan is still set, when updatePayButton() would enable the button.
void EMIPlanViewController::disablePayButton() {
    if (auto common = commonDelegate.lock()) common->setPayButtonEnabled(false);
    if (auto owner = delegate.lock()) owner->setPayButtonTitle(PayButtonTitleKind::payNow);
}

std::map<std::string, std::string> EMIPlanViewController::netAmountFigures(
    const std::optional<EmiPlanDetail>& plan) const {
    // The gross amount goes out as the text it came in and the net one in the plain form: "5000"
    // with a no-cost discount of 150 gives "5000" and "4850.0".
    return {{"grossAmt", amount}, {"netAmt", plainForm(netAmount(amount, plan))}};
}

const EMIOptionCardNamePOJO* EMIPlanViewController::bankAt(int section) const {
    // Sections count in the filtered list. The pointer returned leads into that list and is void
    // once a search or a tab change replaces it. The negative test comes before the cast, which
    // would turn -1 into a huge index.
    if (!filterEMICardDataArray || section < 0 ||
        static_cast<size_t>(section) >= filterEMICardDataArray->size())
        return nullptr;
    return &(*filterEMICardDataArray)[static_cast<size_t>(section)];
}

void EMIPlanViewController::applySelectedPlanAmount() {
    const auto& at = selectedEMIDataIndexPath.indexPath;
    // Row 0 is the bank's own row and the plans start at row 1, so an opened bank without a chosen
    // plan sends nothing.
    if (!at || at->row < 1) return;
    std::optional<EmiPlanDetail> plan;
    // Rows are one ahead of the plans: row 3 is emiPlanDetails[2]. If no plan is found the owner
    // still gets figures, with the net amount equal to the gross one.
    if (const auto* bank = bankAt(at->section);
        bank && static_cast<size_t>(at->row) <= bank->emiPlanDetails.size())
        plan = bank->emiPlanDetails[static_cast<size_t>(at->row - 1)];
    if (auto owner = delegate.lock()) owner->setNetAmount(netAmountFigures(plan));
}

EMIPlanViewController::PlanInfo EMIPlanViewController::selectedPlanInfo() const {
    // The plan id and the card type come from the bank, the tenure id from the plan. The first two
    // are set only when a plan row is tapped and are not cleared with the choice, so the result
    // describes a choice only while a plan is selected.
    return {emiPlanId.value_or(""), selectedEmiPlanDetail ? selectedEmiPlanDetail->tenureID.value_or("") : "",
            cardType.value_or(""), siCardCheckFlag};
}

std::pair<std::optional<EMIOptionCardNamePOJO>, std::optional<EmiPlanDetail>>
EMIPlanViewController::selectedBankAndPlan() const {
    // With nothing selected section 0 is used, so the first bank comes back with no plan beside
    // it. The section refers to the filtered list, which is why a search or a tab change resets
    // the selection.
    const int section = selectedEMIDataIndexPath.indexPath ? selectedEMIDataIndexPath.indexPath->section : 0;
    const auto* bank = bankAt(section);
    return {bank ? std::optional(*bank) : std::nullopt, selectedEmiPlanDetail};
}

// ---- Standing-instruction consent ----

void EMIPlanViewController::setConsentBox(bool ticked) {
    set(siBtn, [&](kit::Button& b) { b.setSelected(ticked); });
    // The consent is kept in the button's state, this flag and the picture, and they are set
    // together here: toggleSIConsent() reads the button, while checkSIConsent() and
    // selectedPlanInfo() read the flag.
    siCardCheckFlag = ticked ? "Y" : "N";
    set(siCheckBox, [&](kit::ImageView& v) { setCheckBox(v, ticked); });
}

void EMIPlanViewController::prepareSIConsent() {
    auto owner = delegate.lock();
    const auto si =
        owner ? owner->standingInstruction() : EMIPlanViewControllerDelegate::StandingInstruction{};
    std::string frequency = kit::trimmed(si.siFrequencyType);
    // With the blanks gone and the case ignored, "One Time" matches "onetime".
    std::erase(frequency, ' ');
    if (KRVUtilities::equalsIgnoringCase(frequency, "onetime") ||
        KRVUtilities::equalsIgnoringCase(frequency, "As-presented")) {
        set(siHolderV, [](kit::View& v) { v.setHidden(true); });
        // Leaves the flag as it was. That does not hold up payment, because checkSIConsent() lets
        // a hidden box pass.
        return;
    }
    // The box starts ticked only for the setting "Y" in either case; an absent setting leaves it
    // unticked.
    setConsentBox(KRVUtilities::equalsIgnoringCase(siAutoCheckSetting.value_or(""), "Y"));
    // An on-demand instruction has a fixed sentence. Another one ends, for an amount of 500, a
    // cycle of 1 and the type "Monthly", in "INR 500 for 1 Monthly.", with the frequency as it was
    // given and not in its blank-free form.
    const std::string message = KRVUtilities::equalsIgnoringCase(si.siType, "ONDEMAND")
                                    ? localized("ENABLE_ONDEMAND_PAYMENT")
                                    : localized("ENABLE_RECURR_PAYMENT") + "INR " + si.siAmount + " for " +
                                          si.siBillCycle + " " + si.siFrequencyType + ".";
    set(siMsgLbl, [&](kit::Label& l) { l.setText(message); });
}

void EMIPlanViewController::showConsentAlert() {
    if (auto owner = delegate.lock()) owner->showAlert("", localized("CONSENT_FOR_SI"), localized("OKAY"));
}

void EMIPlanViewController::toggleSIConsent() {
    auto button = siBtn.lock();
    setConsentBox(!(button && button->isSelected()));
    // Tells the user as soon as the tick is removed where the consent is required. The box stays
    // unticked; payment is held back later by checkSIConsent().
    if (KRVUtilities::equalsIgnoringCase(allowNonSiTxns, "N") && siCardCheckFlag != "Y") showConsentAlert();
}

bool EMIPlanViewController::checkSIConsent() {
    // A box hidden because the instruction's frequency makes it not apply lets payment through.
    auto box = siHolderV.lock();
    const bool boxShown = box && !box->isHidden();
    // Payment is stopped only when four things meet: the instruction is enabled, the box is shown,
    // transactions without it are refused ("N" or "n"), and the box is not ticked.
    if (!isSIEnabled || !boxShown || kit::uppercased(allowNonSiTxns) != "N" || siCardCheckFlag == "Y")
        return true;
    showConsentAlert();
    return false;
}

// ---- Tabs, swipes and the search ----

void EMIPlanViewController::selectTab(int index) {
    // The index may come from a swipe whose animation has just ended, so it is tested against the
    // groups as they are now.
    if (index < 0 || static_cast<size_t>(index) >= cardTypeArray.size() || !emiGroupingListObj) return;
    clearSearchText();
    disablePayButton();
    selectedCardTypeIndex = index;
    if (auto tabs = collectionView.lock()) tabs->reloadData();
    // cardTypeArray was made by nonEmptyGroups() from this same grouping list, so the pointer and
    // the optional behind it are both set.
    emiCardDataArray = *groupBanks(*emiGroupingListObj, cardTypeArray[static_cast<size_t>(index)]);
    filterEMICardDataArray = emiCardDataArray;
    // The other group's plan goes with its group: pay must not come back for it.
    selectedEmiPlanDetail.reset();
    selectedEMIDataIndexPath = {};
    reloadTable();
    // Comes even when the tab already shown is tapped again: that tap drops the chosen plan too,
    // and its price has to go with it.
    if (auto owner = delegate.lock()) owner->resetFees();
}

void EMIPlanViewController::handleSwipe(kit::SwipeDirection direction) {
    const int count = static_cast<int>(cardTypeArray.size());
    int next;
    // A left swipe leads to the next tab and a right swipe to the previous one, without wrapping.
    // With three groups a left swipe at index 2 does nothing.
    if (direction == kit::SwipeDirection::left && selectedCardTypeIndex < count - 1)
        next = selectedCardTypeIndex + 1;
    else if (direction == kit::SwipeDirection::right && selectedCardTypeIndex > 0)
        next = selectedCardTypeIndex - 1;
    else
        return;
    auto table = tableView.lock();
    auto root = viewIfLoaded();
    if (!table || !root) return;
    // One screen's width, in the direction of the finger, so the old rows slide out of sight.
    const double shift =
        direction == kit::SwipeDirection::left ? -root->frame().width() : root->frame().width();
    // Kept by value, because the animation moves the table and the completion needs its former
    // place.
    const auto start = table->frame();
    std::weak_ptr<EMIPlanViewController> weak =
        std::static_pointer_cast<EMIPlanViewController>(shared_from_this());
    std::weak_ptr<kit::TableView> weakTable = table;
    kit::animate(
        0.4,
        [weakTable, start, shift] {
            if (auto t = weakTable.lock()) {
                auto moved = start;
                moved.origin.x += shift;
                t->setFrame(moved);
            }
        },
        [weak, weakTable, start, next](bool) {
            // The table returns to its place before selectTab() fills it, so the new group's rows
            // appear where the old ones stood. The finished flag is ignored: the tab changes even
            // when the animation was cut short.
            if (auto t = weakTable.lock()) t->setFrame(start);
            if (auto s = weak.lock()) s->selectTab(next);
        });
}

void EMIPlanViewController::searchTextDidChange() {
    auto field = searchTF.lock();
    // Both sides are put in lower case, so the match ignores case and may lie anywhere in the
    // name: "ban" finds "ABC Bank".
    const std::string text = kit::lowercased(field ? field->text() : "");
    if (text.empty()) {
        filterEMICardDataArray = emiCardDataArray;
    } else if (emiCardDataArray) {
        std::vector<EMIOptionCardNamePOJO> found;
        // Searches the whole group and not the last result, so deleting a letter brings banks
        // back. A bank without a name matches no text.
        for (const auto& bank : *emiCardDataArray)
            if (bank.gtwName && kit::contains(kit::lowercased(*bank.gtwName), text)) found.push_back(bank);
        filterEMICardDataArray = std::move(found);
    } else {
        filterEMICardDataArray.reset();
    }
    // Noted before the reset. Without it the owner would be asked to reset the fees at each letter
    // typed, even when no plan had been chosen.
    const bool planDropped = selectedEmiPlanDetail.has_value();
    selectedEmiPlanDetail.reset();
    // The selection holds a section of the old result, and the same number may be another bank in
    // the new one.
    selectedEMIDataIndexPath = {};
    updatePayButton();
    reloadTable();
    // The dropped plan's price goes with it.
    if (auto owner = delegate.lock(); owner && planDropped) owner->resetFees();
}

void EMIPlanViewController::textFieldDidSelectDoneButton(UITextFieldX& field) {
    // Compared by address, so the done button of a field other than the search box changes nothing
    // here.
    if (searchTF.lock().get() != &field) return;
    disablePayButton();
    if (auto owner = delegate.lock()) owner->resetFees();
}

// ---- Table ----

int EMIPlanViewController::numberOfSections(kit::TableView&) {
    // Each bank of the filtered list is a section; row 0 is the bank itself and its plans follow.
    return filterEMICardDataArray ? static_cast<int>(filterEMICardDataArray->size()) : 0;
}

int EMIPlanViewController::numberOfRowsInSection(kit::TableView&, int section) {
    const auto& at = selectedEMIDataIndexPath.indexPath;
    const auto* bank = bankAt(section);
    // Only the opened bank shows its plans: with three of them it has four rows, any other section
    // one.
    if (bank && at && at->section == section && selectedEMIDataIndexPath.isExpand)
        return 1 + static_cast<int>(bank->emiPlanDetails.size());
    return 1;
}

std::shared_ptr<kit::TableViewCell> EMIPlanViewController::cellForRowAt(kit::TableView& table,
                                                                        kit::IndexPath indexPath) {
    const auto* bank = bankAt(indexPath.section);
    const auto& at = selectedEMIDataIndexPath.indexPath;
    if (indexPath.row == 0) {
        auto cell = table.dequeueReusableCell<EMIPlanBankCell>(EMIPlanBankCell::reuseIdentifier);
        if (!cell) return std::make_shared<kit::TableViewCell>();
        const bool expanded = at && at->section == indexPath.section && selectedEMIDataIndexPath.isExpand;
        // The last section is judged by the filtered list, so after a search the last bank found
        // goes without its divider.
        cell->configure(bank ? std::optional(*bank) : std::nullopt, expanded,
                        indexPath.section == numberOfSections(table) - 1);
        return cell;
    }
    auto cell = table.dequeueReusableCell<EMIOptionPlansCell>(EMIOptionPlansCell::reuseIdentifier);
    if (!cell) {
        std::fprintf(stderr, "EMIPlanViewController: unexpected table cell class\n");
        return std::make_shared<kit::TableViewCell>();
    }
    std::optional<EmiPlanDetail> plan;
    size_t plans = 0;
    if (bank) {
        plans = bank->emiPlanDetails.size();
        // Tested before the index is taken, so a row beyond the plans leaves `plan` empty and the
        // cell draws its zero figures.
        if (static_cast<size_t>(indexPath.row) <= plans)
            plan = bank->emiPlanDetails[static_cast<size_t>(indexPath.row - 1)];
    }
    // The row counts as chosen only when section and row both match. An opened bank is held as row
    // 0 and so marks none of its plans. The last plan is the one whose row equals the number of
    // plans, since rows start at 1.
    cell->fill(plan, at && *at == indexPath, static_cast<size_t>(indexPath.row) == plans, amount);
    return cell;
}

std::optional<double> EMIPlanViewController::heightForRowAt(kit::TableView&, kit::IndexPath indexPath) {
    if (indexPath.row == 0) {
        const auto* bank = bankAt(indexPath.section);
        // The heights come from the same static measurements that the cells use to place their
        // parts, without needing a cell.
        return EMIPlanBankCell::height(bank ? std::optional(*bank) : std::nullopt);
    }
    const auto& at = selectedEMIDataIndexPath.indexPath;
    std::optional<EmiPlanDetail> plan;
    if (const auto* bank = bankAt(indexPath.section);
        bank && static_cast<size_t>(indexPath.row) <= bank->emiPlanDetails.size())
        plan = bank->emiPlanDetails[static_cast<size_t>(indexPath.row - 1)];
    // The same test of the chosen row as in cellForRowAt(); the two have to agree, or the details
    // would be drawn in a row of the short height.
    if (!at || *at != indexPath) return EMIOptionPlansCell::height(plan);
    return EMIOptionPlansCell::selectedHeight(plan, amount);
}

void EMIPlanViewController::didSelectRowAt(kit::TableView&, kit::IndexPath indexPath) {
    // The old choice and its price go first, whatever was tapped, so opening another bank or
    // closing this one leaves no plan to pay.
    selectedEmiPlanDetail.reset();
    if (auto owner = delegate.lock()) owner->resetFees();
    const auto& at = selectedEMIDataIndexPath.indexPath;
    // A tap on a closed bank opens it, and a tap on a plan selects it and keeps its bank open. A
    // tap on the open bank's own row closes it. `at` refers into the member assigned here, so it
    // must not be read after this.
    if (!at || at->section != indexPath.section || indexPath.row >= 1)
        selectedEMIDataIndexPath = {indexPath, true};
    else
        selectedEMIDataIndexPath = {};
    if (indexPath.row >= 1) {
        const auto* bank = bankAt(indexPath.section);
        // Taken from the bank, because the plan's record supplies only the tenure id;
        // selectedPlanInfo() puts the two together.
        emiPlanId = bank ? bank->emiPlanID : std::nullopt;
        cardType = bank ? bank->emiCardType : std::nullopt;
        if (bank && static_cast<size_t>(indexPath.row) <= bank->emiPlanDetails.size())
            selectedEmiPlanDetail = bank->emiPlanDetails[static_cast<size_t>(indexPath.row - 1)];
        if (auto owner = delegate.lock()) {
            // In the card option mode the owner gets the bank's plan id, the plan and the card
            // type; otherwise it gets only the gross and net amounts.
            if (isPaymentOptionCard)
                owner->didSelectEMIPlan(emiPlanId, selectedEmiPlanDetail, cardType.value_or(""));
            else
                owner->setNetAmount(netAmountFigures(selectedEmiPlanDetail));
        }
    }
    // Follows the choice above because the button and its title depend on it. The reload comes
    // after that, since the number of rows, their heights and the tick all change with the
    // selection.
    updatePayButton();
    reloadTable();
}

// ---- Tab strip ----

int EMIPlanViewController::numberOfItemsInSection(kit::CollectionView&, int) {
    return static_cast<int>(cardTypeArray.size());
}

std::shared_ptr<kit::CollectionViewCell> EMIPlanViewController::cellForItemAt(kit::CollectionView& collection,
                                                                              kit::IndexPath indexPath) {
    // Passes the same array that numberOfItemsInSection() counts, which keeps the item's index
    // within it.
    return cardTypeTabCell(collection, indexPath, cardTypeArray, selectedCardTypeIndex);
}

void EMIPlanViewController::didSelectItemAt(kit::CollectionView&, kit::IndexPath indexPath) {
    // A tap and a swipe end in the same call, so both drop the search text, the chosen plan and
    // its price.
    selectTab(indexPath.item());
}

std::optional<kit::Size> EMIPlanViewController::sizeForItemAt(kit::CollectionView& collection,
                                                              kit::IndexPath) {
    return cardTypeTabSize(collection, cardTypeArray.size());
}

}  // namespace korvanta
