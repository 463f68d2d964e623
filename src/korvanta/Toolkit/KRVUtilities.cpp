// KRVUtilities: bundle images, the image cache and remote image loads.
#include "korvanta/Toolkit/KRVUtilities.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

#include "kit/Bundle.h"
#include "kit/Dispatch.h"
#include "kit/FileManager.h"
#include "kit/NoDestructor.h"
#include "kit/PercentEncoding.h"
#include "kit/Strings.h"
#include "korvanta/Models/GatewayAddress.h"
#include "korvanta/Public/KorvantaEnvironment.h"

namespace korvanta {
namespace {

// Never destroyed: image downloads may finish during exit.
std::mutex& settingsMutex() {
    static kit::NoDestructor<std::mutex> m;
    return *m;
}
// The host's settings and the trust of the default session, under settingsMutex().
struct ImageSettings {
    std::string storeOrigin;
    std::string searchHost;
    std::string caFile;
    // The default session, made again when the CA file changes (loads in flight keep theirs).
    std::shared_ptr<kit::URLSession> standard;
    std::string standardCAFile;
};
ImageSettings& imageSettings() {
    static kit::NoDestructor<ImageSettings> settings;
    return *settings;
}
std::shared_ptr<kit::URLSession>& chosenSession() {
    static kit::NoDestructor<std::shared_ptr<kit::URLSession>> chosen;
    return *chosen;
}

std::string sha256Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * size_t{length});
    for (unsigned int i = 0; i < length; ++i) {
        out.push_back(hex[digest[i] >> 4]);
        out.push_back(hex[digest[i] & 0xF]);
    }
    return out;
}

// This process's cache folder, named by its process id (which a forked child does not share) and a
// random tag drawn once (which tells apart processes of the same id in other pid namespaces).
std::filesystem::path ownCacheFolder() {
    static const std::string tag = [] {
        std::random_device device;
        std::ostringstream out;
        out << std::hex << device() << device();
        return out.str();
    }();
    return kit::FileManager::temporaryDirectory() /
           ("KorvantaCache-" + std::to_string(::getpid()) + "-" + tag);
}

// The cache folder this process made last, for its removal at exit: in plain memory, which nothing
// destroys at exit, with the id of the process that made it. A forked child inherits both: the id
// tells it the folder is its parent's.
char exitCacheFolder[PATH_MAX];
std::atomic<pid_t> exitCacheFolderMaker{0};
// Set as the process exits: a late download makes no new folder.
std::atomic<bool> exiting{false};

std::mutex& exitCacheFolderMutex() {
    static kit::NoDestructor<std::mutex> m;
    return *m;
}

// At a normal exit with a checkout still open, whose tear-down would have emptied it: the cache
// folder goes, with plain system calls only, since the library's objects may be gone by now. Only
// the process that made it removes it; a file that lands meanwhile is taken by a second pass.
void removeOwnCacheFolder() {
    exiting = true;
    if (exitCacheFolderMaker.load(std::memory_order_acquire) != ::getpid()) return;
    for (int pass = 0; pass < 2; ++pass) {
        const int fd = ::open(exitCacheFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) return;
        DIR* folder = ::fdopendir(fd);
        if (!folder) {
            ::close(fd);
            return;
        }
        while (const dirent* entry = ::readdir(folder))
            if (std::string_view(entry->d_name).starts_with(KRVUtilities::cacheFilePrefix))
                ::unlinkat(fd, entry->d_name, 0);
        ::closedir(folder);
        if (::rmdir(exitCacheFolder) == 0 || errno != ENOTEMPTY) return;
    }
}

// The digest of a cache key, kept: the option list asks for the same names at every start.
std::string digestOf(std::string_view key) {
    static kit::NoDestructor<std::mutex> mutex;
    static kit::NoDestructor<std::map<std::string, std::string, std::less<>>> digests;
    std::lock_guard lock(*mutex);
    if (auto found = digests->find(key); found != digests->end()) return found->second;
    if (digests->size() >= 4096) digests->clear();  // image addresses, too, come through here
    return digests->emplace(std::string(key), sha256Hex(key)).first->second;
}

// Characters a URL may carry as they are (RFC 3986 unreserved and reserved ones, and "%" of an
// escape). Text with anything else (a blank, a quote, a non-ASCII letter) is not a URL.
bool isURLCharacter(unsigned char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("-._~:/?#[]@!$&'()*+,;=%").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool looksLikeURL(std::string_view text) {
    if (text.empty()) return false;
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (!isURLCharacter(c)) return false;
        if (c == '%' && (i + 2 >= text.size() || !isHexDigit(text[i + 1]) || !isHexDigit(text[i + 2])))
            return false;
    }
    return true;
}

