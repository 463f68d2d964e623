// Keychain: the items as a JSON file, {"keys": [{"tag", "type": "RSA", "class": "public",
// "data": Base64 of the key}], "passwords": [{"account", "data": Base64 of the secret}]}, re-read
// when it changes and replaced whole on every change.
#include "kit/Keychain.h"

#include <fcntl.h>
#include <openssl/crypto.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "kit/Base64.h"
#include "kit/BoundedJSON.h"
#include "kit/FileManager.h"
#include "kit/NoDestructor.h"
#include "kit/SensitiveString.h"
#include "kit/UserDefaults.h"

namespace korvanta::kit {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// Answers look-ups from lists held in memory and changes the file by rewriting it whole. Look-ups
// and edits run under the object's mutex_; a look-up reloads only when the file's stamp differs
// from the one last loaded. A change also takes the folder lock, reloads, edits copies of both
// lists, writes them out and adopts them only after the write succeeded, so a refused edit or
// failed write leaves the lists as loaded. The process-wide store and its path override are
// guarded by a separate mutex.
std::mutex& standardMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}
std::optional<fs::path>& standardOverride() {
    static NoDestructor<std::optional<fs::path>> file;
    return *file;
}
std::shared_ptr<Keychain>& standardStore() {
    static NoDestructor<std::shared_ptr<Keychain>> store;
    return *store;
}

// Holds an exclusive lock on a folder while it lives: the writers of one keychain file, in this
// process or another, take turns.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        if (fd_ >= 0) {
            while (::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
            }
        }
    }
    ~FolderLock() {
        if (fd_ >= 0) ::close(fd_);  // closing releases the lock
    }
    // A copy would hold the same descriptor, and whichever died first would close it and end the
    // lock early.
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    bool held() const { return fd_ >= 0; }

  private:
    int fd_;
};

}  // namespace

// The secrets' text in the file is the Base64 of their bytes; the copies made on the way to and
// from the file (its text, its document, the decoded bytes) are wiped.
void Keychain::loadPasswords(const json& document, std::vector<Password>& out) {
    auto list = document.find("passwords");
    if (list == document.end() || !list->is_array()) return;
    for (const json& entry : *list) {
        if (!entry.is_object()) continue;
        auto account = entry.find("account");
        auto data = entry.find("data");
        if (account == entry.end() || !account->is_string() || data == entry.end() || !data->is_string())
            continue;
        auto bytes = base64Decoded(data->get_ref<const std::string&>());
        if (!bytes) continue;
        const std::string& name = account->get_ref<const std::string&>();
        bool duplicate =
            std::any_of(out.begin(), out.end(), [&](const Password& p) { return p.account == name; });
        if (!duplicate)
            out.push_back({name, SensitiveString(std::string_view(
                                     reinterpret_cast<const char*>(bytes->data()), bytes->size()))});
        // Duplicates reach this too, since their secret was decoded before the check.
        OPENSSL_cleanse(bytes->data(), bytes->size());
    }
}

// The result carries the secrets as Base64, so the caller has to wipe the document it goes into,
// as change does.
json Keychain::passwordEntries(const std::vector<Password>& passwords) {
    json entries = json::array();
    for (const Password& password : passwords) {
        const std::string& secret = password.secret.reveal();
        entries.push_back(
            {{"account", password.account},
             {"data", base64Encoded(
                          std::span(reinterpret_cast<const std::uint8_t*>(secret.data()), secret.size()))}});
    }
    return entries;
}

fs::path Keychain::standardPath() {
    {
        std::lock_guard lock(standardMutex());
        if (standardOverride()) return *standardOverride();
    }
    return UserDefaults::standardPath().parent_path() / "keychain.json";
}

void Keychain::setStandardPath(std::optional<Path> file) {
    std::lock_guard lock(standardMutex());
    standardOverride() = std::move(file);
    standardStore().reset();
}

