// Device: the machine's facts, and a random per-process vendor id.
#include "kit/Device.h"

#include <openssl/rand.h>
#include <sys/utsname.h>

#include <array>
#include <cstdio>
#include <utility>

namespace korvanta::kit {

namespace {

// A random (version 4) UUID in upper case, as the platform writes them.
std::string randomUUID() {
    std::array<unsigned char, 16> bytes{};
    // Without random bytes the text is fixed but still well formed, so processes that end up here
    // share one identifier.
    if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
        return "00000000-0000-4000-8000-000000000000";
    // The high half of byte 6 holds the version: 0xAB becomes 0x4B.
    bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);
    // The top two bits of byte 8 become 10, so the fourth group starts with 8, 9, A or B: 0xFF
    // becomes 0xBF.
    bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);
    std::string text;
    char hex[3];
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        text += hex;
    }
    return text;
}

}  // namespace

Device& Device::current() {
    static NoDestructor<Device> instance;
    return *instance;
}

Device::Device() { reset(); }

std::optional<std::string> Device::identifierForVendor() const {
    // The return value is copied while the lock is held, so a setter on another thread cannot
    // change the string midway.
    std::lock_guard lock(mutex_);
    return identifierForVendor_;
}

void Device::setIdentifierForVendor(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    identifierForVendor_ = std::move(identifier);
}

std::string Device::model() const {
    std::lock_guard lock(mutex_);
    return model_;
}

void Device::setModel(std::string model) {
    std::lock_guard lock(mutex_);
    model_ = std::move(model);
}

std::string Device::systemVersion() const {
    std::lock_guard lock(mutex_);
    return systemVersion_;
}

void Device::setSystemVersion(std::string version) {
    std::lock_guard lock(mutex_);
    systemVersion_ = std::move(version);
}

void Device::reset() {
    utsname name{};
    const bool known = uname(&name) == 0;
    // One hold of the lock replaces all three facts together, but each getter locks on its own, so
    // two getter calls around a reset can mix old and new values.
    std::lock_guard lock(mutex_);
    identifierForVendor_ = randomUUID();
    // When uname fails, the model and version are empty texts.
    model_ = known ? name.sysname : "";
    systemVersion_ = known ? name.release : "";
}

}  // namespace korvanta::kit
