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

#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace {

struct OwnStores {
    std::filesystem::path folder;
    pid_t owner = 0;

    OwnStores() {
        std::error_code error;
        std::string pattern =
            (std::filesystem::temp_directory_path(error) / "korvanta-tests-stores-XXXXXX").string();
        if (error || mkdtemp(pattern.data()) == nullptr) {
            std::perror("korvanta_tests: cannot make the process's own store folder");
            std::abort();
        }
        folder = pattern;
        owner = ::getpid();
        // The platform's temporary folder (the image cache, downloads) and the tests' scratch
        // folders go in here too, so nothing of a run is left in the user's.
        const std::filesystem::path config = folder / "config", temporary = folder / "tmp";
        if (!std::filesystem::create_directory(config, error) ||
            !std::filesystem::create_directory(temporary, error)) {
            std::perror("korvanta_tests: cannot make the process's own store folder");
            std::abort();
        }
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
