// Bundle: a folder of resources. The main bundle is the framework's resources folder (string
// tables, images, fonts, Info.json); a language's "<code>.lproj" folder inside it is a bundle too.
//
// Bundles are shared: atPath() gives the same object for the same folder, so parsed string tables
// and the info file are read once per process. The bundle's files ship with the framework and stay
// as they are while it runs, so main()'s folder (for the same environment and setting) and each
// bundle's resource lookups, found or not, are resolved once per process. All calls may be made
// from any thread.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "kit/Result.h"
#include "kit/StringsFile.h"

namespace korvanta::kit {

class Bundle {
  public:
    using Path = std::filesystem::path;

    // The framework bundle. Its folder is, in order: $KORVANTA_RESOURCES when set; the folder given
    // to setMainResourcesPath(); else the first that exists of: share/korvanta-checkout/resources
    // of the prefix the library is installed in, found from the library's own folder (or from the
    // folder of the program that links the static library); the build tree's bundle, for programs
    // built in that tree (a host's too, when it adds the project with add_subdirectory); the install prefix
    // the library was configured for; "resources" beside the executable. Never null: when the folder is
    // missing, every lookup finds nothing and the places looked at are reported once on standard error.
    static std::shared_ptr<Bundle> main();
    static void setMainResourcesPath(std::optional<Path> folder);
    // The folder main() would use now.
    static Path mainResourcesPath();

    // The bundle of a folder; null when the path is not a folder (a folder once found keeps its
    // bundle).
    static std::shared_ptr<Bundle> atPath(const Path& folder);

    const Path& bundlePath() const { return path_; }

    // "<name>.<type>" (or just name when type is empty) in the bundle's folder, when it exists.
    // Names that would leave the folder ("..", anything with "/") find nothing. The answer, found or
    // not, is kept for the process.
    std::optional<Path> pathForResource(std::string_view name, std::string_view type) const;

    // The text for key in "<table>.strings"; when the table or the key is missing, value when it is
    // not empty, else the key itself. A table that fails to parse counts as missing.
    std::string localizedString(std::string_view key, std::string_view value = {},
                                std::string_view table = "Localizable") const;
    // The parsed table: an error when the file is missing or broken. Cached after the first read.
    Result<std::shared_ptr<const StringsTable>> stringsTable(std::string_view table) const;

    // A text value of the bundle's "Info.json" (a JSON object), such as "CFBundleShortVersionString".
    // Absent when the file, the key or a text value is missing.
    std::optional<std::string> infoValue(std::string_view key) const;

  private:
    struct Key {
        explicit Key() = default;
    };

  public:
    Bundle(Key, Path folder);  // made by atPath() and main() only

  private:
    Path path_;
    mutable std::mutex mutex_;
    mutable std::map<std::string, Result<std::shared_ptr<const StringsTable>>, std::less<>> tables_;
    mutable std::optional<std::map<std::string, std::string, std::less<>>> info_;
    mutable std::mutex lookupMutex_;  // apart from mutex_, which is held while tables are looked up
    mutable std::map<std::string, std::optional<Path>, std::less<>> lookups_;  // by "<name>.<type>"
};

}  // namespace korvanta::kit
