// Window: root controller, visibility and the process's key window.
#include "kit/Window.h"

#include "kit/Application.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {
std::weak_ptr<Window>& keyWindowSlot() {
    // A function-local static is built on first use, so the slot is ready whichever code asks for
    // it first.
    static NoDestructor<std::weak_ptr<Window>> slot;
    return *slot;
}
}  // namespace

Window::Window() : Window(Application::shared().screenBounds()) {}

// Starting hidden means a root set before makeKeyAndVisible() is only stored; its view is neither
// loaded nor installed until then.
Window::Window(Rect frame) : View(frame) { setHidden(true); }

void Window::installRootView() {
    auto v = root_->view();
    if (v->superview().get() == this) return;
    v->setFrame(bounds());
    addSubview(v);
}

void Window::setRootViewController(std::shared_ptr<ViewController> controller) {
    if (controller == root_) return;
    bool visible = !isHidden();
    if (auto old = root_) {
        if (visible) old->beginDisappearance(false);
        // The view leaves the window between the will and did callbacks. viewIfLoaded() avoids
        // loading a view just to remove it.
        if (auto v = old->viewIfLoaded(); v && v->superview().get() == this) v->removeFromSuperview();
        if (visible) old->endDisappearance(false);
    }
    root_ = std::move(controller);
    if (root_ && visible) {
        installRootView();
        root_->beginAppearance(false);
        root_->layoutPass();
        root_->endAppearance(false);
    }
}

void Window::makeKeyAndVisible() {
    // Set before the hidden check, so a window already visible can become key without repeating
    // its root's appearance. shared_from_this() needs the window to be held by a shared_ptr.
    keyWindowSlot() = std::static_pointer_cast<Window>(shared_from_this());
    if (!isHidden()) return;
    setHidden(false);
    if (!root_) return;
    installRootView();
    root_->beginAppearance(false);
    root_->layoutPass();
    root_->endAppearance(false);
}

bool Window::isKeyWindow() const { return keyWindowSlot().lock().get() == this; }

std::shared_ptr<Window> Window::keyWindow() { return keyWindowSlot().lock(); }

std::shared_ptr<ViewController> Window::topMostViewController() const {
    // Without a root the result is null. A controller whose animated dismissal is still pending
    // counts as presented and can be the one returned.
    auto top = root_;
    while (top)
        if (auto next = top->presentedViewController())
            top = next;
        else
            break;
    return top;
}

}  // namespace korvanta::kit
