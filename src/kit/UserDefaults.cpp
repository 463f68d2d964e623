// UserDefaults: the store as one JSON object in memory, written whole, off the caller's thread, after
// changes.
//
// File form: texts, booleans, integers and doubles are plain JSON values; data is {"data": "<hex>"}
// and a JSON value is {"json": <value>}, so that every type reads back as itself.
#include "kit/UserDefaults.h"

#include <pwd.h>
#include <unistd.h>

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>
#include <utility>
#include <vector>

#include "kit/BoundedJSON.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace fs = std::filesystem;
using nlohmann::json;

struct UserDefaults::State {
    Path path;
    mutable std::mutex mutex;  // guards the values and the flags below
    json values = json::object();
    bool dirty = false;                   // changed since the last snapshot taken for a write
    bool flushQueued = false;             // a background write is on its way
    std::optional<Error> pendingFailure;  // the last write that did not reach the disk
    std::mutex writeMutex;                // one write of the file at a time, in snapshot order
};

namespace {

std::mutex& standardMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}
std::optional<fs::path>& standardOverride() {
    static NoDestructor<std::optional<fs::path>> file;
    return *file;
}
std::shared_ptr<UserDefaults>& standardStore() {
    // Never destroyed: its pending writes are drained at exit (writeQueue()).
    static NoDestructor<std::shared_ptr<UserDefaults>> store;
    return *store;
}

fs::path homeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home) return fs::path(home);
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir) {
        return fs::path(found->pw_dir);
    }
    return FileManager::temporaryDirectory();
}

std::string toHex(const Bytes& bytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (uint8_t b : bytes) {
        out.push_back(kHex[b >> 4]);
        out.push_back(kHex[b & 0xF]);
    }
    return out;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;  // only the lower-case form this store writes
}

std::optional<Bytes> fromHex(std::string_view text) {
    if (text.size() % 2 != 0) return std::nullopt;
    Bytes out;
    out.reserve(text.size() / 2);
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = hexValue(text[i]), low = hexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        out.push_back(static_cast<uint8_t>(high << 4 | low));
    }
    return out;
}

bool isDataEntry(const json& value) {
    if (!value.is_object() || value.size() != 1 || !value.contains("data")) return false;
    const json& hex = value["data"];
    return hex.is_string() && fromHex(hex.get_ref<const std::string&>()).has_value();
}

bool isJsonEntry(const json& value) {
    return value.is_object() && value.size() == 1 && value.contains("json");
}

// Whether a value read from the file has one of the forms this store writes.
bool isWellFormed(const json& value) {
    if (value.is_string() || value.is_boolean() || value.is_number_integer()) return true;
    if (value.is_number_float()) return std::isfinite(value.get<double>());
    return isDataEntry(value) || isJsonEntry(value);
}

// Same type and same value all the way down: 1 and 1.0 are different entries (they read back
// through different getters), and so are 0.0 and -0.0.
bool identical(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::object: {
            if (a.size() != b.size()) return false;
            for (auto it = a.begin(); it != a.end(); ++it) {
                auto other = b.find(it.key());
                if (other == b.end() || !identical(*it, *other)) return false;
            }
            return true;
        }
        case json::value_t::array: {
            if (a.size() != b.size()) return false;
            for (size_t i = 0; i < a.size(); ++i)
                if (!identical(a[i], b[i])) return false;
            return true;
        }
        case json::value_t::number_float:
            return std::bit_cast<uint64_t>(a.get<double>()) == std::bit_cast<uint64_t>(b.get<double>());
        default:
            return a == b;
    }
}

// Every store's writes run on one background queue, so the disk's flushes never hold up the
// caller (the main thread, usually). Never destroyed: stores may be written at exit.
std::atomic<int> queuedWrites{0};
void drainWrites();

SerialQueue& writeQueue() {
    static SerialQueue* queue = [] {
        auto* made = new SerialQueue("korvanta.userdefaults");
        std::atexit(drainWrites);
        return made;
    }();
    return *queue;
}

// Returns once every write queued so far has run.
void drainWrites() {
    if (queuedWrites.load() > 0) writeQueue().sync([] {});
}

// Writes the current values unless nothing changed since the last write that reached the disk.
Result<void> writeNow(UserDefaults::State& state);
void scheduleWrite(const std::shared_ptr<UserDefaults::State>& state);

}  // namespace

fs::path UserDefaults::standardPath() {
    {
        std::lock_guard lock(standardMutex());
        if (standardOverride()) return *standardOverride();
    }
    fs::path config;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg && fs::path(xdg).is_absolute()) {
        config = xdg;
    } else {
        config = homeFolder() / ".config";
    }
    return config / "korvanta" / "defaults.json";
}

void UserDefaults::setStandardPath(std::optional<Path> file) {
    std::lock_guard lock(standardMutex());
    standardOverride() = std::move(file);
    standardStore().reset();
}

