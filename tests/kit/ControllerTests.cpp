// View controllers: lazy view, life-cycle order, containment, windows and modal presentation.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/Layout.h"
#include "kit/ViewController.h"
#include "kit/Window.h"

using namespace korvanta::kit;

namespace {

using Log = std::vector<std::string>;

// Writes every life-cycle call to a shared log as "<name>.<call>".
class Probe : public ViewController {
  public:
    // Probes given the same log write into one sequence, which is how the tests can check the
    // order of calls between controllers and not just within one.
    Probe(std::string name, std::shared_ptr<Log> log) : name_(std::move(name)), log_(std::move(log)) {}

    void viewDidLoad() override { note("didLoad"); }
    // The animated flag is dropped here and in the three calls below, so animated and immediate
    // transitions write the same entries and differ only in when they arrive.
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }
    void viewWillLayoutSubviews() override { note("willLayout"); }
    // A null parent means the controller is leaving its container, and gets an entry of its own.
    void willMove(const std::shared_ptr<ViewController>& p) override {
        note(p ? "willMove" : "willMove(nil)");
    }
    void didMove(const std::shared_ptr<ViewController>& p) override { note(p ? "didMove" : "didMove(nil)"); }

    void note(const std::string& what) { log_->push_back(name_ + "." + what); }

  private:
    std::string name_;
    std::shared_ptr<Log> log_;
};

class ControllerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // With the manual clock a transition completes when a test moves the time, so no test has
        // to wait for real time to pass.
        useManualClock();
        Application::shared().reset();
    }
    void TearDown() override {
        // Work still queued is run while the manual clock is in force, so nothing left by one test
        // fires during the next. Only then do the system clock and a fresh application state come
        // back.
        MainQueue::shared().runUntilIdle();
        useSystemClock();
        Application::shared().reset();
    }

    std::shared_ptr<Probe> probe(const std::string& name) { return std::make_shared<Probe>(name, log); }
    // A visible key window showing `root`, with the log cleared afterwards.
    std::shared_ptr<Window> showInWindow(const std::shared_ptr<ViewController>& root) {
        // The caller has to hold the returned window: being key does not keep it alive. Showing
        // the root has already logged its loading and appearance, so clearing the log leaves a
        // test with only the calls it causes itself.
        auto w = std::make_shared<Window>();
        w->setRootViewController(root);
        w->makeKeyAndVisible();
        log->clear();
        return w;
    }

    std::shared_ptr<Log> log = std::make_shared<Log>();
};

TEST_F(ControllerTest, ViewLoadsLazilyOnceAndDefaultsToTheScreen) {
    // Set before the view is first asked for, because the default view takes its frame from the
    // screen size.
    Application::shared().setScreenSize(Size{320, 568});
    auto vc = probe("A");
    // Neither isViewLoaded() nor viewIfLoaded() may load the view as a side effect; the empty log
    // confirms it.
    EXPECT_FALSE(vc->isViewLoaded());
    EXPECT_EQ(vc->viewIfLoaded(), nullptr);
    EXPECT_TRUE(log->empty());

    // The first call to view() loads the view and runs viewDidLoad. The second returns the same
    // object, so the log holds a single entry.
    auto v = vc->view();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->frame(), Rect(0, 0, 320, 568));
    EXPECT_EQ(vc->view(), v);
    EXPECT_EQ(*log, Log{"A.didLoad"});

    // A screen of its own: its loadView builds the view, and viewDidLoad already sees it.
    struct Custom : ViewController {
        std::shared_ptr<View> seenInDidLoad;
        void loadView() override { setView(std::make_shared<View>(Rect(0, 0, 10, 20))); }
        // Calling view() in here must return what loadView has just set and not start loading
        // again.
        void viewDidLoad() override { seenInDidLoad = view(); }
    };
    auto custom = std::make_shared<Custom>();
    EXPECT_EQ(custom->view()->frame(), Rect(0, 0, 10, 20));
    EXPECT_EQ(custom->seenInDidLoad, custom->view());
}

