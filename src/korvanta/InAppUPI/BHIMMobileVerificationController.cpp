// BHIMMobileVerificationController: the sheet's view, its texts and its four states.
#include "korvanta/InAppUPI/BHIMMobileVerificationController.h"

#include <algorithm>
#include <cmath>

#include "kit/GestureRecognizer.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

void BHIMMobileVerificationController::loadView() {
    auto root = makeStepScreenView();
    setView(root);
    const double width = root->frame().width();
    const double height = root->frame().height();
    auto scroll = addStepScreenPart<kit::ScrollView>(*root, "scrollView", kit::Rect(0, 0, width, height));
    scrollView = scroll;
    auto dim = addStepScreenPart<kit::View>(*scroll, "mainView", kit::Rect(0, 0, width, height));
    mainView = dim;
    auto card =
        addStepScreenPart<kit::View>(*dim, "holderView", kit::Rect(20, height / 2 - 130, width - 40, 260));
    holderView = card;
    const double inner = width - 40;
    auto top = addStepScreenPart<kit::View>(*card, "topView", kit::Rect(0, 0, inner, 50));
    topView = top;
    titleLbl = addStepScreenPart<kit::Label>(*top, "titleLbl", kit::Rect(15, 0, inner - 70, 50));
    closeBtn = addStepScreenPart<kit::Button>(*top, "closeBtn", kit::Rect(inner - 50, 5, 40, 40));
    auto loaderFrame =
        addStepScreenPart<kit::View>(*card, "loaderHolderView", kit::Rect(inner / 2 - 20, 55, 40, 40));
    loaderHolderView = loaderFrame;
    loaderView =
        addStepScreenPart<kit::ActivityIndicator>(*loaderFrame, "loaderView", kit::Rect(0, 0, 40, 40));
    messageLbl = addStepScreenPart<kit::Label>(*card, "messageLbl", kit::Rect(15, 100, inner - 30, 90));
    sendSMSBtn = addStepScreenPart<kit::Button>(*card, "sendSMSBtn", kit::Rect(15, 200, inner - 30, 44));

    std::weak_ptr<BHIMMobileVerificationController> weakSelf =
        std::static_pointer_cast<BHIMMobileVerificationController>(shared_from_this());
    sendSMSBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->actionForSendSMSBtn();
    });
    closeBtn.lock()->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
        if (auto sheet = weakSelf.lock()) sheet->close();
    });
    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->close();
    });
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->shouldReceiveTouch(touched);
    });
    kit::addGestureRecognizer(dim, tap);
}

void BHIMMobileVerificationController::viewDidLoad() {
    setupTexts();
    applyTheme();
}

// The title and the message take the height their language needs, at least the card's own; the card
// grows under them and stays in the middle of the screen.
void BHIMMobileVerificationController::viewWillLayoutSubviews() {
    auto card = holderView.lock();
    auto top = topView.lock();
    auto title = titleLbl.lock();
    auto message = messageLbl.lock();
    if (!card || !top || !title || !message) return;
    const auto fitted = [](const kit::Label& label, double least) {
        return std::max(least, std::ceil(label.sizeThatFits(kit::Size{label.frame().width(), 0}).height));
    };
    const auto moveDown = [](const std::shared_ptr<kit::View>& v, double y) {
        if (v) v->setFrame(kit::Rect(v->frame().minX(), y, v->frame().width(), v->frame().height()));
    };
    const double titleHeight = fitted(*title, 50);
    top->setFrame(kit::Rect(0, 0, top->frame().width(), titleHeight));
    title->setFrame(kit::Rect(title->frame().minX(), 0, title->frame().width(), titleHeight));
    double down = titleHeight - 50;
    moveDown(loaderHolderView.lock(), 55 + down);
    const double messageHeight = fitted(*message, 90);
    message->setFrame(
        kit::Rect(message->frame().minX(), 100 + down, message->frame().width(), messageHeight));
    down += messageHeight - 90;
    moveDown(sendSMSBtn.lock(), 200 + down);
    const double cardHeight = 260 + down;
    card->setFrame(kit::Rect(card->frame().minX(), view()->frame().height() / 2 - cardHeight / 2,
                             card->frame().width(), cardHeight));
}

