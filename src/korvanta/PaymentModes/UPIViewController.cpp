// UPIViewController: the UPI step: the app grid, the UPI ID entry with its checks and verification,
// the consent line and the footer.
#include "korvanta/PaymentModes/UPIViewController.h"

#include <algorithm>
#include <any>
#include <cmath>
#include <cstdio>

#include "kit/Application.h"
#include "kit/Image.h"
#include "kit/Regex.h"
#include "kit/Strings.h"
#include "korvanta/Models/MerchantSettings.h"
#include "korvanta/PaymentModes/UPICollectionCell.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/KeyboardInsets.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {

// Runs the UPI step: the payer taps an app tile or types a UPI ID, and paymentParameters turns
// that choice into the values handed back to the caller. screenValues must be filled before the
// view loads, because setupView copies the merchant's patterns from it; configure then loads the
// view if needed and fills the grid. The whole app list stays in upiItemArray, while tempItemArray
// holds the tiles on show. A tap on a tile clears the typed ID, and Done on a filled field drops
// the chosen app. The error label's text doubles as state, since updatePayButton reads it.
constexpr double tileHeight = 50;
// Serves as the gap between rows and between the two tiles of a row. updateGridHeight and
// sizeForItemAt calculate with it, so it must stay the value that the two spacing methods give the
// grid.
constexpr double tileSpacing = 16;
// The bottom bar's height when the checkout screen has none, and when there is no checkout screen.
constexpr double defaultBottomBarHeight = 110;
constexpr double noOwnerBottomBarHeight = 134;
// The column's side margins; the heading's row (its least height, the info button after the text);
// the verify button's least width.
constexpr double columnInset = 16;
constexpr double titleRowHeight = 24;
constexpr double infoGap = 6;
constexpr double infoSide = 20;
constexpr double verifyLeastWidth = 60;

template <class T>
std::shared_ptr<T> part(const char* identifier) {
    auto view = std::make_shared<T>();
    view->setIdentifier(identifier);
    // Without this the view's frame would be turned into constraints of its own, which would
    // conflict with the ones activated in loadView.
    view->setTranslatesAutoresizingMaskIntoConstraints(false);
    return view;
}

// Compares whole strings and minds case, so a flag "i" does not count as "I".
bool contains(const std::vector<std::string>& list, std::string_view value) {
    return std::find(list.begin(), list.end(), value) != list.end();
}

// Tells whether paying through an installed app is open; either letter is enough.
bool intentOpen(const UPIScreenValues& values) {
    return contains(values.upiOptimFlags, "I") || contains(values.upiOptimFlags, "B");
}
bool collectOpen(const UPIScreenValues& values) { return values.upiCollectAllowed.value_or(false); }

// The text of a format holding one "%@", with `argument` in its place ("%%" stands for "%").
std::string formatted(std::string_view format, std::string_view argument) {
    // Only the first "%@" is replaced. For example "5%% off %@" with "abc" gives "5% off abc",
    // while a second "%@" or a "%" at the very end is copied as it stands.
    std::string out;
    bool used = false;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size()) {
            if (format[i + 1] == '%') {
                out += '%';
                ++i;
                continue;
            }
            if (format[i + 1] == '@' && !used) {
                out += argument;
                used = true;
                ++i;
                continue;
            }
        }
        out += format[i];
    }
    return out;
}

// Does nothing when the link is empty, so callers need not check whether the view exists.
void setHidden(const std::weak_ptr<kit::View>& view, bool hidden) {
    if (auto v = view.lock()) v->setHidden(hidden);
}

}  // namespace

// The footer and the observer tokens are released here. A token is tested first because a screen
// destroyed before viewDidLoad has not registered for the keyboard.
UPIViewController::~UPIViewController() {
    removeSecuredByFooter(securedByView);
    auto& center = kit::NotificationCenter::defaultCenter();
    if (keyboardShowToken_) center.removeObserver(keyboardShowToken_);
    if (keyboardHideToken_) center.removeObserver(keyboardHideToken_);
}

