// Where the checkout's gateway is: the origins of its three environments, the certificate
// authorities trusted for it, the key card values are encrypted with, and where pictures come from
// (the image store of merchant logos, the app-store search of UPI app icons). A host sets these
// once, on the main queue, before its first checkout.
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

// The HTTPS origin of the image store that holds merchant logos (the same for every environment):
// a merchant's logo is loaded from origin + "/ImgStore/Images/" + the logo's name in the merchant
// settings. Empty, the default: no logo is requested and the header shows the merchant's initials.
KORVANTA_EXPORT void setImageStoreOrigin(std::string origin);
// The host, optionally with ":port", of the app-store search that finds the icons of UPI apps
// without a picture of their own: "https://" + host + "/search?term=APP&entity=software&country=IN",
// whose reply's first result names the icon in "artworkUrl100". Empty, the default: nothing is
// searched and such an app shows its name.
// Logos, searches and icons are loaded over HTTPS trusting what the gateway sessions trust.
KORVANTA_EXPORT void setAppIconSearchHost(std::string host);

}  // namespace korvanta
