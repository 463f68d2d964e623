// UITextFieldX: the framework look, the Done bar and the two reports.
#include "korvanta/Toolkit/UITextFieldX.h"

#include "kit/Application.h"
#include "kit/AttributedString.h"
#include "kit/Button.h"
#include "kit/Layout.h"
#include "korvanta/Toolkit/CustomFontRegistrar.h"
#include "korvanta/Toolkit/Localization.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

namespace {
constexpr double kDoneBarHeight = 44;
constexpr double kDoneButtonInset = 16;
constexpr double kFieldFontSize = 14;
constexpr double kDoneFontSize = 18;
}  // namespace

void UITextFieldX::setCustomSetup(bool customSetup) {
    customSetup_ = customSetup;
    if (!customSetup) return;
    addDoneToolbar();
    setAttributedPlaceholder(kit::AttributedString(placeholder(), std::nullopt, kit::Color::lightGray()));
    if (const auto& color = ThemeManager::shared().textColor) setTextColor(*color);
    setFont(openSansFont(AppFontWeight::regular, kFieldFontSize));
    setInputTraits(kit::TextInputTraits{.autocorrection = false,
                                        .spellChecking = false,
                                        .smartQuotes = false,
                                        .smartDashes = false,
                                        .smartInsertDelete = false});
}

void UITextFieldX::addDoneToolbar() {
    // The keyboard bar: outside the view tree, shown above the keyboard while the field edits.
    double screenWidth = kit::Application::shared().screenSize().width;
    auto bar = std::make_shared<kit::View>(kit::Rect(0, 0, screenWidth, kDoneBarHeight));

    auto done = std::make_shared<kit::Button>();
    done->setTitle(localized("DONE"), kit::ControlState::normal);
    done->setTintColor(ThemeManager::shared().appColor());
    done->setFont(openSansFont(AppFontWeight::bold, kDoneFontSize));
    // The bar is owned by this field, so the action must not hold the field.
    std::weak_ptr<UITextFieldX> weakField = std::static_pointer_cast<UITextFieldX>(weak_from_this().lock());
    done->addAction(kit::ControlEvent::touchUpInside, [weakField] {
        if (auto field = weakField.lock()) field->doneButtonPressed();
    });
    done->setTranslatesAutoresizingMaskIntoConstraints(false);
    bar->addSubview(done);
    kit::LayoutConstraint::activate({
        done->trailingAnchor().constraintEqualTo(bar->trailingAnchor(), -kDoneButtonInset),
        done->centerYAnchor().constraintEqualTo(bar->centerYAnchor()),
    });

    setInputAccessoryView(std::move(bar));
}

void UITextFieldX::doneButtonPressed() {
    auto keep = weak_from_this().lock();
    resignFirstResponder();
    if (auto delegate = customDelegate()) delegate->textFieldDidSelectDoneButton(*this);
}

void UITextFieldX::deleteBackward() {
    auto keep = weak_from_this().lock();
    // The key exists only while the field has the keyboard; an empty field still gets the press.
    if (!isFirstResponder() && !focus()) return;
    kit::TextField::deleteBackward();
    if (auto delegate = customDelegate()) delegate->onBackspace(*this);
}

}  // namespace korvanta
