// The entry points of a library opened with dlopen when first needed, so that a library only a rare
// path uses costs no process its pages at start. The handle is never closed: what the library made
// may live until exit.
#pragma once

#include <dlfcn.h>

namespace korvanta::kit {

class LibraryOnFirstUse {
  public:
    explicit LibraryOnFirstUse(const char* runtimeName)
        : handle_(dlopen(runtimeName, RTLD_NOW | RTLD_LOCAL)) {}

    bool opened() const { return handle_ != nullptr; }

    // Looks `name` up into `entry`; a name not found leaves it null and the library incomplete.
    template <typename Entry>
    void bind(Entry& entry, const char* name) {
        entry = handle_ ? reinterpret_cast<Entry>(dlsym(handle_, name)) : nullptr;
        complete_ = complete_ && entry != nullptr;
    }

    // Looks `name` up into `entry`, null when not found, leaving the library complete: for what only
    // some builds of a library have. A name in one of the libraries it needs is found too.
    template <typename Entry>
    void bindOptional(Entry& entry, const char* name) {
        entry = handle_ ? reinterpret_cast<Entry>(dlsym(handle_, name)) : nullptr;
    }

    // Opened, and every name bound so far found.
    bool complete() const { return handle_ && complete_; }

  private:
    void* handle_;
    bool complete_ = true;
};

}  // namespace korvanta::kit
