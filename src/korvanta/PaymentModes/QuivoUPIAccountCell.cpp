// QuivoUPIAccountCell: a linked bank account row.
#include "korvanta/PaymentModes/QuivoUPIAccountCell.h"

#include <optional>
#include <string>

#include "kit/Layout.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds and fills one row for a linked bank account. Nothing is built in the constructor: the
// first configure call runs buildViews, which makes the subviews, places them by constraints and
// stores weak links to them. Later configure calls on the same cell skip that step and only write
// the account text, pictures, fonts and colours again. A selected row differs from an unselected
// one in its tick picture and tint alone, so the caller must pass the current choice each time it
// configures the row.
template <class T>
std::shared_ptr<T> part(const char* identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Asks for the picture in its original colours. The tick pictures get their colour afterwards
// through withTintColor in configure, while the bank and UPI marks are used as they come.
kit::Image bundleImage(const char* name) {
    return KRVUtilities::image(std::string(name), std::nullopt, kit::RenderingMode::alwaysOriginal);
}

}  // namespace

// The system's own selection highlight is turned off, since the tick picture shows which row is
// chosen.
QuivoUPIAccountCell::QuivoUPIAccountCell() {
    setReuseIdentifier(reuseIdentifierName);
    setSelectionStyle(SelectionStyle::none);
}

// The row's layout, left to right: the tick and its button, the round bank logo with its initials,
// the account text, the UPI logo and the chevron.
void QuivoUPIAccountCell::buildViews() {
    // Set at once so that configure builds the views a single time; a second run would stack
    // another full set of subviews on the first.
    built_ = true;
    const auto& content = contentView();
    auto tick = part<kit::ImageView>("selectImageV");
    auto tickBtn = part<kit::Button>("selectBtn");
    auto holder = part<kit::View>("bankImgHolderV");
    auto logo = part<kit::ImageView>("bankLogo");
    auto initials = part<kit::Label>("bankLogoNameLbl");
    auto number = part<kit::Label>("accountNumberLbl");
    auto upi = part<kit::ImageView>("upiLogo");
    auto chevron = part<kit::ImageView>("rightIconLogo");
    // The initials are added after the logo and share its centre, so they are drawn over it.
    holder->addSubview(logo);
    holder->addSubview(initials);
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(tick), std::static_pointer_cast<kit::View>(tickBtn), holder,
          std::static_pointer_cast<kit::View>(number), std::static_pointer_cast<kit::View>(upi),
          std::static_pointer_cast<kit::View>(chevron)})
        content->addSubview(view);
    // Fixed sizes chain from the left: the tick starts at 12 and is 18 wide, the logo holder
    // starts at 12 + 18 + 10 = 40, and the text at 40 + 30 + 10 = 80. The text's right edge is
    // only bounded, so a short name ends early and a long one stops 8 before the UPI logo. The
    // button is 36 wide around the 18 wide tick, which gives a larger touch area than the picture.
    kit::LayoutConstraint::activate({
        tick->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 12),
        tick->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        tick->widthAnchor().constraintEqualToConstant(18),
        tick->heightAnchor().constraintEqualToConstant(18),
        tickBtn->centerXAnchor().constraintEqualTo(tick->centerXAnchor()),
        tickBtn->centerYAnchor().constraintEqualTo(tick->centerYAnchor()),
        tickBtn->widthAnchor().constraintEqualToConstant(36),
        tickBtn->heightAnchor().constraintEqualToConstant(36),
        holder->leadingAnchor().constraintEqualTo(tick->trailingAnchor(), 10),
        holder->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        holder->widthAnchor().constraintEqualToConstant(30),
        holder->heightAnchor().constraintEqualToConstant(30),
        logo->centerXAnchor().constraintEqualTo(holder->centerXAnchor()),
        logo->centerYAnchor().constraintEqualTo(holder->centerYAnchor()),
        logo->widthAnchor().constraintEqualToConstant(20),
        logo->heightAnchor().constraintEqualToConstant(20),
        initials->centerXAnchor().constraintEqualTo(holder->centerXAnchor()),
        initials->centerYAnchor().constraintEqualTo(holder->centerYAnchor()),
        number->leadingAnchor().constraintEqualTo(holder->trailingAnchor(), 10),
        number->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        number->trailingAnchor().constraintLessThanOrEqualTo(upi->leadingAnchor(), -8),
        upi->trailingAnchor().constraintEqualTo(chevron->leadingAnchor(), -8),
        upi->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        upi->widthAnchor().constraintEqualToConstant(30),
        upi->heightAnchor().constraintEqualToConstant(14),
        chevron->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -12),
        chevron->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        chevron->widthAnchor().constraintEqualToConstant(12),
        chevron->heightAnchor().constraintEqualToConstant(12),
    });
    // The outlets are weak; the view tree under the content view keeps these views alive after the
    // local pointers go.
    selectBtn = tickBtn;
    selectImageV = tick;
    bankImgHolderV = holder;
    bankLogo = logo;
    bankLogoNameLbl = initials;
    accountNumberLbl = number;
    upiLogo = upi;
    rightIconLogo = chevron;
}

// Must set each visible property on every call, because a recycled cell still carries the previous
// account's values.
void QuivoUPIAccountCell::configure(const Account& account, bool isSelected) {
    if (!built_) buildViews();
    const auto& theme = ThemeManager::shared();
    // Every account shows the same bank mark until the service sends logos of its own.
    if (auto logo = bankLogo.lock()) logo->setImage(bundleImage("HDFC"));
    if (auto initials = bankLogoNameLbl.lock()) {
        initials->setText("");
        initials->setTextColor(*theme.textColor);
        initials->setFont(openSansFont(AppFontWeight::semibold, 10));
    }
    if (auto number = accountNumberLbl.lock()) {
        // Absent parts become empty text while the dot stays: "ABC Bank" with "XX12" gives "ABC
        // Bank • XX12", and without a bank name the row reads " • XX12".
        number->setText(account.bankName.value_or("") + " \u2022 " +
                        account.maskedAccountNumber.value_or(""));
        number->setTextColor(*theme.textColor);
        number->setFont(openSansFont(AppFontWeight::regular, 12));
    }
    if (auto upi = upiLogo.lock()) upi->setImage(bundleImage("UPI"));
    if (auto chevron = rightIconLogo.lock()) {
        chevron->setImage(kit::Image::systemNamed("chevron.right"));
        chevron->setTintColor(theme.textColor);
    }
    // Both branches set picture and tint together, so a recycled row that was ticked goes back to
    // the plain tick when it is not selected.
    if (auto tick = selectImageV.lock())
        tick->setImage(isSelected ? bundleImage("checked").withTintColor(theme.appColor())
                                  : bundleImage("checked-trans").withTintColor(theme.fontColor()));
}

}  // namespace korvanta
