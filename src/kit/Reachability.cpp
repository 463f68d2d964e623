// Reachability: a look at the machine's interfaces, with a process-wide override for tests.
#include "kit/Reachability.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>
#include <memory>
#include <string>

namespace korvanta::kit {
namespace {

// 0: no override, 1: unreachable, 2: reachable.
std::atomic<int> overrideState{0};

std::string hostOf(std::string_view url) {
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

bool hasInterface(bool loopback) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return false;
    std::unique_ptr<ifaddrs, decltype(&freeifaddrs)> owner(list, &freeifaddrs);
    for (ifaddrs* i = list; i; i = i->ifa_next) {
        if (!i->ifa_addr) continue;
        const unsigned flags = i->ifa_flags;
        if (!(flags & IFF_UP) || !(flags & IFF_RUNNING)) continue;
        if (bool(flags & IFF_LOOPBACK) != loopback) continue;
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
