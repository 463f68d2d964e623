// Where the checkout's gateway is: the origins of its three environments, the certificate
// authorities trusted for it and the key card values are encrypted with. A host sets these once,
// on the main queue, before its first checkout.
#pragma once

#include <string>

#include "korvanta/Public/KorvantaExport.h"

namespace korvanta {

// The order's `paymentEnvironment` chooses one: "QA" or "UAT" in any letter case, else production.
enum class PaymentEnvironment { production, uat, qa };

// The HTTPS origin (scheme, host, optional port; no path, no trailing slash) of an environment. The
// built-in origins are placeholders: a host sets the ones it was given.
KORVANTA_EXPORT void setEnvironmentOrigin(PaymentEnvironment environment, std::string origin);
// The PEM file of the certificate authorities the gateway sessions trust instead of the system's
// (a local or test gateway's own CA). Empty, the default: the system's trust store.
KORVANTA_EXPORT void setGatewayCAFile(std::string path);
// The gateway's RSA public key (PEM) that card values are encrypted with; the built-in key by default.
KORVANTA_EXPORT void setGatewayPublicKeyPEM(std::string pem);

}  // namespace korvanta
