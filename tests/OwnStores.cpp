// OwnStores: every test process keeps the standard user defaults and keychain, and its temporary
// files, in a folder of its own, so that no suite reads the language or the records another one left
// behind, whatever order and however many at once ctest runs them in, and the running user's own
// store is never touched.
//
// The folder is made before any test runs (during static initialisation) and named through
// XDG_CONFIG_HOME and TMPDIR, which the standard stores and the temporary folder read on every
// look-up: a test that puts back the default path (`setStandardPath(std::nullopt)`) comes back here,
// not to the user's folder, and a program a test starts (the local gateway, the demo) inherits it.
// It is removed at exit, after the stores' last writes.
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

// Stops the program before any test runs, saying where it could not make its folder and why.
[[noreturn]] void cannotMake(const std::string& where) {
    std::fprintf(stderr, "korvanta_tests: cannot make the process's own store folder in %s\n", where.c_str());
    std::exit(EXIT_FAILURE);
}

// Where the kit keeps temporary files: $TMPDIR when it names a folder, else the system's. The system's
// comes second, for a TMPDIR this user cannot write in. Absolute whatever TMPDIR holds: the stores take
// a relative XDG_CONFIG_HOME for none and would go back to the user's own.
std::vector<std::filesystem::path> temporaryFolders() {
    std::vector<std::filesystem::path> folders;
    std::error_code error;
    if (const char* env = std::getenv("TMPDIR"); env && *env && std::filesystem::is_directory(env, error)) {
        if (auto given = std::filesystem::absolute(env, error); !error && given != "/tmp")
            folders.push_back(given);
    }
    folders.emplace_back("/tmp");
    return folders;
}

struct OwnStores {
    std::filesystem::path folder;
    pid_t owner = 0;

    OwnStores() {
        std::string failures;
        for (const auto& base : temporaryFolders()) {
            std::string pattern = (base / "korvanta-tests-stores-XXXXXX").string();
            if (mkdtemp(pattern.data()) != nullptr) {
                folder = pattern;
                break;
            }
            const int code = errno;
            failures +=
                (failures.empty() ? "" : " nor in ") + base.string() + " (" + std::strerror(code) + ")";
        }
        if (folder.empty()) cannotMake(failures);
        owner = ::getpid();
        // The platform's temporary folder (the image cache, downloads) and the tests' scratch
        // folders go in here too, so nothing of a run is left in the user's.
        const std::filesystem::path config = folder / "config", temporary = folder / "tmp";
        std::error_code error;
        if (!std::filesystem::create_directory(config, error) ||
            !std::filesystem::create_directory(temporary, error))
            cannotMake(folder.string() + " (" + error.message() + ")");
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("TMPDIR", temporary.c_str(), 1);
        // Registered before any store exists: handlers run in reverse order, so this one runs after
        // the stores' own exit writes (their queue drains at exit, and their holders are made later).
        std::atexit([] { instance().remove(); });
    }

    void remove() const {
        // A forked child that exits runs this too; the folder is its parent's.
        if (::getpid() != owner) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    static OwnStores& instance();
};

OwnStores& OwnStores::instance() {
    static OwnStores* made = new OwnStores();  // never destroyed: the exit handler reads it
    return *made;
}

// Made while the program starts, before main and so before any test.
[[maybe_unused]] const OwnStores& ownStores = OwnStores::instance();

}  // namespace
