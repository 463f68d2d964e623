// Storyboard: named collections of screens, each built on request by a factory the framework
// registers under (storyboard name, identifier). The factory stands in for a designed screen file: it
// builds the controller and wires what the file would (outlets, actions, delegates).
//
// Threading: registration and look-up may happen on any thread (the registry is locked); factories
// run on the thread that instantiates, outside the lock, and controllers are used on the main queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "kit/ViewController.h"

namespace korvanta::kit {

class Storyboard {
  public:
    using Factory = std::function<std::shared_ptr<ViewController>()>;

    // Registers (or replaces) the factory for `identifier` in the storyboard `storyboardName`.
    static void registerFactory(const std::string& storyboardName, const std::string& identifier,
                                Factory factory);

    // The storyboard of that name; null when no factory was ever registered under it.
    static std::shared_ptr<Storyboard> named(const std::string& name);

    const std::string& name() const { return name_; }

    // A new controller from the factory registered under `identifier`; null for an unknown identifier.
    std::shared_ptr<ViewController> instantiateViewController(const std::string& identifier) const;

    // The same, as the controller type the caller expects; null when the identifier is unknown or the
    // factory builds another type.
    template <class T>
    std::shared_ptr<T> instantiate(const std::string& identifier) const {
        return std::dynamic_pointer_cast<T>(instantiateViewController(identifier));
    }

    explicit Storyboard(std::string name) : name_(std::move(name)) {}

  private:
    std::string name_;
};

}  // namespace korvanta::kit
