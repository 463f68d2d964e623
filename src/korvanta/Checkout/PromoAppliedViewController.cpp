// PromoAppliedViewController: the popup's scene, its look, the animation and the names and logos.
#include "korvanta/Checkout/PromoAppliedViewController.h"

#include "kit/Animation.h"
#include "kit/Application.h"
#include "kit/GestureRecognizer.h"
#include "kit/Image.h"
#include "kit/Strings.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"
#include "korvanta/Toolkit/ViewStyling.h"

namespace korvanta {

namespace {

// Builds one piece of the scene with its identifier and designed frame. Turning off the
// autoresizing translation leaves the constraints activated in loadView to place the view;
// otherwise its frame would count as constraints too and conflict with them. The caller still has
// to add the view to a parent.
template <class T>
std::shared_ptr<T> part(const std::string& identifier, kit::Rect frame) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    view->setFrame(frame);
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

}  // namespace

// The scene: a full-screen backdrop with a card of 300 by 300 in its middle. The card holds, top to
// bottom, the badge, the offer words, the logo row, the names and the message capsule. Frames are
// the designed ones, so sizes read at load (the capsule's radius) are right before any layout.
void PromoAppliedViewController::loadView() {
    // The root takes the screen's size and the card's frame is centred from it: on a 390 by 844
    // screen the card starts at (45, 272).
    auto screen = kit::Application::shared().screenBounds();
    auto root = std::make_shared<kit::View>(screen);
    // Named as the other screens' roots are, so that a driver finds the dimmed area.
    root->setIdentifier("PromoAppliedViewController");
    const double cardSide = 300;
    auto card = part<kit::View>(
        "containerView",
        kit::Rect((screen.width() - cardSide) / 2, (screen.height() - cardSide) / 2, cardSide, cardSide));
    card->setBackgroundColor(kit::Color::white());
    card->setCornerRadius(16);
    // The animation added in viewDidLoad fills the card's bounds, so clipping keeps it inside the
    // rounded corners.
    card->setMasksToBounds(true);
    root->addSubview(card);

    auto badge = part<kit::ImageView>("offerAppliedLogo", kit::Rect(120, 24, 60, 60));
    badge->setContentMode(kit::ContentMode::scaleAspectFit);
    auto words = part<kit::Label>("offerAppliedLbl", kit::Rect(16, 96, cardSide - 32, 24));
    words->setTextAlignment(kit::TextAlignment::center);
    // Two 40-wide logos and the 12 between them make 92, and (300 - 92) / 2 gives the left edge of
    // 104. No width constraint is set on the row below, so its width is left to the logos in it.
    auto logos = part<kit::StackView>("imageStackV", kit::Rect(104, 132, 92, 40));
    logos->setAxis(kit::LayoutAxis::horizontal);
    logos->setSpacing(12);
    logos->setAlignment(kit::StackView::Alignment::center);
    auto logo1 = part<kit::ImageView>("cardLogo1", kit::Rect(0, 0, 40, 40));
    auto logo2 = part<kit::ImageView>("cardLogo2", kit::Rect(52, 0, 40, 40));
    for (const auto& logo : {logo1, logo2}) {
        logo->setContentMode(kit::ContentMode::scaleAspectFit);
        logos->addArrangedSubview(logo);
    }
    auto names = part<kit::Label>("bankCardLbl", kit::Rect(16, 184, cardSide - 32, 40));
    names->setTextAlignment(kit::TextAlignment::center);
    // With no line limit and no height constraint, long names wrap and push the capsule down. At
    // the designed height of 40 the capsule ends at 236 + 36 = 272, which leaves 28 of the card's
    // 300 below it.
    names->setNumberOfLines(0);
    auto capsule = part<kit::View>("discountView", kit::Rect(40, 236, cardSide - 80, 36));
    // The capsule is 300 - 80 = 220 wide; 12 off each side leaves the 196 given here, the same
    // insets as in the message's constraints.
    auto message = part<kit::Label>("discountMsgLbl", kit::Rect(12, 0, cardSide - 104, 36));
    message->setTextAlignment(kit::TextAlignment::center);
    capsule->addSubview(message);
    // The element type is spelled out because the parts are of different classes, from which a
    // braced list could not deduce one.
    for (const auto& view : std::vector<std::shared_ptr<kit::View>>{badge, words, logos, names, capsule})
        card->addSubview(view);

    // Kept apart from the other constraints because configure() changes its constant for a coupon.
    auto logoTop = logos->topAnchor().constraintEqualTo(words->bottomAnchor(), 12);
    // Activated only once each view is in the tree, since a constraint needs a common ancestor for
    // its two views. Read downwards, the chain repeats the designed frames: the badge ends at 24 +
    // 60 = 84, the words start at 96, the logos at 132, the names at 184 and the capsule at 236.
    kit::LayoutConstraint::activate({
        card->centerXAnchor().constraintEqualTo(root->centerXAnchor()),
        card->centerYAnchor().constraintEqualTo(root->centerYAnchor()),
        card->widthAnchor().constraintEqualToConstant(cardSide),
        card->heightAnchor().constraintEqualToConstant(cardSide),
        badge->topAnchor().constraintEqualTo(card->topAnchor(), 24),
        badge->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        badge->widthAnchor().constraintEqualToConstant(60),
        badge->heightAnchor().constraintEqualToConstant(60),
        words->topAnchor().constraintEqualTo(badge->bottomAnchor(), 12),
        words->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        words->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        logoTop,
        logos->centerXAnchor().constraintEqualTo(card->centerXAnchor()),
        logos->heightAnchor().constraintEqualToConstant(40),
        logo1->widthAnchor().constraintEqualToConstant(40),
        logo2->widthAnchor().constraintEqualToConstant(40),
        names->topAnchor().constraintEqualTo(logos->bottomAnchor(), 12),
        names->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 16),
        names->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -16),
        capsule->topAnchor().constraintEqualTo(names->bottomAnchor(), 12),
        capsule->leadingAnchor().constraintEqualTo(card->leadingAnchor(), 40),
        capsule->trailingAnchor().constraintEqualTo(card->trailingAnchor(), -40),
        capsule->heightAnchor().constraintEqualToConstant(36),
        message->topAnchor().constraintEqualTo(capsule->topAnchor()),
        message->bottomAnchor().constraintEqualTo(capsule->bottomAnchor()),
        message->leadingAnchor().constraintEqualTo(capsule->leadingAnchor(), 12),
        message->trailingAnchor().constraintEqualTo(capsule->trailingAnchor(), -12),
    });

    // The other methods lock these members before use, so they do not keep the views alive. The
    // tree under root does, and setView() hands that over before the local pointers go.
    containerView = card;
    offerAppliedLogo = badge;
    offerAppliedLbl = words;
    cardLogo1 = logo1;
    cardLogo2 = logo2;
    bankCardLbl = names;
    discountView = capsule;
    discountMsgLbl = message;
    imageStackVTop = logoTop;
    imageStackV_ = logos;
    setView(root);
}

