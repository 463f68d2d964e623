// Reachability: whether the machine has a network over which a request could go out now.
#pragma once

#include <optional>
#include <string_view>

namespace korvanta::kit {

// The answer comes from the machine's interfaces at the moment of the call (getifaddrs), as the
// "reachable to 0.0.0.0" question asks: is there any network at all, not is this server answering.
//
// - With no address, or an address whose host is not loopback: reachable when some interface other
//   than loopback is up and running and holds an IPv4 address or an IPv6 address that is not
//   link-local (a link-local address alone reaches no gateway).
// - An address whose host is loopback ("localhost", 127.0.0.0/8, [::1]) never leaves the machine:
//   reachable when the loopback interface is up. So the local gateway is reachable on a machine
//   without any network, as in a sealed test container. Callers pass the request's address.
//
// Callable from any thread.
class Reachability {
  public:
    static bool isReachable(std::string_view url = {});
    // Replaces the answer for every caller until reset with std::nullopt (tests switch the network
    // off with false).
    static void setOverride(std::optional<bool> reachable);
};

}  // namespace korvanta::kit
