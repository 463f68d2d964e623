// Bundle: resource lookup in a folder, string tables and the info file, cached per folder.
#include "kit/Bundle.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "kit/FileManager.h"
#include "kit/NoDestructor.h"

namespace korvanta::kit {

namespace fs = std::filesystem;

namespace {

std::mutex& registryMutex() {
    static NoDestructor<std::mutex> m;
    return *m;
}
std::map<fs::path, std::shared_ptr<Bundle>>& registry() {
    static NoDestructor<std::map<fs::path, std::shared_ptr<Bundle>>> bundles;
    return *bundles;
}
std::optional<fs::path>& mainSetting() {
    static NoDestructor<std::optional<fs::path>> folder;
    return *folder;
}
// The main bundle as last resolved, with the environment value and setting it was resolved for.
struct ResolvedMain {
    std::optional<std::string> environment;
    std::optional<fs::path> setting;
    std::shared_ptr<Bundle> bundle;
};
ResolvedMain& resolvedMain() {
    static NoDestructor<ResolvedMain> resolved;
    return *resolved;
}
// atPath()'s answers for folders found, by the path as given.
std::map<fs::path, std::shared_ptr<Bundle>>& foundFolders() {
    static NoDestructor<std::map<fs::path, std::shared_ptr<Bundle>>> found;
    return *found;
}

std::optional<std::string> resourcesEnvironment() {
    const char* env = std::getenv("KORVANTA_RESOURCES");
    return env && *env ? std::optional<std::string>(env) : std::nullopt;
}

fs::path executableFolder() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

// The folder of the file this code was loaded from: the shared library, or the program that links the
// static one; `library` says which.
fs::path loadedFromFolder(bool& library) {
    library = false;
    Dl_info info{};
    // A shared library's name is absolute; the program's is its argv[0], which may be relative to
    // another folder or found on PATH, so the program is taken from /proc instead.
    if (dladdr(reinterpret_cast<const void*>(&loadedFromFolder), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/') {
        std::error_code ec;
        fs::path file = fs::canonical(info.dli_fname, ec);
        if (!ec) {
            library = file != fs::canonical("/proc/self/exe", ec);
            return file.parent_path();
        }
    }
    return executableFolder();
}

#ifdef KORVANTA_DEFAULT_RESOURCES
bool isInside(const fs::path& path, const fs::path& folder) {
    auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}
#endif

// Where the bundle may be when nothing names it, in order, each with what it is.
std::vector<std::pair<fs::path, std::string>> bundleCandidates() {
    std::vector<std::pair<fs::path, std::string>> candidates;
    bool library = false;
    const fs::path from = loadedFromFolder(library);
#ifdef KORVANTA_LIBRARY_TO_RESOURCES
    candidates.emplace_back((from / KORVANTA_LIBRARY_TO_RESOURCES).lexically_normal(),
                            library ? "from the library's folder" : "from the program's folder");
#endif
    // A program that links the static library, installed in bin/ beside lib/.
    candidates.emplace_back((from / "../share/korvanta-checkout/resources").lexically_normal(),
                            "beside the program");
#ifdef KORVANTA_DEFAULT_RESOURCES
    // The programs of the build tree (tests, the demo) use its own bundle.
    std::error_code ec;
    if (isInside(from, fs::weakly_canonical(KORVANTA_BUILD_TREE, ec)))
        candidates.emplace_back(KORVANTA_DEFAULT_RESOURCES, "the build tree's bundle");
#endif
#ifdef KORVANTA_INSTALLED_RESOURCES
    candidates.emplace_back(KORVANTA_INSTALLED_RESOURCES, "the install prefix");
#endif
    candidates.emplace_back(executableFolder() / "resources", "beside the program");
    // Once is enough for each place.
    std::vector<std::pair<fs::path, std::string>> unique;
    for (auto& candidate : candidates) {
        if (std::none_of(unique.begin(), unique.end(),
                         [&](const auto& seen) { return seen.first == candidate.first; }))
            unique.push_back(std::move(candidate));
    }
    return unique;
}

// A checkout without its bundle shows text keys ("PAY_NOW") and no pictures: said once, on standard
// error, with every place looked at and the ways to name the right one.
void reportMissingBundle(const std::vector<std::pair<fs::path, std::string>>& looked) {
    static std::atomic<bool> reported{false};
    if (reported.exchange(true)) return;
    std::string text =
        "Korvanta Checkout: the framework's resources (texts, fonts, pictures) were not found; looked in:\n";
    for (const auto& [path, what] : looked) text += "  " + path.string() + " (" + what + ")\n";
    text +=
        "Screens will show text keys such as PAY_NOW in place of their texts. Install the resources "
        "there, set KORVANTA_RESOURCES to their folder, or call korvanta::setResourcesFolder().\n";
    std::fputs(text.c_str(), stderr);
}

bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

Bundle::Bundle(Key, Path folder) : path_(std::move(folder)) {}

namespace {

using Places = std::vector<std::pair<fs::path, std::string>>;

// The folder main() uses, and where it looked to choose it (all of it only when asked for: main() is
// asked for at every lookup of a text or picture).
fs::path findMainResources(Places* looked = nullptr) {
    if (const char* env = std::getenv("KORVANTA_RESOURCES"); env && *env) {
        if (looked) *looked = {{fs::path(env), "$KORVANTA_RESOURCES"}};
        return fs::path(env);
    }
    {
        std::lock_guard lock(registryMutex());
        if (mainSetting()) {
            if (looked) *looked = {{*mainSetting(), "the folder the host set"}};
            return *mainSetting();
        }
    }
    static const NoDestructor<Places> candidates(bundleCandidates());
    if (looked) *looked = *candidates;
    for (const auto& candidate : *candidates) {
        if (FileManager::isDirectory(candidate.first)) return candidate.first;
    }
    return candidates->front().first;
}

}  // namespace

fs::path Bundle::mainResourcesPath() { return findMainResources(); }

void Bundle::setMainResourcesPath(std::optional<Path> folder) {
    std::lock_guard lock(registryMutex());
    mainSetting() = std::move(folder);
}

std::shared_ptr<Bundle> Bundle::main() {
    auto environment = resourcesEnvironment();
    std::optional<fs::path> setting;
    {
        std::lock_guard lock(registryMutex());
        const ResolvedMain& resolved = resolvedMain();
        setting = mainSetting();
        if (resolved.bundle && resolved.environment == environment && resolved.setting == setting)
            return resolved.bundle;
    }
    fs::path folder = findMainResources();
    auto bundle = atPath(folder);
    if (!bundle) {
        // Looked for again next time; the report says where, once.
        Places looked;
        findMainResources(&looked);
        reportMissingBundle(looked);
        return std::make_shared<Bundle>(Key(), folder);
    }
    std::lock_guard lock(registryMutex());
    resolvedMain() = ResolvedMain{std::move(environment), std::move(setting), bundle};
    return bundle;
}

std::shared_ptr<Bundle> Bundle::atPath(const Path& folder) {
    {
        std::lock_guard lock(registryMutex());
        if (auto found = foundFolders().find(folder); found != foundFolders().end()) return found->second;
    }
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) return nullptr;
    fs::path key = fs::weakly_canonical(folder, ec);
    if (ec) key = fs::absolute(folder, ec);
    std::lock_guard lock(registryMutex());
    auto& bundle = registry()[key];
    if (!bundle) bundle = std::make_shared<Bundle>(Key(), key);
    foundFolders()[folder] = bundle;
    return bundle;
}

std::optional<fs::path> Bundle::pathForResource(std::string_view name, std::string_view type) const {
    if (!isPlainName(name) || (!type.empty() && type.find('/') != std::string_view::npos))
        return std::nullopt;
    std::string file(name);
    if (!type.empty()) file.append(".").append(type);
    {
        std::lock_guard lock(lookupMutex_);
        if (auto found = lookups_.find(file); found != lookups_.end()) return found->second;
    }
    fs::path candidate = path_ / file;
    std::optional<fs::path> answer;
    if (FileManager::fileExists(candidate)) answer = std::move(candidate);
    std::lock_guard lock(lookupMutex_);
    lookups_.emplace(std::move(file), answer);
    return answer;
}

Result<std::shared_ptr<const StringsTable>> Bundle::stringsTable(std::string_view table) const {
    std::lock_guard lock(mutex_);
    if (auto found = tables_.find(table); found != tables_.end()) return found->second;

    Result<std::shared_ptr<const StringsTable>> result = Error("no table");
    auto file = pathForResource(table, "strings");
    if (!file) {
        result = Error("no table \"" + std::string(table) + "\" in " + path_.string());
    } else if (auto bytes = FileManager::readBytes(*file); !bytes.ok()) {
        result = bytes.error();
    } else {
        auto parsed =
            parseStringsFile(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
        if (parsed.ok()) {
            result = std::shared_ptr<const StringsTable>(std::make_shared<StringsTable>(std::move(*parsed)));
        } else {
            // A broken table in the bundle is a packaging fault worth seeing once.
            result = Error(file->string() + ": " + parsed.error().message);
            std::fprintf(stderr, "kit::Bundle: %s\n", result.error().message.c_str());
        }
    }
    tables_.emplace(std::string(table), result);
    return result;
}

std::string Bundle::localizedString(std::string_view key, std::string_view value,
                                    std::string_view table) const {
    auto strings = stringsTable(table);
    if (strings.ok()) {
        if (auto found = (*strings)->find(key); found != (*strings)->end()) return found->second;
    }
    return std::string(value.empty() ? key : value);
}

std::optional<std::string> Bundle::infoValue(std::string_view key) const {
    std::lock_guard lock(mutex_);
    if (!info_) {
        info_.emplace();
        if (auto file = pathForResource("Info", "json")) {
            if (auto bytes = FileManager::readBytes(*file); bytes.ok()) {
                auto json = nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false);
                if (json.is_object()) {
                    for (const auto& [name, item] : json.items()) {
                        if (item.is_string()) info_->emplace(name, item.get<std::string>());
                    }
                }
            }
        }
    }
    if (auto found = info_->find(key); found != info_->end()) return found->second;
    return std::nullopt;
}

}  // namespace korvanta::kit
