// WebFiber: a second stack on the main thread, so that a page script can wait (for the answer to an
// alert, say) while the main queue goes on, and carry on from where it stopped.
//
// Contract: used on one thread. run() starts `body` on the fiber's stack and returns when the body
// has finished or has called suspend(); resume() carries a suspended body on. A body never starts
// another fiber and must not let an exception escape. The stack is reused for the next run().
#pragma once

#include <cstddef>
#include <functional>
#include <memory>

namespace korvanta::kit::web {

class Fiber {
  public:
    explicit Fiber(size_t stackSize = 8 << 20);
    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

    // Starts `body`; the fiber must be idle.
    void run(std::function<void()> body);
    // Carries on a suspended body until it finishes or suspends again.
    void resume();
    // Called by the body: returns to whoever called run() or resume().
    void suspend();

    bool isSuspended() const;
    bool isRunning() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace korvanta::kit::web
