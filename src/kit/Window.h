// Window: the top of a view tree on the screen; shows a root controller and knows which window is key.
//
// Threading: main queue only.
// Ownership: the host owns its windows; a window owns its root controller. The key window is
// remembered weakly: once the host drops it there is no key window.
#pragma once

#include <memory>

#include "kit/View.h"
#include "kit/ViewController.h"

namespace korvanta::kit {

class Window : public View {
  public:
    // A window as large as the screen (Application::screenSize()), hidden until made visible.
    Window();
    explicit Window(Rect frame);

    std::string kindName() const override { return "Window"; }

    std::shared_ptr<ViewController> rootViewController() const { return root_; }
    // Puts the controller's view into the window, sized to it. On a visible window the old root
    // disappears and the new one appears (without animation).
    void setRootViewController(std::shared_ptr<ViewController> controller);

    // Shows the window and makes it the key window; the root controller appears if it was hidden.
    void makeKeyAndVisible();
    bool isKeyWindow() const;

    // The key window of the process; null when there is none.
    static std::shared_ptr<Window> keyWindow();

    // The root controller, then each presentedViewController() in turn, to the last one.
    std::shared_ptr<ViewController> topMostViewController() const;

  private:
    void installRootView();

    std::shared_ptr<ViewController> root_;
};

}  // namespace korvanta::kit
