// KorvantaTestGateway: the gateway program run as a child process, read line by line until it serves.
#include "korvanta/Driver/KorvantaTestGateway.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>
#include <vector>

#include "korvanta/Public/KorvantaEnvironment.h"

namespace korvanta {

namespace {

using Clock = std::chrono::steady_clock;

// Waits at most `limit` for the child to end; true when it has (and is reaped).
bool reapWithin(int pid, std::chrono::milliseconds limit) {
    const int pidfd = int(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        int ready = 0;
        do ready = poll(&ended, 1, int(limit.count()));
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0) return false;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

// Asks the gateway to stop, and makes it after 10 s.
void stop(int pid) {
    kill(pid, SIGTERM);
    if (reapWithin(pid, std::chrono::seconds(10))) return;
    kill(pid, SIGKILL);
    reapWithin(pid, std::chrono::seconds(10));
}

namespace fs = std::filesystem;

// The folder of the file this code was loaded from: the shared driver library, or the program that
// links the static one. A shared library's name is absolute; a program's is its argv[0], so the
// program is taken from /proc instead (as the framework finds its resources).
fs::path loadedFromFolder() {
    std::error_code ec;
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&loadedFromFolder), &info) != 0 && info.dli_fname &&
        info.dli_fname[0] == '/') {
        fs::path file = fs::canonical(info.dli_fname, ec);
        if (!ec) return file.parent_path();
    }
    const fs::path program = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : program.parent_path();
}

bool isInside(const fs::path& path, const fs::path& folder) {
    auto [end, rest] = std::mismatch(folder.begin(), folder.end(), path.begin(), path.end());
    return end == folder.end();
}

// The gateway program and its scenario documents, in the first of these places that has the
// program: the prefix the library is installed in, found from its own folder (so a moved shared
// library, or a program in the prefix's bin/, finds its own); this build tree's, for its programs
// (a project that adds this one with add_subdirectory); the prefix configured.
struct Installed {
    fs::path program;
    fs::path scenarios;
};
Installed installed() {
    const fs::path from = loadedFromFolder();
    std::vector<Installed> places;
    if (!from.empty()) {
        places.push_back({(from / KORVANTA_LIBRARY_TO_GATEWAY).lexically_normal(),
                          (from / KORVANTA_LIBRARY_TO_SCENARIOS).lexically_normal()});
        std::error_code ec;
        if (isInside(from, fs::weakly_canonical(KORVANTA_BUILD_TREE, ec)))
            places.push_back({KORVANTA_BUILD_GATEWAY, KORVANTA_BUILD_SCENARIOS});
    }
    places.push_back({KORVANTA_INSTALLED_GATEWAY, KORVANTA_INSTALLED_SCENARIOS});
    for (auto& place : places) {
        std::error_code ec;
        if (fs::is_regular_file(place.program, ec)) return std::move(place);
    }
    return places.back();
}

// The scenario documents installed with a gateway program named by the caller: in its prefix, where
// they lie from the configured program (as the program finds its fixtures from itself). Empty when
// that prefix has none, or no program was named.
fs::path scenariosBeside(const std::string& program) {
    if (program.empty()) return {};
    std::error_code ec;
    const fs::path file = fs::weakly_canonical(program, ec);
    if (ec) return {};
    const fs::path fromProgram = fs::path(KORVANTA_INSTALLED_SCENARIOS)
                                     .lexically_relative(fs::path(KORVANTA_INSTALLED_GATEWAY).parent_path());
    fs::path folder = (file.parent_path() / fromProgram).lexically_normal();
    return fs::is_directory(folder, ec) ? folder : fs::path();
}

// A scenario as given: a document's file (one that exists from the working directory, or a path
// ending in ".json"), else the name of one installed in `beside`, or of an installed one when that
// is empty. Empty, with `error` set, when there is none.
std::string scenarioFile(const std::string& scenario, const fs::path& beside, std::string& error) {
    std::error_code ec;
    if (fs::is_regular_file(scenario, ec)) return fs::absolute(scenario, ec).string();
    const fs::path here = fs::current_path(ec);
    if (fs::path(scenario).extension() == ".json" || fs::path(scenario).is_absolute()) {
        error = "scenario " + scenario + ": no such file (looked up from " + here.string() + ")";
        return {};
    }
    std::string file = beside.empty() ? KorvantaTestGateway::installedScenario(scenario)
                                      : (beside / (scenario + ".json")).string();
    if (fs::is_regular_file(file, ec)) return file;
    error = "scenario " + scenario + ": neither a file (looked up from " + here.string() +
            ") nor an installed scenario (" + file + ")";
    return {};
}

}  // namespace