// The layout, top to bottom in the scrolling content: the app grid, the no-app message, the divider,
// the UPI ID block (title, field with its verify button, message, verified row), the consent line and
// the footer. Hidden blocks take no room.
void UPIViewController::loadView() {
    auto root = std::make_shared<kit::View>(kit::Application::shared().screenBounds());
    auto scroll = part<kit::ScrollView>("scrollView");
    auto content = part<kit::View>("contentView");
    auto column = part<kit::StackView>("upiContentStackV");
    column->setAxis(kit::LayoutAxis::vertical);
    column->setSpacing(16);
    root->addSubview(scroll);
    scroll->addSubview(content);
    content->addSubview(column);

    auto gridHolder = part<kit::StackView>("upiCollectionHolderView");
    gridHolder->setAxis(kit::LayoutAxis::vertical);
    auto grid = part<kit::CollectionView>("upiCollectionView");
    // The grid is given its full height by updateGridHeight and moves with the outer scroll view,
    // so it does not scroll by itself.
    grid->setScrollEnabled(false);
    // Starts at zero and is kept as an outlet; updateGridHeight sets the real value once the tiles
    // are known.
    auto gridHeight = grid->heightAnchor().constraintEqualToConstant(0);
    gridHolder->addArrangedSubview(grid);

    auto noApp = part<kit::Label>("noAppErrorLbl");
    noApp->setNumberOfLines(0);
    noApp->setHidden(true);

    auto divider = part<kit::View>("orView");
    auto dividerLine = part<kit::View>("orBorder");
    auto dividerCircle = part<kit::View>("orLblView");
    auto dividerText = part<kit::Label>("orLbl");
    dividerText->setText("OR");
    dividerText->setTextAlignment(kit::TextAlignment::center);
    divider->addSubview(dividerLine);
    divider->addSubview(dividerCircle);
    dividerCircle->addSubview(dividerText);

    auto collect = part<kit::StackView>("vpaHolderView");
    collect->setAxis(kit::LayoutAxis::vertical);
    collect->setSpacing(8);
    auto titleRow = part<kit::View>("paythroughUpiTitleV");
    auto title = part<kit::Label>("paythroughUpiTitle");
    // The heading keeps to its row beside the info button, on more lines if it must.
    title->setNumberOfLines(0);
    auto info = part<kit::Button>("infoBtn");
    info->setImage(kit::Image::systemNamed("info.circle"));
    titleRow->addSubview(title);
    titleRow->addSubview(info);
    auto box = part<kit::View>("upiIDTFHolderV");
    box->setBorderWidth(1);
    box->setCornerRadius(5);
    auto field = part<UITextFieldX>("upiIDTF");
    field->setKeyboardType(kit::KeyboardType::emailAddress);
    auto verify = part<kit::Button>("verifyVPABtn");
    verify->titleLabel()->setNumberOfLines(0);
    box->addSubview(field);
    box->addSubview(verify);
    auto error = part<kit::Label>("upiIdErrorLbl");
    error->setNumberOfLines(0);
    error->setHidden(true);
    auto verified = part<kit::View>("verifyVPAMsgV");
    auto verifiedIcon = part<kit::ImageView>("verifyVPAIcon");
    auto verifiedText = part<kit::Label>("verifyVPAMsgLbl");
    verified->addSubview(verifiedIcon);
    verified->addSubview(verifiedText);
    for (const auto& v : {titleRow, box, std::static_pointer_cast<kit::View>(error), verified})
        collect->addArrangedSubview(v);

    auto consent = part<kit::View>("siMessageV");
    consent->setHidden(true);
    auto tick = part<kit::ImageView>("siCheckBox");
    auto consentText = part<kit::Label>("siMsgLbl");
    consentText->setNumberOfLines(0);
    auto tickButton = part<kit::Button>("checkBoxBtn");
    for (const auto& v :
         {std::static_pointer_cast<kit::View>(tick), std::static_pointer_cast<kit::View>(consentText),
          std::static_pointer_cast<kit::View>(tickButton)})
        consent->addSubview(v);

    auto footer = part<kit::StackView>("termAndConditionsStackV");
    footer->setAxis(kit::LayoutAxis::vertical);
    // Starts at zero, so the footer's stack takes no room until addSecuredByFooter hands this
    // constraint on together with the stack.
    auto footerHeightConstraint = footer->heightAnchor().constraintEqualToConstant(0);

    for (const auto& v :
         {std::static_pointer_cast<kit::View>(gridHolder), std::static_pointer_cast<kit::View>(noApp),
          divider, std::static_pointer_cast<kit::View>(collect), consent,
          std::static_pointer_cast<kit::View>(footer)})
        column->addArrangedSubview(v);

    // The content is as wide as the scroll view, so it scrolls only up and down. The title's zero
    // width, the heading row's height and the verify button's width are starting values:
    // fitHeadingAndVerify finds these constraints by attribute and rewrites their constants.
    // Without one of them, that fit would be skipped silently for its view.
    kit::LayoutConstraint::activate({
        scroll->topAnchor().constraintEqualTo(root->topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
        content->topAnchor().constraintEqualTo(scroll->topAnchor()),
        content->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
        content->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
        column->topAnchor().constraintEqualTo(content->topAnchor(), 16),
        column->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
        column->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
        // The content is as tall as the column it holds, so all of it can be scrolled to.
        column->bottomAnchor().constraintEqualTo(content->bottomAnchor(), -16),
        gridHeight,
        divider->heightAnchor().constraintEqualToConstant(30),
        dividerLine->leadingAnchor().constraintEqualTo(divider->leadingAnchor()),
        dividerLine->trailingAnchor().constraintEqualTo(divider->trailingAnchor()),
        dividerLine->centerYAnchor().constraintEqualTo(divider->centerYAnchor()),
        dividerLine->heightAnchor().constraintEqualToConstant(1),
        dividerCircle->centerXAnchor().constraintEqualTo(divider->centerXAnchor()),
        dividerCircle->centerYAnchor().constraintEqualTo(divider->centerYAnchor()),
        dividerCircle->widthAnchor().constraintEqualToConstant(30),
        dividerCircle->heightAnchor().constraintEqualToConstant(30),
        dividerText->topAnchor().constraintEqualTo(dividerCircle->topAnchor()),
        dividerText->leadingAnchor().constraintEqualTo(dividerCircle->leadingAnchor()),
        dividerText->trailingAnchor().constraintEqualTo(dividerCircle->trailingAnchor()),
        dividerText->bottomAnchor().constraintEqualTo(dividerCircle->bottomAnchor()),
        titleRow->heightAnchor().constraintEqualToConstant(titleRowHeight),
        title->leadingAnchor().constraintEqualTo(titleRow->leadingAnchor()),
        title->widthAnchor().constraintEqualToConstant(0),
        title->centerYAnchor().constraintEqualTo(titleRow->centerYAnchor()),
        info->leadingAnchor().constraintEqualTo(title->trailingAnchor(), infoGap),
        info->centerYAnchor().constraintEqualTo(titleRow->centerYAnchor()),
        info->widthAnchor().constraintEqualToConstant(infoSide),
        info->heightAnchor().constraintEqualToConstant(20),
        box->heightAnchor().constraintEqualToConstant(48),
        field->leadingAnchor().constraintEqualTo(box->leadingAnchor(), 12),
        field->trailingAnchor().constraintEqualTo(verify->leadingAnchor(), -8),
        field->topAnchor().constraintEqualTo(box->topAnchor()),
        field->bottomAnchor().constraintEqualTo(box->bottomAnchor()),
        verify->trailingAnchor().constraintEqualTo(box->trailingAnchor(), -12),
        verify->centerYAnchor().constraintEqualTo(box->centerYAnchor()),
        verify->widthAnchor().constraintEqualToConstant(verifyLeastWidth),
        verify->heightAnchor().constraintEqualToConstant(32),
        verified->heightAnchor().constraintEqualToConstant(20),
        verifiedIcon->leadingAnchor().constraintEqualTo(verified->leadingAnchor()),
        verifiedIcon->centerYAnchor().constraintEqualTo(verified->centerYAnchor()),
        verifiedIcon->widthAnchor().constraintEqualToConstant(16),
        verifiedIcon->heightAnchor().constraintEqualToConstant(16),
        verifiedText->leadingAnchor().constraintEqualTo(verifiedIcon->trailingAnchor(), 6),
        verifiedText->trailingAnchor().constraintEqualTo(verified->trailingAnchor()),
        verifiedText->centerYAnchor().constraintEqualTo(verified->centerYAnchor()),
        consent->heightAnchor().constraintEqualToConstant(44),
        tick->leadingAnchor().constraintEqualTo(consent->leadingAnchor()),
        tick->centerYAnchor().constraintEqualTo(consent->centerYAnchor()),
        tick->widthAnchor().constraintEqualToConstant(20),
        tick->heightAnchor().constraintEqualToConstant(20),
        consentText->leadingAnchor().constraintEqualTo(tick->trailingAnchor(), 10),
        consentText->trailingAnchor().constraintEqualTo(consent->trailingAnchor()),
        consentText->centerYAnchor().constraintEqualTo(consent->centerYAnchor()),
        tickButton->topAnchor().constraintEqualTo(consent->topAnchor()),
        tickButton->leadingAnchor().constraintEqualTo(consent->leadingAnchor()),
        tickButton->widthAnchor().constraintEqualToConstant(40),
        tickButton->bottomAnchor().constraintEqualTo(consent->bottomAnchor()),
        footerHeightConstraint,
    });

    // Must be registered under the same identifier that cellForItemAt dequeues with.
    grid->registerCellClass<UPICollectionCell>(UPICollectionCell::reuseIdentifierName);
    // shared_from_this needs the screen to be owned by a shared_ptr already, so the view cannot be
    // loaded from the constructor.
    auto self = std::static_pointer_cast<UPIViewController>(shared_from_this());
    grid->setDataSource(std::static_pointer_cast<kit::CollectionViewDataSource>(self));
    grid->setDelegate(std::static_pointer_cast<kit::CollectionViewDelegate>(self));
    // The buttons live in the view tree that the screen owns. A strong pointer in their actions
    // would close a cycle and keep the screen alive, so each action locks a weak one and does
    // nothing once the screen is gone.
    std::weak_ptr<UPIViewController> weakSelf = self;
    auto on = [weakSelf](void (UPIViewController::*action)()) {
        return [weakSelf, action] {
            if (auto screen = weakSelf.lock()) (screen.get()->*action)();
        };
    };
    verify->addAction(kit::ControlEvent::touchUpInside, on(&UPIViewController::actionForVerifyVPA));
    tickButton->addAction(kit::ControlEvent::touchUpInside, on(&UPIViewController::actionForSICheckBox));
    info->addAction(kit::ControlEvent::touchUpInside, on(&UPIViewController::actionForUPIIDInfoBtn));

    // The outlets are weak, and the local pointers end with this method. It is setView at the end
    // that keeps the whole tree alive through its root.
    scrollView = scroll;
    contentView = content;
    upiCollectionHolderView = gridHolder;
    upiCollectionView = grid;
    collectionViewHeightConstraint = gridHeight;
    paythroughUpiTitle = title;
    infoBtn = info;
    vpaHolderView = collect;
    upiIDTFHolderV = box;
    upiIDTF = field;
    upiIdErrorLbl = error;
    verifyVPABtn = verify;
    verifyVPAMsgV = verified;
    verifyVPAIcon = verifiedIcon;
    verifyVPAMsgLbl = verifiedText;
    siMessageV = consent;
    siCheckBox = tick;
    siMsgLbl = consentText;
    checkBoxBtn = tickButton;
    noAppErrorLbl = noApp;
    orView = divider;
    orBorder = dividerLine;
    orLblView = dividerCircle;
    orLbl = dividerText;
    termAndConditionsStackV = footer;
    termAndConHeightConstraint = footerHeightConstraint;
    setView(root);
}

// setupView runs first, so the fonts are in place when setLocalizedTexts writes the texts and
// measures them for the heading and the verify button.
void UPIViewController::viewDidLoad() {
    kit::ViewController::viewDidLoad();
    setupView();
    addSecuredByFooter();
    std::weak_ptr<UPIViewController> weakSelf =
        std::static_pointer_cast<UPIViewController>(shared_from_this());
    auto& center = kit::NotificationCenter::defaultCenter();
    // The observers hold the screen weakly. With a strong pointer the destructor, which removes
    // these observers, would not run while they are registered.
    keyboardShowToken_ = center.addObserver(kit::keyboardWillShowNotification, [weakSelf](const auto& note) {
        if (auto screen = weakSelf.lock()) screen->keyboardWillShow(note);
    });
    keyboardHideToken_ = center.addObserver(kit::keyboardWillHideNotification, [weakSelf](const auto& note) {
        if (auto screen = weakSelf.lock()) screen->keyboardWillHide(note);
    });
    setLocalizedTexts();
}

// Fits again at each layout pass, because the widths depend on the root view's current width, for
// instance after a rotation.
void UPIViewController::viewWillLayoutSubviews() { fitHeadingAndVerify(); }

// Sizes the heading and the verify button from their texts and the root's width. It returns early
// while no view is loaded, and must run again whenever a text, a font or the width changes.
void UPIViewController::fitHeadingAndVerify() {
    auto root = viewIfLoaded();
    if (!root) return;
    // With a root 375 wide the row is 375 - 2 * 16 = 343 wide; the lower bound keeps a root that
    // has no width yet from giving a negative row.
    const double rowWidth = std::max(0.0, root->bounds().width() - 2 * columnInset);
    // Writes only a changed value, so a layout pass with nothing new leaves the constraints
    // untouched.
    auto setConstant = [](const kit::View& view, kit::LayoutAttribute attribute, double value) {
        if (auto c = view.constantConstraint(attribute); c && c->constant() != value) c->setConstant(value);
    };
    // The heading takes its text's width up to the room the info button leaves, and its row the
    // height of the lines it then needs.
    if (auto title = paythroughUpiTitle.lock()) {
        // In a row of 343 the text may take 343 - 6 - 20 = 317. A text 200 wide gets 200 and the
        // info button follows it closely; one 400 wide gets 317 and wraps.
        const double room = std::max(1.0, rowWidth - infoGap - infoSide);
        const double width = std::min(room, std::ceil(title->intrinsicContentSize().width));
        setConstant(*title, kit::LayoutAttribute::width, width);
        const double height = std::ceil(title->sizeThatFits(kit::Size{width, 0}).height);
        if (auto row = title->superview())
            setConstant(*row, kit::LayoutAttribute::height, std::max(titleRowHeight, height));
    }
    // The verify button is as wide as its title, up to a third of the box; past that the title
    // takes a second line.
    if (auto verify = verifyVPABtn.lock()) {
        // In a row of 343 the limit is about 114: a title 40 wide gives 60, one 80 wide gives 80
        // and one 200 wide gives about 114. The inner max matters on narrow rows, where a third
        // falls below 60, because std::clamp requires an upper bound no smaller than the lower
        // one.
        const double titleWidth = std::ceil(verify->titleLabel()->intrinsicContentSize().width);
        setConstant(*verify, kit::LayoutAttribute::width,
                    std::clamp(titleWidth, verifyLeastWidth, std::max(verifyLeastWidth, rowWidth / 3)));
    }
}

void UPIViewController::setupView() {
    setHidden(verifyVPAMsgV, true);
    // The patterns are copied once, when the view loads, so a later change to them in screenValues
    // has no effect here, whereas the block list is read from screenValues at each check. An
    // absent pattern becomes empty, which validateVPA treats as matching nothing.
    mobileVPARegx = screenValues.allowMobileVpaRegex.value_or("");
    verifyVPARegex = screenValues.allowVerifyVpaRegex.value_or("");
    const auto& theme = ThemeManager::shared();
    if (auto field = upiIDTF.lock()) {
        field->setCustomSetup(true);
        // Makes this screen the field's custom delegate until detachTextFieldDelegates clears it.
        field->setCustomDelegate(std::static_pointer_cast<UPIViewController>(shared_from_this()));
    }
    if (auto tick = siCheckBox.lock())
        tick->setImage(
            KRVUtilities::tintedImage("check-box", theme.borderColor.value_or(kit::Color::black())));
    if (auto icon = verifyVPAIcon.lock())
        icon->setImage(KRVUtilities::tintedImage("checked", theme.offersColor.value_or(kit::Color::green())));
    applyTheme();
}

void UPIViewController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    const kit::Color text = *theme.textColor;
    const kit::Color border = *theme.borderColor;
    const kit::Color offers = *theme.offersColor;
    if (auto v = contentView.lock()) v->setBackgroundColor(kit::Color::white());
    if (auto v = paythroughUpiTitle.lock()) {
        v->setTextColor(text);
        v->setFont(openSansFont(AppFontWeight::semibold, 14));
    }
    if (auto v = infoBtn.lock()) v->setTintColor(theme.appColor());
    if (auto v = upiIDTFHolderV.lock()) v->setBorderColor(border);
    if (auto v = upiIDTF.lock()) v->setTextColor(text);
    for (const auto& label : {noAppErrorLbl.lock(), siMsgLbl.lock()}) {
        if (!label) continue;
        label->setTextColor(text);
        label->setFont(openSansFont(AppFontWeight::regular, 14));
    }
    // Only the font is set here, because showVPAError gives this label its colour according to
    // whether there is an error.
    if (auto v = upiIdErrorLbl.lock()) v->setFont(openSansFont(AppFontWeight::regular, 12));
    if (auto v = verifyVPABtn.lock()) {
        v->setTitleColor(offers, kit::ControlState::normal);
        v->setFont(openSansFont(AppFontWeight::semibold, 12));
    }
    if (auto v = verifyVPAMsgLbl.lock()) {
        v->setTextColor(offers);
        v->setFont(openSansFont(AppFontWeight::semibold, 12));
    }
    if (auto v = orBorder.lock()) v->setBackgroundColor(border);
    if (auto v = orLbl.lock()) {
        v->setTextColor(text);
        v->setFont(openSansFont(AppFontWeight::semibold, 12));
    }
    if (auto v = orLblView.lock()) {
        v->setBackgroundColor(kit::Color::white());
        v->setBorderColor(border);
        v->setBorderWidth(1);
        // Its width is fixed by its constraint: half of it makes a circle.
        auto width = v->constantConstraint(kit::LayoutAttribute::width);
        v->setCornerRadius((width ? width->constant() : v->frame().width()) / 2);
    }
}

void UPIViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    // The namespace is needed: inside the class the plain name finds this method, which takes no
    // arguments, and hides the free function. The result is kept so that the destructor can remove
    // the footer.
    securedByView = korvanta::addSecuredByFooter(*stack, termAndConHeightConstraint.lock());
}

void UPIViewController::setLocalizedTexts() {
    if (auto button = verifyVPABtn.lock())
        button->setTitle(localized("VERIFY_VPA"), kit::ControlState::normal);
    // One flag switches both the heading and the placeholder to their mobile wording, so the two
    // agree with the pattern that validateVPA tries first.
    const bool mobile = screenValues.upiGatewayFromMobileVpaList;
    if (auto title = paythroughUpiTitle.lock())
        title->setText(localized(mobile ? "PAY_THROUGHT_UPI_ID_MOBILE" : "PAY_THROUGHT_UPI_ID"));
    if (auto field = upiIDTF.lock()) field->setPlaceholder(localized(mobile ? "UPI_ID_MOBILE" : "UPI_ID"));
    // The new texts have other widths, so the fit is repeated straight away.
    fitHeadingAndVerify();
}

// ---- Configure ----

void UPIViewController::configure(const std::vector<CardNameObjectPOJO>& upiApps, bool siEnabled,
                                  const std::string& nonSiTxns) {
    // Loads the view first, because everything below writes through weak outlets; without a view
    // those writes would be skipped silently. Since this may run setupView, screenValues has to be
    // filled before configure is called.
    loadViewIfNeeded();
    upiItemArray = upiApps;
    isSIEnabled = siEnabled;
    allowNonSiTxns = nonSiTxns;

    // A message appears only when typed IDs are closed and no app can be used either. If apps are
    // open but the list is empty, it says that none was detected; if apps are closed too, it says
    // that UPI is not enabled, even when apps were passed in. Typed IDs being open means no
    // message, as the payer can still use the field.
    if (!collectOpen(screenValues)) {
        std::optional<std::string> message;
        if (intentOpen(screenValues)) {
            if (upiItemArray.empty()) message = localized("UPI_APP_NOT_DETECTED");
        } else {
            message = localized("UPI_NOT_ENABLED");
        }
        if (message) {
            if (auto label = noAppErrorLbl.lock()) {
                label->setText(*message);
                label->setHidden(false);
            }
            // Emptying the list also hides the grid, the divider and the consent line through the
            // checks below.
            upiItemArray.clear();
        }
    }

    const bool noGrid = upiItemArray.empty();
    const bool noCollect = !collectOpen(screenValues);
    setHidden(upiCollectionHolderView, noGrid);
    setHidden(vpaHolderView, noCollect);
    // The divider separates two choices, so it is shown only when both the grid and the ID block
    // are.
    setHidden(orView, noGrid || noCollect);

    // Consent is asked for only when the payer has some way to pay on this screen.
    if (isSIEnabled && (!noCollect || !upiItemArray.empty()))
        showSIMessage();
    else
        setHidden(siMessageV, true);

    // The order matters: the height is calculated from the tiles in tempItemArray, and the reload
    // makes cells only for tiles inside the resized frame.
    buildDisplayList();
    updateGridHeight();
    if (auto grid = upiCollectionView.lock()) grid->reloadData();
}

