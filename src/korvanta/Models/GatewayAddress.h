// GatewayAddress: the one rule for addresses the framework loads from: https, or plain http to this
// machine only (the local gateway of the tests). Gateway requests and remote images share it.
#pragma once

#include <string_view>

namespace korvanta {

// True for an https address with a host, or an http one whose host is loopback ("localhost",
// 127.0.0.0/8, "[::1]") and that carries no user information.
bool isGatewayURLAllowed(std::string_view url);

}  // namespace korvanta
