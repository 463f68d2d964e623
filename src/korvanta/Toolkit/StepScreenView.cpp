// StepScreenView: plain views for step screens and sheets.
#include "korvanta/Toolkit/StepScreenView.h"

#include <algorithm>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/ScrollView.h"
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

double wrappedLabelHeight(const std::weak_ptr<kit::Label>& weak, double least) {
    auto label = weak.lock();
    if (!label) return least;
    return std::max(least, label->sizeThatFits(kit::Size{label->frame().width(), 0}).height);
}

void placeInColumn(const std::weak_ptr<kit::View>& weak, double y, double height) {
    if (auto view = weak.lock()) {
        const kit::Rect f = view->frame();
        view->setFrame(kit::Rect(f.minX(), y, f.width(), height));
    }
}

void fitTableHeightAfterLayout(std::weak_ptr<kit::TableView> table,
                               std::weak_ptr<kit::LayoutConstraint> height, double extra, bool layOutAgain) {
    kit::onMain([table = std::move(table), height = std::move(height), extra, layOutAgain] {
        auto t = table.lock();
        auto h = height.lock();
        if (!t || !h) return;
        const double fitted = t->contentSize().height + extra;
        if (h->constant() == fitted) return;
        h->setConstant(fitted);
        if (!layOutAgain) return;
        // Its layout queues the next fit, which finds the height unchanged and stops there. A step
        // screen's scrolling content is laid out whole, so that what it spans follows the table.
        std::shared_ptr<kit::View> around = t->superview();
        for (auto v = around; v; v = v->superview())
            if (std::dynamic_pointer_cast<StepScrollView>(v)) {
                around = v;
                break;
            }
        if (around) around->layoutIfNeeded();
    });
}

namespace {

// The content of a step screen's scroll view: what the screen held, at least as high as the part of
// the step it is seen through. Snapshots list its views as the scroll view's own.
class StepContentView final : public kit::View {
  public:
    std::string kindName() const override { return "ContentView"; }
    bool appearsInSnapshot() const override { return false; }
};

// How far below its top the shown views inside `view` reach, in its coordinates. A scroll view (a
// table) counts by its frame: its rows lie in content of its own.
double reachBelow(const kit::View& view) {
    double bottom = 0;
    for (const auto& sub : view.subviews()) {
        if (sub->isHidden()) continue;
        const kit::Rect f = sub->frame();
        bottom = std::max(bottom, f.maxY());
        if (!dynamic_cast<const kit::ScrollView*>(sub.get()) && !sub->clipsToBounds())
            bottom = std::max(bottom, f.minY() + reachBelow(*sub));
    }
    return bottom;
}

// Whether a view of the tree is a scroll view of its own (tables and collections scroll only their rows).
bool holdsScrollView(const kit::View& view) {
    for (const auto& sub : view.subviews()) {
        if (sub->kindName() == "ScrollView" || holdsScrollView(*sub)) return true;
    }
    return false;
}

// Whether a constraint ties `edge` of `view` to the same edge of `root` (or of its safe area).
bool tiedTo(const kit::View& view, const kit::View& root, kit::LayoutAttribute edge) {
    const auto ties = [&](const kit::LayoutConstraintPtr& c) {
        const auto a = c->firstItem(), b = c->secondItem();
        return c->first().attribute == edge && c->second().attribute == edge &&
               ((a.get() == &view && b.get() == &root) || (a.get() == &root && b.get() == &view));
    };
    return std::any_of(view.constraints().begin(), view.constraints().end(), ties) ||
           std::any_of(root.constraints().begin(), root.constraints().end(), ties);
}

}  // namespace

StepScrollView::StepScrollView() : content_(std::make_shared<StepContentView>()) {}

void StepScrollView::layoutSubviews() {
    if (content_->superview().get() != this) addSubview(content_);
    const kit::Rect b = bounds();
    // Laid out within the part it is seen through first, then as high as its views reach, so that a
    // view tied to its bottom holds all that lies inside it.
    content_->setFrame(kit::Rect(0, 0, b.width(), b.height()));
    content_->layoutIfNeeded();
    const double needed = reachBelow(*content_);
    if (needed > b.height()) {
        content_->setFrame(kit::Rect(0, 0, b.width(), needed));
        content_->layoutIfNeeded();
    }
    setContentSize(kit::Size{b.width(), content_->frame().height()});
    const double furthest = std::max(0.0, contentSize().height - b.height());
    if (contentOffset().y > furthest) setContentOffset(kit::Point{contentOffset().x, furthest});
}

void scrollStepScreenContent(const std::shared_ptr<kit::View>& root) {
    if (!root || holdsScrollView(*root)) return;
    // What is held to the step's bottom (the footer) stays there; everything else scrolls.
    std::vector<std::shared_ptr<kit::View>> kept, moved;
    for (const auto& sub : root->subviews()) {
        const bool heldDown = tiedTo(*sub, *root, kit::LayoutAttribute::bottom) &&
                              !tiedTo(*sub, *root, kit::LayoutAttribute::top);
        (heldDown ? kept : moved).push_back(sub);
    }
    auto scroll = std::make_shared<StepScrollView>();
    scroll->setIdentifier("stepScrollView");
    scroll->setTranslatesAutoresizingMaskIntoConstraints(false);
    scroll->setFrame(root->bounds());
    auto content = scroll->contentView();
    content->setFrame(root->bounds());
    content->setBackgroundColor(root->backgroundColor());
    scroll->addSubview(content);
    // Ties to the screen are ties to the content; a tie to the top of what stays below ends the content.
    std::vector<kit::LayoutConstraintPtr> ties = root->constraints();
    for (const auto& sub : moved) {
        ties.insert(ties.end(), sub->constraints().begin(), sub->constraints().end());
        content->addSubview(sub);
    }
    for (const auto& tie : ties) {
        for (const auto& below : kept) {
            if (tie->firstItem() == below && tie->first().attribute == kit::LayoutAttribute::top)
                tie->replaceItem(*below, content, kit::LayoutAttribute::bottom);
            if (tie->secondItem() == below && tie->second().attribute == kit::LayoutAttribute::top)
                tie->replaceItem(*below, content, kit::LayoutAttribute::bottom);
        }
        const bool toKept = std::any_of(kept.begin(), kept.end(), [&](const auto& below) {
            return tie->firstItem() == below || tie->secondItem() == below;
        });
        if (!toKept && (tie->firstItem() == root || tie->secondItem() == root))
            tie->replaceItem(*root, content);
    }
    root->insertSubview(scroll, 0);
    const auto& end = kept.empty() ? root->bottomAnchor() : kept.front()->topAnchor();
    kit::LayoutConstraint::activate({
        scroll->topAnchor().constraintEqualTo(root->topAnchor()),
        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
        scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
        scroll->bottomAnchor().constraintEqualTo(end),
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
