// Fuzz target: any bytes as the stored entry of the kept bank list and of the kept key list. Reading
// never fails loudly: an entry that reads as absent stays as it was, and one that reads is written
// back and reads the same.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "kit/UserDefaults.h"
#include "korvanta/State/InAppUPIStore.h"

namespace {

using korvanta::kit::UserDefaults;

// A folder of the run's own, removed when the run ends.
struct StoreFolder {
    std::filesystem::path path;
    StoreFolder() {
        std::error_code ec;
        const auto base = std::filesystem::is_directory("/dev/shm", ec)
                              ? std::filesystem::path("/dev/shm")
                              : std::filesystem::temp_directory_path();
        std::string pattern = (base / "korvanta-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) __builtin_trap();
        path = pattern;
        UserDefaults::setStandardPath(path / "defaults.json");
    }
    ~StoreFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

template <typename Read, typename Write>
void check(std::string_view key, const korvanta::kit::Bytes& bytes, Read read, Write write) {
    auto defaults = UserDefaults::standard();
    defaults->setData(key, bytes);
    auto kept = read();
    if (!kept) {
        if (defaults->dataForKey(key) != bytes) __builtin_trap();
        return;
    }
    write(kept);
    if (!(read() == kept)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const StoreFolder folder;
    const korvanta::kit::Bytes bytes(data, data + size);
    check(
        korvanta::lastListBanksModelKey, bytes, [] { return korvanta::lastListBanksModel(); },
        [](const auto& kept) { korvanta::setLastListBanksModel(kept); });
    check(
        korvanta::lastNpciKeysKey, bytes, [] { return korvanta::lastNpciKeys(); },
        [](const auto& kept) { korvanta::setLastNpciKeys(kept); });
    return 0;
}
