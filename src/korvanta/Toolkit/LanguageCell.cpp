// LanguageCell: a row of the language picker.
#include "korvanta/Toolkit/LanguageCell.h"

#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

// Builds a table row on first use and dresses it again on each configure() call. The constructor
// sets only the reuse identifier and turns off the selection highlight; configure() has
// buildViews() create the subviews once, then fills them in. The content view keeps those views
// alive while the cell holds weak outlets, so configure() locks each outlet before touching it.
// Rows are reused, so the name, colours and tick visibility are written every time instead of
// trusting what the last row left.
LanguageCell::LanguageCell() {
    setReuseIdentifier(reuseIdentifierName);
    setSelectionStyle(SelectionStyle::none);
}

// The row's layout: the name on the left, the tick on the right, a thin line along the bottom.
void LanguageCell::buildViews() {
    built_ = true;
    const auto& content = contentView();

    auto name = std::make_shared<kit::Label>();
    name->setIdentifier("languageNameLbl");
    auto tick = std::make_shared<kit::ImageView>();
    tick->setIdentifier("selectionImageV");
    tick->setContentMode(kit::ContentMode::scaleAspectFit);
    auto border = std::make_shared<kit::View>();
    border->setIdentifier("bottomBorder");
    // Each view must be in the content view before the constraints below tie them together, and
    // its autoresizing mask must not add constraints that would clash with them.
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(name), std::static_pointer_cast<kit::View>(tick), border}) {
        view->setTranslatesAutoresizingMaskIntoConstraints(false);
        content->addSubview(view);
    }
    kit::LayoutConstraint::activate({
        name->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        name->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        name->trailingAnchor().constraintLessThanOrEqualTo(tick->leadingAnchor(), -8),
        tick->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        tick->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        tick->widthAnchor().constraintEqualToConstant(20),
        tick->heightAnchor().constraintEqualToConstant(20),
        border->leadingAnchor().constraintEqualTo(content->leadingAnchor()),
        border->trailingAnchor().constraintEqualTo(content->trailingAnchor()),
        border->bottomAnchor().constraintEqualTo(content->bottomAnchor()),
        border->heightAnchor().constraintEqualToConstant(0.5),
    });
    // The outlets are weak: once these locals go, the content view keeps the views alive.
    languageNameLbl = name;
    selectionImageV = tick;
    bottomBorder = border;
}

void LanguageCell::configure(const std::string& name, LanguageCode code, const std::string& selectedCode) {
    if (!built_) buildViews();
    const auto& theme = ThemeManager::shared();
    auto label = languageNameLbl.lock();
    auto tick = selectionImageV.lock();
    if (auto border = bottomBorder.lock()) border->setBackgroundColor(kit::Color::lightGray());
    if (label) {
        label->setFont(openSansFont(AppFontWeight::bold, 14));
        label->setText(name);
        label->setTextColor(*theme.textColor);
    }
    if (tick) {
        tick->setImage(
            KRVUtilities::image("checked-trans", std::nullopt, kit::RenderingMode::alwaysOriginal));
        tick->setTintColor(theme.offersColor);
    }
    bool selected = rawValue(code) == selectedCode;
    // Set both ways, so a reused row that was ticked before loses its tick.
    if (tick) tick->setHidden(!selected);
    // Must follow the plain text colour set above, which it replaces for the chosen row.
    if (label && selected) label->setTextColor(theme.appColor());
}

}  // namespace korvanta
