// Reachability: a look at the machine's interfaces, with a process-wide override for tests.
#include "kit/Reachability.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <memory>
#include <string>

#include "kit/Curl.h"

namespace korvanta::kit {
namespace {

// 0: no override, 1: unreachable, 2: reachable.
std::atomic<int> overrideState{0};

std::string hostOf(std::string_view url) {
    prepareCurl();
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), &curl_url_cleanup);
    if (!handle) return {};
    std::string text(url);
    if (curl_url_set(handle.get(), CURLUPART_URL, text.c_str(), 0) != CURLUE_OK) return {};
    char* host = nullptr;
    if (curl_url_get(handle.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || !host) return {};
    std::string result(host);
    curl_free(host);
    return result;
}

bool isLoopbackHost(std::string host) {
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    for (auto& c : host)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    if (host == "localhost" || host == "localhost.") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
    return false;
}

bool isWanted(unsigned flags, bool loopback) {
    return (flags & IFF_UP) && (flags & IFF_RUNNING) && bool(flags & IFF_LOOPBACK) == loopback;
}

// The interfaces that hold an IPv4 address, asked of the kernel directly: a few cheap calls, where
// getifaddrs dumps every link and address over netlink (tens of microseconds, on every request). An
// interface found here is one getifaddrs would report too, so only a miss needs the full look.
// Asks through `fd`; false when the socket cannot be asked at all.
bool askInterfaces(int fd, bool loopback, bool& found) {
    ifreq requests[64];
    ifconf list{};
    list.ifc_len = sizeof requests;
    list.ifc_req = requests;
    if (ioctl(fd, SIOCGIFCONF, &list) != 0) return false;
    const size_t count = size_t(list.ifc_len) / sizeof(ifreq);
    found = false;
    for (size_t i = 0; i < count && !found; ++i) {
        ifreq request = requests[i];
        if (ioctl(fd, SIOCGIFFLAGS, &request) != 0) continue;
        found = isWanted(static_cast<unsigned short>(request.ifr_flags), loopback);
    }
    return true;
}

// The socket the questions go through, made once: making and closing one for every request cost
// more than the questions. They only read the kernel's interface list, so should the descriptor
// have been closed under us and its number reused, the worst is a refused question.
int querySocket() {
    static std::atomic<int> shared{-1};
    if (int fd = shared.load(); fd >= 0) return fd;
    const int made = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (made < 0) return -1;
    int expected = -1;
    if (shared.compare_exchange_strong(expected, made)) return made;
    close(made);
    return expected;
}

bool hasIPv4Interface(bool loopback) {
    bool found = false;
    if (const int fd = querySocket(); fd >= 0 && askInterfaces(fd, loopback, found)) return found;
    // The kept socket refused: one of this call's own.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (!askInterfaces(fd, loopback, found)) found = false;
    close(fd);
    return found;
}

bool hasInterface(bool loopback) {
    if (hasIPv4Interface(loopback)) return true;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        if (!isWanted(i->ifa_flags, loopback)) continue;
        const int family = i->ifa_addr->sa_family;
        if (family == AF_INET) return true;
        if (family == AF_INET6) {
            const auto* addr = reinterpret_cast<const sockaddr_in6*>(i->ifa_addr);
            if (loopback || !IN6_IS_ADDR_LINKLOCAL(&addr->sin6_addr)) return true;
        }
    }
    return false;
}

}  // namespace

bool Reachability::isReachable(std::string_view url) {
    if (int state = overrideState.load(); state != 0) return state == 2;
    if (!url.empty() && isLoopbackHost(hostOf(url))) return hasInterface(true);
    return hasInterface(false);
}

void Reachability::setOverride(std::optional<bool> reachable) {
    overrideState.store(!reachable ? 0 : (*reachable ? 2 : 1));
}

}  // namespace korvanta::kit