// Up to seven apps are shown as they are. From eight on, the first six are followed by a tile that
// opens the full list, so the grid starts with at most seven tiles: 7 apps give 7 tiles, and 8 or
// 20 apps give 7 as well.
void UPIViewController::buildDisplayList() {
    if (upiItemArray.size() < 8) {
        tempItemArray = upiItemArray;
        return;
    }
    tempItemArray.assign(upiItemArray.begin(), upiItemArray.begin() + 6);
    CardNameObjectPOJO other;
    other.card_name = otherUPIOption;
    other.card_display_short_name = otherUPIOption;
    tempItemArray.push_back(std::move(other));
}

void UPIViewController::updateGridHeight() {
    // Two tiles a row, the last one perhaps alone.
    const size_t rowCount = (tempItemArray.size() + 1) / 2;
    const auto rows = static_cast<double>(rowCount);
    if (auto height = collectionViewHeightConstraint.lock())
        height->setConstant(rows == 0 ? 0 : rows * tileHeight + (rows - 1) * tileSpacing);
    // The grid makes cells only for the tiles inside its frame: the frame follows the height first.
    if (auto root = viewIfLoaded()) root->layoutIfNeeded();
}

// Knows the tile by comparing it with a freshly built one, so the fields set here must match those
// set in buildDisplayList. A field filled in only one of the two places would turn the tile into
// an ordinary app.
bool UPIViewController::isOtherAppsTile(const CardNameObjectPOJO& item) const {
    CardNameObjectPOJO other;
    other.card_name = otherUPIOption;
    other.card_display_short_name = otherUPIOption;
    return item == other;
}