void PromoAppliedViewController::viewDidLoad() {
    auto root = view();
    const auto& theme = ThemeManager::shared();
    root->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));

    if (auto badge = offerAppliedLogo.lock()) {
        // Template rendering makes the picture take the tint colour set next instead of its own
        // colours.
        badge->setImage(KRVUtilities::image("offer", std::nullopt, kit::RenderingMode::alwaysTemplate));
        badge->setTintColor(theme.offersColor);
    }
    if (auto words = offerAppliedLbl.lock()) {
        words->setText(localized("OFFER_APPLIED"));
        words->setFont(openSansFont(AppFontWeight::bold, 16));
        // The theme's colour is optional; without one the label keeps the colour it has.
        if (theme.offersColor) words->setTextColor(*theme.offersColor);
    }
    if (auto names = bankCardLbl.lock()) {
        names->setFont(openSansFont(AppFontWeight::semibold, 14));
        if (theme.textColor) names->setTextColor(*theme.textColor);
    }
    auto brand = theme.appColor();
    if (auto message = discountMsgLbl.lock()) {
        message->setFont(openSansFont(AppFontWeight::semibold, 14));
        message->setTextColor(brand);
    }
    if (auto capsule = discountView.lock()) {
        capsule->setBackgroundColor(brand.withAlphaComponent(0.05));
        // Half of the designed height of 36 is 18, which rounds the ends fully.
        setCornerRadiusV(*capsule, capsule->frame().height() / 2);
    }

    // The closures below are kept by objects that this controller holds, directly or through its
    // view, so a strong pointer in them would form a cycle. shared_from_this() needs the
    // controller to be owned by a shared_ptr before its view loads.
    std::weak_ptr<PromoAppliedViewController> weakSelf =
        std::static_pointer_cast<PromoAppliedViewController>(shared_from_this());
    if (auto card = containerView.lock()) {
        // The name is read here, so a change to animationName after the view has loaded has no
        // effect on this animation.
        animationView = kit::AnimationView::named(animationName);
        animationView->setIdentifier("animationView");
        animationView->setFrame(card->bounds());
        animationView->setContentMode(kit::ContentMode::scaleAspectFill);
        animationView->setLoopMode(kit::LottieLoopMode::playOnce);
        animationView->setAnimationSpeed(1.0);
        // Whether the pass finished or was cut short, the popup is done.
        animationView->play([weakSelf](bool) {
            auto self = weakSelf.lock();
            // The callback is looked up when the pass ends, not when it starts, so it may be set
            // after the view has loaded.
            if (self && self->animationCompleted) self->animationCompleted();
        });
        card->addSubview(animationView);
        // Added last, the animation would cover the badge and the texts; at the back it plays
        // behind them.
        card->sendSubviewToBack(animationView);
    }

    kit::animate(0.3, 0.2, kit::animationCurveEaseOut, [weakSelf] {
        if (auto self = weakSelf.lock()) self->moveContainerOnScreen();
    });

    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto self = weakSelf.lock()) self->didTapToClose();
    });
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto self = weakSelf.lock();
        // A controller that is already gone answers false, so the tap is not taken.
        return self && self->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(root, tap);
}