std::shared_ptr<UserDefaults> UserDefaults::standard() {
    fs::path file = standardPath();
    std::lock_guard lock(standardMutex());
    auto& store = standardStore();
    if (!store || store->path() != file) store = std::make_shared<UserDefaults>(file);
    return store;
}

UserDefaults::UserDefaults(Path file) : path_(std::move(file)), state_(std::make_shared<State>()) {
    state_->path = path_;
    drainWrites();  // another store of this process may have a write of this file on its way
    auto bytes = FileManager::readBytes(path_);
    if (!bytes.ok()) return;
    // A stored value may nest maximumJSONDepth levels under the store's object and its {"json": }
    // wrapper; a deeper file counts as corrupt.
    json parsed =
        parseBoundedJSON(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()),
                         maximumJSONBytes, maximumJSONDepth + 2);
    if (!parsed.is_object()) return;
    for (auto& [key, value] : parsed.items()) {
        if (isWellFormed(value)) state_->values[key] = std::move(value);
    }
}

UserDefaults::~UserDefaults() { (void)writeNow(*state_); }

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

std::optional<bool> UserDefaults::boolForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !found->is_boolean()) return std::nullopt;
    return found->get<bool>();
}

std::optional<int64_t> UserDefaults::integerForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end()) return std::nullopt;
    if (found->is_number_unsigned()) {
        auto value = found->get<uint64_t>();
        if (value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
        return static_cast<int64_t>(value);
    }
    if (found->is_number_integer()) return found->get<int64_t>();
    return std::nullopt;
}

std::optional<double> UserDefaults::doubleForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !found->is_number()) return std::nullopt;
    return found->get<double>();
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !isDataEntry(*found)) return std::nullopt;
    return fromHex((*found)["data"].get_ref<const std::string&>());
}

std::optional<json> UserDefaults::jsonForKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    auto found = state_->values.find(key);
    if (found == state_->values.end() || !isJsonEntry(*found)) return std::nullopt;
    return (*found)["json"];
}

bool UserDefaults::hasKey(std::string_view key) const {
    std::lock_guard lock(state_->mutex);
    return state_->values.contains(key);
}

void UserDefaults::setString(std::string_view key, std::string_view value) {
    put(key, json(std::string(value)));
}
void UserDefaults::setBool(std::string_view key, bool value) { put(key, json(value)); }
void UserDefaults::setInteger(std::string_view key, int64_t value) { put(key, json(value)); }
void UserDefaults::setDouble(std::string_view key, double value) {
    if (std::isfinite(value)) put(key, json(value));
}
void UserDefaults::setData(std::string_view key, const Bytes& value) {
    put(key, json{{"data", toHex(value)}});
}
void UserDefaults::setJson(std::string_view key, const json& value) {
    if (!isNestedDeeperThan(value)) put(key, json{{"json", value}});
}

void UserDefaults::removeObject(std::string_view key) {
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->values.find(key);
        if (found == state_->values.end()) return;
        state_->values.erase(found);
        state_->dirty = true;
        if (std::exchange(state_->flushQueued, true)) return;
    }
    scheduleWrite(state_);
}

void UserDefaults::put(std::string_view key, json value) {
    {
        std::lock_guard lock(state_->mutex);
        auto found = state_->values.find(key);
        if (found != state_->values.end() && identical(*found, value)) return;  // nothing to write
        state_->values[std::string(key)] = std::move(value);
        state_->dirty = true;
        if (std::exchange(state_->flushQueued, true)) return;  // the queued write takes this too
    }
    scheduleWrite(state_);
}

Result<void> UserDefaults::synchronize() { return writeNow(*state_); }

namespace {

void scheduleWrite(const std::shared_ptr<UserDefaults::State>& state) {
    queuedWrites.fetch_add(1);
    writeQueue().async([weak = std::weak_ptr(state)] {
        if (auto state = weak.lock()) {
            {
                std::lock_guard lock(state->mutex);
                state->flushQueued = false;  // later changes queue a write of their own
            }
            (void)writeNow(*state);
        }
        queuedWrites.fetch_sub(1);
    });
}

Result<void> writeNow(UserDefaults::State& state) {
    std::lock_guard writing(state.writeMutex);
    std::string text;
    {
        std::lock_guard lock(state.mutex);
        if (!state.dirty && !state.pendingFailure) return {};
        text = state.values.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
        state.dirty = false;
    }
    const fs::path& path = state.path;
    Result<void> written = [&]() -> Result<void> {
        if (path.has_parent_path()) {
            if (auto folder = FileManager::createDirectory(path.parent_path(), 0700); !folder.ok())
                return folder;
        }
        return FileManager::writeAtomically(path, text, 0600);
    }();
    std::lock_guard lock(state.mutex);
    if (written.ok()) {
        state.pendingFailure.reset();
    } else {
        state.pendingFailure = written.error();
    }
    return written;
}

}  // namespace

}  // namespace korvanta::kit
