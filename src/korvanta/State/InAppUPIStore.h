// InAppUPIStore: the in-app UPI values that outlive a checkout: the last bank list and NPCI key list
// the UPI service gave (kept in the user defaults), and the NPCI token and device registration id
// (secrets, kept in the keychain store only).
//
// Every read and write goes straight to its store; nothing is cached here. A kept list that does not
// decode reads as absent and its bytes stay until the next write. A secret found under its key in
// the user defaults (where earlier versions kept it) is moved to the keychain on the next access and
// removed from the user defaults; when the keychain cannot be written it stays where it is until a
// later access moves it. A store that cannot be written never fails a caller: the value is then
// simply not kept.
//
// Threading: the flows call these on the main queue; the stores themselves may be used from any
// thread.
#pragma once

#include <optional>
#include <string_view>

#include "kit/SensitiveString.h"
#include "korvanta/Models/ListBanksModel.h"
#include "korvanta/Models/ListKeysModel.h"

namespace korvanta {

// User-defaults keys of the two kept answers, and the keychain accounts of the two secrets.
inline constexpr std::string_view lastListBanksModelKey = "lastlistBanksModel";
inline constexpr std::string_view lastNpciKeysKey = "lastlistkeysModel";
inline constexpr std::string_view quivoUPINPCITokenKey = "QUIVO_UPI_NPCI_TOKEN";
inline constexpr std::string_view quivoUPIRegistrationTokenKey = "QUIVO_UPI_REGISTRATION_TOKEN";

// The last bank list. Absent without an entry, or when the entry does not decode, reports an error
// or holds no banks (such an answer is never kept).
std::optional<ListBanksModel> lastListBanksModel();
// Keeps the list as JSON, replacing the entry. Absent, a list whose `error` is true, a list without
// banks, or one that cannot be written as JSON removes the entry instead.
void setLastListBanksModel(const std::optional<ListBanksModel>& model);

// The last NPCI key list, with the same rules (absent when the entry does not decode).
std::optional<NpciKeys> lastNpciKeys();
// Keeps the key list as JSON; absent, or a list that cannot be written, removes the entry.
void setLastNpciKeys(const std::optional<NpciKeys>& keys);

// The NPCI token; an empty token is a stored value of its own.
std::optional<kit::SensitiveString> quivoUPINPCIToken();
// Stores the token; absent removes it.
void setQuivoUPINPCIToken(const std::optional<kit::SensitiveString>& token);

// The device's registration id with the UPI service.
std::optional<kit::SensitiveString> quivoUPIRegistrationToken();
// Stores the id; absent removes it.
void setQuivoUPIRegistrationToken(const std::optional<kit::SensitiveString>& id);

}  // namespace korvanta