std::string KorvantaTestGateway::installedProgram() { return installed().program.string(); }

std::string KorvantaTestGateway::installedScenario(std::string_view name) {
    return (installed().scenarios / (std::string(name) + ".json")).string();
}

KorvantaTestGateway::KorvantaTestGateway(const std::vector<std::string>& scenarios, std::string program) {
    const fs::path beside = scenariosBeside(program);
    if (program.empty()) program = installedProgram();
    std::vector<std::string> words = {program};
    for (const auto& scenario : scenarios) {
        std::string file = scenarioFile(scenario, beside, error_);
        if (file.empty()) return;
        words.emplace_back("--scenario");
        words.push_back(std::move(file));
    }
    // Made before the fork: the child only calls what is safe between fork and exec.
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (auto& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);

    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error_ = std::string("cannot make a pipe: ") + std::strerror(errno);
        return;
    }
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid < 0) {
        error_ = std::string("cannot start ") + program + ": " + std::strerror(errno);
        close(ends[0]);
        close(ends[1]);
        return;
    }
    if (pid == 0) {
        // A test that dies leaves no gateway behind.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        dup2(ends[1], STDOUT_FILENO);
        execv(argv[0], argv.data());
        const char* why = std::strerror(errno);
        const char* what = "KorvantaTestGateway: cannot run the gateway program: ";
        (void)!write(STDERR_FILENO, what, std::strlen(what));
        (void)!write(STDERR_FILENO, why, std::strlen(why));
        (void)!write(STDERR_FILENO, "\n", 1);
        _exit(127);
    }
    close(ends[1]);
    output_ = ends[0];

    // "name value" lines, then "ready".
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    std::string text;
    bool ready = false;
    while (!ready) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd readable{output_, POLLIN, 0};
        if (left.count() <= 0 || poll(&readable, 1, int(left.count())) == 0) {
            error_ = program + " did not start serving within 30 s";
            break;
        }
        char buffer[4096];
        const ssize_t got = read(output_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            error_ = program + " ended before it served (its reason is on standard error)";
            break;
        }
        text.append(buffer, size_t(got));
        for (size_t end; !ready && (end = text.find('\n')) != std::string::npos; text.erase(0, end + 1)) {
            const std::string line = text.substr(0, end);
            if (line == "ready") ready = true;
            if (const auto space = line.find(' '); space != std::string::npos)
                values_[line.substr(0, space)] = line.substr(space + 1);
        }
    }
    if (ready) {
        pid_ = pid;
        return;
    }
    stop(pid);
    close(output_);
    output_ = -1;
    values_.clear();
}

KorvantaTestGateway::~KorvantaTestGateway() {
    if (pid_ > 0) stop(pid_);
    if (output_ >= 0) close(output_);
}

std::string KorvantaTestGateway::value(std::string_view name) const {
    const auto it = values_.find(name);
    return it == values_.end() ? std::string() : it->second;
}

std::string KorvantaTestGateway::appIconSearchHost() const {
    const std::string whole = origin();
    const std::string_view scheme = "https://";
    return whole.rfind(scheme, 0) == 0 ? whole.substr(scheme.size()) : whole;
}

void KorvantaTestGateway::useForCheckout() const {
    for (auto environment : {PaymentEnvironment::production, PaymentEnvironment::uat, PaymentEnvironment::qa})
        setEnvironmentOrigin(environment, origin());
    setGatewayCAFile(caFile());
    // Copied through the stream, which takes a read error for the end: its buffer's iterator would
    // throw it instead.
    std::ostringstream key;
    if (std::ifstream file(cardKeyFile()); file) key << file.rdbuf();
    setGatewayPublicKeyPEM(key.str());
    setImageStoreOrigin(imageStoreOrigin());
    setAppIconSearchHost(appIconSearchHost());
}

}  // namespace korvanta
