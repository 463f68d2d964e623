// StepScreenView: the plain views of step screens and sheets: a white view the size of the screen (or a
// sheet's white panel), and the named parts the checkout screen reaches into.
//
// Threading: main queue only (called from loadView()).
#pragma once

#include <memory>
#include <string>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/Layout.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/TableView.h"
#include "kit/View.h"
#include "korvanta/Toolkit/SecuredByView.h"

namespace korvanta {

// A white view the size of the screen.
std::shared_ptr<kit::View> makeStepScreenView();

// The same for a sheet: a clear full-screen view holding a white panel (identifier
// "containerView", the lower half of the screen), which `panel` is pointed at.
std::shared_ptr<kit::View> makeSheetView(std::weak_ptr<kit::View>& panel);

// Adds a view of kind T with that identifier to `parent` and returns it; `parent` owns it.
template <class T>
std::shared_ptr<T> addStepScreenPart(kit::View& parent, const std::string& identifier) {
    auto part = std::make_shared<T>();
    part->setIdentifier(identifier);
    parent.addSubview(part);
    return part;
}

// The same, placed at `frame`.
template <class T>
std::shared_ptr<T> addStepScreenPart(kit::View& parent, const std::string& identifier, kit::Rect frame) {
    auto part = addStepScreenPart<T>(parent, identifier);
    part->setFrame(frame);
    return part;
}

std::shared_ptr<kit::Label> addStepScreenLabel(kit::View& parent, const std::string& identifier);

// A column's laying out, part below part: the height a label's text needs at the label's width, at
// least `least` (the height it has when its text holds one line); and a view moved to `y` at that
// height, its sides kept. Nothing for a view that is gone.
double wrappedLabelHeight(const std::weak_ptr<kit::Label>& label, double least);
void placeInColumn(const std::weak_ptr<kit::View>& view, double y, double height);

// Sets `height` to the height of the table's rows plus `extra` after the current layout pass, when the
// table knows them (a screen calls it from viewWillLayoutSubviews). With `layOutAgain`, a height that
// changed lays out the table's superview again (or the step screen's scrolling content around it), as
// the next display pass would, so that the rows it makes room for show.
void fitTableHeightAfterLayout(std::weak_ptr<kit::TableView> table,
                               std::weak_ptr<kit::LayoutConstraint> height, double extra = 0,
                               bool layOutAgain = true);

// The scroll view of a step screen that has none of its own: it holds what the screen held, laid out
// as before against the screen's edges, and is as high as that reaches, at least as high as the part
// of the step above the footer that it fills.
class StepScrollView final : public kit::ScrollView {
  public:
    StepScrollView();
    const std::shared_ptr<kit::View>& contentView() const { return content_; }
    void layoutSubviews() override;

  private:
    std::shared_ptr<kit::View> content_;
};

// Lets a step screen's content scroll when it passes the step's area, the views held to the screen's
// bottom (its footer) staying there: unless `root` holds a scroll view of its own, everything else
// moves into a StepScrollView ("stepScrollView") between the screen's top and the footer, and what was
// tied to the screen is tied to the scroll view's content. A screen is set up once; again, nothing
// changes.
void scrollStepScreenContent(const std::shared_ptr<kit::View>& root);

// The frame of a panel: a root view the size of the screen holding a content view ("contentView")
// with a back button ("backBtn", a left chevron at the top left) and the header label ("headerLbl")
// showing `title` beside it. `width` is the screen's.
struct PanelFrame {
    std::shared_ptr<kit::View> root, content;
    std::shared_ptr<kit::Button> back;
    std::shared_ptr<kit::Label> header;
    double width = 0;
};
PanelFrame makePanelFrame(const std::string& title);

// The theme's text and border colours, black and light grey where the merchant set none.
kit::Color paletteTextColor();
kit::Color paletteBorderColor();

// The footer stack along the bottom of `root` (vertical, as wide as `root`, identified by its outlet
// name), its height constraint starting at 0 for the footer to set. Both are pointed at.
std::shared_ptr<kit::StackView> addFooterStack(kit::View& root, std::weak_ptr<kit::StackView>& stack,
                                               std::weak_ptr<kit::LayoutConstraint>& heightConstraint,
                                               const std::string& identifier = "termAndConditionsStackV");

// The security footer of a step screen whose own layout is not built yet: a footer stack along the
// bottom of `root` (pointed at by `stack`) holding a SecuredByView, which the screen keeps and removes
// when it is released (removeSecuredByFooter).
std::shared_ptr<SecuredByView> addStepScreenFooter(kit::View& root, std::weak_ptr<kit::StackView>& stack,
                                                   const std::string& identifier = "termAndConditionsStackV");

}  // namespace korvanta