std::optional<kit::Image> decodeFile(const std::filesystem::path& file) {
    auto bytes = kit::FileManager::readBytes(file);
    if (!bytes.ok()) return std::nullopt;
    auto image = kit::Image::fromData(std::span<const unsigned char>(bytes->data(), bytes->size()));
    if (!image.ok()) return std::nullopt;
    return *image;
}

// Views change on the main queue only; a view that is gone by then is left alone.
void showOnMain(std::weak_ptr<kit::ImageView> view, std::optional<kit::Image> image) {
    kit::onMain([view = std::move(view), image = std::move(image)] {
        if (auto v = view.lock()) v->setImage(image);
    });
}

void showPlaceholderIfAny(std::weak_ptr<kit::ImageView> view, const std::optional<kit::Image>& placeholder) {
    if (placeholder) showOnMain(std::move(view), placeholder);
}

// Runs on the session's queue so every completion of the image code runs in one place.
void onSessionQueue(const std::shared_ptr<kit::URLSession>& session, kit::Task task) {
    if (const auto& queue = session->delegateQueue()) {
        queue->async(std::move(task));
    } else {
        task();
    }
}

// The artwork address of the first result of an app-store search reply.
std::optional<std::string> artworkAddress(const std::vector<std::uint8_t>& data) {
    auto json = nlohmann::json::parse(data.begin(), data.end(), nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    auto results = json.find("results");
    if (results == json.end() || !results->is_array() || results->empty()) return std::nullopt;
    const auto& first = results->front();
    if (!first.is_object()) return std::nullopt;
    auto artwork = first.find("artworkUrl100");
    if (artwork == first.end() || !artwork->is_string()) return std::nullopt;
    std::string address = artwork->get<std::string>();
    if (!looksLikeURL(address)) return std::nullopt;
    return address;
}

}  // namespace

std::optional<std::string> KRVUtilities::bundleImagePath(std::string_view named, std::string_view ofType,
                                                         std::optional<std::string>* imagesFolder) {
    // The bundle's lookups are answered from memory.
    auto folder = kit::Bundle::main()->pathForResource("Images", "");
    if (!folder) return std::nullopt;
    if (named.empty()) return std::nullopt;
    auto images = kit::Bundle::atPath(*folder);
    if (!images) return std::nullopt;
    const std::string exact(named), lower = kit::lowercased(named), upper = kit::uppercased(named);
    for (const std::string* name : {&exact, &lower, &upper}) {
        if (name != &exact && *name == exact) continue;  // the same lookup again
        if (auto path = images->pathForResource(*name, ofType)) return path->string();
    }
    *imagesFolder = folder->string();
    return std::nullopt;
}

std::optional<std::string> KRVUtilities::imagePath(std::string_view named, std::string_view ofType) {
    std::optional<std::string> folder;
    if (auto path = bundleImagePath(named, ofType, &folder)) return path;
    if (!folder) return std::nullopt;
    auto cached = cachedImagePath(named);
    // A download counts only while the bundle's image folder is there.
    if (cached && !kit::FileManager::isDirectory(*folder)) return std::nullopt;
    return cached;
}

std::optional<std::string> KRVUtilities::ImageScan::imagePath(std::string_view named,
                                                              std::string_view ofType) {
    std::optional<std::string> folder;
    if (auto path = bundleImagePath(named, ofType, &folder)) return path;
    if (!folder) return std::nullopt;
    if (!cacheFiles_) {
        // Listed once per scan and only when the bundle misses: downloads fill the folder during a
        // checkout, so the listing is never kept beyond the scan.
        cacheFiles_.emplace();
        cacheFolder_ = cacheFolder();
        std::error_code ec;
        for (std::filesystem::directory_iterator it(cacheFolder_, ec), end; !ec && it != end;
             it.increment(ec))
            if (auto name = it->path().filename().string(); name.starts_with(cacheFilePrefix))
                cacheFiles_->insert(std::move(name));
    }
    const std::string fileName = std::string(cacheFilePrefix) + digestOf(named);
    if (!cacheFiles_->contains(fileName)) return std::nullopt;
    // A listed name is looked at as cachedImagePath() looks: a file, not a folder.
    const auto file = cacheFolder_ / fileName;
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    if (!kit::FileManager::isDirectory(*folder)) return std::nullopt;
    return file.string();
}

// Images are fetched over https; plain http only from this machine, for tests. The host is read
// from the authority exactly; an authority with user information is not accepted for http.
bool KRVUtilities::isAllowedImageAddress(std::string_view url) {
    return looksLikeURL(url) && isGatewayURLAllowed(url);
}

std::filesystem::path KRVUtilities::cacheFile(std::string_view key) {
    return cacheFolder() / (std::string(cacheFilePrefix) + digestOf(key));
}

