// UPIReplies: device validation by the asked registration id, an added account at the asked bank.
#include "gateway/UPIReplies.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "gateway/Gateway.h"
#include "gateway/ScenarioDocuments.h"

namespace korvanta::gateway {

namespace {

// Answers two UPI calls by taking a canned JSON document, changing the payload inside it and
// returning the whole. answerUPIFromRequest parses the body and reads the fields it needs, and
// withPayload loads the document through bhimFixture and applies the caller's edit. An empty
// result at a step means no reply from here. Nothing is kept between calls: the fixture is read
// from disk each time.
nlohmann::json bhimFixture(std::string_view operation) {
    std::ifstream in(fixturesFolder().string() + "/TransKorvanta/bhim/" + std::string(operation) + ".json");
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions off, bad JSON and the empty text of a missing file both give a discarded
    // value, which the callers' is_object() checks reject.
    return nlohmann::json::parse(text.str(), nullptr, false);
}

// The fixture's envelope with its payload changed by `change`; none when the fixture is unreadable.
template <class Change>
std::optional<Reply> withPayload(std::string_view operation, Change change) {
    nlohmann::json envelope = bhimFixture(operation);
    if (!envelope.is_object()) return std::nullopt;
    // The payload is JSON text held in a string of the envelope, so it is parsed and dumped
    // separately from it. A missing key becomes null here and fails the string check.
    auto* text = &envelope["data"]["bhimRes"]["data"];
    if (!text->is_string()) return std::nullopt;
    nlohmann::json payload = nlohmann::json::parse(text->get<std::string>(), nullptr, false);
    if (!payload.is_object()) return std::nullopt;
    change(payload);
    *text = payload.dump();
    return Reply::json(envelope.dump());
}

std::optional<std::string> textField(const nlohmann::json& body, const char* name) {
    auto found = body.find(name);
    if (found == body.end() || !found->is_string()) return std::nullopt;
    return found->get<std::string>();
}

}  // namespace

std::optional<Reply> answerUPIFromRequest(const std::string& path, const std::string& body) {
    const std::string base(Gateway::bhimBase);
    const nlohmann::json request = nlohmann::json::parse(body, nullptr, false);
    if (!request.is_object()) return std::nullopt;
    if (path == base + "/validateDevice") {
        const auto id = textField(request, "registrationDeviceId");
        if (!id) return std::nullopt;
        return withPayload("validateDevice",
                           [&](nlohmann::json& payload) { payload["registrationToken"]["id"] = *id; });
    }
    if (path == base + "/addAccount") {
        const auto iin = textField(request, "iin");
        const auto bankId = textField(request, "bankId");
        if (!iin || !bankId) return std::nullopt;
        return withPayload("addAccount", [&](nlohmann::json& payload) {
            nlohmann::json added = {{"id", "ACC-" + *bankId},
                                    {"maskedAccountNumber", "XXXXXX0001"},
                                    {"mpinSet", false},
                                    {"type", "SAVINGS"},
                                    {"bankName", "Bank " + *bankId},
                                    {"BankId", *bankId},
                                    {"iin", *iin},
                                    {"default", false}};
            // push_back needs an array, so a missing or differently typed "accounts" starts empty.
            // Bank id "7" then appends "ACC-7" after the accounts already there.
            if (!payload["accounts"].is_array()) payload["accounts"] = nlohmann::json::array();
            payload["accounts"].push_back(added);
        });
    }
    return std::nullopt;
}

}  // namespace korvanta::gateway
