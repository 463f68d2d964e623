// StepScreenView: plain views for step screens and sheets.
#include "korvanta/Toolkit/StepScreenView.h"

#include <algorithm>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "korvanta/Toolkit/ThemeManager.h"

namespace korvanta {

std::shared_ptr<kit::View> makeStepScreenView() {
    const kit::Size screen = kit::Application::shared().screenSize();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(kit::Color::white());
    return root;
}

std::shared_ptr<kit::View> makeSheetView(std::weak_ptr<kit::View>& panel) {
    const kit::Size screen = kit::Application::shared().screenSize();
    auto root = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, screen.height));
    root->setBackgroundColor(kit::Color::clear());
    auto holder =
        std::make_shared<kit::View>(kit::Rect(0, screen.height / 2, screen.width, screen.height / 2));
    holder->setIdentifier("containerView");
    holder->setBackgroundColor(kit::Color::white());
    root->addSubview(holder);
    panel = holder;
    return root;
}

std::shared_ptr<kit::Label> addStepScreenLabel(kit::View& parent, const std::string& identifier) {
    return addStepScreenPart<kit::Label>(parent, identifier);
}

void fitTableHeightAfterLayout(std::weak_ptr<kit::TableView> table,
                               std::weak_ptr<kit::LayoutConstraint> height, double extra, bool layOutAgain,
                               bool withinSuperview) {
    kit::onMain([table = std::move(table), height = std::move(height), extra, layOutAgain, withinSuperview] {
        auto t = table.lock();
        auto h = height.lock();
        if (!t || !h) return;
        double fitted = t->contentSize().height + extra;
        if (auto parent = t->superview(); withinSuperview && parent)
            fitted = std::min(fitted, std::max(0.0, parent->frame().height() - t->frame().minY()));
        if (h->constant() == fitted) return;
        h->setConstant(fitted);
        if (!layOutAgain) return;
        // Its layout queues the next fit, which finds the height unchanged and stops there.
        if (auto parent = t->superview()) parent->layoutIfNeeded();
    });
}

PanelFrame makePanelFrame(const std::string& title) {
    PanelFrame frame;
    const kit::Size screen = kit::Application::shared().screenSize();
    frame.width = screen.width;
    frame.root = std::make_shared<kit::View>(kit::Rect(0, 0, screen.width, screen.height));
    frame.content = std::make_shared<kit::View>(frame.root->bounds());
    frame.content->setIdentifier("contentView");
    frame.root->addSubview(frame.content);
    frame.back = addStepScreenPart<kit::Button>(*frame.content, "backBtn", kit::Rect(8, 8, 35, 35));
    frame.back->setImage(kit::Image::systemNamed("chevron.left"));
    frame.header = addStepScreenLabel(*frame.content, "headerLbl");
    frame.header->setFrame(kit::Rect(51, 8, screen.width - 67, 35));
    frame.header->setText(title);
    return frame;
}

std::shared_ptr<kit::StackView> addFooterStack(kit::View& root, std::weak_ptr<kit::StackView>& stack,
                                               std::weak_ptr<kit::LayoutConstraint>& heightConstraint,
                                               const std::string& identifier) {
    auto footer = std::make_shared<kit::StackView>();
    footer->setIdentifier(identifier);
    footer->setAxis(kit::LayoutAxis::vertical);
    footer->setFrame(kit::Rect(0, root.frame().height(), root.frame().width(), 0));
    footer->setTranslatesAutoresizingMaskIntoConstraints(false);
    root.addSubview(footer);
    auto height = footer->heightAnchor().constraintEqualToConstant(0);
    kit::LayoutConstraint::activate({
        footer->leadingAnchor().constraintEqualTo(root.leadingAnchor()),
        footer->trailingAnchor().constraintEqualTo(root.trailingAnchor()),
        footer->bottomAnchor().constraintEqualTo(root.bottomAnchor()),
        height,
    });
    stack = footer;
    heightConstraint = height;
    return footer;
}

std::shared_ptr<SecuredByView> addStepScreenFooter(kit::View& root, std::weak_ptr<kit::StackView>& stack,
                                                   const std::string& identifier) {
    std::weak_ptr<kit::LayoutConstraint> height;
    auto footerStack = addFooterStack(root, stack, height, identifier);
    return addSecuredByFooter(*footerStack, height.lock());
}

kit::Color paletteTextColor() { return ThemeManager::shared().textColor.value_or(kit::Color::black()); }
kit::Color paletteBorderColor() {
    return ThemeManager::shared().borderColor.value_or(kit::Color::lightGray());
}

}  // namespace korvanta
