// The local gateway as the demo starts it. Its code and libraries (cpp-httplib, Brotli, the fixture
// replies) live in a module of their own, opened only when the demo starts a gateway: a run against
// a gateway given by --origin carries none of them.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace korvanta::host {

class LocalGateway {
  public:
    virtual ~LocalGateway() = default;
    // Lays the scenario document `document` (the text of a file the demo has read) over the replies
    // so far; false, with the reason in `error`, when it is not valid (nothing changes then).
    virtual bool applyScenario(std::string_view document, std::string& error) = 0;
    // Listens on a loopback port the system picks; false, with the reason in `error`.
    virtual bool start(std::string& error) = 0;
    // Once started: "https://127.0.0.1:PORT", the PEM file of its certificate authority, and the
    // public key of the card fields it decrypts.
    virtual std::string origin() const = 0;
    virtual std::string caFile() const = 0;
    virtual std::string cardPublicKeyPEM() = 0;
};

// Opens the module and makes a gateway with the standard replies; none, with the reason in `error`,
// when the module cannot be opened. The module stays open until exit.
std::unique_ptr<LocalGateway> makeLocalGateway(std::string& error);

}  // namespace korvanta::host

// The module's one entry point: a new gateway with the standard replies, owned by the caller.
extern "C" __attribute__((visibility("default"))) korvanta::host::LocalGateway*
korvanta_demo_make_local_gateway();
