// Device: the facts a phone gives about itself (a per-vendor install id, the model, the OS version).
// On this platform they come from the machine unless the host sets them.
//
// Threading: any thread; the state is guarded by a lock.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "kit/NoDestructor.h"

namespace korvanta::kit {

class Device {
  public:
    static Device& current();

    Device(const Device&) = delete;
    Device& operator=(const Device&) = delete;

    // A UUID text, the same for the life of the process unless set; absent only when set so (the
    // system may give none).
    std::optional<std::string> identifierForVendor() const;
    void setIdentifierForVendor(std::optional<std::string> identifier);
    // The machine's kind and OS release ("Linux", "6.1.0"), unless set.
    std::string model() const;
    void setModel(std::string model);
    std::string systemVersion() const;
    void setSystemVersion(std::string version);

    // Back to the machine's facts and a fresh identifier.
    void reset();

  private:
    friend class NoDestructor<Device>;  // the one instance
    Device();

    mutable std::mutex mutex_;
    std::optional<std::string> identifierForVendor_;
    std::string model_;
    std::string systemVersion_;
};

}  // namespace korvanta::kit
