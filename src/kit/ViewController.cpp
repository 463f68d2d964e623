// View controller life cycle, containment and modal presentation.
#include "kit/ViewController.h"

#include <algorithm>

#include "kit/Application.h"
#include "kit/Dispatch.h"
#include "kit/Window.h"

namespace korvanta::kit {

// A transition that completes later. `done` keeps the finish step from running twice when a pending
// transition is completed early and its timer had already been queued.
struct ViewController::Transition {
    TimerHandle timer;
    std::function<void()> finish;
    bool done = false;

    void run() {
        if (done) return;
        done = true;
        // The step is moved into a local before it runs, so whatever it captured is released when
        // run() returns, even while the timer's closure still holds this transition.
        auto step = std::move(finish);
        finish = nullptr;
        step();
    }
};

// ---- The view ----

std::shared_ptr<View> ViewController::view() {
    // While loadView() is running, a nested view() call returns what setView() has stored so far,
    // possibly null, instead of starting loadView() again.
    if (view_ || loadingView_) return view_;
    loadingView_ = true;
    loadView();
    // An override that never calls setView() leaves no view; the qualified call skips virtual
    // dispatch and installs the default one.
    if (!view_) ViewController::loadView();
    loadingView_ = false;
    viewDidLoad();
    return view_;
}

void ViewController::setView(std::shared_ptr<View> view) {
    // The old view's back link is cleared only while it still names this controller, so a view
    // already handed to another controller keeps its new owner.
    if (view_ && view_ != view && view_->controller_.lock().get() == this) view_->controller_.reset();
    view_ = std::move(view);
    if (view_) view_->controller_ = weak_from_this();
}

void ViewController::loadView() { setView(std::make_shared<View>(Application::shared().screenBounds())); }

// ---- Containment ----

void ViewController::addChild(const std::shared_ptr<ViewController>& child) {
    if (!child || child.get() == this || child->parent().get() == this) return;
    // A controller cannot contain one of its own ancestors.
    for (auto p = parent(); p; p = p->parent())
        if (p == child) return;
    // A former parent is left first, so a moved child hears didMove(nullptr) and then
    // willMove(self). During willMove it has no parent and is not yet in children_.
    child->removeFromParent();
    auto self = shared_from_this();
    child->willMove(self);
    children_.push_back(child);
    child->parent_ = self;
}

void ViewController::removeFromParent() {
    auto p = parent_.lock();
    if (!p) return;
    // The parent's list may hold the last strong reference; self keeps this controller alive
    // through the erase and the didMove callback.
    auto self = shared_from_this();
    std::erase_if(p->children_, [this](const auto& c) { return c.get() == this; });
    parent_.reset();
    didMove(nullptr);
}

// ---- Presentation ----

std::shared_ptr<ViewController> ViewController::containmentTop() {
    auto top = shared_from_this();
    while (auto p = top->parent()) top = p;
    return top;
}

std::shared_ptr<Window> ViewController::windowShowing(std::shared_ptr<View> view) {
    // Each step goes one presentation down, so the walk ends.
    while (view) {
        auto top = view;
        while (auto s = top->superview()) top = s;
        if (auto window = std::dynamic_pointer_cast<Window>(top)) return window;
        auto owner = top->controller_.lock();
        if (!owner) return nullptr;
        // Presentation links sit on the top of a containment chain. If A is in the window and
        // presents B, B's own view tree ends without a Window, so the walk goes from B to A and
        // continues from A's view.
        auto presenter = owner->containmentTop()->presenting_.lock();
        if (!presenter) return nullptr;
        view = presenter->viewIfLoaded();
    }
    return nullptr;
}

std::shared_ptr<ViewController> ViewController::presentationContext() {
    auto top = containmentTop();
    auto view = top->viewIfLoaded();
    // A screen in the presentation chain, or one standing alone, presents from itself.
    if (top->presenting_.lock() || top->presented_ || !view || !view->superview()) return top;
    // A screen placed by its view inside another's presents from the front of the window showing it.
    auto window = windowShowing(view);
    auto root = window ? window->rootViewController() : nullptr;
    // A window's own root also has a superview, the window, so it gets past the test above and is
    // returned here as its own context.
    if (!root || root == top) return root;
    // A controller being dismissed stays in presented_ until its transition finishes. Finishing
    // first keeps the walk below from ending on a screen that is on its way out.
    root->finishPendingTransitionsFromHereUp();
    auto front = root;
    while (front->presented_) front = front->presented_;
    return front;
}

std::shared_ptr<ViewController> ViewController::presentedViewController() const {
    if (auto p = parent()) return p->presentedViewController();
    return presented_;
}

std::shared_ptr<ViewController> ViewController::presentingViewController() const {
    if (auto p = parent()) return p->presentingViewController();
    return presenting_.lock();
}

void ViewController::finishPendingTransition() {
    if (!pending_) return;
    // pending_ is emptied before the step runs, so a callback or completion inside it can start a
    // new transition on this controller without that one being cleared here.
    auto transition = std::move(pending_);
    pending_.reset();
    transition->timer.cancel();
    transition->run();
}

void ViewController::finishPendingTransitionsFromHereUp() {
    // The next link is read only after c's own transition has finished, so a completed dismissal
    // ends the walk at c.
    for (auto c = shared_from_this(); c; c = c->presented_) c->finishPendingTransition();
}

void ViewController::startTransition(bool animated, std::function<void()> finish) {
    if (!animated) {
        finish();
        return;
    }
    auto transition = std::make_shared<Transition>();
    transition->finish = std::move(finish);
    pending_ = transition;
    auto self = shared_from_this();
    transition->timer = MainQueue::shared().asyncAfter(transitionDuration, [self, transition] {
        // A newer transition may have taken the slot by the time this timer fires, so only its own
        // entry is cleared, and before the step runs.
        if (self->pending_ == transition) self->pending_.reset();
        transition->run();
    });
}

bool ViewController::present(const std::shared_ptr<ViewController>& controller, bool animated,
                             std::function<void()> completion) {
    auto context = presentationContext();
    if (!context) return false;
    // This has to come before the checks: after dismiss(true), an immediate present() completes
    // the dismissal here, finds presented_ empty and goes ahead. It also happens when the call is
    // then refused.
    context->finishPendingTransitionsFromHereUp();
    if (!controller || controller == context || controller->presenting_.lock() || controller->parent() ||
        controller->presented_ || context->presented_)
        return false;

    // Both links are set before the view loads, so viewDidLoad() can already ask for
    // presentingViewController().
    context->presented_ = controller;
    controller->presenting_ = context;
    controller->loadViewIfNeeded();
    // A context that is not on screen is not hidden, even by a full screen style; it then gets no
    // disappearance callbacks now and no appearance callbacks at dismissal.
    bool hides = controller->modalPresentationStyle_ == ModalPresentationStyle::fullScreen &&
                 context->isVisibleOrAppearing();
    controller->hidesPresenter_ = hides;
    controller->beingPresented_ = true;

    if (hides) context->beginDisappearance(animated);
    controller->beginAppearance(animated);
    controller->layoutPass();
    // The context holds the pending transition, so the step holds the context weakly: a transition
    // whose timer is dropped must not keep its presenter alive forever.
    std::weak_ptr<ViewController> weakContext = context;
    context->startTransition(animated,
                             [weakContext, controller, hides, animated, completion = std::move(completion)] {
                                 if (auto context = weakContext.lock(); context && hides)
                                     context->endDisappearance(animated);
                                 controller->endAppearance(animated);
                                 controller->beingPresented_ = false;
                                 if (completion) completion();
                             });
    return true;
}

bool ViewController::dismiss(bool animated, std::function<void()> completion) {
    auto context = containmentTop();
    // What a controller presents takes priority over the controller itself. With A presenting B
    // and B presenting C, dismiss() on A removes B and C, on B removes C, and on C also removes C,
    // through its presenter B.
    auto presenter = context->presented_ ? context : context->presenting_.lock();
    if (!presenter) return false;
    presenter->finishPendingTransitionsFromHereUp();
    // Completing a pending dismissal may have left nothing to dismiss.
    if (!presenter->presented_) return false;

    std::vector<std::shared_ptr<ViewController>> chain;  // bottom (presented by `presenter`) to top
    for (auto c = presenter->presented_; c; c = c->presented_) chain.push_back(c);
    // Only the lowest dismissed controller can have hidden the presenter, so its flag decides
    // whether the presenter has to appear again.
    bool reveal = chain.front()->hidesPresenter_ && !presenter->isVisibleOrAppearing();

    for (auto& c : chain) c->beingDismissed_ = true;
    // A controller in the middle that was already hidden by the one above it has disappeared
    // before, so its state check skips it here and again in the finish step.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->beginDisappearance(animated);
    if (reveal) {
        presenter->beginAppearance(animated);
        presenter->layoutPass();
    }
    std::weak_ptr<ViewController> weakPresenter = presenter;
    // The step captures the chain strongly, which keeps the dismissed controllers alive for their
    // last callbacks after the links between them are cut.
    presenter->startTransition(animated,
                               [weakPresenter, chain, reveal, animated, completion = std::move(completion)] {
                                   auto presenter = weakPresenter.lock();
                                   if (!presenter) return;
                                   for (auto it = chain.rbegin(); it != chain.rend(); ++it)
                                       (*it)->endDisappearance(animated);
                                   // The links are cut after viewDidDisappear but before
                                   // viewDidAppear and the completion, so either of those can
                                   // present again from this presenter.
                                   presenter->presented_.reset();
                                   for (auto& c : chain) {
                                       c->presented_.reset();
                                       c->presenting_.reset();
                                       c->hidesPresenter_ = false;
                                       c->beingDismissed_ = false;
                                   }
                                   if (reveal) presenter->endAppearance(animated);
                                   if (completion) completion();
                               });
    return true;
}

// ---- Appearance ----

std::vector<std::shared_ptr<ViewController>> ViewController::visibleChildren() const {
    std::vector<std::shared_ptr<ViewController>> out;
    // Nothing is loaded here: a child without a view is left out. The result is a copy, so
    // callbacks may add or remove children while the caller loops over it.
    if (!view_) return out;
    for (const auto& c : children_)
        if (c->view_ && c->view_->isDescendant(*view_)) out.push_back(c);
    return out;
}

void ViewController::beginAppearance(bool animated) {
    if (isVisibleOrAppearing()) return;
    // The state changes before the callback, so a nested call returns at once. Starting from
    // disappearing is allowed, and the endDisappearance() still to come then does nothing.
    appearance_ = Appearance::appearing;
    viewWillAppear(animated);
    for (auto& c : visibleChildren()) c->beginAppearance(animated);
}

void ViewController::endAppearance(bool animated) {
    if (appearance_ != Appearance::appearing) return;
    appearance_ = Appearance::appeared;
    viewDidAppear(animated);
    // Every child, not only those in view now: the state picks the ones that began appearing.
    auto kids = children_;
    for (auto& c : kids) c->endAppearance(animated);
}

void ViewController::beginDisappearance(bool animated) {
    if (!isVisibleOrAppearing()) return;
    // A controller still appearing can turn back here; its later endAppearance() finds another
    // state, so viewDidAppear is not called.
    appearance_ = Appearance::disappearing;
    viewWillDisappear(animated);
    for (auto& c : visibleChildren()) c->beginDisappearance(animated);
}

void ViewController::endDisappearance(bool animated) {
    if (appearance_ != Appearance::disappearing) return;
    appearance_ = Appearance::disappeared;
    viewDidDisappear(animated);
    auto kids = children_;
    for (auto& c : kids) c->endDisappearance(animated);
}

void ViewController::layoutPass() {
    if (view_) view_->layoutIfNeeded();
}

}  // namespace korvanta::kit