void BHIMMobileVerificationController::setupTexts() {
    if (auto title = titleLbl.lock()) {
        title->setText(localized("VERIFY_MOBILE_NUMBER"));
        title->setNumberOfLines(0);
    }
    if (auto message = messageLbl.lock()) {
        message->setText(localized("SMS_DESC"));
        message->setNumberOfLines(0);
    }
    if (auto send = sendSMSBtn.lock()) send->setTitle(localized("SEND_SMS"));
    if (auto loader = loaderHolderView.lock()) loader->setHidden(true);
}

void BHIMMobileVerificationController::applyTheme() {
    const auto& theme = ThemeManager::shared();
    if (auto dim = mainView.lock()) dim->setBackgroundColor(kit::Color::lightGray().withAlphaComponent(0.6));
    view()->setBackgroundColor(kit::Color::clear());
    if (auto card = holderView.lock()) {
        card->setBackgroundColor(kit::Color::white());
        card->setCornerRadius(12);
    }
    const kit::Color text = paletteTextColor();
    if (auto title = titleLbl.lock()) {
        title->setTextColor(text);
        title->setFont(openSansFont(AppFontWeight::semibold, 16));
    }
    if (auto message = messageLbl.lock()) {
        message->setTextColor(text);
        message->setFont(openSansFont(AppFontWeight::regular, 16));
    }
    if (auto close = closeBtn.lock()) {
        close->setImage(kit::Image::systemNamed("xmark"));
        close->setTitleColor(text);
        close->setTintColor(text);
    }
    if (auto send = sendSMSBtn.lock()) {
        send->setTitleColor(theme.fontColor());
        send->setBackgroundColor(theme.appColor());
        send->setCornerRadius(6);
    }
}

void BHIMMobileVerificationController::actionForSendSMSBtn() {
    if (auto title = titleLbl.lock()) title->setText(localized("SENDING_VERIFICATION_SMS"));
    setMessage(localized("SENDING_VERIFICATION_DESC"));
    if (auto send = sendSMSBtn.lock()) send->setHidden(true);
    if (auto close = closeBtn.lock()) close->setHidden(true);
    if (auto loader = loaderHolderView.lock()) loader->setHidden(false);
    if (auto spinner = loaderView.lock()) spinner->startAnimating();
    if (auto owner = delegate.lock()) owner->sendVerificationSMS();
}

void BHIMMobileVerificationController::stopSpinner() {
    if (auto spinner = loaderView.lock()) spinner->stopAnimating();
    if (auto loader = loaderHolderView.lock()) loader->setHidden(true);
}

void BHIMMobileVerificationController::showMessage(const std::string& message) {
    stopSpinner();
    if (auto send = sendSMSBtn.lock()) send->setHidden(false);
    if (auto close = closeBtn.lock()) close->setHidden(false);
    setMessage(message);
    if (auto title = titleLbl.lock()) title->setText(localized("VERIFY_MOBILE_NUMBER"));
}

void BHIMMobileVerificationController::showError(const std::string& message) {
    stopSpinner();
    if (auto send = sendSMSBtn.lock()) send->setHidden(true);
    if (auto close = closeBtn.lock()) close->setHidden(false);
    setMessage(message);
    if (auto title = titleLbl.lock()) title->setText("");
}

void BHIMMobileVerificationController::setMessage(const std::string& message) {
    if (auto label = messageLbl.lock()) label->setText(message);
}

void BHIMMobileVerificationController::close() {
    if (auto owner = delegate.lock()) owner->closeMobileVerification();
}

bool BHIMMobileVerificationController::shouldReceiveTouch(const kit::View& touched) const {
    auto dim = mainView.lock();
    return dim && dim.get() == &touched;
}

}  // namespace korvanta
