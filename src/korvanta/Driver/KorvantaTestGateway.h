// KorvantaTestGateway: the local test gateway for a host's integration tests (library
// korvanta-driver, target Korvanta::driver). It runs the installed korvanta-gateway program, reads
// what it prints when it starts (where it listens, the certificate authority to trust, the card key)
// and points the framework at it. A test tool: an app does not ship it.
//
//   korvanta::KorvantaTestGateway gateway({"cards/new-card"});
//   if (!gateway.running()) fail(gateway.error());
//   gateway.useForCheckout();
//
// Threading: made and destroyed on one thread, which must outlive it (the gateway program is stopped
// when the thread that started it ends).
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "korvanta/Public/KorvantaExport.h"

namespace korvanta {

class KORVANTA_EXPORT KorvantaTestGateway {
  public:
    // Starts the gateway with `scenarios` laid over its replies, each over the ones before: a
    // document's file (from the working directory), or the name of one installed with the gateway
    // ("cards/new-card"; PREFIX/share/korvanta-checkout/gateway/README.md lists them). A scenario
    // that is neither is not started with: error() names it and the working directory. Waits until
    // it serves, at most 30 s. `program` is the gateway program to run; empty: the installed one. A
    // program installed elsewhere has its scenarios' names looked up in its own prefix.
    explicit KorvantaTestGateway(const std::vector<std::string>& scenarios = {}, std::string program = {});
    // Stops the gateway; its folder of keys goes with it.
    ~KorvantaTestGateway();
    KorvantaTestGateway(const KorvantaTestGateway&) = delete;
    KorvantaTestGateway& operator=(const KorvantaTestGateway&) = delete;

    // Whether it serves; if not, why not (its own reason, such as a scenario's fault, is on
    // standard error).
    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // "https://127.0.0.1:PORT": every operation of the gateway hangs under it.
    std::string origin() const { return value("origin"); }
    // The certificate authority the gateway's certificate is signed by: the only one to trust.
    std::string caFile() const { return value("ca-file"); }
    // The public key (a PEM file) that card fields are encrypted with.
    std::string cardKeyFile() const { return value("card-key"); }
    // The gateway is also the image store of merchant logos and the app-store search of UPI app
    // icons: the store's origin is the gateway's own, the search's host is its "127.0.0.1:PORT".
    std::string imageStoreOrigin() const { return origin(); }
    std::string appIconSearchHost() const;
    // Any line the gateway printed as "name value" when it started, by name ("" when none): the
    // ones above, and any further host it prints.
    std::string value(std::string_view name) const;

    // Points the framework at the gateway: every environment's origin, the CA file, the card key,
    // the image store and the app-icon search.
    // Call on the main thread before presenting a checkout.
    void useForCheckout() const;

    // The installed gateway program, and the file of a document installed with it by name: found
    // from the library's own folder; for a program of the library's build tree (add_subdirectory),
    // the tree's; else (a static library's program elsewhere) in the prefix it was configured for.
    static std::string installedProgram();
    static std::string installedScenario(std::string_view name);

  private:
    int pid_ = -1;
    int output_ = -1;  // the program's standard output, kept open while it runs
    std::map<std::string, std::string, std::less<>> values_;
    std::string error_;
};

}  // namespace korvanta