// ---- The grid ----

int UPIViewController::numberOfItemsInSection(kit::CollectionView&, int) {
    return static_cast<int>(tempItemArray.size());
}

std::shared_ptr<kit::CollectionViewCell> UPIViewController::cellForItemAt(kit::CollectionView& collection,
                                                                          kit::IndexPath indexPath) {
    auto cell = collection.dequeueReusableCell<UPICollectionCell>(UPICollectionCell::reuseIdentifierName);
    const auto item = static_cast<size_t>(indexPath.item());
    // The cast turns a negative index into a very large one, so this single comparison rejects
    // indexes on both sides of the range.
    if (!cell || item >= tempItemArray.size()) {
        std::fprintf(stderr, "Unexpected CollectionView Cell\n");
        return nullptr;
    }
    const auto& tile = tempItemArray[item];
    cell->setItem(tile, isOtherAppsTile(tile));
    const std::optional<std::string> chosen = selectedUPIitem ? selectedUPIitem->card_name : std::nullopt;
    // Tiles are matched by card_name alone. The has_value test is needed because, with nothing
    // chosen, an app without a name would otherwise compare equal and be drawn as selected.
    cell->configure(selectedUPIitem.has_value() && tile.card_name == chosen);
    return cell;
}

// A tap on the tile for the other apps swaps in the full list and leaves nothing chosen; a tap on
// an app makes it the choice. In both cases the grid is redrawn and any typed ID is dropped.
void UPIViewController::didSelectItemAt(kit::CollectionView& collection, kit::IndexPath indexPath) {
    const auto item = static_cast<size_t>(indexPath.item());
    if (item >= tempItemArray.size()) return;
    if (isOtherAppsTile(tempItemArray[item])) {
        tempItemArray = upiItemArray;
        // The frame has to grow before the reload below, otherwise the added tiles would lie
        // outside it and get no cells.
        updateGridHeight();
        selectedUPIitem.reset();
    } else {
        selectedUPIitem = tempItemArray[item];
    }
    collection.reloadData();
    // Must come before updatePayButton, which looks at the typed text first and would judge the
    // old ID instead of the tapped app.
    resetVPAEntry();
    updatePayButton();
}