std::shared_ptr<Keychain> Keychain::standard() {
    // standardPath takes the same non-recursive mutex, so calling it after the lock below would
    // deadlock.
    fs::path file = standardPath();
    std::lock_guard lock(standardMutex());
    auto& store = standardStore();
    // The default path follows UserDefaults, so it can move without setStandardPath; comparing
    // paths catches that. Callers holding the old store keep it, and its file.
    if (!store || store->path() != file) store = std::make_shared<Keychain>(file);
    return store;
}

Keychain::Keychain(Path file) : path_(std::move(file)) {}

Keychain::FileStamp Keychain::stampNow() const {
    struct stat info {};
    // A file that cannot be examined gives the default stamp, so two such results compare equal
    // and cause no reload.
    if (::stat(path_.c_str(), &info) != 0) return {};
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    return {true, info.st_dev, info.st_ino, info.st_size,
            static_cast<long long>(info.st_mtim.tv_sec) * 1'000'000'000LL + info.st_mtim.tv_nsec};
}

void Keychain::loadIfChanged() {
    // Taken before the read: if the file is replaced in between, the older stamp is kept and the
    // next call reads again.
    const FileStamp stamp = stampNow();
    if (loaded_ && *loaded_ == stamp) return;
    items_.clear();
    passwords_.clear();
    // Recorded before parsing, so a missing or corrupt file counts as loaded with no items and is
    // not parsed again until its stamp changes.
    loaded_ = stamp;
    if (!stamp.exists) return;
    auto bytes = FileManager::readBytes(path_);
    if (!bytes.ok()) return;
    json parsed =
        parseBoundedJSON(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    // Growing to the capacity does not reallocate, so the wipe covers spare room too: 100 bytes in
    // a 128-byte buffer clear all 128.
    bytes->resize(bytes->capacity());
    OPENSSL_cleanse(bytes->data(), bytes->size());
    if (parsed.is_object()) {
        loadPasswords(parsed, passwords_);
        loadKeys(parsed, items_);
    }
    wipeStrings(parsed);
}

void Keychain::loadKeys(const json& document, std::vector<Item>& out) {
    auto list = document.find("keys");
    if (list == document.end() || !list->is_array()) return;
    for (const json& entry : *list) {
        if (!entry.is_object()) continue;
        auto text = [&](const char* name) -> std::optional<std::string> {
            auto found = entry.find(name);
            if (found == entry.end() || !found->is_string()) return std::nullopt;
            return found->get<std::string>();
        };
        auto tag = text("tag");
        auto data = text("data");
        // An absent or non-string field is nullopt, which differs from any text, so such an entry
        // is skipped as well.
        if (!tag || !data || text("type") != "RSA" || text("class") != "public") continue;
        auto bytesOfKey = base64Decoded(*data);
        if (!bytesOfKey) continue;
        bool duplicate = std::any_of(out.begin(), out.end(), [&](const Item& i) { return i.tag == *tag; });
        if (!duplicate) out.push_back({std::move(*tag), std::move(*bytesOfKey), std::nullopt});
    }
}

KeychainStatus Keychain::change(const std::function<KeychainStatus(std::vector<Item>&)>& edit) {
    return change([&](std::vector<Item>& items, std::vector<Password>&) { return edit(items); });
}

KeychainStatus Keychain::change(
    const std::function<KeychainStatus(std::vector<Item>&, std::vector<Password>&)>& edit) {
    if (path_.has_parent_path()) {
        if (!FileManager::createDirectory(path_.parent_path(), 0700).ok()) return KeychainStatus::io;
    }
    // A bare file name has an empty parent path, so the lock then goes on the current folder.
    FolderLock folderLock(path_.has_parent_path() ? path_.parent_path() : fs::path("."));
    if (!folderLock.held()) return KeychainStatus::io;
    loadIfChanged();  // another process may have changed the file since it was last read
    // Edits work on copies, so items_ and passwords_ still match loaded_ when the edit or the
    // write fails.
    std::vector<Item> items = items_;
    std::vector<Password> passwords = passwords_;
    const KeychainStatus status = edit(items, passwords);
    if (status != KeychainStatus::success) return status;

    json keys = json::array();
    for (const Item& item : items) {
        keys.push_back(
            {{"tag", item.tag}, {"type", "RSA"}, {"class", "public"}, {"data", base64Encoded(item.data)}});
    }
    json document{{"keys", std::move(keys)}};
    if (!passwords.empty()) document["passwords"] = passwordEntries(passwords);
    std::string text = dumpWithoutCopies(document, 2, "\n");
    const bool written = FileManager::writeAtomically(path_, text, 0600).ok();
    // Wiped before the result is looked at, so a failed write leaves no secrets in these buffers
    // either.
    wipeStrings(document);
    wipeText(text);
    if (!written) return KeychainStatus::io;
    items_ = std::move(items);
    passwords_ = std::move(passwords);
    // Stamped while the folder lock is still held, so the next look-up finds its lists current and
    // need not reload.
    loaded_ = stampNow();
    return KeychainStatus::success;
}

KeychainStatus Keychain::addKey(const KeychainKeyItem& item) {
    // Bad data is refused before any lock is taken or the file is touched. The parsed key is
    // stored with the item, so copyKey need not decode it.
    auto key = RSAPublicKey::fromPKCS1(item.valueData);
    if (!key) return KeychainStatus::param;
    std::lock_guard lock(mutex_);
    return change([&](std::vector<Item>& items) {
        for (const Item& stored : items)
            if (stored.tag == item.applicationTag) return KeychainStatus::duplicateItem;
        items.push_back({item.applicationTag, item.valueData, key});
        return KeychainStatus::success;
    });
}

std::optional<RSAPublicKey> Keychain::copyKey(std::string_view applicationTag) {
    std::lock_guard lock(mutex_);
    loadIfChanged();
    for (Item& item : items_) {
        if (item.tag != applicationTag) continue;
        // Items read from the file come undecoded, and the result is kept until a reload. Bytes
        // that are no RSA key give an absent result, yet their tag still blocks addKey with
        // duplicateItem.
        if (!item.key) item.key = RSAPublicKey::fromPKCS1(item.data);
        return item.key;
    }
    return std::nullopt;
}

KeychainStatus Keychain::deleteKey(std::string_view applicationTag) {
    std::lock_guard lock(mutex_);
    return change([&](std::vector<Item>& items) {
        auto found =
            std::find_if(items.begin(), items.end(), [&](const Item& i) { return i.tag == applicationTag; });
        if (found == items.end()) return KeychainStatus::itemNotFound;
        items.erase(found);
        return KeychainStatus::success;
    });
}

}  // namespace korvanta::kit

namespace korvanta::kit {

KeychainStatus Keychain::setGenericPassword(std::string_view account, const SensitiveString& secret) {
    std::lock_guard lock(mutex_);
    return change([&](std::vector<Item>&, std::vector<Password>& passwords) {
        for (Password& stored : passwords) {
            // An account has at most one entry, so the loop replaces its secret in place and stops
            // there.
            if (stored.account != account) continue;
            stored.secret = secret;
            return KeychainStatus::success;
        }
        passwords.push_back({std::string(account), secret});
        return KeychainStatus::success;
    });
}

std::optional<SensitiveString> Keychain::copyGenericPassword(std::string_view account) {
    std::lock_guard lock(mutex_);
    loadIfChanged();
    // The secret is returned by value, so the caller's copy outlives later reloads and changes.
    for (const Password& password : passwords_)
        if (password.account == account) return password.secret;
    return std::nullopt;
}

KeychainStatus Keychain::deleteGenericPassword(std::string_view account) {
    std::lock_guard lock(mutex_);
    return change([&](std::vector<Item>&, std::vector<Password>& passwords) {
        auto found = std::find_if(passwords.begin(), passwords.end(),
                                  [&](const Password& p) { return p.account == account; });
        // Any status but success makes change return before writing, so the file stays untouched.
        if (found == passwords.end()) return KeychainStatus::itemNotFound;
        passwords.erase(found);
        return KeychainStatus::success;
    });
}

}  // namespace korvanta::kit