TEST_F(ControllerTest, WindowShowsItsRootAndIsTheKeyWindowWhileHeld) {
    EXPECT_EQ(Window::keyWindow(), nullptr);
    auto root = probe("R");
    auto window = std::make_shared<Window>();
    EXPECT_EQ(window->frame(), Rect(0, 0, 390, 844));
    window->setRootViewController(root);
    EXPECT_TRUE(log->empty()) << "a hidden window shows nothing yet";

    window->makeKeyAndVisible();
    // Making the window visible is what loads the root's view. Layout falls between the two
    // appearance calls, so viewDidAppear already finds the view laid out.
    EXPECT_EQ(*log, (Log{"R.didLoad", "R.willAppear", "R.willLayout", "R.didAppear"}));
    EXPECT_EQ(Window::keyWindow(), window);
    EXPECT_TRUE(window->isKeyWindow());
    EXPECT_EQ(root->view()->superview(), window);
    EXPECT_EQ(window->topMostViewController(), root);

    // Replacing the root of a visible window: the old one leaves, the new one appears.
    log->clear();
    auto next = probe("N");
    window->setRootViewController(next);
    // The old root is completely gone before the new one loads its view, so the two sets of calls
    // never interleave, unlike the full-screen presentations below.
    EXPECT_EQ(*log, (Log{"R.willDisappear", "R.didDisappear", "N.didLoad", "N.willAppear", "N.willLayout",
                         "N.didAppear"}));
    EXPECT_EQ(root->view()->superview(), nullptr);

    auto other = std::make_shared<Window>(Rect(0, 0, 100, 100));
    other->makeKeyAndVisible();
    EXPECT_FALSE(window->isKeyWindow());
    // Key status does not pass back to the first window, although that one is still held and
    // visible.
    other.reset();
    EXPECT_EQ(Window::keyWindow(), nullptr) << "the key window is not kept alive by being key";
}