std::optional<kit::Size> UPIViewController::sizeForItemAt(kit::CollectionView& collection, kit::IndexPath) {
    // Rounding down keeps two tiles and their gap within the width: at 343 each tile is 163 wide,
    // and 163 + 16 + 163 = 342 still fits on one row.
    return kit::Size{std::floor((collection.frame().width() - tileSpacing) / 2), tileHeight};
}

std::optional<double> UPIViewController::minimumLineSpacingForSection(kit::CollectionView&, int) {
    return tileSpacing;
}

std::optional<double> UPIViewController::minimumInteritemSpacingForSection(kit::CollectionView&, int) {
    return tileSpacing;
}

// ---- The UPI ID ----

void UPIViewController::resetVPAEntry() {
    if (auto field = upiIDTF.lock()) field->setText("");
    if (auto box = upiIDTFHolderV.lock()) box->setBorderColor(*ThemeManager::shared().borderColor);
    if (auto label = upiIdErrorLbl.lock()) {
        label->setHidden(true);
        label->setText("");
    }
    setHidden(verifyVPABtn, false);
    setHidden(verifyVPAMsgV, true);
}

void UPIViewController::setPayButton(bool enabled) {
    if (auto owner = commonDelegate.lock()) owner->setPayButtonEnabled(enabled);
}

