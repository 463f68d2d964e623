// PaymentOptionCell: a row of the payment-option list.
#include "korvanta/PaymentModes/PaymentOptionCell.h"

#include <array>
#include <string>

#include "kit/Layout.h"
#include "kit/Strings.h"
#include "korvanta/Models/OptionCodes.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Builds and fills one row of the payment list. The first configure call runs buildViews, which
// creates the subviews, constrains them and stores them in the weak outlets, while the content
// view keeps them in its tree. Later calls, as when a row is reused, find built_ set and write
// over what the outlets show, so whatever one option changed has to be set again for the next. The
// round frames are numbered from the right edge inwards, which is why the icons are handed out in
// reverse.
constexpr double iconSide = 24;

// Turning off the autoresizing translation leaves placement to the constraints in buildViews; with
// it on, a view's frame would add constraints of its own that clash with them.
template <class T>
std::shared_ptr<T> part(const char* identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace

PaymentOptionCell::PaymentOptionCell() {
    setReuseIdentifier(reuseIdentifierName);
    setSelectionStyle(SelectionStyle::none);
}

// The row's layout: the option icon and title on the left with the badge below the title, the three
// round icon frames on the right (icon1View rightmost).
void PaymentOptionCell::buildViews() {
    // configure checks this flag, so a reused cell does not get a second set of subviews.
    built_ = true;
    const auto& content = contentView();

    auto icon = part<kit::ImageView>("cardImgView");
    icon->setContentMode(kit::ContentMode::scaleAspectFit);
    auto title = part<kit::Label>("paymentOptionLbl");
    auto badge = part<kit::View>("offersView");
    badge->setBorderWidth(0.5);
    badge->setCornerRadius(4);
    auto badgeIcon = part<kit::ImageView>("offersImgV");
    auto badgeText = part<kit::Label>("offersLbl");
    badge->addSubview(badgeIcon);
    badge->addSubview(badgeText);
    for (const auto& view :
         {std::static_pointer_cast<kit::View>(icon), std::static_pointer_cast<kit::View>(title), badge})
        content->addSubview(view);

    // Index 0 is icon1View, the frame nearest the right edge. The two arrays run in parallel:
    // images[k] goes inside frames[k].
    std::array<std::shared_ptr<kit::View>, 3> frames{
        part<kit::View>("icon1View"), part<kit::View>("icon2View"), part<kit::View>("icon3View")};
    std::array<std::shared_ptr<kit::ImageView>, 3> images{part<kit::ImageView>("icon1Image"),
                                                          part<kit::ImageView>("icon2Image"),
                                                          part<kit::ImageView>("icon3Image")};
    // The badge has no width constraint of its own. Its content sets the width, 4 + 12 + 4 + text
    // + 4, so a text 50 wide gives a badge 74 wide.
    std::vector<kit::LayoutConstraintPtr> constraints{
        icon->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        icon->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
        icon->widthAnchor().constraintEqualToConstant(28),
        icon->heightAnchor().constraintEqualToConstant(28),
        title->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 12),
        title->topAnchor().constraintEqualTo(content->topAnchor(), 12),
        badge->leadingAnchor().constraintEqualTo(title->leadingAnchor()),
        badge->topAnchor().constraintEqualTo(title->bottomAnchor(), 4),
        badge->heightAnchor().constraintEqualToConstant(18),
        badgeIcon->leadingAnchor().constraintEqualTo(badge->leadingAnchor(), 4),
        badgeIcon->centerYAnchor().constraintEqualTo(badge->centerYAnchor()),
        badgeIcon->widthAnchor().constraintEqualToConstant(12),
        badgeIcon->heightAnchor().constraintEqualToConstant(12),
        badgeText->leadingAnchor().constraintEqualTo(badgeIcon->trailingAnchor(), 4),
        badgeText->trailingAnchor().constraintEqualTo(badge->trailingAnchor(), -4),
        badgeText->centerYAnchor().constraintEqualTo(badge->centerYAnchor()),
    };
    for (size_t k = 0; k < frames.size(); ++k) {
        auto& frame = frames[k];
        auto& image = images[k];
        // A fixed size from the start, so the round corners can be taken from the width.
        frame->setFrame(kit::Rect(0, 0, iconSide, iconSide));
        frame->setBorderWidth(1);
        image->setContentMode(kit::ContentMode::scaleAspectFit);
        frame->addSubview(image);
        content->addSubview(frame);
        // The chain starts at the content view's right edge and each later frame hangs on the one
        // before. Measured from that edge, icon1View spans 16 to 40, icon2View 44 to 68 and
        // icon3View 72 to 96.
        const auto& rightNeighbour = k == 0 ? content->trailingAnchor() : frames[k - 1]->leadingAnchor();
        constraints.insert(constraints.end(),
                           {
                               frame->trailingAnchor().constraintEqualTo(rightNeighbour, k == 0 ? -16 : -4),
                               frame->centerYAnchor().constraintEqualTo(content->centerYAnchor()),
                               frame->widthAnchor().constraintEqualToConstant(iconSide),
                               frame->heightAnchor().constraintEqualToConstant(iconSide),
                               image->centerXAnchor().constraintEqualTo(frame->centerXAnchor()),
                               image->centerYAnchor().constraintEqualTo(frame->centerYAnchor()),
                               image->widthAnchor().constraintEqualToConstant(16),
                               image->heightAnchor().constraintEqualToConstant(16),
                           });
    }
    // Activated after the views have joined the content view's tree, since a constraint between
    // two views needs them to share an ancestor.
    kit::LayoutConstraint::activate(constraints);

    // The outlets are weak, so the view tree, not these members, keeps the views alive once the
    // local pointers go.
    cardImgView = icon;
    paymentOptionLbl = title;
    offersView = badge;
    offersImgV = badgeIcon;
    offersLbl = badgeText;
    icon1View = frames[0];
    icon2View = frames[1];
    icon3View = frames[2];
    icon1Image = images[0];
    icon2Image = images[1];
    icon3Image = images[2];
}

