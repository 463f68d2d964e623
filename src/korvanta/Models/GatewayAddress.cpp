// GatewayAddress: the address rule.
#include "korvanta/Models/GatewayAddress.h"

#include <arpa/inet.h>

#include <string>

#include "kit/Strings.h"

namespace korvanta {

namespace {

// Judges an address by its text alone, with no name lookup: isGatewayURLAllowed cuts out scheme
// and authority, accepts https at once and leaves the host of plain http to isLoopbackHost.
bool isLoopbackHost(std::string_view host) {
    std::string lowered = kit::lowercased(host);
    if (lowered == "localhost" || lowered == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, lowered.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

}  // namespace

bool isGatewayURLAllowed(std::string_view url) {
    size_t schemeEnd = url.find("://");
    if (schemeEnd == std::string_view::npos) return false;
    std::string scheme = kit::lowercased(url.substr(0, schemeEnd));
    std::string_view rest = url.substr(schemeEnd + 3);
    std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty()) return false;
    if (scheme == "https") return true;
    // User information would let "http://127.0.0.1@host" pass for loopback.
    if (scheme != "http" || authority.find('@') != std::string_view::npos) return false;
    std::string_view host = authority;
    // front() needs the empty-authority return above. A bracketed IPv6 host contains colons
    // itself, so it cannot be cut at the first one.
    if (host.front() == '[') {
        size_t close = host.find(']');
        if (close == std::string_view::npos) return false;
        host = host.substr(0, close + 1);
    } else {
        host = host.substr(0, host.find(':'));
    }
    return isLoopbackHost(host);
}

}  // namespace korvanta