void UPIViewController::updatePayButton() {
    auto field = upiIDTF.lock();
    auto error = upiIdErrorLbl.lock();
    const bool typed = field && !field->text().empty();
    // Typed text takes precedence over a chosen app. With text in the field the button depends on
    // the error label being empty, so validateVPA must have run on that text first; with an empty
    // field it depends on an app being chosen.
    setPayButton(typed ? (error && error->text().empty()) : selectedUPIitem.has_value());
}

// Shows a message in red, or clears the error when the message is absent or empty. Clearing also
// empties the label's text, which enables payment at the next updatePayButton.
void UPIViewController::showVPAError(const std::optional<std::string>& message) {
    auto box = upiIDTFHolderV.lock();
    auto label = upiIdErrorLbl.lock();
    if (!message || message->empty()) {
        if (box) box->setBorderColor(*ThemeManager::shared().borderColor);
        if (label) {
            label->setText("");
            label->setHidden(true);
            label->setTextColor(*ThemeManager::shared().offersColor);
        }
        return;
    }
    if (box) box->setBorderColor(kit::Color::systemRed());
    if (label) {
        label->setText(*message);
        label->setTextColor(kit::Color::systemRed());
        label->setHidden(false);
    }
}

// Checks the typed ID and shows the outcome in the field's border and error label. It returns the
// payment values on success and nullopt otherwise. Callers use it for the visible effect as well
// as the result, so it is not a silent test.
std::optional<std::map<std::string, std::string>> UPIViewController::validateVPA() {
    auto field = upiIDTF.lock();
    const std::string text = field ? field->text() : "";
    if (text.empty()) {
        showVPAError(localized("ENTER_VALID_VPA"));
        return std::nullopt;
    }

    // The handle is what follows the last "@"; neither it nor the list's entries are trimmed.
    const auto& blockList = screenValues.settingVpaBlockList;
    if (blockList && !blockList->empty()) {
        // "name@abc" gives the handle "abc" and "a@b@c" gives "c"; a text without "@" is compared
        // as a whole. The block list comes before the patterns, so a blocked handle gets its own
        // message even when the ID is otherwise well formed.
        const auto at = text.rfind('@');
        const std::string handle = at == std::string::npos ? text : text.substr(at + 1);
        // Both sides are upper-cased, so an entry "ABC" blocks "name@abc", while the message shows
        // the handle as it was typed.
        const std::string upperHandle = kit::uppercased(handle);
        for (const auto& entry : kit::split(*blockList, ",")) {
            if (kit::uppercased(entry) != upperHandle) continue;
            showVPAError(formatted(localized("UPI_ID_NOT_ACCEPTED"), handle));
            return std::nullopt;
        }
    }

    // Merchant patterns run under a time limit; an empty, invalid or too slow one matches nothing.
    auto matches = [&](const std::string& pattern) {
        return !pattern.empty() && kit::matchesPattern(pattern, text);
    };
    // For a gateway from the mobile list, an ID passes if it fits either the mobile pattern or the
    // ordinary one. Otherwise both tests use the ordinary pattern, and a mobile number that fits
    // only the mobile pattern is refused.
    const std::string& first = screenValues.upiGatewayFromMobileVpaList ? mobileVPARegx : verifyVPARegex;
    if (!matches(first) && !matches(verifyVPARegex)) {
        showVPAError(localized("ENTER_VALID_VPA"));
        return std::nullopt;
    }

    // Clears an error left by an earlier attempt; otherwise updatePayButton would keep the button
    // off for an ID that is now valid.
    showVPAError(std::nullopt);
    return std::map<std::string, std::string>{{"virtualAddress", text}, {"siCheckFlag", siUPICheckFlag}};
}

// Handles Done in the field. An empty field only clears the error and keeps a chosen app, so the
// pay button then depends on that app.
void UPIViewController::textFieldDidSelectDoneButton(UITextFieldX& field) {
    if (field.text().empty()) {
        showVPAError(std::nullopt);
    } else {
        // Typing an ID and pressing Done takes the place of a chosen app.
        selectedUPIitem.reset();
        validateVPA();
    }
    // An edited ID has not been verified, so the verify button comes back and the earlier
    // confirmation goes.
    setHidden(verifyVPABtn, false);
    setHidden(verifyVPAMsgV, true);
    // Redraws the tiles so that the border of an app dropped above disappears.
    if (auto grid = upiCollectionView.lock()) grid->reloadData();
    updatePayButton();
}

void UPIViewController::actionForVerifyVPA() {
    // The local checks run first, so an ID that fails them shows its error and sends no request.
    if (!validateVPA()) return;
    auto owner = delegate.lock();
    auto field = upiIDTF.lock();
    if (owner && field) owner->verifyVPA(field->text(), screenValues.upiGatewayId);
}