std::filesystem::path KRVUtilities::cacheFolder() { return ownCacheFolder(); }

void KRVUtilities::clearCache() {
    const auto folder = cacheFolder();
    auto entries = kit::FileManager::contentsOfDirectory(folder);
    if (!entries) return;
    for (const auto& path : entries.value()) {
        if (!path.filename().string().starts_with(cacheFilePrefix)) continue;
        // Go on past a file that cannot be removed: the others are still worth removing.
        (void)kit::FileManager::removeItem(path);
    }
    // Only when empty: a download that lands meanwhile is removed by the next clean-up.
    ::rmdir(folder.c_str());
}

bool KRVUtilities::makeCacheFolder(const std::filesystem::path& folder) {
    removeCacheFolderAtExit();
    if (exiting) return false;
    if (!kit::FileManager::isDirectory(folder) && !kit::FileManager::createDirectory(folder, 0700).ok())
        return false;
    const std::string& path = folder.native();
    if (path.size() < sizeof exitCacheFolder) {
        std::lock_guard lock(exitCacheFolderMutex());
        exitCacheFolderMaker = 0;
        path.copy(exitCacheFolder, path.size());
        exitCacheFolder[path.size()] = '\0';
        exitCacheFolderMaker.store(::getpid(), std::memory_order_release);
    }
    return true;
}

void KRVUtilities::removeCacheFolderAtExit() {
    static std::once_flag registered;
    std::call_once(registered, [] { std::atexit(removeOwnCacheFolder); });
}

std::optional<std::string> KRVUtilities::cachedImagePath(std::string_view named) {
    // Asked anew each time: downloads fill the folder during a checkout and its end empties it.
    auto file = cacheFile(named);
    std::error_code ec;
    const auto status = std::filesystem::status(file, ec);
    if (!std::filesystem::exists(status) || std::filesystem::is_directory(status)) return std::nullopt;
    return file.string();
}

std::optional<kit::Image> KRVUtilities::existingImage(std::string_view named,
                                                      kit::RenderingMode renderingMode, ImageScan* scan) {
    std::string name = kit::trimmed(named);
    std::erase(name, ' ');
    auto path = scan ? scan->imagePath(name, "jpg") : imagePath(name, "jpg");
    if (!path) return std::nullopt;
    auto found = kit::Image::fromFile(*path);
    if (!found.ok()) return std::nullopt;
    return found->withRenderingMode(renderingMode);
}

kit::Image KRVUtilities::image(const std::optional<std::string>& named,
                               const std::optional<std::string>& fallbackNamed,
                               kit::RenderingMode renderingMode, ImageScan* scan) {
    for (const auto* candidate : {&named, &fallbackNamed})
        if (*candidate)
            if (auto found = existingImage(**candidate, renderingMode, scan)) return *std::move(found);
    return kit::Image();
}

kit::Image KRVUtilities::tintedImage(std::string_view named, const kit::Color& tint) {
    auto found = existingImage(named);
    return found ? found->withTintColor(tint) : kit::Image();
}

bool KRVUtilities::equalsIgnoringCase(std::string_view a, std::string_view b) {
    return kit::caseInsensitiveEquals(kit::trimmed(a), kit::trimmed(b));
}

std::string KRVUtilities::imageStoreOrigin() {
    std::lock_guard lock(settingsMutex());
    return imageSettings().storeOrigin;
}

std::string KRVUtilities::appIconSearchHost() {
    std::lock_guard lock(settingsMutex());
    return imageSettings().searchHost;
}

void KRVUtilities::setImageCAFile(std::string path) {
    std::lock_guard lock(settingsMutex());
    imageSettings().caFile = std::move(path);
}

void setImageStoreOrigin(std::string origin) {
    std::lock_guard lock(settingsMutex());
    imageSettings().storeOrigin = std::move(origin);
}

void setAppIconSearchHost(std::string host) {
    std::lock_guard lock(settingsMutex());
    imageSettings().searchHost = std::move(host);
}

void KRVUtilities::setImageSession(std::shared_ptr<kit::URLSession> session) {
    std::lock_guard lock(settingsMutex());
    chosenSession() = std::move(session);
}

kit::URLSessionConfiguration KRVUtilities::imageSessionConfiguration() {
    kit::URLSessionConfiguration configuration;
    configuration.maximumResponseBytes = maximumImageBytes;
    // A logo or icon behind a redirect loads as in the platform's shared session, each hop held to
    // the rule of the first address.
    configuration.followsRedirects = true;
    configuration.allowsRedirect = [](const std::string& url) { return isAllowedImageAddress(url); };
    return configuration;
}