void PaymentOptionCell::configure(const UpdatedPaymentOptions& option, const std::vector<kit::Image>& icons,
                                  bool isPromoSettingEnable, KRVUtilities::ImageScan* scan) {
    // Must come first: the arrays below copy the outlets, which are empty until buildViews has
    // run.
    if (!built_) buildViews();
    const auto& theme = ThemeManager::shared();
    const kit::Color appColor = theme.appColor();

    const std::array<std::weak_ptr<kit::View>, 3> frames{icon1View, icon2View, icon3View};
    const std::array<std::weak_ptr<kit::ImageView>, 3> images{icon1Image, icon2Image, icon3Image};
    const size_t shown = std::min<size_t>(icons.size(), 3);
    for (size_t k = 0; k < 3; ++k) {
        auto frame = frames[k].lock();
        if (!frame) continue;
        // Half the width of 24 gives a radius of 12, which makes the frame a circle.
        frame->setCornerRadius(frame->frame().width() / 2);
        frame->setBorderColor(theme.borderColor);
        frame->setHidden(k >= shown);
        // With two icons, icon1View takes icons[1], icon2View takes icons[0], and the hidden
        // icon3View has its picture cleared, so a reused cell keeps none from its former option.
        // With five icons the last two are left out.
        if (auto image = images[k].lock())
            image->setImage(k < shown ? std::optional(icons[shown - k - 1]) : std::nullopt);
    }

    if (auto icon = cardImgView.lock()) {
        const std::string code = option.payOpt.value_or("");
        kit::Image image = KRVUtilities::image(code, "bank-card", kit::RenderingMode::alwaysOriginal, scan);
        // The Bharat QR mark keeps its own colours.
        icon->setImage(code == optionCode::bharatQR ? image : image.withTintColor(appColor));
    }

    if (auto title = paymentOptionLbl.lock()) {
        // Upper-casing comes before the lookup, so the translation is looked up by the upper-case
        // form of the option's text.
        title->setText(localized(kit::uppercased(option.payOptUIDesc.value_or(""))));
        title->setTextColor(*theme.textColor);
        title->setFont(openSansFont(AppFontWeight::semibold, 15));
    }

    auto badgeText = offersLbl.lock();
    if (badgeText) badgeText->setFont(openSansFont(AppFontWeight::regular, 11));
    auto badge = offersView.lock();
    if (!badge) return;
    const int64_t count = option.promoCount.value_or(0);
    // A missing count reads as 0 and hides the badge, as a negative one does. The early return
    // leaves the old text in place, unseen until a later call rewrites it.
    if (!isPromoSettingEnable || count <= 0) {
        badge->setHidden(true);
        return;
    }
    const kit::Color offers = theme.offersColor.value_or(kit::Color::systemGreen());
    // A reused cell may arrive with the badge hidden by its previous option.
    badge->setHidden(false);
    if (auto badgeIcon = offersImgV.lock())
        badgeIcon->setImage(
            KRVUtilities::image("offer", std::nullopt, kit::RenderingMode::alwaysOriginal, scan)
                .withTintColor(offers));
    if (badgeText) {
        badgeText->setTextColor(offers);
        // A count of 1 looks up "OFFER" and a count of 3 looks up "OFFERS"; the number itself is
        // put in front untranslated.
        badgeText->setText(std::to_string(count) + " " + localized(count == 1 ? "OFFER" : "OFFERS") + " ");
    }
    badge->setBackgroundColor(offers.withAlphaComponent(0.1));
    badge->setBorderColor(offers);
}

}  // namespace korvanta