void UPIViewController::showVerifyResult(const std::string& virtualAddress, bool success,
                                         const std::string& message) {
    auto field = upiIDTF.lock();
    // The answer is matched by the exact text in the field: if "a@x" was sent and the field now
    // holds "b@x", neither the success nor the error is shown.
    if (!field || field->text() != virtualAddress) {
        // Typed over while the request ran: the answer is about another ID.
        setHidden(verifyVPAMsgV, true);
        setHidden(verifyVPABtn, false);
        return;
    }
    if (success) {
        // Clearing the text comes before updatePayButton, which needs an empty error label to
        // enable payment.
        if (auto label = upiIdErrorLbl.lock()) {
            label->setHidden(true);
            label->setText("");
        }
        setHidden(verifyVPABtn, true);
        setHidden(verifyVPAMsgV, false);
        if (auto label = verifyVPAMsgLbl.lock()) label->setText(message);
        updatePayButton();
        return;
    }
    // The button is switched off directly. updatePayButton would take an empty failure message for
    // no error and switch it on.
    setPayButton(false);
    showVPAError(message);
    setHidden(verifyVPAMsgV, true);
    setHidden(verifyVPABtn, false);
}

// Clears both links from the field, so it stops reporting to this screen; viewDidLoad's setup does
// not run again to restore them.
void UPIViewController::detachTextFieldDelegates() {
    if (auto field = upiIDTF.lock()) {
        field->setDelegate({});
        field->setCustomDelegate({});
    }
}

// ---- Standing-instruction consent ----

void UPIViewController::setConsentTicked(bool ticked) {
    const auto& theme = ThemeManager::shared();
    if (ticked)
        siUPICheckFlag = std::string("Y");
    else
        siUPICheckFlag.clear();
    if (auto button = checkBoxBtn.lock()) button->setSelected(ticked);
    if (auto tick = siCheckBox.lock())
        tick->setImage(ticked ? KRVUtilities::tintedImage("checkbox-check", theme.appColor())
                              : KRVUtilities::tintedImage(
                                    "check-box", theme.borderColor.value_or(kit::Color::lightGray())));
}

void UPIViewController::showSIMessage() {
    setHidden(siMessageV, false);
    if (auto label = siMsgLbl.lock()) label->setText(localized("UPI_ID_WILL_STORED"));
    // The box starts ticked only when the merchant's setting is "Y" or "y"; an absent or different
    // value leaves it unticked.
    setConsentTicked(screenValues.siAutoCheck &&
                     KRVUtilities::equalsIgnoringCase(*screenValues.siAutoCheck, "Y"));
}

void UPIViewController::showConsentAlert() {
    if (auto owner = delegate.lock()) owner->showAlert("", localized("CONSENT_FOR_SI"), localized("OKAY"));
}

void UPIViewController::actionForSICheckBox() {
    auto button = checkBoxBtn.lock();
    // The new state is the opposite of the button's selected state, and a missing button counts as
    // unticked.
    const bool ticked = !(button && button->isSelected());
    setConsentTicked(ticked);
    // Unticking is allowed, but when payments without the standing instruction are not, the payer
    // is told at once; paymentParameters later refuses for the same reason.
    if (!ticked && KRVUtilities::equalsIgnoringCase(allowNonSiTxns, "N")) showConsentAlert();
}

// ---- Paying ----

std::optional<std::map<std::string, std::string>> UPIViewController::paymentParameters() {
    // Consent is checked before the ID, so a payer who lacks both sees the consent alert first.
    if (isSIEnabled && KRVUtilities::equalsIgnoringCase(allowNonSiTxns, "N") && siUPICheckFlag != "Y") {
        showConsentAlert();
        return std::nullopt;
    }
    // With apps closed, the typed ID is the only way left, and it needs both the "N" flag and the
    // collect setting.
    if (!intentOpen(screenValues)) {
        if (contains(screenValues.upiOptimFlags, "N") && collectOpen(screenValues)) return validateVPA();
        return std::nullopt;
    }
    auto field = upiIDTF.lock();
    // A typed ID wins over a chosen app and is validated again here, as the text may have changed
    // since Done was pressed.
    if (field && !field->text().empty()) return validateVPA();
    // An empty virtualAddress marks payment through an app; the app itself is not in the map but
    // stays in selectedUPIitem.
    if (selectedUPIitem)
        return std::map<std::string, std::string>{{"virtualAddress", ""}, {"siCheckFlag", siUPICheckFlag}};
    return std::nullopt;
}

// ---- Keyboard ----

void UPIViewController::keyboardWillShow(const kit::Notification& notification) {
    // The UPI-id field sits inside the scroll view's content: its place is taken into both views.
    insetForKeyboard(notification,
                     {.barWithoutBottomView = defaultBottomBarHeight,
                      .barWithoutOwner = noOwnerBottomBarHeight,
                      .field = KeyboardInsetRules::FieldPlace::originInRootFrameInScroll},
                     commonDelegate, scrollView, viewIfLoaded(), upiIDTF.lock());
}

// Undoes the insets set by keyboardWillShow on the same scroll view.
void UPIViewController::keyboardWillHide(const kit::Notification&) { resetKeyboardInsets(scrollView); }

}  // namespace korvanta