// Callbacks of present and dismiss, for each style and with and without animation. "|" marks where
// the call returned; with animation the rest happens once the clock has moved the transition's time.
TEST_F(ControllerTest, PresentAndDismissRunCallbacksInOrder) {
    // One row per style and timing, with the full log expected from present and from dismiss. A is
    // the presenter and B the presented controller.
    struct Case {
        ModalPresentationStyle style;
        bool animated;
        Log present;
        Log dismiss;
    };
    // Only fullScreen takes the presenter off the screen, so only there does A log anything: it
    // disappears as B appears, and is laid out again on the way back. The other styles leave A in
    // place behind B. With animation the "will" calls and the layout come before "|", while the
    // "did" calls and the completion come after it.
    const std::vector<Case> cases = {
        {ModalPresentationStyle::fullScreen,
         false,
         {"B.didLoad", "A.willDisappear", "B.willAppear", "B.willLayout", "A.didDisappear", "B.didAppear",
          "done", "|"},
         {"B.willDisappear", "A.willAppear", "A.willLayout", "B.didDisappear", "A.didAppear", "done", "|"}},
        {ModalPresentationStyle::fullScreen,
         true,
         {"B.didLoad", "A.willDisappear", "B.willAppear", "B.willLayout", "|", "A.didDisappear",
          "B.didAppear", "done"},
         {"B.willDisappear", "A.willAppear", "A.willLayout", "|", "B.didDisappear", "A.didAppear", "done"}},
        {ModalPresentationStyle::overFullScreen,
         false,
         {"B.didLoad", "B.willAppear", "B.willLayout", "B.didAppear", "done", "|"},
         {"B.willDisappear", "B.didDisappear", "done", "|"}},
        {ModalPresentationStyle::custom,
         true,
         {"B.didLoad", "B.willAppear", "B.willLayout", "|", "B.didAppear", "done"},
         {"B.willDisappear", "|", "B.didDisappear", "done"}},
        {ModalPresentationStyle::popover,
         false,
         {"B.didLoad", "B.willAppear", "B.willLayout", "B.didAppear", "done", "|"},
         {"B.willDisappear", "B.didDisappear", "done", "|"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "style " << static_cast<int>(c.style) << (c.animated ? " animated" : ""));
        log->clear();
        auto a = probe("A");
        auto window = showInWindow(a);
        auto b = probe("B");
        // The style has to be set before present, which decides from it whether the presenter
        // disappears.
        b->setModalPresentationStyle(c.style);

        EXPECT_TRUE(a->present(b, c.animated, [&] { log->push_back("done"); }));
        // Pushed right after present returns: entries before it ran inside the call, entries after
        // it came from the clock.
        log->push_back("|");
        EXPECT_EQ(a->presentedViewController(), b) << "linked as soon as the presentation starts";
        EXPECT_EQ(b->presentingViewController(), a);
        // Without animation the presentation is already over when the call returns, so the flag is
        // true only for the animated rows.
        EXPECT_EQ(b->isBeingPresented(), c.animated);
        // Stops 0.01 short of the end, and the second run below covers the rest. Together they
        // make exactly one transition, so completing too early and completing too late both show
        // up.
        MainQueue::shared().runFor(ViewController::transitionDuration - 0.01);
        if (c.animated) {
            EXPECT_EQ(log->back(), "|") << "nothing completes before the transition's time";
        }
        MainQueue::shared().runFor(0.01);
        EXPECT_EQ(*log, c.present);
        EXPECT_FALSE(b->isBeingPresented());

        log->clear();
        // B presents nothing, so dismissing on it dismisses B itself. The links on both sides are
        // cut only when the dismissal completes.
        EXPECT_TRUE(b->dismiss(c.animated, [&] { log->push_back("done"); }));
        log->push_back("|");
        if (c.animated) {
            EXPECT_TRUE(b->isBeingDismissed());
            EXPECT_EQ(a->presentedViewController(), b) << "still presented until the dismissal completes";
        }
        MainQueue::shared().runFor(ViewController::transitionDuration);
        EXPECT_EQ(*log, c.dismiss);
        EXPECT_EQ(a->presentedViewController(), nullptr);
        EXPECT_EQ(b->presentingViewController(), nullptr);
    }
}

TEST_F(ControllerTest, ModalChainTopMostAndDismissFromTheMiddle) {
    auto root = probe("R");
    auto window = showInWindow(root);
    auto a = probe("A"), b = probe("B"), c = probe("C");
    // B and C leave their presenters on screen, while A keeps the default style and covers the
    // root. That is why the first dismissal below logs nothing for A, and the second brings R
    // back.
    b->setModalPresentationStyle(ModalPresentationStyle::custom);
    c->setModalPresentationStyle(ModalPresentationStyle::custom);

    ASSERT_TRUE(root->present(a, false));
    ASSERT_TRUE(a->present(b, false));
    ASSERT_TRUE(b->present(c, false));
    EXPECT_EQ(window->topMostViewController(), c);
    EXPECT_EQ(c->presentingViewController(), b);

    // Refusals: a presenter already presenting, a controller already presented, presenting oneself.
    auto d = probe("D");
    // In order: A already presents B, B is already presented by A, C would present itself, and
    // there is nothing to present. Each call returns false and leaves the chain R, A, B, C as it
    // was.
    EXPECT_FALSE(a->present(d, false));
    EXPECT_FALSE(c->present(b, false));
    EXPECT_FALSE(c->present(c, false));
    EXPECT_FALSE(c->present(nullptr, false));
    EXPECT_EQ(window->topMostViewController(), c);

    // Dismissing on A dismisses what A presented and everything above it; A stays.
    log->clear();
    bool done = false;
    EXPECT_TRUE(a->dismiss(false, [&] { done = true; }));
    EXPECT_TRUE(done);
    // The chain comes down from the top: C before B in the "will" calls, and again in the "did"
    // calls. A logs nothing because it never left the screen.
    EXPECT_EQ(*log, (Log{"C.willDisappear", "B.willDisappear", "C.didDisappear", "B.didDisappear"}));
    EXPECT_EQ(window->topMostViewController(), a);
    EXPECT_EQ(a->presentedViewController(), nullptr);
    // Every link above A is cut, including the one between B and C, so either controller could be
    // presented again.
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(b->presentedViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);

    // A presented controller that presents nothing dismisses itself; the root behind it comes back.
    log->clear();
    EXPECT_TRUE(a->dismiss(false));
    EXPECT_EQ(*log,
              (Log{"A.willDisappear", "R.willAppear", "R.willLayout", "A.didDisappear", "R.didAppear"}));
    EXPECT_EQ(window->topMostViewController(), root);
    bool called = false;
    // The root presents nothing and nobody presented it. A refused dismissal also drops its
    // completion, so a caller must look at the result and not wait for the callback.
    EXPECT_FALSE(root->dismiss(false, [&] { called = true; })) << "nothing to dismiss";
    EXPECT_FALSE(called);
}

TEST_F(ControllerTest, NewTransitionCompletesAPendingOneFirst) {
    auto root = probe("R");
    auto window = showInWindow(root);
    auto a = probe("A");
    Log done;
    // The clock is not moved after this, so the presentation is still pending when the dismissal
    // below arrives.
    ASSERT_TRUE(root->present(a, true, [&] { done.push_back("presented"); }));
    // Dismissed before the presentation finished: the presentation completes at once, then the
    // dismissal runs.
    EXPECT_TRUE(a->dismiss(false, [&] { done.push_back("dismissed"); }));
    // Both completions have run with no time passing. The presentation's comes first, so no caller
    // sees a dismissal reported before the presentation it ends.
    EXPECT_EQ(done, (Log{"presented", "dismissed"}));
    EXPECT_EQ(window->topMostViewController(), root);

    // Dismissing twice during one animated dismissal: the second finds nothing left.
    ASSERT_TRUE(root->present(a, false));
    done.clear();
    EXPECT_TRUE(a->dismiss(true, [&] { done.push_back("first"); }));
    // The clock has not moved since the first call. The second returns false and its completion
    // never runs, while "first" must be logged exactly once, even though a whole second passes
    // afterwards.
    EXPECT_FALSE(a->dismiss(true, [&] { done.push_back("second"); }));
    MainQueue::shared().runFor(1);
    EXPECT_EQ(done, Log{"first"});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ControllerTest, ChildPresentsThroughItsParentAndFollowsItsAppearance) {
    auto root = probe("R");
    auto child = probe("C");
    auto hidden = probe("H");  // a child whose view is not in the parent's view

    // Containment takes three steps: addChild, which calls willMove itself, then placing the
    // child's view, then didMove, which the caller has to send. R.didLoad comes after C.willMove
    // in the log because addChild loads no view; asking for root->view() does.
    root->addChild(child);
    root->view()->addSubview(child->view());
    child->didMove(root);
    // The view of this child is never asked for, so the log has no H.didLoad. Later it shows that
    // containment alone brings no appearance calls.
    root->addChild(hidden);
    hidden->didMove(root);
    EXPECT_EQ(*log, (Log{"C.willMove", "R.didLoad", "C.didLoad", "C.didMove", "H.willMove", "H.didMove"}));
    EXPECT_EQ(child->parent(), root);
    EXPECT_EQ(root->children(), (std::vector<std::shared_ptr<ViewController>>{child, hidden}));

    // A controller cannot contain itself or one of its ancestors.
    child->addChild(root);
    root->addChild(root);
    // Both calls above are ignored without an error. Accepting either would make a loop in the
    // parent chain, and a walk to the top of it would never end.
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_TRUE(child->children().empty());

    log->clear();
    auto window = std::make_shared<Window>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    // Every step reaches the parent before the child. H is absent because its view is not inside
    // the root's view, and no didLoad appears because both views were loaded earlier.
    EXPECT_EQ(*log, (Log{"R.willAppear", "C.willAppear", "R.willLayout", "C.willLayout", "R.didAppear",
                         "C.didAppear"}));

    // What a child presents belongs to the top of its containment chain.
    auto sheet = probe("S");
    sheet->setModalPresentationStyle(ModalPresentationStyle::custom);
    ASSERT_TRUE(child->present(sheet, false));
    // The sheet is linked to the root and not to the child, yet the child reports it as its own
    // presented controller, since the question is answered for the whole containment chain.
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(child->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root);
    EXPECT_EQ(window->topMostViewController(), sheet);
    // Dismissing takes the same way up: the child ends what the root presents.
    EXPECT_TRUE(child->dismiss(false));
    EXPECT_EQ(window->topMostViewController(), root);

    // Moving a child to another parent takes it from the first; leaving calls didMove(nil).
    log->clear();
    auto other = probe("O");
    // Adding to a new parent is enough to leave the old one. The log below shows the order:
    // didMove(nil) for leaving, then willMove for the new parent, with no willMove(nil) in
    // between.
    other->addChild(hidden);
    EXPECT_EQ(root->children(), (std::vector<std::shared_ptr<ViewController>>{child}));
    EXPECT_EQ(hidden->parent(), other);
    // Leaving mirrors entering: the caller sends willMove(nullptr) and takes the view out, and
    // removeFromParent sends didMove(nil). Taking the view out by hand brings no disappearance
    // calls, so none are in the log.
    child->willMove(nullptr);
    child->view()->removeFromSuperview();
    child->removeFromParent();
    EXPECT_EQ(*log, (Log{"H.didMove(nil)", "H.willMove", "C.willMove(nil)", "C.didMove(nil)"}));
    EXPECT_TRUE(root->children().empty());
    EXPECT_EQ(child->parent(), nullptr);
}

// The view is laid out as the controller appears, after viewWillLayoutSubviews has had its say.
TEST_F(ControllerTest, AppearingLaysOutTheViewAfterWillLayout) {
    struct Screen : ViewController {
        std::shared_ptr<View> bar = std::make_shared<View>();
        LayoutConstraintPtr height;
        void viewDidLoad() override {
            // Without this the bar's autoresizing mask would be turned into constraints of its
            // own, at odds with the ones activated below.
            bar->setTranslatesAutoresizingMaskIntoConstraints(false);
            view()->addSubview(bar);
            // Only a starting value. If the view were laid out before viewWillLayoutSubviews
            // changed it, the bar would end up 10 high.
            height = bar->heightAnchor().constraintEqualToConstant(10);
            LayoutConstraint::activate({bar->leadingAnchor().constraintEqualTo(view()->leadingAnchor()),
                                        bar->trailingAnchor().constraintEqualTo(view()->trailingAnchor()),
                                        bar->bottomAnchor().constraintEqualTo(view()->bottomAnchor()),
                                        height});
        }
        void viewWillLayoutSubviews() override { height->setConstant(50); }
    };
    auto screen = std::make_shared<Screen>();
    auto window = showInWindow(screen);
    // The window is 844 high and the bar sits on its bottom edge with height 50, so it starts at
    // 844 - 50 = 794. With the old height it would start at 834. No layout is asked for here:
    // showing the window has already done it.
    EXPECT_EQ(screen->bar->frame(), Rect(0, 794, 390, 50));
}

// A screen placed by its view alone (no child controller) hears the layout of the view it sits in,
// before its own view is laid out; so does a child, once, and after its parent.
TEST_F(ControllerTest, EveryControllerWhoseViewIsLaidOutHearsItFirst) {
    auto root = probe("R");
    auto child = probe("C");
    auto placed = probe("P");
    auto window = showInWindow(root);
    root->addChild(child);
    root->view()->addSubview(child->view());
    child->didMove(root);
    // The view goes in without addChild, so the placed controller has no parent and can hear of
    // layout only through its view.
    child->view()->addSubview(placed->view());
    log->clear();
    root->view()->layoutIfNeeded();
    // One entry each, from the outside in. The child is reachable both as a child controller and
    // through its view, but must be told only once.
    EXPECT_EQ(*log, (Log{"R.willLayout", "C.willLayout", "P.willLayout"}));
    log->clear();
    // Layout started further down stays there: R and C hear nothing. P is told again although the
    // call before has just laid out its view.
    placed->view()->layoutIfNeeded();
    EXPECT_EQ(*log, (Log{"P.willLayout"}));
}

// A screen embedded by its view alone (no child controller) presents from the front-most controller
// of the window that shows its view, as the window shows its root and each presented controller; a
// view no window shows has nothing to present from.
TEST_F(ControllerTest, EmbeddedScreenPresentsFromTheFrontOfItsWindow) {
    // What a builder hands back: where the screen's view goes, and which controller is expected to
    // present for it.
    struct Scene {
        std::shared_ptr<Window> window;
        // Keeps the controllers alive once the builder's own variables are gone, and lets the
        // refused cases check that none of them ended up presenting.
        std::vector<std::shared_ptr<ViewController>> held;
        std::shared_ptr<View> place;                // where the screen's view is put
        std::shared_ptr<ViewController> presenter;  // who should present; null: refused
    };
    struct Case {
        const char* name;
        // A function, so each scene is built only when its turn in the loop comes, and the key
        // window of one case does not replace that of another beforehand.
        std::function<Scene()> build;
    };
    // The custom style leaves the controller below on screen, so the view holding the screen is
    // still in the window.
    auto custom = [this](const std::string& name) {
        auto c = probe(name);
        c->setModalPresentationStyle(ModalPresentationStyle::custom);
        return c;
    };
    const Case cases[] = {
        {"in the window's root",
         [&] {
             auto root = probe("R");
             auto window = showInWindow(root);
             auto holder = std::make_shared<View>(Rect(0, 0, 200, 200));
             root->view()->addSubview(holder);
             return Scene{window, {root}, holder, root};
         }},
        {"in a child of a presented controller",
         [&] {
             auto root = probe("R");
             auto window = showInWindow(root);
             auto a = probe("A"), child = probe("C");
             // The child has the view, but the window shows its parent A as a presented
             // controller. A is therefore the front-most one, not the child and not the root.
             a->addChild(child);
             a->view()->addSubview(child->view());
             child->didMove(a);
             EXPECT_TRUE(root->present(a, false));
             return Scene{window, {root, a, child}, child->view(), a};
         }},
        {"beneath an alert",
         [&] {
             auto root = probe("R");
             auto window = showInWindow(root);
             // The screen will sit in A's view, but A already presents the alert and would refuse
             // a second controller. The picker has to come from the alert in front.
             auto a = probe("A"), alert = custom("X");
             EXPECT_TRUE(root->present(a, false));
             EXPECT_TRUE(a->present(alert, false));
             return Scene{window, {root, a, alert}, a->view(), alert};
         }},
        {"put in the window by hand",
         [&] {
             auto root = probe("R");
             auto window = showInWindow(root);
             // The view goes straight into the window, beside the root's view and in no
             // controller's view. The root still presents, since it is the front-most controller.
             return Scene{window, {root}, window, root};
         }},
        {"in a window without a root",
         [&] {
             auto window = std::make_shared<Window>();
             window->makeKeyAndVisible();
             // Being visible and key is not enough: with no root there is no controller to present
             // from.
             return Scene{window, {}, window, nullptr};
         }},
        {"in a controller no window shows",
         [&] {
             auto loose = probe("L");
             return Scene{nullptr, {loose}, loose->view(), nullptr};
         }},
        {"in a hidden window",
         [&] {
             auto root = probe("R");
             auto window = std::make_shared<Window>();
             window->setRootViewController(root);
             // The window has a root but was never made visible, so it does not count as showing
             // the view.
             return Scene{window, {root}, root->view(), nullptr};
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = c.build();
        auto screen = probe("S");
        // Only the view is placed, with no addChild. The screen has no parent to pass the request
        // to, so the presenter has to be found through the view.
        scene.place->addSubview(screen->view());
        auto picker = custom("P");
        bool done = false;
        const bool shown = screen->present(picker, false, [&] { done = true; });
        if (!scene.presenter) {
            // A refusal leaves no trace: the completion does not run, and no link is made on the
            // picker, on the screen or on any controller of the scene.
            EXPECT_FALSE(shown);
            EXPECT_FALSE(done);
            EXPECT_EQ(picker->presentingViewController(), nullptr);
            EXPECT_EQ(screen->presentedViewController(), nullptr);
            for (const auto& held : scene.held) EXPECT_EQ(held->presentedViewController(), nullptr);
            continue;
        }
        ASSERT_TRUE(shown);
        EXPECT_TRUE(done);
        // The link goes to the controller found through the window, not to the screen that made
        // the call.
        EXPECT_EQ(picker->presentingViewController(), scene.presenter);
        EXPECT_EQ(scene.window->topMostViewController(), picker);
        // The picker leaves by itself and the window shows what it showed before.
        EXPECT_TRUE(picker->dismiss(false));
        EXPECT_EQ(scene.window->topMostViewController(), scene.presenter);
    }
}

TEST_F(ControllerTest, PresentedControllerIsReleasedAfterDismissal) {
    auto root = probe("R");
    auto window = showInWindow(root);
    std::weak_ptr<ViewController> gone;
    {
        auto a = probe("A");
        // A weak reference, so the test itself does not keep the controller alive. When the block
        // ends, the shared reference held by a goes too.
        gone = a;
        ASSERT_TRUE(root->present(a, true));
        MainQueue::shared().runFor(1);
        ASSERT_TRUE(a->dismiss(true));
    }
    // The clock has not moved since dismiss, so the controller has to live on without any owner in
    // the test until its last callbacks have run.
    EXPECT_FALSE(gone.expired()) << "held while the dismissal runs";
    MainQueue::shared().runFor(1);
    // Once the dismissal has completed, nothing may still hold the controller, neither the root
    // nor the finished transition.
    EXPECT_TRUE(gone.expired());
}

TEST_F(ControllerTest, ATransitionWhoseTimerIsDroppedKeepsNothingAlive) {
    std::weak_ptr<ViewController> presenterGone, presentedGone;
    {
        auto root = probe("R");
        auto a = probe("A");
        presenterGone = root;
        presentedGone = a;
        // No window is involved and the presentation stays pending, so after the block only the
        // transition itself can hold the two controllers.
        ASSERT_TRUE(root->present(a, true));
    }
    useManualClock();  // a new clock drops the pending transition's timer
    // Both go at once with the timer. If either controller also owned the pending transition, the
    // two would keep each other alive in a loop and these checks would fail.
    EXPECT_TRUE(presenterGone.expired());
    EXPECT_TRUE(presentedGone.expired());
}

}  // namespace
