// NoDestructor: a process-wide object that is built on first use and never destroyed.
//
// The objects every part of the process reaches (the notification centre, the scheduler, the shared
// stores and registries) must outlive anything that may still call them during exit: a checkout
// kept alive by a pending animation, or a background thread, runs its destructors after the exit-time
// destructors have begun, in an order no file controls. Kept in static storage, such an object and
// what it owns stay reachable, so a leak checker does not report them.
//
// Use as a function-local or namespace-scope static: `static NoDestructor<T> x(args...);` then `*x`
// or `x->`. The constructor is constexpr where T's is, so a namespace-scope one can be constinit.
//
// Threading: as T; construction follows the rules of statics.
#pragma once

#include <utility>

namespace korvanta::kit {

template <typename T>
class NoDestructor {
  public:
    template <typename... Args>
    constexpr explicit NoDestructor(Args&&... args) : value_(std::forward<Args>(args)...) {}
    // Leaves the value alone: the member of an anonymous union is destroyed only when asked to.
    ~NoDestructor() {}
    NoDestructor(const NoDestructor&) = delete;
    NoDestructor& operator=(const NoDestructor&) = delete;

    constexpr T& operator*() { return value_; }
    constexpr const T& operator*() const { return value_; }
    constexpr T* operator->() { return &value_; }
    constexpr const T* operator->() const { return &value_; }
    constexpr T* get() { return &value_; }
    constexpr const T* get() const { return &value_; }

  private:
    union {
        T value_;
    };
};

}  // namespace korvanta::kit
