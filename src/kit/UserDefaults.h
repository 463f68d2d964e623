// UserDefaults: a small persistent store of named values, kept as a JSON file.
//
// The standard store lives at $XDG_CONFIG_HOME/korvanta/defaults.json (~/.config/... when the
// variable is unset), mode 0600 in a folder of mode 0700. A change is written on a background queue
// soon after it is made, never on the caller's thread, and changes made meanwhile go in the same
// write; setting a value the store already holds writes nothing. Every write replaces the file
// atomically, so a crash never leaves a half-written file. synchronize(), destruction and process
// exit write what is pending at once, and a store opened on a file first waits for the pending
// writes of the process. A missing or unreadable file gives an empty store, and a corrupt one (or
// anything in its place that is not a regular file, which is never read) is replaced by the next
// write.
//
// Values are typed: a getter finds a value only when it was stored with the matching setter (a
// double getter also reads integers). Texts are UTF-8 (ill-formed bytes are written as U+FFFD);
// doubles that are not finite and JSON values nested deeper than maximumJSONDepth are not stored. A
// file that nests deeper than a stored value may (or is larger than maximumJSONBytes) is corrupt. All calls
// may be made from any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Bytes.h"
#include "kit/Result.h"

namespace korvanta::kit {

class UserDefaults {
  public:
    using Path = std::filesystem::path;

    // The process's store, opened on first use at standardPath().
    static std::shared_ptr<UserDefaults> standard();
    // Moves the standard store to another file (tests use a folder of their own); the next
    // standard() opens it. Empty restores the default place.
    static void setStandardPath(std::optional<Path> file);
    static Path standardPath();

    // Opens (or prepares to create) the store kept in this file.
    explicit UserDefaults(Path file);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    const Path& path() const { return path_; }

    std::optional<std::string> stringForKey(std::string_view key) const;
    std::optional<bool> boolForKey(std::string_view key) const;
    std::optional<int64_t> integerForKey(std::string_view key) const;
    std::optional<double> doubleForKey(std::string_view key) const;
    std::optional<Bytes> dataForKey(std::string_view key) const;
    std::optional<nlohmann::json> jsonForKey(std::string_view key) const;
    bool hasKey(std::string_view key) const;

    void setString(std::string_view key, std::string_view value);
    void setBool(std::string_view key, bool value);
    void setInteger(std::string_view key, int64_t value);
    void setDouble(std::string_view key, double value);
    void setData(std::string_view key, const Bytes& value);
    void setJson(std::string_view key, const nlohmann::json& value);
    void removeObject(std::string_view key);

    // Writes now, on the caller's thread, what is not yet on disk (pending changes, or a write that
    // failed earlier); reports the failure if it still cannot be written.
    Result<void> synchronize();

    // What the store and its background writes share (defined in the source).
    struct State;

  private:
    void put(std::string_view key, nlohmann::json value);

    Path path_;
    // Shared with the background write queued for it.
    std::shared_ptr<State> state_;
};

}  // namespace korvanta::kit
