/*
 * Compares a test's snapshot text byte for byte with a stored text file and returns a gtest
 * result. A name check comes first, then an environment variable selects between overwriting the
 * stored file and comparing with it. On a mismatch, both texts are split into lines to find the
 * first that differs.
 */
#include "Golden.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string_view>
#include <vector>

namespace korvanta::testing {

namespace {

// Without slashes or dots, the name can only form a file directly inside the golden directory.
bool isPlainName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) return false;
    return true;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string firstDifference(const std::string& golden, const std::string& snapshot) {
    const auto expected = linesOf(golden);
    const auto actual = linesOf(snapshot);
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
        const std::string want = i < expected.size() ? expected[i] : "(end)";
        const std::string got = i < actual.size() ? actual[i] : "(end)";
        if (want != got)
            return "line " + std::to_string(i + 1) + ":\n  golden:   " + want + "\n  snapshot: " + got;
    }
    // getline drops the final newline, so "a\n" and "a" split into equal lines and end up here.
    return "a line ending";
}

}  // namespace

::testing::AssertionResult matchesGolden(const std::string& name, const std::string& snapshot) {
    if (!isPlainName(name))
        return ::testing::AssertionFailure() << "not a golden file name: \"" << name << "\"";
    const auto file = std::filesystem::path(KORVANTA_GOLDEN_DIR) / (name + ".txt");

    const char* update = std::getenv("KORVANTA_UPDATE_GOLDEN");
    // Any other value, such as "0" or "true", still compares.
    if (update && std::string_view(update) == "1") {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << snapshot;
        // Closing flushes the buffer, so the check below also catches late write errors.
        out.close();
        if (!out) return ::testing::AssertionFailure() << "cannot write " << file;
        return ::testing::AssertionSuccess() << "wrote " << file;
    }

    std::ifstream in(file, std::ios::binary);
    if (!in)
        return ::testing::AssertionFailure()
               << "no golden file " << file << " (KORVANTA_UPDATE_GOLDEN=1 writes it); the snapshot:\n"
               << snapshot;
    std::ostringstream golden;
    // An empty file sets failbit on golden, but str() is still empty and compares correctly.
    golden << in.rdbuf();
    if (golden.str() == snapshot) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "the snapshot differs from " << file << " at " << firstDifference(golden.str(), snapshot)
           << "\n(KORVANTA_UPDATE_GOLDEN=1 rewrites it); the whole snapshot:\n"
           << snapshot;
}

}  // namespace korvanta::testing
