// Storyboard registry: factories by storyboard name and identifier.
#include "kit/Storyboard.h"

#include <map>
#include <mutex>
#include <utility>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace {

// The mutex guards both maps. Nothing here erases an entry, so a name in `storyboards` has at
// least one factory in `factories`.
struct Registry {
    std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Storyboard::Factory> factories;
    std::map<std::string, std::shared_ptr<Storyboard>> storyboards;
};

Registry& registry() {
    static NoDestructor<Registry> r;  // its factories and storyboards may be used during exit
    return *r;
}

}  // namespace

void Storyboard::registerFactory(const std::string& storyboardName, const std::string& identifier,
                                 Factory factory) {
    // An empty factory would throw std::bad_function_call when instantiated; leaving here also
    // keeps any earlier factory and adds no storyboard name.
    if (!factory) return;
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    r.factories[{storyboardName, identifier}] = std::move(factory);
    // A second identifier under the same name keeps the first object, so named() goes on returning
    // the same pointer.
    if (!r.storyboards.contains(storyboardName))
        r.storyboards.emplace(storyboardName, std::make_shared<Storyboard>(storyboardName));
}

std::shared_ptr<Storyboard> Storyboard::named(const std::string& name) {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.storyboards.find(name);
    return it == r.storyboards.end() ? nullptr : it->second;
}

std::shared_ptr<ViewController> Storyboard::instantiateViewController(const std::string& identifier) const {
    // Copied under the lock and called after it is released: a factory may itself use the
    // registry, which would deadlock on this non-recursive mutex, and replacing it meanwhile
    // leaves the running copy intact.
    Factory factory;
    {
        auto& r = registry();
        std::lock_guard lock(r.mutex);
        auto it = r.factories.find({name_, identifier});
        if (it == r.factories.end()) return nullptr;
        factory = it->second;
    }
    return factory();
}

}  // namespace korvanta::kit
