// Views: tap rules of buttons and switches (views in front covering them included), tint inheritance,
// hit-testing, stack collapse and wrapping text in stacks, the constraint resolver (labels sized by their
// text among them) and finding views for scripts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Button.h"
#include "kit/Label.h"
#include "kit/ScrollView.h"
#include "kit/StackView.h"
#include "kit/Switch.h"

using namespace korvanta::kit;

namespace {

// A tap has to reach two results together: tap() says whether it was taken, and the action counter
// says whether it ran exactly once or not at all. A table drives the test, with one small change
// per row to the button or its parent. No frames are set here, so what decides the outcome is the
// state of the two views, not where they lie.
TEST(ButtonTest, TapRunsActionsOnlyWhenEnabledShownAndReachable) {
    struct Case {
        const char* name;
        std::function<void(Button&, View& parent)> setUp;
        bool runs;
    };
    // The two alpha rows bracket the rule: 0 refuses the tap while 0.3 still takes it, so dimming
    // a button does not disable it. The two parent rows leave the button itself untouched, which
    // shows that tap() looks up the superview chain as well as at the button's own flags.
    const std::vector<Case> cases = {
        {"plain", [](Button&, View&) {}, true},
        {"disabled", [](Button& b, View&) { b.setEnabled(false); }, false},
        {"hidden", [](Button& b, View&) { b.setHidden(true); }, false},
        {"transparent", [](Button& b, View&) { b.setAlpha(0); }, false},
        {"dimmed but visible", [](Button& b, View&) { b.setAlpha(0.3); }, true},
        {"not interactive", [](Button& b, View&) { b.setUserInteractionEnabled(false); }, false},
        {"parent hidden", [](Button&, View& p) { p.setHidden(true); }, false},
        {"parent not interactive", [](Button&, View& p) { p.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        // Parent and button are built afresh for each row, so a flag set by one case cannot leak
        // into the next.
        auto parent = std::make_shared<View>();
        auto button = std::make_shared<Button>();
        parent->addSubview(button);
        int taps = 0;
        button->addAction(ControlEvent::touchUpInside, [&] { ++taps; });
        // The change is applied once the button is in the tree and has its action, so the parent
        // cases act on a view that already holds the button.
        c.setUp(*button, *parent);
        EXPECT_EQ(button->tap(), c.runs) << c.name;
        EXPECT_EQ(taps, c.runs ? 1 : 0) << c.name;
    }
}

// The views in front are siblings of the scroll view, not of the button, so the button has to
// compare itself with views elsewhere in the tree, in screen coordinates. The rows vary what lies
// in front, its visibility and touch flags, its extent and the scroll offset.
TEST(ButtonTest, ATapIsRefusedWhereverAViewInFrontTakesTheFinger) {
    // The button lies at (20, 100, 100, 40) on the screen, inside a scroll view at (0, 100).
    struct Case {
        const char* name;
        std::function<void(View& root, ScrollView& holder)> setUp;
        bool runs;
    };
    // Adding to the root after the scroll view puts the new view in front of it. The view is
    // returned so that a case can go on to dim it, hide it, turn off its touches or give it a
    // child.
    auto cover = [](View& root, Rect frame) {
        auto v = std::make_shared<View>(frame);
        root.addSubview(v);
        return v;
    };
    // This spans y 80 to 180 over the full width, so it covers the button's whole place, y 100 to
    // 140. The narrower frame used for the left half ends at x 70 and takes 50 of the button's 100
    // points, from x 20 to 70, which leaves the rest open to a finger.
    const Rect over(0, 80, 390, 100);
    // Alpha 0.4 still blocks the finger while 0.005 lets it through, so a view in front stops
    // counting somewhere between those two values. The label lets touches through without any flag
    // being set on it here. The row that inserts at index 0 puts its view behind the scroll view,
    // so it covers nothing.
    const std::vector<Case> cases = {
        {"nothing in front", [](View&, ScrollView&) {}, true},
        {"a view in front", [&](View& r, ScrollView&) { cover(r, over); }, false},
        {"a dimmed view in front", [&](View& r, ScrollView&) { cover(r, over)->setAlpha(0.4); }, false},
        {"a hidden one", [&](View& r, ScrollView&) { cover(r, over)->setHidden(true); }, true},
        {"a nearly transparent one", [&](View& r, ScrollView&) { cover(r, over)->setAlpha(0.005); }, true},
        {"one that takes no touches",
         [&](View& r, ScrollView&) { cover(r, over)->setUserInteractionEnabled(false); }, true},
        {"a label",
         [](View& r, ScrollView&) { r.addSubview(std::make_shared<Label>(Rect(0, 80, 390, 100))); }, true},
        {"one over its left half", [&](View& r, ScrollView&) { cover(r, Rect(0, 80, 70, 100)); }, true},
        {"one behind it",
         [](View& r, ScrollView&) { r.insertSubview(std::make_shared<View>(Rect(0, 80, 390, 100)), 0); },
         true},
        {"one sticking out of a view in front, where its superview does not reach",
         [&](View& r, ScrollView&) {
             // The outer view starts at (0, 0), so the child's frame reads the same in root
             // coordinates: y 80 to 180, right over the button. The outer view ends at y 50,
             // though, so no touch at the button's place gets through it to the child, and the tap
             // goes ahead.
             cover(r, Rect(0, 0, 390, 50))->addSubview(std::make_shared<View>(over));
         },
         true},
        {"the content scrolled up under a header",
         [&](View& r, ScrollView& h) {
             // The header ends at y 100, exactly where the scroll view begins. An offset of 50
             // moves the button from y 100 up to y 50 through 90, out of the scroll view's bounds
             // and under the header. The last row keeps the same header without scrolling, and
             // there the button stays free.
             cover(r, Rect(0, 0, 390, 100));
             h.setContentOffset(Point{0, 50});
         },
         false},
        {"the header above the content", [&](View& r, ScrollView&) { cover(r, Rect(0, 0, 390, 100)); }, true},
    };
    for (const auto& c : cases) {
        auto root = std::make_shared<View>(Rect(0, 0, 390, 844));
        auto holder = std::make_shared<ScrollView>(Rect(0, 100, 390, 400));
        auto button = std::make_shared<Button>(Rect(20, 0, 100, 40));
        // The scroll view goes in before the case's set-up runs, because the order of the subviews
        // decides which of them is in front.
        root->addSubview(holder);
        holder->addSubview(button);
        int taps = 0;
        button->addAction(ControlEvent::touchUpInside, [&] { ++taps; });
        c.setUp(*root, *holder);
        EXPECT_EQ(button->tap(), c.runs) << c.name;
        EXPECT_EQ(taps, c.runs ? 1 : 0) << c.name;
        // In these rows a cover is the one ground for refusal, so coveringView() must be null
        // exactly when the tap runs. Checking it next to tap() keeps the two answers from drifting
        // apart.
        EXPECT_EQ(button->coveringView() == nullptr, c.runs) << c.name;
    }
}

// What a finger can reach of a button in a scroll view at (0, 100, 390, 400) of the screen: the part
// inside every superview; and a view in front covers it when it covers that part, whatever lies
// past it.
TEST(ButtonTest, OnlyThePartOfAViewInsideItsSuperviewsIsWithinReach) {
    // The expected rectangle is in the button's own coordinates, so a button cut off at the top
    // has a reachable part that starts at y 20, not at 0.
    struct Case {
        const char* name;
        Rect frame;
        double offset;  // the scroll view's
        Rect reachable;
        bool coveredByTheStrip;  // a view in front over the scroll view's last 40 points
    };
    // In the second row the button spans y 380 to 420 of a view 400 high, so 20 points remain; on
    // the screen they are y 480 to 500, inside the strip, and the button counts as covered
    // although its lower half lies past the strip. The fourth row starts at 420, beyond the
    // bottom: the height falls to 0 while the width stays 100, and the strip is not reported. In
    // the last row the root is what cuts, leaving 390 - 350 = 40 points of width.
    const Case cases[] = {
        {"inside", Rect(20, 0, 100, 40), 0, Rect(0, 0, 100, 40), false},
        {"past the bottom by half", Rect(20, 380, 100, 40), 0, Rect(0, 0, 100, 20), true},
        {"scrolled past the top by half", Rect(20, 0, 100, 40), 20, Rect(0, 20, 100, 20), false},
        {"wholly past the bottom", Rect(20, 420, 100, 40), 0, Rect(0, 0, 100, 0), false},
        {"past the screen's right edge", Rect(350, 0, 100, 40), 0, Rect(0, 0, 40, 40), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<View>(Rect(0, 0, 390, 844));
        auto holder = std::make_shared<ScrollView>(Rect(0, 100, 390, 400));
        auto button = std::make_shared<Button>(c.frame);
        root->addSubview(holder);
        holder->addSubview(button);
        holder->setContentOffset(Point{0, c.offset});
        EXPECT_EQ(button->reachableBounds(), c.reachable);
        // The scroll view ends at y 500, so a strip from 460 to 500 lies over its last 40 points.
        // It is added after the reachable part has been checked, and it must not be confused with
        // that part: reach depends on the superviews, covering on what is in front.
        auto strip = std::make_shared<View>(Rect(0, 460, 390, 40));
        root->addSubview(strip);
        EXPECT_EQ(button->coveringView() == strip, c.coveredByTheStrip);
    }
}

// A value is looked up for the current state first and then for the normal one. The test gives the
// title a selected variant and the colour a disabled one, so each state change shows one value of
// its own and one that falls back.
TEST(ButtonTest, StateValuesFallBackToNormal) {
    auto button = std::make_shared<Button>();
    button->setTitle("MORE_DETAILS");
    button->setTitle("LESS_DETAILS", ControlState::selected);
    button->setTitleColor(Color::red(), ControlState::disabled);
    EXPECT_EQ(button->currentTitle(), "MORE_DETAILS");
    button->setSelected(true);
    EXPECT_EQ(button->currentTitle(), "LESS_DETAILS");
    // The title label must follow the state too; reading currentTitle() alone would not show that
    // the text on display was updated.
    EXPECT_EQ(button->titleLabel()->text(), "LESS_DETAILS");
    // The button is still selected at this point. Disabled takes precedence, and the fallback goes
    // straight to the normal title without stopping at the selected one.
    button->setEnabled(false);
    // Disabled has no title of its own: the normal one shows.
    EXPECT_EQ(button->currentTitle(), "MORE_DETAILS");
    EXPECT_EQ(button->currentTitleColor(), Color::red());
    button->setEnabled(true);
    // No colour was set for the normal or the selected state, so once the button is enabled again
    // the tint is what remains to colour the title.
    button->setTintColor(Color::green());
    EXPECT_EQ(button->currentTitleColor(), Color::green());
}

// Three ways to change the switch are told apart: setOn() from code changes it silently, toggle()
// while enabled flips it and reports, and toggle() while disabled returns false and changes
// nothing. The final list therefore holds a single entry, false, from the one toggle that went
// through.
TEST(SwitchTest, ToggleFlipsAndReportsOnlyWhenOperable) {
    auto parent = std::make_shared<View>();
    auto sw = std::make_shared<Switch>();
    parent->addSubview(sw);
    std::vector<bool> reported;
    // The action reads the switch's state while it is being called, so the new value must be in
    // place before the event goes out. If the event came first, the list would hold true instead
    // of false.
    sw->addAction(ControlEvent::valueChanged,
                  [&](Control& c) { reported.push_back(static_cast<Switch&>(c).isOn()); });
    sw->setOn(true);  // from code: no report
    EXPECT_TRUE(sw->toggle());
    sw->setEnabled(false);
    EXPECT_FALSE(sw->toggle());
    EXPECT_FALSE(sw->isOn());
    EXPECT_EQ(reported, std::vector<bool>{false});
}

// The tint is resolved when it is read, not copied when a view is added: the leaf sees the root's
// red although that was set after the tree was built. With no tint set anywhere up the chain, the
// answer is the system blue. The leaf's own green stays with the leaf and does not affect its
// superview.
TEST(ViewTest, TintIsInheritedUntilAViewSetsItsOwn) {
    auto root = std::make_shared<View>();
    auto mid = std::make_shared<View>();
    auto leaf = std::make_shared<View>();
    root->addSubview(mid);
    mid->addSubview(leaf);
    EXPECT_EQ(leaf->tintColor(), Color::systemBlue());
    root->setTintColor(Color::red());
    EXPECT_EQ(leaf->tintColor(), Color::red());
    leaf->setTintColor(Color::green());
    EXPECT_EQ(leaf->tintColor(), Color::green());
    EXPECT_EQ(mid->tintColor(), Color::red());
}

TEST(ViewTest, HitTestFindsTheFrontmostReachableView) {
    auto root = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto back = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto front = std::make_shared<View>(Rect(50, 50, 50, 50));
    auto label = std::make_shared<Label>(Rect(0, 0, 10, 10));  // takes no touches by default
    root->addSubview(back);
    root->addSubview(front);
    front->addSubview(label);
    // The point (10, 10) misses the front view, which starts at (50, 50). The point (55, 55) is
    // (5, 5) inside the front view and so also inside its label; since the label takes no touches,
    // the search falls back to the front view instead of giving up. Once that view is hidden, its
    // whole subtree is passed over and the one behind answers.
    EXPECT_EQ(root->hitTest(Point{10, 10}), back);
    EXPECT_EQ(root->hitTest(Point{55, 55}), front);
    front->setHidden(true);
    EXPECT_EQ(root->hitTest(Point{55, 55}), back);
    // A point past the root's own right edge finds nothing, not even the root.
    EXPECT_EQ(root->hitTest(Point{150, 10}), nullptr);
}

// Removing by name before inserting makes the step repeatable. The loop runs it twice, as a view
// laid out twice might: without the removal there would be three sublayers at the end, and the
// layer with the other name must survive both rounds.
TEST(ViewTest, NamedSublayersAreReplacedByName) {
    auto view = std::make_shared<View>();
    view->addSublayer(Layer{"other", {}, {}, {}, false, 1});
    for (int i = 0; i < 2; ++i) {
        view->removeSublayers("topShadowLayer");
        view->insertSublayer(Layer{"topShadowLayer", Rect(0, 0, 320, 2), {}, {}, true, 3}, 0);
    }
    // This stops the test on a wrong count, so the index below is not used on an empty list.
    // Inserting at 0 puts the named layer ahead of the one that was added first.
    ASSERT_EQ(view->sublayers().size(), 2u);
    EXPECT_EQ(view->sublayers()[0].name, "topShadowLayer");
}

// A hidden row gives up its height and also one gap, so no double spacing is left where it was.
TEST(StackViewTest, HiddenArrangedViewsCollapse) {
    auto stack = std::make_shared<StackView>();
    stack->setAxis(LayoutAxis::vertical);
    stack->setSpacing(5);
    stack->setFrame(Rect(0, 0, 200, 300));
    std::vector<std::shared_ptr<View>> rows;
    for (double h : {10.0, 20.0, 30.0}) {
        rows.push_back(std::make_shared<View>(Rect(0, 0, 50, h)));
        stack->addArrangedSubview(rows.back());
    }
    // Three rows and two gaps give 10 + 20 + 30 + 2 * 5 = 70, and the width is that of the widest
    // row. With the middle row hidden it is 10 + 30 + 5 = 45.
    EXPECT_EQ(stack->fittingSize(), (Size{50, 70}));
    rows[1]->setHidden(true);
    EXPECT_EQ(stack->fittingSize(), (Size{50, 45}));
    stack->layoutIfNeeded();
    // Fitting used the rows' own width of 50, but layout stretches them to the stack's 200. The
    // third row starts at 10 + 5 = 15, directly after the first row and a single gap.
    EXPECT_EQ(rows[0]->frame(), Rect(0, 0, 200, 10));
    EXPECT_EQ(rows[2]->frame(), Rect(0, 15, 200, 30));

    // A fixed height constraint wins over the frame.
    LayoutConstraint::activate({rows[0]->heightAnchor().constraintEqualToConstant(35)});
    // The first row's frame is still 10 high, yet the constraint's 35 counts: 35 + 5 + 30 = 70.
    EXPECT_EQ(stack->fittingSize().height, 70);
    // Taking a view out of its superview must also take it out of the arranged list. Two remain,
    // the hidden row among them, since hiding does not remove a row.
    rows[2]->removeFromSuperview();
    EXPECT_EQ(stack->arrangedSubviews().size(), 2u);
}

// A wrapping label in a stack takes the lines it needs (within its limit) at the width the stack gives
// it: a column's width, or what a row's other views leave it; the stack, and the view that holds it by
// its top and bottom, grow with it. A hidden label takes no room.
TEST(StackViewTest, AWrappingLabelTakesTheLinesItNeedsAtTheWidthItGets) {
    using Distribution = StackView::Distribution;
    using Alignment = StackView::Alignment;
    // The defaults at the end let the plain rows name just the axis, the line limit and the width.
    // A limit of 0 lines means no limit.
    struct Case {
        const char* name;
        LayoutAxis axis;
        int lines;
        double labelWidth;  // in a stack 200 wide, after a 40 x 20 icon and a spacing of 8
        bool hidden = false;
        bool nested = false;  // the label in a column of its own inside the stack
        Distribution distribution = Distribution::fill;
        Alignment alignment = Alignment::fill;
    };
    // In a column the label gets the full 200. In a row it gets what is left after the icon and
    // the gap, 200 - 40 - 8 = 152. With equal shares it gets (200 - 8) / 2 = 96, whatever width
    // the icon asks for. The hidden row's width of 0 is a filler that is not checked.
    const std::vector<Case> cases = {
        {"column, as many lines as it needs", LayoutAxis::vertical, 0, 200},
        {"column, two lines at most", LayoutAxis::vertical, 2, 200},
        {"column, one line", LayoutAxis::vertical, 1, 200},
        {"column, hidden", LayoutAxis::vertical, 0, 0, true},
        {"column, leading", LayoutAxis::vertical, 0, 200, false, false, Distribution::fill,
         Alignment::leading},
        {"column in a column", LayoutAxis::vertical, 0, 200, false, true},
        {"row, what the icon leaves", LayoutAxis::horizontal, 0, 152},
        {"row, two lines at most", LayoutAxis::horizontal, 2, 152},
        {"row, centred", LayoutAxis::horizontal, 0, 152, false, false, Distribution::fill, Alignment::center},
        {"row, equal shares", LayoutAxis::horizontal, 0, 96, false, false, Distribution::fillEqually},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The stack sits 8 points inside a holder tied to it top and bottom, as a screen's content holds
        // its column.
        auto root = std::make_shared<View>(Rect(0, 0, 216, 600));
        // The root is 216 wide so that 8 points on both sides leave the stack its 200. The holder
        // gets no height of its own, so its height can come only from the stack.
        auto holder = std::make_shared<View>();
        auto stack = std::make_shared<StackView>();
        stack->setAxis(c.axis);
        stack->setSpacing(8);
        stack->setDistribution(c.distribution);
        stack->setAlignment(c.alignment);
        auto icon = std::make_shared<View>();
        auto label = std::make_shared<Label>();
        label->setText("No UPI app was found on this device. Please install a UPI app to pay.");
        label->setFont(Font::system(14));
        label->setNumberOfLines(c.lines);
        label->setHidden(c.hidden);
        stack->addArrangedSubview(icon);
        if (c.nested) {
            auto column = std::make_shared<StackView>();
            column->setAxis(LayoutAxis::vertical);
            column->addArrangedSubview(label);
            stack->addArrangedSubview(column);
        } else {
            stack->addArrangedSubview(label);
        }
        root->addSubview(holder);
        holder->addSubview(stack);
        // The list's type is spelled out because the pointers are of different types and a bare
        // braced list could not be deduced. The icon and the label are left out, since the stack
        // places them.
        for (auto& v : std::initializer_list<std::shared_ptr<View>>{holder, stack})
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
        // Offsets grow to the right and downwards, hence -8 for the stack's trailing edge but +8
        // for the holder's bottom, which is written from the holder's side. Nothing ties the
        // stack's bottom to the root, so the height runs from the label up to the stack and from
        // there to the holder.
        LayoutConstraint::activate({
            icon->widthAnchor().constraintEqualToConstant(40),
            icon->heightAnchor().constraintEqualToConstant(20),
            holder->topAnchor().constraintEqualTo(root->topAnchor()),
            holder->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
            holder->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
            stack->topAnchor().constraintEqualTo(holder->topAnchor(), 8),
            stack->leadingAnchor().constraintEqualTo(holder->leadingAnchor(), 8),
            stack->trailingAnchor().constraintEqualTo(holder->trailingAnchor(), -8),
            holder->bottomAnchor().constraintEqualTo(stack->bottomAnchor(), 8),
        });
        root->layoutIfNeeded();

        const double oneLine = label->intrinsicContentSize().height;
        double labelHeight = 0;
        if (!c.hidden) {
            // The height of 0 passed here leaves the height open: the label answers with what it
            // needs at that width, which the next check requires to be more than one line.
            labelHeight = label->sizeThatFits(Size{c.labelWidth, 0}).height;
            if (c.lines != 1) {
                EXPECT_GT(labelHeight, oneLine) << "the text wraps at that width";
            }
            if (c.lines == 2) {
                // The same text and font without a limit serve as a yardstick. If the capped label
                // is lower than this one, the text really needed more than two lines at that width
                // and the cap did the cutting.
                Label whole;
                whole.setText(label->text());
                whole.setFont(label->font());
                whole.setNumberOfLines(0);
                EXPECT_LT(labelHeight, whole.sizeThatFits(Size{c.labelWidth, 0}).height) << "the limit holds";
            }
            EXPECT_DOUBLE_EQ(label->frame().width(), c.labelWidth);
            EXPECT_DOUBLE_EQ(label->frame().height(), labelHeight);
        }
        // A column adds the icon's 20, a gap and the label; with the label hidden the gap goes too
        // and 20 is left. A row is as high as the taller of its two views.
        const double stackHeight = c.axis == LayoutAxis::vertical ? 20 + (c.hidden ? 0 : 8 + labelHeight)
                                                                  : std::max(20.0, labelHeight);
        EXPECT_DOUBLE_EQ(stack->sizeThatFits(Size{200, 0}).height, stackHeight);
        EXPECT_EQ(stack->frame(), Rect(8, 8, 200, stackHeight));
        EXPECT_DOUBLE_EQ(holder->frame().height(), stackHeight + 16);
        // Without a width the stack asks for its texts' unwrapped room.
        if (c.axis == LayoutAxis::vertical && !c.hidden) {
            // With no width to wrap at, the text counts as one line even in the rows whose label
            // has no limit. This is why fittingSize() and sizeThatFits() can give different
            // heights for the same stack.
            EXPECT_DOUBLE_EQ(stack->fittingSize().height, 20 + 8 + oneLine);
        }
    }
}

// The constraints pin the container to the screen and the button to the container, so the resolver
// has to work outwards in before the button's frame is known. One of them names the root first and
// the container second, which shows that an equation is solved for whichever side is unknown.
TEST(LayoutTest, PinnedEdgesSizesAndCentresBecomeFrames) {
    auto root = std::make_shared<View>(Rect(0, 0, 390, 844));
    root->setSafeAreaInsets(EdgeInsets{47, 0, 34, 0});
    auto container = std::make_shared<View>();
    auto button = std::make_shared<View>();
    root->addSubview(container);
    container->addSubview(button);
    for (auto& v : {container, button}) v->setTranslatesAutoresizingMaskIntoConstraints(false);
    auto height = container->heightAnchor().constraintEqualToConstant(50);
    LayoutConstraint::activate({
        container->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 16),
        root->trailingAnchor().constraintEqualTo(container->trailingAnchor(), 16),
        container->topAnchor().constraintEqualTo(root->safeAreaLayoutGuide().topAnchor()),
        height,
        button->trailingAnchor().constraintEqualTo(container->trailingAnchor(), -16),
        button->centerYAnchor().constraintEqualTo(container->centerYAnchor()),
        button->widthAnchor().constraintEqualToConstant(60),
        button->heightAnchor().constraintEqualToConstant(30),
    });
    root->layoutIfNeeded();
    // The container is 390 - 2 * 16 = 358 wide and starts below the top inset of 47. The button's
    // frame is in the container's coordinates: its right edge is at 358 - 16 = 342, so x is 342 -
    // 60 = 282, and y is (50 - 30) / 2 = 10.
    EXPECT_EQ(container->frame(), Rect(16, 47, 358, 50));
    EXPECT_EQ(button->frame(), Rect(282, 10, 60, 30));

    // Changing the constant of an active constraint has to make the next layout solve again. The
    // button moves although none of its own constraints changed: (80 - 30) / 2 = 25.
    height->setConstant(80);
    root->layoutIfNeeded();
    EXPECT_EQ(container->frame().height(), 80);
    EXPECT_EQ(button->frame().minY(), 25);
    // The lookup returns the very object that was activated, so a caller can find a view's height
    // constraint and change it. Once it is deactivated it is no longer found.
    EXPECT_EQ(container->constantConstraint(LayoutAttribute::height), height);
    height->setActive(false);
    EXPECT_EQ(container->constantConstraint(LayoutAttribute::height), nullptr);
}

// A form: a scroll view down to a footer pinned to the screen's bottom, its content as high as the
// column of fields inside it asks. The screen first stands taller, as a screen does before its host
// gives it its place.
TEST(LayoutTest, AScrolledColumnTakesItsHeightAndASiblingItsOwnPlace) {
    auto root = std::make_shared<View>(Rect(0, 0, 390, 844));
    auto scroll = std::make_shared<ScrollView>();
    auto content = std::make_shared<View>();
    auto column = std::make_shared<StackView>();
    column->setAxis(LayoutAxis::vertical);
    column->setSpacing(12);
    auto footer = std::make_shared<View>(Rect(0, 844, 390, 0));
    root->addSubview(scroll);
    root->addSubview(footer);
    scroll->addSubview(content);
    content->addSubview(column);
    std::vector<LayoutConstraintPtr> constraints;
    for (int row = 0; row < 12; ++row) {
        auto field = std::make_shared<View>();
        column->addArrangedSubview(field);
        constraints.push_back(field->heightAnchor().constraintEqualToConstant(48));
    }
    for (auto& v : std::initializer_list<std::shared_ptr<View>>{scroll, content, column, footer})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    constraints.insert(constraints.end(),
                       {scroll->topAnchor().constraintEqualTo(root->topAnchor()),
                        scroll->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                        scroll->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                        scroll->bottomAnchor().constraintEqualTo(footer->topAnchor()),
                        footer->leadingAnchor().constraintEqualTo(root->leadingAnchor()),
                        footer->trailingAnchor().constraintEqualTo(root->trailingAnchor()),
                        footer->bottomAnchor().constraintEqualTo(root->bottomAnchor()),
                        footer->heightAnchor().constraintEqualToConstant(35),
                        content->topAnchor().constraintEqualTo(scroll->topAnchor()),
                        content->leadingAnchor().constraintEqualTo(scroll->leadingAnchor()),
                        content->widthAnchor().constraintEqualTo(scroll->widthAnchor()),
                        column->topAnchor().constraintEqualTo(content->topAnchor(), 16),
                        column->leadingAnchor().constraintEqualTo(content->leadingAnchor(), 16),
                        column->trailingAnchor().constraintEqualTo(content->trailingAnchor(), -16),
                        content->bottomAnchor().constraintEqualTo(column->bottomAnchor(), 16)});
    LayoutConstraint::activate(constraints);
    // The first pass gives the views frames for a screen 844 high. The second must work from the
    // constraints and not from those frames, or the footer would stay at the old bottom edge.
    root->layoutIfNeeded();
    root->setFrame(Rect(0, 0, 390, 596));
    root->layoutIfNeeded();
    // The footer's top is 596 - 35 = 561, and the scroll view ends there.
    EXPECT_EQ(footer->frame(), Rect(0, 561, 390, 35));
    EXPECT_EQ(scroll->frame(), Rect(0, 0, 390, 561));
    // Twelve fields and the eleven gaps between them make 576 + 132 = 708. With 16 points above
    // and below, the content is 740 high, more than the 561 on show, so there is something to
    // scroll.
    const double fields = 12 * 48 + 11 * 12;
    EXPECT_EQ(content->frame(), Rect(0, 0, 390, fields + 32));
    EXPECT_EQ(column->frame(), Rect(16, 16, 358, fields));
    // The content size follows from the content view's frame; it is not set by hand here, and no
    // constraint ties the content to the scroll view's bottom.
    EXPECT_EQ(scroll->contentSize(), (Size{390, fields + 32}));
    // The last field scrolls into the screen.
    auto last = column->arrangedSubviews().back();
    // The field's frame is in the column's coordinates, so the column's 16 points are added: 660 +
    // 16 = 676, well below the visible 561 before scrolling. Afterwards the whole field must be
    // within reach, not just a part of it.
    scroll->scrollRectToVisible(Rect(16, 16 + last->frame().minY(), 358, 48), false);
    EXPECT_EQ(last->reachableBounds(), Rect(0, 0, 358, 48));
}

// A label and a sibling tied to it: where nothing else places the label, it takes its text's size
// and the sibling follows; a sibling placed on its own still sizes the label.
TEST(LayoutTest, ALabelTakesItsTextSizeWhereOnlyATiedSiblingWouldPlaceIt) {
    // The expected frames are functions of the text's size because that depends on the font; the
    // rest of the arithmetic is fixed by a root of 200 x 100.
    struct Case {
        const char* name;
        int lines;
        // The constraints, given the root, the label and the sibling.
        std::function<std::vector<LayoutConstraintPtr>(View&, Label&, View&)> constrain;
        // The frames expected, given the label's text size at the width it was given.
        std::function<Rect(Size)> label, sibling;
    };
    const std::vector<Case> cases{
        {"above a sibling tied to its bottom", 1,
         [](View& root, Label& label, View& sibling) {
             // The sibling's height is known but not its top, and its top hangs on the label's
             // bottom. Neither can be solved first, so the text's height has to settle the label
             // and the sibling follows 4 points below.
             return std::vector{label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                label.topAnchor().constraintEqualTo(root.topAnchor(), 12),
                                sibling.leadingAnchor().constraintEqualTo(label.leadingAnchor()),
                                sibling.topAnchor().constraintEqualTo(label.bottomAnchor(), 4),
                                sibling.widthAnchor().constraintEqualToConstant(40),
                                sibling.heightAnchor().constraintEqualToConstant(18)};
         },
         [](Size text) { return Rect(16, 12, text.width, text.height); },
         [](Size text) { return Rect(16, 12 + text.height + 4, 40, 18); }},
        {"beside a sibling tied to its trailing edge", 1,
         [](View& root, Label& label, View& sibling) {
             // The same tie, turned sideways: the label's width comes from its text and the
             // sibling starts 6 points after it. Both are centred on y 50, which puts the 20-point
             // sibling at y 40.
             return std::vector{label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                label.centerYAnchor().constraintEqualTo(root.centerYAnchor()),
                                sibling.leadingAnchor().constraintEqualTo(label.trailingAnchor(), 6),
                                sibling.centerYAnchor().constraintEqualTo(root.centerYAnchor()),
                                sibling.widthAnchor().constraintEqualToConstant(20),
                                sibling.heightAnchor().constraintEqualToConstant(20)};
         },
         [](Size text) { return Rect(16, 50 - text.height / 2, text.width, text.height); },
         [](Size text) { return Rect(16 + text.width + 6, 40, 20, 20); }},
        {"above a sibling placed on its own", 1,
         [](View& root, Label& label, View& sibling) {
             // Here the sibling is fixed from the bottom: its lower edge is at 100 - 10 = 90 and
             // its top at 72. Read backwards, the last constraint puts the label's bottom at 68,
             // so the label is 56 high from y 12, whatever its text needs. The width is still the
             // text's.
             return std::vector{label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                label.topAnchor().constraintEqualTo(root.topAnchor(), 12),
                                sibling.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                sibling.bottomAnchor().constraintEqualTo(root.bottomAnchor(), -10),
                                sibling.heightAnchor().constraintEqualToConstant(18),
                                sibling.widthAnchor().constraintEqualToConstant(40),
                                sibling.topAnchor().constraintEqualTo(label.bottomAnchor(), 4)};
         },
         [](Size text) { return Rect(16, 12, text.width, 100 - 10 - 18 - 4 - 12); },
         [](Size) { return Rect(16, 72, 40, 18); }},
        {"wrapping at a fixed width", 0,
         [](View& root, Label& label, View& sibling) {
             // Both side edges are pinned, so the width is 200 - 2 * 16 = 168 before the text is
             // measured. The height must be taken at that width, or the sibling would overlap the
             // wrapped lines.
             return std::vector{label.leadingAnchor().constraintEqualTo(root.leadingAnchor(), 16),
                                label.trailingAnchor().constraintEqualTo(root.trailingAnchor(), -16),
                                label.topAnchor().constraintEqualTo(root.topAnchor()),
                                sibling.leadingAnchor().constraintEqualTo(root.leadingAnchor()),
                                sibling.topAnchor().constraintEqualTo(label.bottomAnchor(), 8),
                                sibling.widthAnchor().constraintEqualToConstant(40),
                                sibling.heightAnchor().constraintEqualToConstant(18)};
         },
         [](Size text) { return Rect(16, 0, 168, text.height); },
         [](Size text) { return Rect(0, text.height + 8, 40, 18); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto root = std::make_shared<View>(Rect(0, 0, 200, 100));
        auto label = std::make_shared<Label>();
        label->setText("Pay through UPI ID or mobile number");
        label->setNumberOfLines(c.lines);
        auto sibling = std::make_shared<View>();
        root->addSubview(label);
        root->addSubview(sibling);
        for (auto& v : std::initializer_list<std::shared_ptr<View>>{label, sibling})
            v->setTranslatesAutoresizingMaskIntoConstraints(false);
        LayoutConstraint::activate(c.constrain(*root, *label, *sibling));
        root->layoutIfNeeded();
        // The text is measured at the width the layout gave it, so one formula serves both the
        // single-line rows and the wrapping one. The check on the height keeps the comparisons
        // from passing on an empty size.
        const Size text = label->sizeThatFits(Size{label->frame().width(), 0});
        ASSERT_GT(text.height, 0);
        if (c.lines == 0) {
            EXPECT_GT(text.height, label->intrinsicContentSize().height) << "the text wraps";
        }
        EXPECT_EQ(label->frame(), c.label(text));
        EXPECT_EQ(sibling->frame(), c.sibling(text));
    }
}

// A badge: an icon and a text in a view with a height of its own but no width; the badge is as wide
// as the row inside it.
TEST(LayoutTest, AViewTakesItsWidthFromTheRowInsideIt) {
    auto root = std::make_shared<View>(Rect(0, 0, 300, 60));
    auto badge = std::make_shared<View>();
    auto icon = std::make_shared<View>();
    auto text = std::make_shared<Label>();
    text->setText("1 Offer");
    root->addSubview(badge);
    badge->addSubview(icon);
    badge->addSubview(text);
    for (auto& v : std::initializer_list<std::shared_ptr<View>>{badge, icon, text})
        v->setTranslatesAutoresizingMaskIntoConstraints(false);
    // The badge's width is found by following the chain from its leading edge: 4, the icon's 12,
    // 4, the text's own width and 4 more. The text's trailing constraint is what closes the chain;
    // without it nothing would tell the badge where to end.
    LayoutConstraint::activate({
        badge->leadingAnchor().constraintEqualTo(root->leadingAnchor(), 56),
        badge->topAnchor().constraintEqualTo(root->topAnchor(), 30),
        badge->heightAnchor().constraintEqualToConstant(18),
        icon->leadingAnchor().constraintEqualTo(badge->leadingAnchor(), 4),
        icon->centerYAnchor().constraintEqualTo(badge->centerYAnchor()),
        icon->widthAnchor().constraintEqualToConstant(12),
        icon->heightAnchor().constraintEqualToConstant(12),
        text->leadingAnchor().constraintEqualTo(icon->trailingAnchor(), 4),
        text->trailingAnchor().constraintEqualTo(badge->trailingAnchor(), -4),
        text->centerYAnchor().constraintEqualTo(badge->centerYAnchor()),
    });
    root->layoutIfNeeded();
    const Size size = text->intrinsicContentSize();
    ASSERT_GT(size.width, 0);
    // The badge is the text's width plus 24. Inside it the text starts at 4 + 12 + 4 = 20 and is
    // centred on half of the badge's 18.
    EXPECT_EQ(badge->frame(), Rect(56, 30, 4 + 12 + 4 + size.width + 4, 18));
    EXPECT_EQ(text->frame(), Rect(20, 9 - size.height / 2, size.width, size.height));
}

// The hidden button has the same title and comes first among the subviews, so a search that
// ignored visibility would return the wrong one. A title that no button carries gives null.
TEST(FindTest, ButtonsAreFoundByVisibleTitleAndViewsByIdentifier) {
    auto root = std::make_shared<View>();
    auto hidden = std::make_shared<Button>();
    hidden->setTitle("Pay");
    hidden->setHidden(true);
    auto shown = std::make_shared<Button>();
    shown->setTitle("Pay");
    shown->setIdentifier("payBtn");
    root->addSubview(hidden);
    root->addSubview(shown);
    EXPECT_EQ(findButton(*root, "Pay"), shown);
    EXPECT_EQ(findButton(*root, "Cancel"), nullptr);
    EXPECT_EQ(root->viewWithIdentifier("payBtn"), shown);
}

}  // namespace
