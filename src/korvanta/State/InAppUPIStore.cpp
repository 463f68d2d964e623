// InAppUPIStore: the kept answers as JSON data entries in the user defaults, the two secrets as
// generic password items of the keychain.
#include "korvanta/State/InAppUPIStore.h"

#include <string>

#include "kit/Keychain.h"
#include "kit/UserDefaults.h"

namespace korvanta {

namespace {

void keep(std::string_view key, const std::optional<std::string>& json) {
    auto defaults = kit::UserDefaults::standard();
    if (!json) return defaults->removeObject(key);
    defaults->setData(key, kit::Bytes(json->begin(), json->end()));
}

// Moves a secret that an earlier version left in the user defaults into the keychain.
void moveOlderEntry(std::string_view key) {
    auto defaults = kit::UserDefaults::standard();
    if (!defaults->hasKey(key)) return;
    auto keychain = kit::Keychain::standard();
    if (!keychain->copyGenericPassword(key)) {
        // Only a text can be a secret; any other value under the key is dropped with it.
        if (auto older = defaults->stringForKey(key)) {
            kit::SensitiveString secret(*older);
            if (keychain->setGenericPassword(key, secret) != kit::KeychainStatus::success) return;
        }
    }
    defaults->removeObject(key);
}

std::optional<kit::SensitiveString> secret(std::string_view key) {
    moveOlderEntry(key);
    return kit::Keychain::standard()->copyGenericPassword(key);
}

void setSecret(std::string_view key, const std::optional<kit::SensitiveString>& value) {
    // A value set now makes any older entry stale: it goes, whatever the keychain answers.
    kit::UserDefaults::standard()->removeObject(key);
    auto keychain = kit::Keychain::standard();
    if (value)
        keychain->setGenericPassword(key, *value);
    else
        keychain->deleteGenericPassword(key);
}

}  // namespace

std::optional<ListBanksModel> lastListBanksModel() {
    auto bytes = kit::UserDefaults::standard()->dataForKey(lastListBanksModelKey);
    if (!bytes) return std::nullopt;
    auto model = ListBanksModel::decode(std::string_view(kit::textOf(*bytes)));
    if (!model.ok() || model->error == true || model->banks.empty()) return std::nullopt;
    return std::move(model).value();
}

void setLastListBanksModel(const std::optional<ListBanksModel>& model) {
    if (!model || model->error == true || model->banks.empty())
        return keep(lastListBanksModelKey, std::nullopt);
    keep(lastListBanksModelKey, model->jsonText());
}

std::optional<NpciKeys> lastNpciKeys() {
    auto bytes = kit::UserDefaults::standard()->dataForKey(lastNpciKeysKey);
    if (!bytes) return std::nullopt;
    auto keys = NpciKeys::decode(kit::textOf(*bytes));
    if (!keys.ok()) return std::nullopt;
    return std::move(keys).value();
}

void setLastNpciKeys(const std::optional<NpciKeys>& keys) {
    keep(lastNpciKeysKey, keys ? keys->jsonText() : std::nullopt);
}

std::optional<kit::SensitiveString> quivoUPINPCIToken() { return secret(quivoUPINPCITokenKey); }

void setQuivoUPINPCIToken(const std::optional<kit::SensitiveString>& token) {
    setSecret(quivoUPINPCITokenKey, token);
}

std::optional<kit::SensitiveString> quivoUPIRegistrationToken() {
    return secret(quivoUPIRegistrationTokenKey);
}

void setQuivoUPIRegistrationToken(const std::optional<kit::SensitiveString>& id) {
    setSecret(quivoUPIRegistrationTokenKey, id);
}

}  // namespace korvanta
