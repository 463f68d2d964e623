// Fuzz target: the address rules of gateway requests and picture loads against libcurl's own URL
// parser. An address either rule lets through is http or https to libcurl too, and when it is plain
// http, libcurl's host is this machine. The picture rule is the stricter of the two.
#include <arpa/inet.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "kit/Curl.h"
#include "korvanta/Network/ServiceRequest.h"
#include "korvanta/Toolkit/KRVUtilities.h"

namespace {

std::string lowered(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::optional<std::string> part(CURLU* url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, 0) != CURLUE_OK || !text) return std::nullopt;
    std::string result(text);
    curl_free(text);
    return result;
}

bool isLoopback(const std::string& host) {
    if (host == "localhost" || host == "[::1]") return true;
    in_addr address{};
    return inet_pton(AF_INET, host.c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

// What libcurl makes of an address the rules let through.
void checkWithLibcurl(const std::string& address) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    // The flags libcurl itself parses a transfer's address with.
    if (curl_url_set(url.get(), CURLUPART_URL, address.c_str(),
                     CURLU_GUESS_SCHEME | CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return;  // libcurl refuses it: no transfer can start
    auto scheme = part(url.get(), CURLUPART_SCHEME);
    if (!scheme || (*scheme != "http" && *scheme != "https")) __builtin_trap();
    if (*scheme == "http") {
        auto host = part(url.get(), CURLUPART_HOST);
        if (!host || !isLoopback(lowered(*host))) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string address(reinterpret_cast<const char*>(data), size);
    const bool gateway = korvanta::isGatewayURLAllowed(address);
    const bool picture = korvanta::KRVUtilities::isAllowedImageAddress(address);
    if (picture && !gateway) __builtin_trap();
    // libcurl reads the address up to its first NUL, as a transfer would.
    if (gateway) checkWithLibcurl(address);
    return 0;
}
