// BharatQRViewController: the panel's layout and set-up.
#include "korvanta/PaymentModes/BharatQRViewController.h"

#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/ModuleHelpers.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

// Builds the Bharat QR step in code. loadView assembles the view tree and stores weak outlets into
// it, then viewDidLoad fills, colours and completes that tree through the same outlets. The tree
// owns the parts, so a later step locks its outlet first and skips a part that is gone. A tap on
// the back button runs through actionForBackBtn to the delegate, which decides what happens to the
// panel. The footer is the one part also held strongly, so the destructor hands it to
// removeSecuredByFooter.
BharatQRViewController::~BharatQRViewController() { removeSecuredByFooter(termsView); }

// The panel's layout: the header with the back button, the Bharat QR logo, the scan message, the QR code
// view, the complete-your-payment message and the footer.
void BharatQRViewController::loadView() {
    const auto [root, content, back, header, width] = makePanelFrame("Bharat QR");
    auto logo = addStepScreenPart<kit::ImageView>(*content, "bharatQRLogoImageV");
    // Half the width less half the logo's 120 centres it: a width of 360 gives x = 120, leaving
    // 120 on either side.
    logo->setFrame(kit::Rect(width / 2 - 60, 52, 120, 40));
    logo->setContentMode(kit::ContentMode::scaleAspectFit);
    auto scan = addStepScreenLabel(*content, "scantheCodeMsgLbl");
    scan->setFrame(kit::Rect(16, 100, width - 32, 24));
    scan->setTextAlignment(kit::TextAlignment::center);
    scan->setText("Scan the QR code with any UPI or banking app");
    auto code = addStepScreenPart<kit::ImageView>(*content, "qrCodeImageView");
    // The same centring for a 200-point square: a width of 360 gives x = 80. It ends at y = 332,
    // which leaves 8 points above the message at 340.
    code->setFrame(kit::Rect(width / 2 - 100, 132, 200, 200));
    code->setContentMode(kit::ContentMode::scaleAspectFit);
    auto complete = addStepScreenLabel(*content, "completeYourPaymentLbl");
    complete->setFrame(kit::Rect(16, 340, width - 32, 24));
    complete->setTextAlignment(kit::TextAlignment::center);
    complete->setText("Complete your payment in the app");
    addFooterStack(*content, termAndConditionsStackV, termAndConHeightConstraint_);

    // The outlets are weak. The local pointers keep the parts alive up to setView below, and from
    // then on the view tree does.
    contentView = content;
    backBtn = back;
    headerLbl = header;
    bharatQRLogoImageV = logo;
    scantheCodeMsgLbl = scan;
    qrCodeImageView = code;
    completeYourPaymentLbl = complete;

    // The button belongs to the panel's own tree, so a strong capture would make a cycle and the
    // destructor would not run. shared_from_this also needs the panel to be owned by a shared_ptr
    // before its view is loaded.
    std::weak_ptr<BharatQRViewController> weakSelf =
        std::static_pointer_cast<BharatQRViewController>(shared_from_this());
    back->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto panel = weakSelf.lock()) panel->actionForBackBtn();
    });
    setView(root);
}

// These steps rely on the outlets that loadView has set. They are virtual, so a derived panel's
// overrides run from here too.
void BharatQRViewController::viewDidLoad() {
    setupView();
    applyTheme();
    addSecuredByFooter();
}

void BharatQRViewController::setupView() {
    if (auto back = backBtn.lock()) back->setHidden(!isAllPaymentTypes());
    if (auto logo = bharatQRLogoImageV.lock()) logo->setImage(KRVUtilities::image("OPTBQR", std::nullopt));
}

void BharatQRViewController::applyTheme() {
    const kit::Color text = *ThemeManager::shared().textColor;
    if (auto content = contentView.lock()) content->setBackgroundColor(kit::Color::white());
    for (const auto& holder : {headerLbl, scantheCodeMsgLbl, completeYourPaymentLbl})
        if (auto label = holder.lock()) label->setTextColor(text);
    if (auto back = backBtn.lock()) back->titleLabel()->setTintColor(text);
}

// The panel appends its footer to the stack; the stack's height follows its content here.
void BharatQRViewController::addSecuredByFooter() {
    auto stack = termAndConditionsStackV.lock();
    if (!stack) return;
    // The namespace is spelled out because the plain name would find this member function, which
    // takes no arguments. No constraint is passed, so the next line sets the stack's height
    // itself.
    termsView = korvanta::addSecuredByFooter(*stack, nullptr);
    if (auto height = termAndConHeightConstraint_.lock()) height->setConstant(SecuredByView::height);
}

void BharatQRViewController::actionForBackBtn() {
    // The panel does not remove itself. Once the delegate is gone, the tap has no effect.
    if (auto d = delegate.lock()) d->didCloseBharatQRViewController();
}

}  // namespace korvanta
