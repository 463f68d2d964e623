// WebFiber: ucontext stacks, told to AddressSanitizer when it watches, so that it knows which stack
// is live after each switch.
#include "kit/web/WebFiber.h"

#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define KORVANTA_FIBER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORVANTA_FIBER_ASAN 1
#endif
#endif
#if defined(KORVANTA_FIBER_ASAN)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#endif

namespace korvanta::kit::web {

struct Fiber::Impl {
    enum class State { idle, running, suspended };

    size_t size = 0;
    size_t guard = 0;
    void* mapping = nullptr;
    ucontext_t caller{};
    ucontext_t context{};
    State state = State::idle;
    std::function<void()> body;
    bool finished = false;
#if defined(KORVANTA_FIBER_ASAN)
    void* callerFakeStack = nullptr;
    void* fiberFakeStack = nullptr;
    const void* callerBottom = nullptr;
    size_t callerSize = 0;
#endif

    void* stackBottom() const { return static_cast<char*>(mapping) + guard; }

    // Switches from the caller's stack to the fiber's and back again.
    void enter() {
#if defined(KORVANTA_FIBER_ASAN)
        __sanitizer_start_switch_fiber(&callerFakeStack, stackBottom(), size);
#endif
        swapcontext(&caller, &context);
#if defined(KORVANTA_FIBER_ASAN)
        __sanitizer_finish_switch_fiber(callerFakeStack, nullptr, nullptr);
#endif
    }

    void leave(bool forGood) {
#if defined(KORVANTA_FIBER_ASAN)
        // A fiber leaving for good gives its fake stack up (null save slot).
        __sanitizer_start_switch_fiber(forGood ? nullptr : &fiberFakeStack, callerBottom, callerSize);
#else
        (void)forGood;
#endif
        swapcontext(&context, &caller);
#if defined(KORVANTA_FIBER_ASAN)
        __sanitizer_finish_switch_fiber(fiberFakeStack, &callerBottom, &callerSize);
#endif
    }

    static void entry(unsigned high, unsigned low) {
        // NOLINTNEXTLINE(performance-no-int-to-ptr): makecontext passes ints; the address comes in halves.
        auto* self = reinterpret_cast<Impl*>((uintptr_t(high) << 32) | uintptr_t(low));
#if defined(KORVANTA_FIBER_ASAN)
        __sanitizer_finish_switch_fiber(nullptr, &self->callerBottom, &self->callerSize);
#endif
        {
            auto body = std::move(self->body);
            self->body = nullptr;
            body();
        }
        self->finished = true;
        self->leave(true);
        // Never resumed after finishing.
        std::abort();
    }
};

Fiber::Fiber(size_t stackSize) : impl_(std::make_unique<Impl>()) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    impl_->guard = page;
    impl_->size = (stackSize + page - 1) / page * page;
    impl_->mapping = mmap(nullptr, impl_->size + impl_->guard, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
    if (impl_->mapping == MAP_FAILED) {
        std::fputs("kit::web::Fiber: cannot map a stack\n", stderr);
        std::abort();
    }
    // An overflow hits the guard page instead of other memory.
    mprotect(impl_->mapping, impl_->guard, PROT_NONE);
}

Fiber::~Fiber() {
    if (impl_->state == Impl::State::suspended || impl_->state == Impl::State::running) {
        std::fputs("kit::web::Fiber: destroyed while a body is under way\n", stderr);
        std::abort();
    }
    munmap(impl_->mapping, impl_->size + impl_->guard);
}

void Fiber::run(std::function<void()> body) {
    if (impl_->state != Impl::State::idle) std::abort();
    impl_->body = std::move(body);
    impl_->finished = false;
#if defined(KORVANTA_FIBER_ASAN)
    // A finished body never returns from its first frame, so that frame's poisoned locals would
    // still be marked on the stack the next body reuses.
    __asan_unpoison_memory_region(impl_->stackBottom(), impl_->size);
#endif
    getcontext(&impl_->context);
    impl_->context.uc_stack.ss_sp = impl_->stackBottom();
    impl_->context.uc_stack.ss_size = impl_->size;
    impl_->context.uc_link = nullptr;
    const auto address = reinterpret_cast<uintptr_t>(impl_.get());
    makecontext(&impl_->context, reinterpret_cast<void (*)()>(&Impl::entry), 2, unsigned(address >> 32),
                unsigned(address & 0xFFFFFFFFu));
    impl_->state = Impl::State::running;
    impl_->enter();
    impl_->state = impl_->finished ? Impl::State::idle : Impl::State::suspended;
}

void Fiber::resume() {
    if (impl_->state != Impl::State::suspended) std::abort();
    impl_->state = Impl::State::running;
    impl_->enter();
    impl_->state = impl_->finished ? Impl::State::idle : Impl::State::suspended;
}

void Fiber::suspend() {
    if (impl_->state != Impl::State::running) std::abort();
    impl_->leave(false);
}

bool Fiber::isSuspended() const { return impl_->state == Impl::State::suspended; }
bool Fiber::isRunning() const { return impl_->state == Impl::State::running; }

}  // namespace korvanta::kit::web