std::shared_ptr<kit::URLSession> KRVUtilities::imageSession() {
    std::lock_guard lock(settingsMutex());
    if (chosenSession()) return chosenSession();
    auto& settings = imageSettings();
    if (!settings.standard || settings.standardCAFile != settings.caFile) {
        auto configuration = imageSessionConfiguration();
        configuration.caFile = settings.caFile;
        settings.standard = kit::URLSession::make(configuration);
        settings.standardCAFile = settings.caFile;
    }
    return settings.standard;
}

void downloadImage(std::string_view from, const std::filesystem::path& to,
                   std::function<void(std::optional<std::string> error)> completion) {
    auto session = KRVUtilities::imageSession();
    if (!KRVUtilities::isAllowedImageAddress(from)) {
        onSessionQueue(session, [completion = std::move(completion), url = std::string(from)] {
            completion("images are loaded over https only: " + url);
        });
        return;
    }
    auto task = session->downloadTask(
        kit::URLRequest(std::string(from)),
        [to, completion = std::move(completion)](std::optional<std::filesystem::path> location,
                                                 std::optional<kit::HTTPURLResponse> response,
                                                 std::optional<kit::URLError> error) {
            if (!location) {
                completion(error ? error->message : std::string("no file downloaded"));
                return;
            }
            // An error page is not a picture; keeping it would stand in for the image until the
            // checkout ends.
            if (response && (response->statusCode() < 200 || response->statusCode() > 299)) {
                completion("the image server answered " + std::to_string(response->statusCode()));
                return;
            }
            // The cache folder comes with the first download, and again after a clean-up; inside
            // the user's private folder no one else can have put anything under its name.
            (void)KRVUtilities::makeCacheFolder(to.parent_path());
            if (kit::FileManager::fileExists(to)) {
                if (auto removed = kit::FileManager::removeItem(to); !removed.ok()) {
                    completion(removed.error().message);
                    return;
                }
            }
            auto copied = kit::FileManager::copyItem(*location, to);
            completion(copied.ok() ? std::nullopt : std::optional<std::string>(copied.error().message));
        });
    task->resume();
}

void loadImage(const std::shared_ptr<kit::ImageView>& imageView, std::string_view url,
               std::optional<kit::Image> placeholder) {
    if (!looksLikeURL(url)) return;
    std::weak_ptr<kit::ImageView> view = imageView;
    auto file = KRVUtilities::cacheFile(url);
    // The cache is read, like every download, on the image session's queue.
    onSessionQueue(KRVUtilities::imageSession(), [view, file, url = std::string(url),
                                                  placeholder = std::move(placeholder)] {
        if (auto cached = kit::FileManager::readBytes(file); cached.ok()) {
            auto image = kit::Image::fromData(std::span<const unsigned char>(cached->data(), cached->size()));
            if (image.ok())
                showOnMain(view, *image);
            else
                showPlaceholderIfAny(view, placeholder);
            return;
        }
        downloadImage(url, file, [view, file, placeholder](const std::optional<std::string>& error) {
            std::optional<kit::Image> image;
            if (!error) image = decodeFile(file);
            if (image)
                showOnMain(view, std::move(image));
            else
                showPlaceholderIfAny(view, placeholder);
        });
    });
}

void loadAppIcon(const std::shared_ptr<kit::ImageView>& imageView, std::string_view named,
                 std::optional<kit::Image> placeholder) {
    std::weak_ptr<kit::ImageView> view = imageView;
    const std::string host = KRVUtilities::appIconSearchHost();
    auto term = kit::percentEncoded(
        named,
        kit::PercentEncodingSet::of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"));
    if (host.empty() || !term) {
        showOnMain(view, placeholder);
        return;
    }
    std::string url = "https://" + host + "/search?term=" + *term + "&entity=software&country=IN";
    if (!looksLikeURL(url)) {
        showOnMain(view, placeholder);
        return;
    }
    auto session = KRVUtilities::imageSession();
    auto task = session->dataTask(kit::URLRequest(url), [view, name = std::string(named),
                                                         placeholder = std::move(placeholder)](
                                                            std::optional<std::vector<std::uint8_t>> data,
                                                            const std::optional<kit::HTTPURLResponse>&,
                                                            const std::optional<kit::URLError>& error) {
        auto artwork = (data && !error) ? artworkAddress(*data) : std::nullopt;
        if (!artwork) {
            showOnMain(view, placeholder);
            return;
        }
        auto file = KRVUtilities::cacheFile(name);
        if (auto cached = decodeFile(file)) {
            showOnMain(view, std::move(cached));
            return;
        }
        downloadImage(*artwork, file, [view, file, placeholder](const std::optional<std::string>& failure) {
            std::optional<kit::Image> image;
            if (!failure) image = decodeFile(file);
            showOnMain(view, image ? image : placeholder);
        });
    });
    task->resume();
}

}  // namespace korvanta
