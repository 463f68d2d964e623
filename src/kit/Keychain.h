// Keychain: the stand-in for the system's key store. Holds RSA public key items by application
// tag, and generic password items (secrets such as tokens) by account name, kept in a file of its
// own.
//
// The standard store is "keychain.json" beside the standard user defaults (so a test that moves the
// user defaults to a folder of its own moves the keychain with them), mode 0600 in a folder of mode
// 0700. Every change replaces the file atomically before the call returns, under a lock on its
// folder, and starts from the file as it is on disk, so processes sharing the file do not lose each
// other's items. A look-up reads the file again only when it changed. A missing or corrupt file
// holds no items, and so does anything in its place that is not a regular file (a FIFO is never
// opened for reading, so it cannot hang the caller); the next change replaces a corrupt one.
//
// Threading: every call may be made from any thread.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "kit/Bytes.h"
#include "kit/RSAPublicKey.h"
#include "kit/SensitiveString.h"

namespace korvanta::kit {

// The statuses of the system's key store that callers compare with.
enum class KeychainStatus : int {
    success = 0,
    io = -36,     // the file could not be read or written
    param = -50,  // the item's data is not a key of its kind
    duplicateItem = -25299,
    itemNotFound = -25300,
};

// A public RSA key item: the key's PKCS #1 RSAPublicKey bytes under an application tag.
struct KeychainKeyItem {
    std::string applicationTag;
    Bytes valueData;
};

class Keychain {
  public:
    using Path = std::filesystem::path;

    // The process's store, opened on first use at standardPath().
    static std::shared_ptr<Keychain> standard();
    // Moves the standard store to another file; empty restores the default place.
    static void setStandardPath(std::optional<Path> file);
    static Path standardPath();

    explicit Keychain(Path file);
    Keychain(const Keychain&) = delete;
    Keychain& operator=(const Keychain&) = delete;

    const Path& path() const { return path_; }

    // Adds the item: duplicateItem when one with this tag is stored, param when the data is not a
    // PKCS #1 RSA public key, io when the file cannot be written (nothing is then stored).
    KeychainStatus addKey(const KeychainKeyItem& item);
    // A reference to the key stored under the tag; absent when there is none.
    std::optional<RSAPublicKey> copyKey(std::string_view applicationTag);
    // Removes the item: itemNotFound when there is none, io when the file cannot be written.
    KeychainStatus deleteKey(std::string_view applicationTag);

    // Generic password items: a secret under an account name. Setting adds the item or replaces the
    // stored secret (io when the file cannot be written; the store is then unchanged); an empty
    // secret is a stored value of its own, distinct from none.
    KeychainStatus setGenericPassword(std::string_view account, const SensitiveString& secret);
    // The secret stored under the account; absent when there is none.
    std::optional<SensitiveString> copyGenericPassword(std::string_view account);
    // Removes the item: itemNotFound when there is none, io when the file cannot be written.
    KeychainStatus deleteGenericPassword(std::string_view account);

  private:
    struct Item {
        std::string tag;
        Bytes data;
        std::optional<RSAPublicKey> key;  // decoded on first look-up
    };
    struct Password {
        std::string account;
        SensitiveString secret;
    };
    struct FileStamp {
        bool exists = false;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long long modifiedNanoseconds = 0;
        bool operator==(const FileStamp&) const = default;
    };

    // Called with mutex_ held.
    FileStamp stampNow() const;
    void loadIfChanged();
    KeychainStatus change(const std::function<KeychainStatus(std::vector<Item>&)>& edit);
    KeychainStatus change(
        const std::function<KeychainStatus(std::vector<Item>&, std::vector<Password>&)>& edit);
    static void loadPasswords(const nlohmann::json& document, std::vector<Password>& out);
    static void loadKeys(const nlohmann::json& document, std::vector<Item>& out);
    static nlohmann::json passwordEntries(const std::vector<Password>& passwords);

    Path path_;
    std::mutex mutex_;
    std::vector<Item> items_;
    std::vector<Password> passwords_;
    std::optional<FileStamp> loaded_;  // the file the items were read from
};

}  // namespace korvanta::kit
