// KeptCardKey: the card key pair the korvanta-gateway program keeps from one start to the next. A
// host's checkout keeps every card key it is given in its keychain, under a tag of the key's own, so
// a gateway with a new key at each start would add an item to that keychain at every test run.
#pragma once

#include <filesystem>
#include <string>

namespace korvanta::gateway {

class Gateway;

// Where the program keeps its card key pair: "korvanta-gateway/card-key-pair.pem" in
// $XDG_CONFIG_HOME when that is an absolute path, else in ~/.config ($HOME, else the password
// entry's home). That is the base folder of the framework's own stores, so a test that points them
// at a folder of its own through XDG_CONFIG_HOME keeps this file there too.
std::filesystem::path keptCardKeyFile();

// Gives `gateway` the key pair kept in `file`: the one there when the pages can use it
// (PaymentPages::useCardKeyPair); else the gateway's own, written there in place of what stands
// there: in folders made for the user alone (mode 0700), mode 0600, written whole under a temporary
// name before it takes the file's place. The read, the decision and the write are done under an
// exclusive lock on keptCardKeyLockFile(file), so that of two starts at once the later one takes the
// pair the first kept. False, with the reason in `error`, when no pair can be read or written there;
// the gateway then keeps a key of its own for this run.
bool useKeptCardKey(Gateway& gateway, const std::filesystem::path& file, std::string& error);

// The lock file beside `file` ("card-key-pair.lock"), held across a start's look at the pair; it stays.
std::filesystem::path keptCardKeyLockFile(const std::filesystem::path& file);

}  // namespace korvanta::gateway
