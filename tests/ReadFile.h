// readFile: a whole file's bytes, empty when it cannot be read. One definition for every test, so
// test files compiled together in a batch never hold two.
#pragma once

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace korvanta::testing {

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace korvanta::testing
