// Environment: origins of the gateway environments and the base URLs chosen for a checkout.
#include "korvanta/Network/Environment.h"

#include <array>
#include <mutex>

#include "kit/NoDestructor.h"
#include "kit/Strings.h"

namespace korvanta {

namespace {

// Keeps the process-wide gateway settings behind one mutex and turns an environment's name into
// the checkout's base URLs. Accessors copy values out or move them in under the lock, so no caller
// holds a reference to guarded data. Replacing an origin does not itself touch the base URLs;
// configureEnvironment reads the origin when it is called, so the replacement has to come first.
constexpr std::array<std::string_view, 3> defaultOrigins = {
    "https://secure.korvanta.example",  // production
    "https://uat.korvanta.example",
    "https://qa.korvanta.example",
};

struct State {
    std::mutex mutex;
    std::array<std::string, 3> origins{std::string(defaultOrigins[0]), std::string(defaultOrigins[1]),
                                       std::string(defaultOrigins[2])};
    std::string caFile;
    double requestDeadline = 0;
    std::string gatewayKeyPEM{defaultGatewayPublicKeyPEM};
};

State& state() {
    static kit::NoDestructor<State> s;
    return *s;
}

// The enumerator's value is the slot in both origin arrays, so production must be 0, UAT 1 and QA
// 2; the callers index without a range check.
size_t indexOf(PaymentEnvironment environment) { return static_cast<size_t>(environment); }

}  // namespace

PaymentEnvironment paymentEnvironmentNamed(std::string_view text) {
    // "Uat" selects UAT, while "qa " with its trailing space, or an empty text, falls through to
    // production.
    std::string upper = kit::uppercased(text);
    if (upper == "QA") return PaymentEnvironment::qa;
    if (upper == "UAT") return PaymentEnvironment::uat;
    return PaymentEnvironment::production;
}

std::string environmentOrigin(PaymentEnvironment environment) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.origins[indexOf(environment)];
}

void setEnvironmentOrigin(PaymentEnvironment environment, std::string origin) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.origins[indexOf(environment)] = std::move(origin);
}

void resetEnvironmentOrigins() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Only the origins go back; the CA file, deadline and key keep what was set.
    for (size_t i = 0; i < defaultOrigins.size(); ++i) s.origins[i] = std::string(defaultOrigins[i]);
}

void configureEnvironment(std::string_view text) {
    // The origin arrives as a copy with the lock already released, so setBaseURLs runs without
    // holding it.
    setBaseURLs(environmentOrigin(paymentEnvironmentNamed(text)));
}

void setGatewayCAFile(std::string path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.caFile = std::move(path);
}

std::string gatewayCAFile() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.caFile;
}

void setGatewayRequestDeadline(double seconds) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.requestDeadline = seconds;
}

double gatewayRequestDeadline() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    return s.requestDeadline;
}

std::string gatewayPublicKeyPEM() {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Returning a copy lets an encryption under way keep its key text while another thread sets a
    // new one.
    return s.gatewayKeyPEM;
}

void setGatewayPublicKeyPEM(std::string pem) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    s.gatewayKeyPEM = std::move(pem);
}

}  // namespace korvanta
