// Environment: the three gateway environments, their origins and the base URLs of the checkout
// in progress.
//
// Threading: the origins and base URLs are written on the main queue before the first request of a
// checkout and may be read from any thread (the values are guarded by a lock).
#pragma once

#include <string>
#include <string_view>

#include "korvanta/Public/KorvantaEnvironment.h"  // IWYU pragma: export
#include "korvanta/State/ModuleState.h"           // the base URLs

namespace korvanta {

// The order's environment text, upper-cased without trimming: "QA" and "UAT" select those
// environments; anything else selects production.
PaymentEnvironment paymentEnvironmentNamed(std::string_view text);

// The HTTPS origin (scheme, host, optional port; no path, no trailing slash) of an environment.
// Each has a default; a host app (or a test pointing at a local gateway) may replace it before a
// checkout starts.
std::string environmentOrigin(PaymentEnvironment environment);
// Restores the three default origins.
void resetEnvironmentOrigins();

// Sets the three base URLs of the module state (transactionBaseURL() and its siblings) from the
// environment `text` names (see paymentEnvironmentNamed).
void configureEnvironment(std::string_view text);

// The PEM file of the certificate authorities the gateway sessions trust instead of the system's
// (a local gateway's own CA). Empty, the default: the system's trust store.
std::string gatewayCAFile();

// The total deadline of every gateway request, in seconds; 0, the default, keeps the client's own
// (ServiceRequest::totalTimeoutInterval). Tests against a trickling local gateway shorten it.
void setGatewayRequestDeadline(double seconds);
double gatewayRequestDeadline();

// The gateway's RSA public key (PEM) that card values are encrypted with. Defaults to
// defaultGatewayPublicKeyPEM; tests and the demo give a local gateway's key instead.
std::string gatewayPublicKeyPEM();

// The gateway key this build ships with: the SubjectPublicKeyInfo of a 1024-bit RSA key, 271
// characters with its blank lines.
inline constexpr std::string_view defaultGatewayPublicKeyPEM =
    "-----BEGIN PUBLIC KEY-----\n"
    "\n"
    "MIGfMA0GCSqGSIb3DQEBAQUAA4GNADCBiQKBgQDZbB3liWoBrBJkGkkwwxD1Sz2sXoEzDZooT1nKpeoqirbOsXAqUQLSS//"
    "CzE+IqE+Jdk"
    "evLn+zrfA3bXb29VXGc05Gx/"
    "mta3+vPaQBGeH4gpcOjF2FCgVOxlLz68MaAgWTKnxOHXoeGM4yW8IGWr933FA1QKIWvBgGPSz0YQlt1QIDAQAB\n"
    "\n"
    "-----END PUBLIC KEY-----\n";

}  // namespace korvanta
