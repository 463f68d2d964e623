// Fuzz target: any bytes as the user-defaults file. The store opens (a corrupt file gives an empty
// store), a write goes through, and a reopened store reads every value as the first one did.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "kit/BoundedJSON.h"
#include "kit/UserDefaults.h"

namespace {

using korvanta::kit::UserDefaults;

// A folder of the run's own, removed when the run ends.
struct StoreFolder {
    std::filesystem::path path;
    StoreFolder() {
        // Every write syncs to disk; memory-backed files keep that cheap.
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        std::string pattern = (base / "korvanta-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) __builtin_trap();
        path = pattern;
    }
    ~StoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

std::filesystem::path storeFile() {
    static const StoreFolder folder;
    return folder.path / "defaults.json";
}

struct Values {
    std::optional<std::string> text;
    std::optional<bool> flag;
    std::optional<int64_t> integer;
    std::optional<double> number;
    std::optional<korvanta::kit::Bytes> bytes;
    std::optional<nlohmann::json> value;
    bool operator==(const Values&) const = default;
};

Values read(const UserDefaults& store, const std::string& key) {
    return {store.stringForKey(key), store.boolForKey(key), store.integerForKey(key),
            store.doubleForKey(key), store.dataForKey(key), store.jsonForKey(key)};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto file = storeFile();
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), size);

    // The keys the file names, when it is an object at all.
    std::vector<std::string> keys;
    auto document =
        korvanta::kit::parseBoundedJSON(std::string_view(reinterpret_cast<const char*>(data), size));
    if (document.is_object())
        for (const auto& [key, member] : document.items()) keys.push_back(key);

    std::vector<Values> first;
    {
        UserDefaults store(file);
        for (const auto& key : keys) first.push_back(read(store, key));
        store.setString("fuzz.written", "yes");
        if (!store.synchronize().ok()) __builtin_trap();
    }
    UserDefaults reopened(file);
    if (reopened.stringForKey("fuzz.written") != "yes") __builtin_trap();
    for (size_t i = 0; i < keys.size(); ++i)
        if (keys[i] != "fuzz.written" && !(read(reopened, keys[i]) == first[i])) __builtin_trap();
    return 0;
}
