// InternationalCardViewController: the sheet's view and its parts.
#include "korvanta/Card/InternationalCardViewController.h"

#include <algorithm>
#include <cctype>

#include "kit/Animation.h"
#include "kit/Dispatch.h"
#include "kit/GestureRecognizer.h"
#include "korvanta/Toolkit/KRVUtilities.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/StepScreenView.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

void InternationalCardViewController::loadView() {
    setView(makeSheetView("InternationalCardViewController", titleLbl, containerView));
    auto panel = containerView.lock();
    if (!panel) return;
    cvvTF = addStepScreenPart<UITextFieldX>(*panel, "cvvTF");
    payBtn = addStepScreenPart<kit::Button>(*panel, "payBtn");
    usdBtn = addStepScreenPart<kit::Button>(*panel, "usdBtn");
    inrBtn = addStepScreenPart<kit::Button>(*panel, "inrBtn");
    usdImgV = addStepScreenPart<kit::ImageView>(*panel, "usdImgV");
    inrImgV = addStepScreenPart<kit::ImageView>(*panel, "inrImgV");
}

void InternationalCardViewController::viewDidLoad() {
    std::weak_ptr<InternationalCardViewController> weakSelf =
        std::static_pointer_cast<InternationalCardViewController>(shared_from_this());
    if (savedCardData) {
        const auto& name = savedCardData->customer_card_name;
        cvvLength = name && KRVUtilities::equalsIgnoringCase(*name, "amex") ? 4 : 3;
    }
    if (auto field = cvvTF.lock()) {
        field->setPlaceholder(localized("ENTER_CVV_CVC"));
        field->setDelegate(std::weak_ptr<kit::TextFieldDelegate>(
            std::static_pointer_cast<InternationalCardViewController>(shared_from_this())));
    }
    if (auto button = payBtn.lock()) {
        button->setTitle(localized("PAY_NOW"));
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->pay();
        });
    }
    if (auto button = usdBtn.lock())
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->selectUSD();
        });
    if (auto button = inrBtn.lock())
        button->addAction(kit::ControlEvent::touchUpInside, [weakSelf] {
            if (auto sheet = weakSelf.lock()) sheet->selectINR();
        });
    updatePayButton();

    auto tap = std::make_shared<kit::TapGestureRecognizer>([weakSelf](kit::GestureRecognizer&) {
        if (auto sheet = weakSelf.lock()) sheet->didTapToCloseController();
    });
    tap->setShouldReceiveTouch([weakSelf](const kit::GestureRecognizer&, const kit::View& touched) {
        auto sheet = weakSelf.lock();
        return sheet && sheet->isTouchOnOwnView(&touched);
    });
    kit::addGestureRecognizer(view(), tap);
}

bool InternationalCardViewController::textFieldShouldBeginEditing(kit::TextField& field) {
    activeTextField = std::static_pointer_cast<kit::TextField>(field.shared_from_this());
    return true;
}

bool InternationalCardViewController::textFieldShouldChangeCharacters(kit::TextField& field,
                                                                      kit::TextRange range,
                                                                      const std::string& replacement) {
    auto cvv = cvvTF.lock();
    if (!cvv || &field != cvv.get()) return true;
    if (!std::all_of(replacement.begin(), replacement.end(),
                     [](unsigned char c) { return std::isdigit(c) != 0; }))
        return false;
    // The field holds digits only, so its UTF-16 offsets are byte offsets.
    const std::string text = field.text();
    const size_t start = std::min(range.location, text.size());
    const size_t end = std::min(range.end(), text.size());
    const std::string next = text.substr(0, start) + replacement + text.substr(end);
    if (next.size() > size_t(cvvLength)) return false;
    field.setText(next);
    if (next.size() == size_t(cvvLength)) {
        std::weak_ptr<UITextFieldX> weakField = cvv;
        kit::onMain([weakField] {
            if (auto f = weakField.lock()) f->resignFirstResponder();
        });
    }
    updatePayButton();
    return false;
}

void InternationalCardViewController::textFieldDidEndEditing(kit::TextField& field) {
    auto cvv = cvvTF.lock();
    if (cvv && &field == cvv.get()) updatePayButton();
}

void InternationalCardViewController::updatePayButton() {
    auto button = payBtn.lock();
    if (!button) return;
    auto field = cvvTF.lock();
    const bool exact = field && field->text().size() == size_t(cvvLength);
    button->setEnabled(exact);
    button->setAlpha(exact ? 1.0 : 0.5);
}

void InternationalCardViewController::selectUSD() {
    auto usd = usdBtn.lock();
    auto inr = inrBtn.lock();
    if (usd && !usd->isSelected()) {
        usd->setSelected(true);
        if (inr) inr->setSelected(false);
    }
    updateCurrencyRadios();
}

void InternationalCardViewController::selectINR() {
    auto usd = usdBtn.lock();
    auto inr = inrBtn.lock();
    if (inr && !inr->isSelected()) {
        inr->setSelected(true);
        if (usd) usd->setSelected(false);
    }
    updateCurrencyRadios();
}

void InternationalCardViewController::updateCurrencyRadios() {
    const auto appColor = ThemeManager::shared().appColor();
    const auto grey = kit::Color::white(2.0 / 3.0);
    for (auto [button, image] : {std::pair{usdBtn.lock(), usdImgV.lock()}, {inrBtn.lock(), inrImgV.lock()}}) {
        if (!image) continue;
        image->setImage(KRVUtilities::image("checked", "checked", kit::RenderingMode::alwaysTemplate));
        image->setTintColor(button && button->isSelected() ? appColor : grey);
    }
}

bool InternationalCardViewController::isTouchOnOwnView(const kit::View* touched) const {
    const auto root = viewIfLoaded();
    if (!root && !touched) return true;
    return root && touched == root.get();
}

void InternationalCardViewController::slideDown() {
    auto panel = containerView.lock();
    auto root = viewIfLoaded();
    if (!panel || !root) return;
    panel->setFrame(kit::Rect(0, root->frame().height(), panel->frame().width(), panel->frame().height()));
}

void InternationalCardViewController::didTapToCloseController() { closeSheet(); }

void InternationalCardViewController::closeSheet() {
    if (auto owner = delegate.lock()) owner->didCloseInternationalCard();
}

void InternationalCardViewController::pay() {
    if (activeTextField) activeTextField->resignFirstResponder();
    if (auto field = cvvTF.lock()) field->resignFirstResponder();
    if (auto owner = delegate.lock()) owner->payWithInternationalCard();
}

}  // namespace korvanta