// Joins the names for display: none gives an empty text, one is returned as it is, "A" and "B"
// give "A and B", and three give "A, B and C".
std::string PromoAppliedViewController::joinedNames(const std::vector<std::string>& names) {
    if (names.empty()) return "";
    if (names.size() == 1) return names.front();
    std::string text;
    // Stops before the last name, which the return line adds after " and ".
    for (size_t i = 0; i + 1 < names.size(); ++i) {
        if (i > 0) text += ", ";
        text += names[i];
    }
    return text + " and " + names.back();
}

// Fills the popup for one offer or coupon. It works through the scene's views, so the view must be
// loaded first; before that the locks give null and nothing is shown. It also replaces the heading
// that viewDidLoad set.
void PromoAppliedViewController::configure(const std::vector<std::string>& names, const std::string& message,
                                           bool isCoupon) {
    if (auto label = bankCardLbl.lock()) label->setText(joinedNames(names));
    if (auto label = discountMsgLbl.lock()) label->setText(message);
    auto words = offerAppliedLbl.lock();
    auto logo1 = cardLogo1.lock();
    auto logo2 = cardLogo2.lock();

    if (isCoupon) {
        if (words) words->setText(localized("COUPON_APPLIED"));
        if (logo1) logo1->setHidden(true);
        if (logo2) logo2->setHidden(true);
        // With the logos hidden, the 12 above their row is dropped. The row keeps its height of
        // 40, so the names and the capsule move up by 12, the names from 184 to 172.
        if (auto top = imageStackVTop.lock()) top->setConstant(0);
        return;
    }

    if (words) words->setText(localized("OFFER_APPLIED"));
    // Collects only the logos that exist, in the order of the names, so a name without a logo
    // leaves no gap: if only the second name has one, it goes in the first place.
    std::vector<kit::Image> images;
    for (const auto& name : names) {
        // Logo files are named without blanks: "Axis Bank" is "AxisBank".
        if (auto image = KRVUtilities::existingImage(name, kit::RenderingMode::alwaysTemplate))
            images.push_back(std::move(*image));
    }
    if (logo1) {
        logo1->setHidden(images.empty());
        if (!images.empty()) logo1->setImage(images[0]);
    }
    if (logo2) {
        // Two places are all there are: with three logos found, the first two show, while the
        // label still lists all the names.
        logo2->setHidden(images.size() < 2);
        if (images.size() >= 2) logo2->setImage(images[1]);
    }
}

void PromoAppliedViewController::moveContainerOnScreen() {
    if (auto card = containerView.lock()) card->setFrame(card->bounds());
}

void PromoAppliedViewController::moveContainerOffScreen() {
    auto card = containerView.lock();
    // Asks for the view without loading it, so a popup that was never shown is left alone.
    auto root = viewIfLoaded();
    if (!card || !root) return;
    // A top edge at the root's height puts the card just below the visible area: at y = 844 on a
    // root 844 high.
    card->setFrame(kit::Rect(0, root->frame().height(), card->frame().width(), card->frame().height()));
}

// A tap on the backdrop ends the popup through the same callback as the animation's end. No flag
// links the two, so the callback may be called more than once.
void PromoAppliedViewController::didTapToClose() {
    if (animationCompleted) animationCompleted();
}

// Compares identity, not position: a touch on the card or on a view inside it reports that view
// and not the root, so only the dimmed area closes the popup.
bool PromoAppliedViewController::isTouchOnOwnView(const kit::View* touched) const {
    return touched == viewIfLoaded().get();
}

}  // namespace korvanta
